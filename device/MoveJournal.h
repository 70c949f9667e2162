#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// What a test file is: its size and the SHA-256 digest of its bytes.
struct FileDigest {
    qint64 size = -1; // -1: nothing recorded
    QByteArray sha256;

    bool isEmpty() const { return size < 0; }
    bool operator==(const FileDigest& other) const { return size == other.size && sha256 == other.sha256; }
};

// The digest of the ".dt" or ".xml" file at path, read through the bounded
// reader of its kind; empty when it is no regular file within the bound or
// cannot be read.
FileDigest DigestOf(const QString& path);

// One file of a test on its way into a patient's folder. A file the target
// replaces waits beside it, set aside under SetAsidePath, until the test has
// moved.
struct MovingFile {
    QString source;
    QString target;
    bool replaces = false; // the target held a file when the move began
    FileDigest moving;     // the file that moves, as it lay at the source before the move
    FileDigest replaced;   // the file at the target it replaces; empty when it replaces none
};

QString SetAsidePath(const QString& target);

// True when both are the files of one test: its ".dt" and its ".xml" file,
// in one folder under one name.
bool IsTestPair(const QString& file, const QString& other);

// The journal of the test being moved: written before its files move and
// removed once they have, so a move cut short by a kill or a power loss can
// be finished or undone later. One file in the data folder; at most one test
// is under way. It holds the paths relative to the data root and what each
// file was before it moved.
QString MoveJournalPath();
// True when anything lies at the journal's path, a link or a folder too.
bool MoveJournalExists();

// True when the moves are ones the program makes, and so ones a journal may
// hold: the two files of one test (IsTestPair), moving from below
// case/devicedata/<record>/ into one test folder
// case/<patient id>/<date>/<kind>/<pre|after>/ under their own names (the
// checks of the case tree's paths), no part of either path "." or "..", and
// neither, nor a file it replaced, a symbolic link below the data root or
// anything but a regular file. Otherwise false with the reason in *reason.
bool AreJournaledMoves(const QVector<MovingFile>& moves, QString* reason = nullptr);

// True when the move records what its files are: the file that moves, and
// the file it replaces exactly when it replaces one.
bool IsRecorded(const MovingFile& move);

// Through the checked writer; false when the journal is not on disk, the
// moves are not ones it may hold (AreJournaledMoves) or do not record their
// files (IsRecorded).
bool WriteMoveJournal(const QVector<MovingFile>& moves);

// The files of the journal, with absolute paths, and what it records of
// them (nothing for a journal of an older build). A path read as an absolute
// one (as older builds wrote them) counts only when it lies below the data
// root. No value, with the reason in *reason, when the journal is not a
// regular file of a few kB, holds an entry without a path or holds moves
// that AreJournaledMoves refuses: it is not one the program wrote, and
// nothing in it is to be done.
std::optional<QVector<MovingFile>> ReadMoveJournal(QString* reason = nullptr);

bool RemoveMoveJournal();

// Renames whatever lies at the journal's path to the first free name of
// "~move.ini.rejected", "~move.ini.rejected.2", ... beside it, leaving what
// it names where it is. The new path, or an empty text when it could not be
// renamed.
QString SetMoveJournalAside();

// The names SetMoveJournalAside gives at which something lies, first to last.
QStringList SetAsideJournalPaths();

// The paths below the staging folder that the journal at path names as the
// source or the target of a move, as written, whether or not the program
// could have written it: none when it is not a regular file of a few kB.
// Only to be left alone: nothing else is to be done with them.
QStringList StagedPathsNamedBy(const QString& journal);
