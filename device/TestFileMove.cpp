#include "device/TestFileMove.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <algorithm>

#include "device/MoveJournal.h"

namespace {

bool MoveFile(const QString& from, const QString& to)
{
    if (QFile::rename(from, to))
        return true;
    // Another file system: copy, then remove the source.
    if (!QFile::copy(from, to))
        return false;
    if (QFile::remove(from))
        return true;
    QFile::remove(to);
    return false;
}

bool Exists(const QString& path)
{
    return QFileInfo::exists(path);
}

bool HasSuffix(const QString& file, const char* suffix)
{
    return file.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
}

// The files of one test: its .dt and its .xml file.
bool IsPair(const QStringList& test)
{
    return test.size() == 2
        && ((HasSuffix(test[0], ".dt") && HasSuffix(test[1], ".xml"))
            || (HasSuffix(test[0], ".xml") && HasSuffix(test[1], ".dt")));
}

// The file named for a test that is no pair: the missing file of a lone one
// when something (a link, a folder) lies in its place, else its first file.
QString UnpairedPath(const QStringList& test)
{
    if (test.size() == 1) {
        const QString& file = test.first();
        const QString partner =
            HasSuffix(file, ".dt") ? file.chopped(3) + QStringLiteral(".xml") : file.chopped(4) + QStringLiteral(".dt");
        if (QFileInfo(partner).exists() || QFileInfo(partner).isSymLink())
            return partner;
    }
    return test.first();
}

bool AllMoved(const QVector<MovingFile>& moves)
{
    return std::all_of(moves.cbegin(), moves.cend(),
                       [](const MovingFile& move) { return !Exists(move.source) && Exists(move.target); });
}

bool RemoveSetAside(const QVector<MovingFile>& moves)
{
    bool removed = true;
    for (const MovingFile& move : moves) {
        const QString setAside = SetAsidePath(move.target);
        if (Exists(setAside))
            removed = QFile::remove(setAside) && removed;
    }
    return removed;
}

// Takes every file of a test back where its move began and restores the
// files it replaced, from whatever step the move reached.
bool PutBack(const QVector<MovingFile>& moves)
{
    bool back = true;
    for (const MovingFile& move : moves) {
        const QString setAside = SetAsidePath(move.target);
        const bool atSource = Exists(move.source);
        const bool atTarget = Exists(move.target);
        if (!atSource && atTarget)
            back = MoveFile(move.target, move.source) && back;
        // Both: the target is the old file not yet set aside, or a copy
        // whose source was not yet removed.
        else if (atSource && atTarget && (Exists(setAside) || !move.replaces))
            back = QFile::remove(move.target) && back;
        if (Exists(setAside))
            back = MoveFile(setAside, move.target) && back;
    }
    return back;
}

// A test whose every file arrived only lacks the removal of the files it
// replaced; any other is taken back.
bool Settle(const QVector<MovingFile>& moves)
{
    return AllMoved(moves) ? RemoveSetAside(moves) : PutBack(moves);
}

bool SetAsideAndMove(const MovingFile& move)
{
    if (Exists(move.target)) {
        const QString setAside = SetAsidePath(move.target);
        QFile::remove(setAside);
        if (!QFile::rename(move.target, setAside))
            return false;
    }
    return MoveFile(move.source, move.target);
}

// Moves the files of one test, or none of them.
bool MoveTest(const QStringList& files, const QString& targetFolder, QStringList& failedPaths)
{
    const QVector<MovingFile> moves = PlanTestMove(files, targetFolder);
    QString refused;
    const bool journaled = AreJournaledMoves(moves, &refused);
    if (!journaled)
        qWarning().noquote() << "A test was not moved:" << refused;
    if (!journaled || !RecoverTestMove() || !WriteMoveJournal(moves)) {
        failedPaths.append(moves.first().source);
        return false;
    }
    for (const MovingFile& move : qAsConst(moves)) {
        if (SetAsideAndMove(move))
            continue;
        failedPaths.append(move.source);
        if (PutBack(moves))
            RemoveMoveJournal();
        return false;
    }
    if (RemoveSetAside(moves))
        RemoveMoveJournal();
    return true;
}

} // namespace

int MoveTestFiles(const QStringList& files, const QString& targetFolder, QStringList& failedPaths)
{
    // The tests in the order of their first file.
    QStringList order;
    QMap<QString, QStringList> tests;
    for (const QString& file : files) {
        const QFileInfo info(file);
        const QString key = info.path() + QLatin1Char('/') + info.completeBaseName();
        if (!tests.contains(key))
            order.append(key);
        tests[key].append(file);
    }
    int moved = 0;
    for (const QString& key : qAsConst(order)) {
        const QStringList test = tests.value(key);
        if (!IsPair(test))
            failedPaths.append(UnpairedPath(test));
        else if (MoveTest(test, targetFolder, failedPaths))
            ++moved;
    }
    return moved;
}

QVector<MovingFile> PlanTestMove(const QStringList& files, const QString& targetFolder)
{
    const QDir target(targetFolder);
    QVector<MovingFile> moves;
    for (const QString& file : files) {
        MovingFile move;
        move.source = file;
        move.target = target.filePath(QFileInfo(file).fileName());
        move.replaces = Exists(move.target);
        moves.append(move);
    }
    return moves;
}

bool RecoverTestMove()
{
    if (!MoveJournalExists())
        return true;
    QString refused;
    const std::optional<QVector<MovingFile>> moves = ReadMoveJournal(&refused);
    if (!moves) {
        const QString aside = SetMoveJournalAside();
        qWarning().noquote() << QStringLiteral("The move journal %1 is not one this program wrote (%2); nothing in it "
                                               "was done, %3")
                                    .arg(MoveJournalPath(), refused,
                                         aside.isEmpty() ? QStringLiteral("and it could not be set aside")
                                                         : QStringLiteral("it was set aside as %1").arg(aside));
        return !aside.isEmpty();
    }
    if (!Settle(*moves)) {
        qWarning().noquote() << "An interrupted move of tests could not be settled; see" << MoveJournalPath();
        return false;
    }
    return RemoveMoveJournal();
}

QString UnsettledMoveText()
{
    return QCoreApplication::translate("TestFileMove",
                                       "A move of tests that was cut short, recorded in %1, could not be completed, "
                                       "so the downloaded tests stay where they are. Make sure the data folder can "
                                       "be written (free disk space, its permissions), then try again.")
        .arg(QDir::toNativeSeparators(MoveJournalPath()));
}
