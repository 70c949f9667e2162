#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

#include "device/MoveJournal.h"

class QWidget;

// Moves staged tests into a patient's test folder targetFolder (which must
// exist) under their own names: the files of one test (same folder and
// name) are its .dt and its .xml file, and they move together or not at all.
// A file of the same name in the target is replaced. When a file of a test
// cannot be moved, that test is rolled back: its files already moved go back
// and the files they replaced are restored. A test that is not a whole pair
// (its other file missing, or refused by the listing as a link), whose move
// a journal may not hold (AreJournaledMoves: a symbolic link below the data
// root, a path outside the staging or the test folders), whose files cannot
// be read to be recorded, or for which something already lies where the
// file it replaces would be set aside, does not move. For each test that did
// not move a path is appended to failedPaths (the file that failed, or the
// missing file of a pair when something lies there) and the other tests go
// on. Each test's move is journaled (see RecoverTestMove), and before its
// journal goes, the move, as its settling in recovery, syncs the folders it
// changed, so that it lasts a power loss; a test counts as moved only then
// (else its target file is appended). Returns the number of tests moved.
int MoveTestFiles(const QStringList& files, const QString& targetFolder, QStringList& failedPaths);

// The moves of one test's files into targetFolder under their own names, as
// its journal records them: a move replaces when the folder already holds a
// file of that name, and what each file is (DigestOf) is recorded, the file
// that moves and the one it replaces.
QVector<MovingFile> PlanTestMove(const QStringList& files, const QString& targetFolder);

// Settles the move of a test that was cut short (a kill, a power loss): when
// every file had arrived, the files it replaced are removed; otherwise the
// moved files go back and the replaced ones are restored. Only a file that is
// still the one the journal records is moved back, removed or restored; any
// other stays where it is, and the journal is then set aside with a line in
// the log naming what was left. A journal that is not one the program wrote
// (ReadMoveJournal), or that records no files (an older build's), settles
// nothing: it is set aside (SetMoveJournalAside), once, with a line in the
// log, and its files stay as they are, named. True when no move is left
// half done; false, keeping the journal, when it could not be settled (a
// file that cannot be moved) or set aside.
bool RecoverTestMove();
// The same from any thread, adding to setAside, for each journal it sets
// aside, what the user is told: which test, where its files lie, which of
// them downloads keep in the staging folder, and what to do, every path
// named from the data folder.
bool RecoverTestMove(QStringList& setAside);
// "The data folder: <its path>": what gives the place of the paths a text
// names from the data folder, in a box's details or a line of its own.
QString DataFolderText();
// Says each text of RecoverTestMove's setAside in a box whose details give
// the data folder's path.
void ShowSetAsideJournals(const QStringList& setAside, QWidget* parent);

// For tests: called with the journal's path as each RecoverTestMove begins,
// on the thread it runs on; an empty function removes the hook.
void SetRecoveryHook(std::function<void(const QString& journal)> hook);

// What the user is told while RecoverTestMove fails: the journal, named from
// the data folder, that downloaded tests stay where they are, and what to do.
QString UnsettledMoveText();
// Says it in a box whose details give the data folder's path.
void ShowUnsettledMove(QWidget* parent);
