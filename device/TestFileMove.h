#pragma once

#include <QString>
#include <QStringList>

// Moves test files into targetFolder (which must exist) under their own
// names, the files of one test (same folder and name, any suffix: its .dt
// and .xml) together. A file of the same name in the target is replaced.
// When a file of a test cannot be moved, that test is rolled back: its files
// already moved go back and the files they replaced are restored; the path
// of the file that failed is appended to failedPaths and the other tests go
// on. Returns true when every test moved.
bool MoveTestFiles(const QStringList& files, const QString& targetFolder, QStringList& failedPaths);
