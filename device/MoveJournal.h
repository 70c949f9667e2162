#pragma once

#include <QString>
#include <QVector>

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
// is under way.
QString MoveJournalPath();
bool MoveJournalExists();
// Through the checked writer; false when the journal is not on disk.
bool WriteMoveJournal(const QVector<MovingFile>& moves);
// The files of the journal; none when there is none.
QVector<MovingFile> ReadMoveJournal();
bool RemoveMoveJournal();
