#pragma once

#include "app/RankingFile.h"

#include <QList>
#include <QString>

// The edits the curve views make to a test folder's ranking, and the paths of
// its test files.

// "<folder>/<name>.<suffix>"; empty for an empty folder, so nothing is ever
// read or deleted relative to the working directory or the root, and for a
// name that is not a plain file name (IsPlainFileName), so nothing outside
// the folder is.
QString TestFilePath(const QString& folder, const QString& name, const QString& suffix);

// Writes the list as the chart type's array of the ranking file at path; a
// type without a list, or an empty path, writes nothing. False when the file
// could not be written.
bool SaveResultIni(int chartType, const QList<DATAORDERINFO>& list, const QString& path);

// Sorts the list in place, largest ranking value of the chart type first;
// a type without a list leaves it as it is.
void SortOrderList(int chartType, QList<DATAORDERINFO>& list);

// Sets the ignore flag of every entry named name (compared exactly); returns
// how many there were.
int SetIgnored(QList<DATAORDERINFO>& list, const QString& name, bool ignore);

// Moves every entry named name to the front, admitted again; returns how many
// there were.
int MoveToFront(QList<DATAORDERINFO>& list, const QString& name);

// Deletes the test's .dt and .xml files where they exist (see TestFilePath).
// False when a file of the test is still there.
bool DeleteTestFiles(const QString& folder, const QString& name);

// Removes a test from its folder as the curve view's "Delete" does: its .dt
// and .xml files go and, when the kind's ranking in result.ini lists it, its
// entries leave that ranking. A test whose files could not all be deleted keeps
// its entries. False when a file stayed or the ranking could not be written.
bool DeleteRankedTest(RankingKind kind, const QString& folder, const QString& name);
