#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include "device/MoveJournal.h"

// Moves test files into targetFolder (which must exist) under their own
// names, the files of one test (same folder and name, any suffix: its .dt
// and .xml) together. A file of the same name in the target is replaced.
// When a file of a test cannot be moved, that test is rolled back: its files
// already moved go back and the files they replaced are restored; the path
// of the file that failed is appended to failedPaths and the other tests go
// on. A test whose source or target is, or passes through, a symbolic link
// below the data root does not move. Each test's move is journaled (see
// RecoverTestMove). Returns true when every test moved.
bool MoveTestFiles(const QStringList& files, const QString& targetFolder, QStringList& failedPaths);

// The moves of one test's files into targetFolder under their own names, as
// its journal records them: a move replaces when the folder already holds a
// file of that name.
QVector<MovingFile> PlanTestMove(const QStringList& files, const QString& targetFolder);

// Settles the move of a test that was cut short (a kill, a power loss): when
// every file had arrived, the files it replaced are removed; otherwise the
// moved files go back and the replaced ones are restored. True when no move
// is left half done; false, keeping the journal, when it could not be settled.
bool RecoverTestMove();
