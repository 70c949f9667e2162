#include "device/TestFileMove.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <algorithm>

#include "app/DataFileWriter.h"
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

// A move never goes through a symbolic link planted in the data folder.
bool AnyLinked(const QVector<MovingFile>& moves)
{
    return std::any_of(moves.cbegin(), moves.cend(), [](const MovingFile& move) {
        return IsLinkedBelowDataRoot(move.source) || IsLinkedBelowDataRoot(move.target);
    });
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
    if (AnyLinked(moves) || !RecoverTestMove() || !WriteMoveJournal(moves)) {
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

bool MoveTestFiles(const QStringList& files, const QString& targetFolder, QStringList& failedPaths)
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
    bool allMoved = true;
    for (const QString& key : qAsConst(order))
        allMoved = MoveTest(tests.value(key), targetFolder, failedPaths) && allMoved;
    return allMoved;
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
    const QVector<MovingFile> moves = ReadMoveJournal();
    if (AnyLinked(moves) || !Settle(moves)) {
        qWarning().noquote() << "An interrupted move of tests could not be settled; see" << MoveJournalPath();
        return false;
    }
    return RemoveMoveJournal();
}
