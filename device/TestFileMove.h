#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include "device/MoveJournal.h"

// Moves staged tests into a patient's test folder targetFolder (which must
// exist) under their own names: the files of one test (same folder and
// name) are its .dt and its .xml file, and they move together or not at all.
// A file of the same name in the target is replaced. When a file of a test
// cannot be moved, that test is rolled back: its files already moved go back
// and the files they replaced are restored. A test that is not a whole pair
// (its other file missing, or refused by the listing as a link), or whose
// move a journal may not hold (AreJournaledMoves: a symbolic link below the
// data root, a path outside the staging or the test folders), does not move.
// For each test that did not move a path is appended to failedPaths (the
// file that failed, or the missing file of a pair when something lies
// there) and the other tests go on. Each test's move is journaled (see
// RecoverTestMove). Returns the number of tests moved.
int MoveTestFiles(const QStringList& files, const QString& targetFolder, QStringList& failedPaths);

// The moves of one test's files into targetFolder under their own names, as
// its journal records them: a move replaces when the folder already holds a
// file of that name.
QVector<MovingFile> PlanTestMove(const QStringList& files, const QString& targetFolder);

// Settles the move of a test that was cut short (a kill, a power loss): when
// every file had arrived, the files it replaced are removed; otherwise the
// moved files go back and the replaced ones are restored. A journal that is
// not one the program wrote (ReadMoveJournal) settles nothing: it is set
// aside (SetMoveJournalAside), once, with a line in the log, and its files
// stay as they are. True when no move is left half done; false, keeping the
// journal, when it could not be settled (a file that cannot be moved) or
// set aside.
bool RecoverTestMove();

// What the user is told while RecoverTestMove fails: the journal's path, that
// downloaded tests stay where they are, and what to do.
QString UnsettledMoveText();
