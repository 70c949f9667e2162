#pragma once

#include <QColor>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include "app/CaseInfo.h"
#include "app/ReportInfo.h"

class TendDlg;

// A patient of the report tests in the data folder: the database rows, the
// visit folders with test files as the real-time test writes them, the
// report values the parameter table stores, and settings.ini.

extern const QString PatientId;  // "000000007", Zhang Wei, male, born 1980-03-15
extern const QString VisitDate;  // "2024-05-06", 175 cm, 75 kg
extern const QString EarlierVisitDate;  // "2023-11-02"

// Parameter texts of a test by slot.
using SlotTexts = QMap<int, QString>;

class ReportFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

public:
    static QString VisitFolder(const QString& date = VisitDate);

    // A forced test of fvc litres in fvc/<phase> ("pre" or "after") of the
    // visit, with the values of its curve; tau is the time constant of the
    // blow in seconds (a slow, obstructive one takes more than a second).
    static void AddFvc(const QString& phase, const QString& name, const QString& time, double fvc,
                       const QString& date = VisitDate, double tau = 0.55);
    static void AddVc(const QString& name, const QString& time, double vc, const QString& phase = "pre");
    static void AddMvv(const QString& name, const QString& time, double depth, const QString& phase = "pre");
    static void AddMv(const QString& name, const QString& time, double depth);
    // The forced tests before medication of a test-time list, one visit per date.
    static void AddFvcSeries(const QStringList& times);

    // The report values of the visit, written by the parameter table of
    // every kind as the case page has it written before printing.
    static void WriteReportValues(const QString& date = VisitDate);
    // settings.ini keys and, when given, the "printcolumn" array.
    static void WriteSettings(const QVariantMap& keys, const QStringList& printColumns = {});
    static void WriteConclusion(const QString& key, const QVariant& value, const QString& date = VisitDate);
    static QVariant ReadConclusion(const QString& key, const QString& date = VisitDate);

    // CurrentCase as the case page sets it for a visit of the patient.
    static CASE_INFO CaseOf(const QString& date = VisitDate);

    // Waits until the trend dialog's tests have arrived.
    static void Opened(const TendDlg& dialog);
};

// The moment every test runs at: 2024-05-20 10:30:05.
extern const QDateTime FixedNow;

// True when a pixel of a rendered page shows the pure colour of a test
// picture (each channel within 20 of it, as the renderer's smoothing leaves it).
inline bool ShowsColour(const QColor& pixel, const QColor& colour)
{
    return qAbs(pixel.red() - colour.red()) < 20 && qAbs(pixel.green() - colour.green()) < 20
        && qAbs(pixel.blue() - colour.blue()) < 20;
}
