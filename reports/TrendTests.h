#pragma once

#include <QDate>
#include <QString>
#include <QVector>

#include "app/ResultFileReader.h"

// The forced tests a trend follows.

// The date of a test: the first ten characters of its time as ParseDate
// reads them; invalid when they are not a date.
QDate TestDate(const XML_INFO& test);

// The tests, in their order, dated from start to end, both included; a test
// without a valid date is in no period.
QVector<XML_INFO> FilterByTestDate(const QVector<XML_INFO>& tests, const QDate& start, const QDate& end);

// Every forced test of the patient, of every visit and both phases,
// ascending by test time; none for an id that names no case folder.
QVector<XML_INFO> ReadPatientFvcTests(const QString& baseId);

// Removes the test of a result file as the curve view's "Delete" does:
// its curve and result files and its entry in the folder's FVC ranking.
// False when a file stayed or the ranking could not be written.
bool DeleteFvcTest(const QString& resultFilePath);
