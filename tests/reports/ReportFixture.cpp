/*
 * Builds one patient for the report tests, both in the database and in the data folder. SetUp
 * resets the app folder, pins the clock to FixedNow, creates the patient tables, inserts the
 * patient with two visits and sets CurrentCase to the later visit. TearDown clears the clock and
 * CurrentCase. The Add helpers write a result XML and a .dt curve file for each test into
 * <kind>/<phase> of a visit folder, deriving the parameter texts from one or two inputs. Settings
 * and conclusion values go through IniFile and are synced straight away.
 */
#include "ReportFixture.h"

#include <QDir>
#include <QFile>
#include <QtTest/QTest>

#include <cmath>

#include "app/AppPaths.h"
#include "app/AppSettings.h"
#include "app/Clock.h"
#include "app/CurveFile.h"
#include "app/IniFile.h"
#include "app/ResultFile.h"
#include "reports/ConclusionFile.h"
#include "reports/TendDlg.h"
#include "review/ParamList.h"
#include "tests/core/TestSupport.h"
#include "tests/support/DatabaseRows.h"
#include "tests/support/SyntheticCurves.h"

const QString PatientId = QStringLiteral("000000007");
const QString VisitDate = QStringLiteral("2024-05-06");
const QString EarlierVisitDate = QStringLiteral("2023-11-02");
const QDateTime FixedNow(QDate(2024, 5, 20), QTime(10, 30, 5));

namespace {

QString Text(double value)
{
    // Two decimals, as stored parameter texts have them: 4.6 gives "4.60".
    return QString::number(value, 'f', 2);
}

// Writes <name>.xml and <name>.dt under <visit>/<folder>. The XML gets the fixed height 175 and
// weight 75, and the test time parsed with TEST_TIME_FORMAT.
void AddTest(const QString& date, const QString& folder, int kind, const QString& name, const QString& time,
             const SlotTexts& texts, const QVector<CURVE_POINT>& samples, int medication = 16)
{
    const QString path = ReportFixture::VisitFolder(date) + QLatin1Char('/') + folder;
    // ASSERT_TRUE returns from this void function on failure, so no file is written into a missing
    // folder.
    ASSERT_TRUE(QDir().mkpath(path));
    TEST_INFO test;
    test.testKind = kind;
    test.patient.testTime = time;
    test.patient.height = 175;
    test.patient.weight = 75;
    test.patient.medication = medication;
    for (auto it = texts.begin(); it != texts.end(); ++it)
        test.params[it.key()] = it.value();
    WriteBytes(path + QLatin1Char('/') + name + QStringLiteral(".xml"),
               ResultXmlBytes(kind, true, test, QDateTime::fromString(time, TEST_TIME_FORMAT)));
    WriteBytes(path + QLatin1Char('/') + name + QStringLiteral(".dt"), DtFileBytes(samples, 0, samples.size() - 1));
}

}  // namespace

void ReportFixture::SetUp()
{
    ResetAppDir();
    SetFixedNow(FixedNow);
    ASSERT_TRUE(CreatePatientTables());
    RunStatement(QStringLiteral("INSERT INTO BASE_PATIENT_INFO VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                 {PatientId, QStringLiteral("Zhang Wei"), QStringLiteral("1980-03-15"), 0, 1, 1,
                  QStringLiteral("110101198003150019"), QStringLiteral("MC-77")});
    RunStatement(QStringLiteral("INSERT INTO DETAIL_PATIENT_INFO VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {PatientId, QString(), QString(), QString(), QString(), QString(), QString(),
                  QStringLiteral("0571-5550177"), QString()});
    // One VISIT_INFO row per date, the earlier first, with the same height and weight that CaseOf
    // uses.
    for (const QString& date : {EarlierVisitDate, VisitDate}) {
        RunStatement(QStringLiteral("INSERT INTO VISIT_INFO VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {PatientId, QStringLiteral("V-") + date, date, 175, 75, 0, 0, QString(), QString(), QString(),
                      QString(), QString(), QString(), QStringLiteral("Respiratory"), QStringLiteral("7")});
    }
    // CaseOf() without a date describes VisitDate, so tests start on the later visit.
    CurrentCase = CaseOf();
}

void ReportFixture::TearDown()
{
    SetFixedNow(QDateTime());
    CurrentCase = CASE_INFO();
}

QString ReportFixture::VisitFolder(const QString& date)
{
    return VisitFolderPath(PatientId, date);
}

CASE_INFO ReportFixture::CaseOf(const QString& date)
{
    CASE_INFO visit;
    visit.baseId = PatientId;
    visit.visitDate = date;
    visit.height = 175;
    visit.weight = 75;
    visit.name = QStringLiteral("Zhang Wei");
    visit.sex = 0;
    visit.standard = 1;
    // Any date other than EarlierVisitDate gets 44.
    visit.age = date == EarlierVisitDate ? 43 : 44;  // born 1980-03-15
    return visit;
}

void ReportFixture::AddFvc(const QString& phase, const QString& name, const QString& time, double fvc,
                           const QString& date, double tau)
{
    // An exhalation V(t) = FVC (1 - exp(-t / tau)): the flow at a volume V is (FVC - V) / tau.
    const double fev1 = fvc * (1 - std::exp(-1 / tau));
    // Slot 4 is the flow at V = 0, and slots 8, 9 and 10 are the flows after 25, 50 and 75 %
    // exhaled. Slot 5 is the mean flow between 25 % and 75 %: those points are reached at tau
    // ln(4/3) and tau ln 4, which lie tau ln 3 apart.
    const SlotTexts texts = {
        {0, Text(fvc)},           {1, Text(fev1)},           {2, Text(100 * fev1 / fvc)},
        {4, Text(fvc / tau)},     {8, Text(0.75 * fvc / tau)}, {9, Text(0.5 * fvc / tau)},
        {10, Text(0.25 * fvc / tau)}, {5, Text(0.5 * fvc / (tau * std::log(3.0)))},
    };
    // Medication 16 for the "pre" phase and 32 for any other.
    AddTest(date, QStringLiteral("fvc/") + phase, DEVICE_KIND_FVC, name, time, texts, SyntheticFvc(fvc, tau),
            phase == QLatin1String("pre") ? 16 : 32);
}

void ReportFixture::AddVc(const QString& name, const QString& time, double vc, const QString& phase)
{
    // Always the later visit; vc 4 gives "4.00", "2.40" and "1.60" in slots 30 to 32.
    AddTest(VisitDate, QStringLiteral("vc/") + phase, DEVICE_KIND_VC, name, time,
            {{30, Text(vc)}, {31, Text(0.6 * vc)}, {32, Text(0.4 * vc)}, {36, Text(0.5)}}, SyntheticVc(vc));
}

void ReportFixture::AddMvv(const QString& name, const QString& time, double depth, const QString& phase)
{
    // Slot 46 holds 60 and slot 45 holds depth times 60, so depth 2 gives "120.00".
    AddTest(VisitDate, QStringLiteral("mvv/") + phase, DEVICE_KIND_MVV, name, time,
            {{45, Text(depth * 60)}, {46, Text(60)}}, SyntheticBreathing(depth, 1, 12));
}

void ReportFixture::AddMv(const QString& name, const QString& time, double depth)
{
    AddTest(VisitDate, QStringLiteral("mv/pre"), DEVICE_KIND_MV, name, time, {{47, Text(depth * 15)}, {48, Text(15)}},
            SyntheticBreathing(depth, 0.25, 30));
}

void ReportFixture::AddFvcSeries(const QStringList& times)
{
    int index = 0;
    for (const QString& time : times) {
        ++index;
        // Tests are named t1, t2 and so on. FVC cycles through 3.2 to 3.8 with index % 7 (t1 is
        // 3.3, t7 is 3.2), and each test lands in the visit given by the first ten characters of
        // its time.
        AddFvc(QStringLiteral("pre"), QStringLiteral("t%1").arg(index), time, 3.2 + 0.1 * (index % 7), time.left(10));
    }
}

void ReportFixture::WriteReportValues(const QString& date)
{
    PARAM_TABLE_INFO info;
    info.kinds = KindFvc | KindVc | KindMvv | KindMv;
    info.caseFolder = VisitFolder(date);
    info.columnFlags = FlagsCasePage;
    info.medication = 0;
    ParamList table;
    // The table is local and destroyed on return; it is built only for what SetTableInfo does with
    // the case folder.
    table.SetTableInfo(info, true);
}

void ReportFixture::WriteSettings(const QVariantMap& keys, const QStringList& printColumns)
{
    IniFile ini(SettingsFilePath());
    for (auto it = keys.begin(); it != keys.end(); ++it)
        ini.setValue(it.key(), it.value());
    if (!printColumns.isEmpty()) {
        QList<QVariantMap> entries;
        for (const QString& column : printColumns)
            entries.append({{QStringLiteral("column"), column}});
        ini.writeArray(QStringLiteral("printcolumn"), entries);
    }
    ASSERT_TRUE(ini.sync());
}

void ReportFixture::WriteConclusion(const QString& key, const QVariant& value, const QString& date)
{
    // Creates the visit folder, since a conclusion may be written before any test is added to that
    // visit.
    QDir().mkpath(VisitFolder(date));
    IniFile ini(ConclusionFilePath(PatientId, date));
    ini.setValue(key, value);
    ASSERT_TRUE(ini.sync());
}

QVariant ReportFixture::ReadConclusion(const QString& key, const QString& date)
{
    return IniFile(ConclusionFilePath(PatientId, date)).value(key);
}

void ReportFixture::Opened(const TendDlg& dialog)
{
    // qWaitFor processes events while it polls, so the dialog's reading can finish; the test fails
    // after 5000 ms.
    ASSERT_TRUE(QTest::qWaitFor([&dialog] { return !dialog.ReadingTests(); }, 5000));
}
