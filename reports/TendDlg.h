#pragma once

#include <QDate>
#include <QDialog>
#include <QVector>

#include <memory>

#include "app/PatientDatabase.h"
#include "app/ResultFileReader.h"
#include "reports/TrendTests.h"

class QDateEdit;
class MyTrendWidget;
class PeakParamListWidget;

// One patient's forced tests over time: the seven trend charts under a bar
// with the period and the legend of the predicted lines, and the trend
// report of the period. The tests are read in the background after the
// dialog shows. The charts show every test at first and the period's tests
// from the first change of a date on. The test list of the period is kept
// hidden.
class TendDlg : public QDialog {
    Q_OBJECT
public:
    explicit TendDlg(const PATIENT_INFO& patient, QWidget* parent = nullptr);
    ~TendDlg() override;

    const PATIENT_INFO& Patient() const { return patient; }
    QDate StartDate() const { return startDate; }
    QDate EndDate() const { return endDate; }
    const QVector<XML_INFO>& AllTests() const { return allTests; }
    const QVector<XML_INFO>& RangeTests() const { return rangeTests; }
    PeakParamListWidget* TestList() const { return testList.get(); }
    MyTrendWidget* Charts() const { return charts; }
    QDateEdit* StartEdit() const { return startEdit; }
    QDateEdit* EndEdit() const { return endEdit; }
    // The patient's result files are being read; the charts and the list fill after.
    bool ReadingTests() const { return reader->Reading(); }

signals:
    void SendDrawTend(QVector<XML_INFO> tests, PATIENT_INFO patient);
    void SendInsertParamList(QVector<XML_INFO>& tests);

public slots:
    // Starts reading the patient's forced tests; they are handed on when read.
    void UpdateItems();
    // Charts the period's tests after the test list deleted some.
    void UpdateTendencyChart();
    void GetStartVist(QDate date);
    void GetEndVist(QDate date);
    // The print preview of the trend report of the period.
    void PrintReport();

private:
    // The tests read: the list gets the period's, the charts every test until
    // a date was taken, then the period's.
    void ShowTests(const QVector<XML_INFO>& tests);
    void DrawPeriod();

    std::unique_ptr<PeakParamListWidget> testList;
    MyTrendWidget* charts;
    QVector<XML_INFO> allTests;
    const PATIENT_INFO patient;
    QDateEdit* startEdit;
    QDateEdit* endEdit;
    QVector<XML_INFO> rangeTests;
    QDate startDate;
    QDate endDate;
    bool periodTaken = false;
    FvcTestsReader* reader;
};
