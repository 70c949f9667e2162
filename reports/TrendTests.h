#pragma once

#include <QDate>
#include <QFutureWatcher>
#include <QObject>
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

// Reads a patient's forced tests (ReadPatientFvcTests) on a worker thread, so
// that thousands of result files do not hold the window, and hands them over
// with Read on the thread that asked.
class FvcTestsReader : public QObject {
    Q_OBJECT
public:
    explicit FvcTestsReader(QObject* parent = nullptr);
    // Starts a read; the one still running is dropped.
    void Start(const QString& baseId);
    bool Reading() const { return reading; }

signals:
    void Read(QVector<XML_INFO> tests);

private:
    QFutureWatcher<QVector<XML_INFO>> watcher;
    bool reading = false;
};

// Removes the test of a result file as the curve view's "Delete" does:
// its curve and result files and its entry in the folder's FVC ranking.
// False when a file stayed or the ranking could not be written.
bool DeleteFvcTest(const QString& resultFilePath);
