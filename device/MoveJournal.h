#pragma once

#include <QString>
#include <QVector>

#include <optional>

// One file of a test on its way into a patient's folder. A file the target
// replaces waits beside it, set aside under SetAsidePath, until the test has
// moved.
struct MovingFile {
    QString source;
    QString target;
    bool replaces = false; // the target held a file when the move began
};

QString SetAsidePath(const QString& target);

// The journal of the test being moved: written before its files move and
// removed once they have, so a move cut short by a kill or a power loss can
// be finished or undone later. One file in the data folder; at most one test
// is under way. It holds the paths relative to the data root.
QString MoveJournalPath();
// True when anything lies at the journal's path, a link or a folder too.
bool MoveJournalExists();

// True when the moves are ones the program makes, and so ones a journal may
// hold: at most MaxJournaledMoves files, each a ".dt" or ".xml" file moving
// from below case/devicedata/<record>/ into a test folder
// case/<patient id>/<date>/<kind>/<pre|after>/ under its own name (the
// checks of the case tree's paths), no part of either path "." or "..", and
// neither, nor a file it replaced, a symbolic link below the data root.
// Otherwise false with the reason in *reason.
bool AreJournaledMoves(const QVector<MovingFile>& moves, QString* reason = nullptr);
constexpr int MaxJournaledMoves = 16;

// Through the checked writer; false when the journal is not on disk or the
// moves are not ones it may hold (AreJournaledMoves).
bool WriteMoveJournal(const QVector<MovingFile>& moves);

// The files of the journal, with absolute paths. A path read as an absolute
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
