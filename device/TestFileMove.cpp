#include "device/TestFileMove.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <algorithm>
#include <cerrno>

#include "app/AppPaths.h"
#include "app/DataFileWriter.h"
#include "app/UserPrompts.h"
#include "device/MoveJournal.h"

namespace {

// Moves the file, never over another. A rename keeps the file as synced; to
// another file system QFile::rename copies it, then removes the source, and
// the copy, new to the disk, is synced at its new place. The caller syncs the
// folders of the move.
bool MoveFile(const QString& from, const QString& to)
{
    if (RenameNoReplace(from, to))
        return true;
    return errno == EXDEV && QFile::rename(from, to) && SyncFile(to);
}

bool Exists(const QString& path)
{
    return QFileInfo::exists(path);
}

bool HasSuffix(const QString& file, const char* suffix)
{
    return file.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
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

// True when the file at path is the one recorded.
bool Holds(const QString& path, const FileDigest& recorded)
{
    return !recorded.isEmpty() && DigestOf(path) == recorded;
}

bool Arrived(const MovingFile& move)
{
    return !Exists(move.source) && Exists(move.target);
}

// What settling a journaled move came to.
struct Settlement {
    bool arrived = false; // every file of the test lies in its target, on disk
    bool failed = false;  // a file of the move could not be moved or removed, or a folder synced
    QStringList left;     // files not acted on: not the ones recorded, or their place taken
    QStringList missing;  // files of the move found nowhere

    void done(bool succeeded) { failed = failed || !succeeded; }
};

// Every file arrived: what is left is removing the file each replaced, once
// the file in its place is the one that moved.
void RemoveReplaced(const MovingFile& move, Settlement& settlement)
{
    const QString setAside = SetAsidePath(move.target);
    const bool moved = Holds(move.target, move.moving);
    if (!moved)
        settlement.left.append(move.target);
    if (!move.replaces || !Exists(setAside))
        return;
    if (moved && Holds(setAside, move.replaced))
        settlement.done(QFile::remove(setAside));
    else
        settlement.left.append(setAside);
}

// Takes a file of a test back where its move began and restores the file it
// replaced, from whatever step the move reached. Only a file that is still
// the one recorded is moved, removed or restored.
void PutBack(const MovingFile& move, Settlement& settlement)
{
    const QString setAside = SetAsidePath(move.target);
    const bool setAsideHeld = move.replaces && Holds(setAside, move.replaced);
    // The target still holds the file it replaces: this file's move had not begun.
    const bool notBegun = move.replaces && !setAsideHeld && Holds(move.target, move.replaced);
    if (!notBegun && Holds(move.target, move.moving)) {
        // The file moved, or a copy of it whose source was not yet removed.
        if (!Exists(move.source))
            settlement.done(MoveFile(move.target, move.source));
        else if (Holds(move.source, move.moving))
            settlement.done(QFile::remove(move.target));
    }
    if (!Holds(move.source, move.moving))
        (Exists(move.source) ? settlement.left : settlement.missing).append(move.source);
    if (!notBegun && Exists(move.target))
        settlement.left.append(move.target);
    if (!move.replaces || !Exists(setAside))
        return;
    if (setAsideHeld && !Exists(move.target))
        settlement.done(MoveFile(setAside, move.target));
    else
        settlement.left.append(setAside);
}

// The folders of the moves' targets, or of their sources.
QStringList MoveFolders(const QVector<MovingFile>& moves, bool targets)
{
    QStringList folders;
    for (const MovingFile& move : moves)
        folders.append(QFileInfo(targets ? move.target : move.source).path());
    return folders;
}

// Syncs the folders in their order, each once; false at the first that fails.
bool SyncFolders(QStringList folders)
{
    folders.removeDuplicates();
    return std::all_of(folders.cbegin(), folders.cend(), [](const QString& folder) { return SyncFolder(folder); });
}

// A test whose every file arrived only lacks the removal of the files it
// replaced; any other is taken back. What is done is synced before the
// journal goes, so that it lasts a power loss: the folders the test lies in
// before those it left (a loss between them leaves it in both, never in
// neither), and an arrived test before a file it replaced is removed.
Settlement Settle(const QVector<MovingFile>& moves)
{
    Settlement settlement;
    if (!std::all_of(moves.cbegin(), moves.cend(), Arrived)) {
        for (const MovingFile& move : moves)
            PutBack(move, settlement);
        settlement.done(SyncFolders(MoveFolders(moves, false) + MoveFolders(moves, true)));
        return settlement;
    }
    settlement.arrived = SyncFolders(MoveFolders(moves, true) + MoveFolders(moves, false));
    settlement.done(settlement.arrived);
    if (!settlement.arrived)
        return settlement;
    for (const MovingFile& move : moves)
        RemoveReplaced(move, settlement);
    if (std::any_of(moves.cbegin(), moves.cend(), [](const MovingFile& move) { return move.replaces; }))
        settlement.done(SyncFolders(MoveFolders(moves, true)));
    return settlement;
}

// What the user is told of the journal set aside as aside (below).
QString SetAsideText(const QString& aside, const QString& why, const QVector<MovingFile>& moves);

// Sets the journal aside, with a line in the log that says why; true when
// it was set aside. Then adds to *setAside what the user is told (told
// says why, moves are what the journal records).
bool SetJournalAside(const QString& why, const QString& told, const QVector<MovingFile>& moves,
                     QStringList* setAside)
{
    const QString aside = SetMoveJournalAside();
    qWarning().noquote() << QStringLiteral("The move journal %1 %2; %3")
                                .arg(MoveJournalPath(), why,
                                     aside.isEmpty() ? QStringLiteral("it could not be set aside")
                                                     : QStringLiteral("it was set aside as %1").arg(aside));
    if (aside.isEmpty())
        return false;
    if (setAside)
        setAside->append(SetAsideText(aside, told, moves));
    return true;
}

QString PathList(const QStringList& paths)
{
    return paths.isEmpty() ? QStringLiteral("none") : paths.join(QStringLiteral(", "));
}

// Settles the journaled move and ends its journal: removed once the test is
// whole in one place, set aside when files that are not the ones it moved
// were left, kept when a file could not be moved or removed or a folder
// synced. *arrived tells whether the test lies whole in its target on disk;
// the text of a journal set aside is added to *setAside.
bool EndMove(const QVector<MovingFile>& moves, bool* arrived = nullptr, QStringList* setAside = nullptr)
{
    const Settlement settlement = Settle(moves);
    if (arrived)
        *arrived = settlement.arrived;
    if (settlement.failed) {
        qWarning().noquote() << "An interrupted move of tests could not be settled; see" << MoveJournalPath();
        return false;
    }
    if (!settlement.left.isEmpty() || !settlement.missing.isEmpty()) {
        return SetJournalAside(QStringLiteral("names files that are not the ones it moved; they stay where they "
                                              "are: %1; missing: %2")
                                   .arg(PathList(settlement.left), PathList(settlement.missing)),
                               QCoreApplication::translate("TestFileMove", "files of the test are not the ones it "
                                                                           "moved, so they were left as they are"),
                               moves, setAside);
    }
    return RemoveMoveJournal();
}

// The files at the paths of the moves.
QStringList PresentFiles(const QVector<MovingFile>& moves)
{
    QStringList present;
    for (const MovingFile& move : moves) {
        for (const QString& path : {move.source, move.target, SetAsidePath(move.target)}) {
            if (Exists(path))
                present.append(path);
        }
    }
    return present;
}

// The path as the user is told it: named from the data folder, whose own
// path, of any length, only the box's details give.
QString Named(const QString& path)
{
    return QDir::toNativeSeparators(DataFolderRelativePath(path));
}

// The paths, each on a line of its own.
QString NamedList(const QStringList& paths)
{
    QString lines;
    for (const QString& path : paths)
        lines += QStringLiteral("\n    ") + Named(path);
    return lines;
}

// The test of the moves, as their target tells it: patient, date, kind,
// medication and name.
QString TestText(const QVector<MovingFile>& moves)
{
    // AreJournaledMoves: case/<patient id>/<date>/<kind>/<pre|after>/<name>.
    const QStringList parts = moves.first().target.mid(CaseRootPath().size() + 1).split(QLatin1Char('/'));
    const QString medication = parts[3] == QLatin1String("after")
        ? QCoreApplication::translate("TestFileMove", "after medication")
        : QCoreApplication::translate("TestFileMove", "before medication");
    return QCoreApplication::translate("TestFileMove", "The test: patient %1, %2, %3 %4, file %5.")
        .arg(parts[0], parts[1], parts[2].toUpper(), medication, QFileInfo(parts[4]).completeBaseName());
}

// Where the files of the moves lie now, and those found nowhere.
QString WhereText(const QVector<MovingFile>& moves)
{
    QString text =
        QCoreApplication::translate("TestFileMove", "Its files lie at:%1").arg(NamedList(PresentFiles(moves)));
    QStringList missing;
    for (const MovingFile& move : moves) {
        if (!Exists(move.source) && !Exists(move.target))
            missing.append(QFileInfo(move.target).fileName());
    }
    if (!missing.isEmpty()) {
        text += QLatin1Char('\n')
            + QCoreApplication::translate("TestFileMove", "Not found: %1").arg(missing.join(QStringLiteral(", ")));
    }
    return text;
}

// Why the journal was set aside as aside, what it records (moves; none for a
// journal the program did not write), what downloads keep, and what to do.
QString SetAsideText(const QString& aside, const QString& why, const QVector<MovingFile>& moves)
{
    const QString journal = Named(aside);
    QStringList paragraphs{QCoreApplication::translate("TestFileMove", "The record %1 of a move of tests that was "
                                                                       "cut short was set aside: %2.")
                               .arg(journal, why)};
    if (!moves.isEmpty())
        paragraphs << TestText(moves) + QLatin1Char('\n') + WhereText(moves);
    QStringList kept = StagedPathsNamedBy(aside);
    kept.erase(std::remove_if(kept.begin(), kept.end(), [](const QString& path) { return !Exists(path); }), kept.end());
    // The test's files are named above; a record that is not the program's has only these.
    if (!kept.isEmpty() && !moves.isEmpty()) {
        paragraphs << QCoreApplication::translate("TestFileMove", "Until %1 is deleted, downloads leave its files "
                                                                  "in the staging folder where they are.")
                          .arg(journal);
    } else if (!kept.isEmpty()) {
        paragraphs << QCoreApplication::translate("TestFileMove", "Until %1 is deleted, downloads leave these files "
                                                                  "in the staging folder where they are:%2")
                          .arg(journal, NamedList(kept));
    }
    paragraphs << (moves.isEmpty()
                       ? QCoreApplication::translate("TestFileMove", "Once you have checked the files it names, "
                                                                     "delete %1.")
                             .arg(journal)
                       : QCoreApplication::translate("TestFileMove", "To put the test together, move its files "
                                                                     "into %1, then delete %2.")
                             .arg(Named(QFileInfo(moves.first().target).path()), journal));
    paragraphs << QCoreApplication::translate("TestFileMove", "These paths are in the data folder; see the details.");
    return paragraphs.join(QStringLiteral("\n\n"));
}

std::function<void(const QString&)>& RecoveryHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

// RecoverTestMove, adding to *setAside what the user is told of a journal set aside.
bool Recover(QStringList* setAside)
{
    if (RecoveryHook())
        RecoveryHook()(MoveJournalPath());
    if (!MoveJournalExists())
        return true;
    QString refused;
    const std::optional<QVector<MovingFile>> moves = ReadMoveJournal(&refused);
    if (!moves) {
        return SetJournalAside(
            QStringLiteral("is not one this program wrote (%1); nothing in it was done").arg(refused),
            QCoreApplication::translate("TestFileMove", "the record is not one this program wrote, so nothing in it "
                                                        "was done"),
            {}, setAside);
    }
    if (!std::all_of(moves->cbegin(), moves->cend(), IsRecorded)) {
        return SetJournalAside(QStringLiteral("does not record what its files were before they moved, as journals "
                                              "of older builds do not; nothing in it was done, and its files stay "
                                              "where they are: %1")
                                   .arg(PathList(PresentFiles(*moves))),
                               QCoreApplication::translate("TestFileMove", "an earlier version of the program "
                                                                           "recorded it without what its files were, "
                                                                           "so it was neither finished nor undone"),
                               *moves, setAside);
    }
    return EndMove(*moves, nullptr, setAside);
}

// Why the planned move is not made, and the path named for it; no path when
// it may be made.
QString Refusal(const QVector<MovingFile>& moves, QString& why)
{
    if (!AreJournaledMoves(moves, &why))
        return moves.first().source;
    for (const MovingFile& move : moves) {
        if (!IsRecorded(move)) {
            const QString unread = move.moving.isEmpty() ? move.source : move.target;
            why = QStringLiteral("%1 could not be read").arg(unread);
            return unread;
        }
        // Only a file this move set aside is ever removed there.
        const QString setAside = SetAsidePath(move.target);
        if (Exists(setAside)) {
            why = QStringLiteral("%1 lies where the file %2 replaces is set aside").arg(setAside, move.source);
            return setAside;
        }
    }
    return QString();
}

// Sets aside only the file the plan recorded at the target; a file that came
// there since keeps the move from being made, as neither a rename nor a copy
// replaces a file.
bool SetAsideAndMove(const MovingFile& move)
{
    if (move.replaces && !QFile::rename(move.target, SetAsidePath(move.target)))
        return false;
    return MoveFile(move.source, move.target);
}

// Moves the files of one test, or none of them.
bool MoveTest(const QStringList& files, const QString& targetFolder, QStringList& failedPaths)
{
    // A move cut short is settled first: it may change what the target folder holds.
    if (!RecoverTestMove()) {
        failedPaths.append(files.first());
        return false;
    }
    const QVector<MovingFile> moves = PlanTestMove(files, targetFolder);
    QString why;
    const QString refused = Refusal(moves, why);
    if (!refused.isEmpty()) {
        qWarning().noquote() << "A test was not moved:" << why;
        failedPaths.append(refused);
        return false;
    }
    if (!WriteMoveJournal(moves)) {
        failedPaths.append(moves.first().source);
        return false;
    }
    bool moved = true;
    for (const MovingFile& move : moves) {
        if (!SetAsideAndMove(move)) {
            failedPaths.append(move.source);
            moved = false;
            break;
        }
    }
    // Moved once it lies whole in the target on disk, its names too.
    bool arrived = false;
    EndMove(moves, &arrived);
    if (moved && !arrived)
        failedPaths.append(moves.first().target);
    return moved && arrived;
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
        if (test.size() != 2 || !IsTestPair(test[0], test[1]))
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
        move.moving = DigestOf(move.source);
        if (move.replaces)
            move.replaced = DigestOf(move.target);
        moves.append(move);
    }
    return moves;
}

bool RecoverTestMove()
{
    return Recover(nullptr);
}

bool RecoverTestMove(QStringList& setAside)
{
    return Recover(&setAside);
}

QString DataFolderText()
{
    return QCoreApplication::translate("TestFileMove", "The data folder: %1")
        .arg(QDir::toNativeSeparators(GetAppPath()));
}

void ShowSetAsideJournals(const QStringList& setAside, QWidget* parent)
{
    for (const QString& text : setAside)
        ShowDetailedMessage(text, DataFolderText(), PromptIcon::Warning, parent);
}

void SetRecoveryHook(std::function<void(const QString& journal)> hook)
{
    RecoveryHook() = std::move(hook);
}

QString UnsettledMoveText()
{
    return QCoreApplication::translate("TestFileMove",
                                       "A move of tests that was cut short, recorded in %1, could not be completed, "
                                       "so the downloaded tests stay where they are. Make sure the data folder can "
                                       "be written (free disk space, its permissions), then try again.")
        .arg(Named(MoveJournalPath()));
}

void ShowUnsettledMove(QWidget* parent)
{
    ShowDetailedMessage(UnsettledMoveText(), DataFolderText(), PromptIcon::None, parent);
}
