// What the reports read from and write to a visit's files: the section list,
// the stored chart scales, the report values, the conclusions, the trend
// period and the test list's delete.

#include <QDir>
#include <QFile>

#include <cmath>
#include <cstring>
#include <limits>

#include <unistd.h>

#include "ReportFixture.h"
#include "app/AppPaths.h"
#include "app/AutoDiagnosis.h"
#include "app/CurveFile.h"
#include "app/IniFile.h"
#include "app/RankingFile.h"
#include "reports/MainReportContent.h"
#include "reports/ReportCurveSections.h"
#include "reports/TrendTests.h"
#include "reports/ConclusionFile.h"
#include "tests/core/TestSupport.h"

namespace {

class ReportFilesTest : public ReportFixture {};

// Section 0 is always present. Curve (.dt) files add a section for each kind and phase: fvc pre 1,
// fvc after 2, vc pre 3, vc after 4, mvv pre 5, mvv after 6, and mv in any subfolder 7. Sections
// come back in ascending order, whatever the order the files were made in.
TEST_F(ReportFilesTest, SectionsFollowTheCurveFilesOfEachKindAndPhase)
{
    const struct {
        QStringList files;  // below the visit folder
        QList<int> sections;
    } cases[] = {
        {{}, {0}},
        {{"fvc/pre/a.dt"}, {0, 1}},
        {{"fvc/pre/a.dt", "fvc/after/b.dt", "vc/pre/c.dt", "mvv/pre/d.dt"}, {0, 1, 2, 3, 5}},
        {{"mvv/after/x.dt", "vc/after/y.dt", "fvc/after/z.dt"}, {0, 2, 4, 6}},
        {{"fvc/pre/a.xml", "vc/pre/result.ini"}, {0}},
        {{"fvc/pre/old/deeper/a.dt"}, {0, 1}},
        {{"mv/pre/m.dt"}, {0, 7}},
        {{"mv/elsewhere/m.dt"}, {0, 7}},
        {{"fvc/a.dt", "vc/b.dt"}, {0}},
    };
    for (const auto& c : cases) {
        // The visit folder is cleared before each case so files from earlier cases do not carry
        // over.
        QDir(VisitFolder()).removeRecursively();
        for (const QString& file : c.files)
            WriteBytes(VisitFolder() + '/' + file, "2.0.0");
        EXPECT_EQ(CollectSections(VisitFolder()), c.sections) << c.files.join(", ").toStdString();
    }
}

// Writes the flow scale as a native float at byte 32 and the volume scale at byte 36 of a
// current-form curve file.
QByteArray CurveWithScales(float flow, float volume)
{
    QByteArray bytes = DtFileBytes({{0, 0, 0}, {1, 1, 1}}, 0, 1);
    std::memcpy(bytes.data() + 32, &flow, 4);
    std::memcpy(bytes.data() + 36, &volume, 4);
    return bytes;
}

TEST_F(ReportFilesTest, ScanMaxFlowTakesTheLargestAbsoluteStoredScales)
{
    // The reads start at -1 to prove the scan overwrites them even when no file counts.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        QList<QByteArray> files;
        float flow;
        float volume;
    } cases[] = {
        {"none", {}, 0, 0},
        {"one", {CurveWithScales(7.6f, 4.2f)}, 7.6f, 4.2f},
        {"negative counts by size", {CurveWithScales(-9.5f, 3), CurveWithScales(8, -5.5f)}, 9.5f, 5.5f},
        {"text form has none", {"1.0.0\r\nold\r\n", CurveWithScales(6, 3)}, 6, 3},
        {"header cut short", {CurveWithScales(50, 50).left(40), CurveWithScales(6, 3)}, 6, 3},
        {"not finite", {CurveWithScales(nan, inf), CurveWithScales(6, 3)}, 6, 3},
        {"only not finite", {CurveWithScales(-inf, nan)}, 0, 0},
    };
    for (const auto& c : cases) {
        const QString folder = VisitFolder() + QStringLiteral("/fvc");
        QDir(folder).removeRecursively();
        for (int i = 0; i < c.files.size(); ++i)
            WriteBytes(QStringLiteral("%1/%2/t%3.dt").arg(folder, i % 2 ? "after" : "pre").arg(i), c.files[i]);
        float flow = -1;
        float volume = -1;
        ScanMaxFlow(folder, flow, volume);
        EXPECT_FLOAT_EQ(flow, c.flow) << c.name;
        EXPECT_FLOAT_EQ(volume, c.volume) << c.name;
    }
}

// One paint run's charts: each kind folder's scales and each chart and
// phase's curves read at the first request and kept for the run.
TEST_F(ReportFilesTest, AVisitsChartCurvesAreReadOncePerRun)
{
    const QString folder = VisitFolder();
    WriteBytes(folder + QStringLiteral("/fvc/pre/a.dt"), CurveWithScales(6, 3));
    WriteBytes(folder + QStringLiteral("/fvc/pre/b.dt"), CurveWithScales(7, 2));
    WriteBytes(folder + QStringLiteral("/fvc/after/c.dt"), CurveWithScales(9, 5));
    WriteBytes(folder + QStringLiteral("/vc/pre/d.dt"), CurveWithScales(1, 2));
    VisitChartCurves charts(folder, 1);

    // Each chart from its own kind folder, both phases.
    const struct {
        ReportChart chart;
        short divisions;
    } scales[] = {
        {ReportChart::FlowVolume, 10}, {ReportChart::VolumeTime, 6}, {ReportChart::Vc, 7}, {ReportChart::Mvv, 16}};
    for (const auto& c : scales)
        EXPECT_EQ(charts.Divisions(c.chart), c.divisions) << int(c.chart);

    // Each chart and phase its own curves, from its folder, at the run's count.
    Draw& flowVolumePre = charts.Curves(ReportChart::FlowVolume, false);
    EXPECT_EQ(flowVolumePre.Folder(), ChartFolder(folder, ReportChart::FlowVolume, false));
    // The count of 1 given to the constructor becomes each chart's shown count.
    EXPECT_EQ(flowVolumePre.ChartType(), 3);
    EXPECT_EQ(flowVolumePre.ShowCount(), 1);
    EXPECT_EQ(flowVolumePre.Curves().size(), 1);
    Draw& flowVolumeAfter = charts.Curves(ReportChart::FlowVolume, true);
    EXPECT_EQ(flowVolumeAfter.Folder(), ChartFolder(folder, ReportChart::FlowVolume, true));
    Draw& volumeTimePre = charts.Curves(ReportChart::VolumeTime, false);
    EXPECT_EQ(volumeTimePre.ChartType(), 8);
    EXPECT_NE(&volumeTimePre, &flowVolumePre);
    EXPECT_NE(&flowVolumeAfter, &flowVolumePre);

    // Changed files count from the next run on.
    WriteBytes(folder + QStringLiteral("/vc/pre/d.dt"), CurveWithScales(1, 4));
    QFile::remove(folder + QStringLiteral("/fvc/pre/a.dt"));
    QFile::remove(folder + QStringLiteral("/fvc/pre/b.dt"));
    // The same object keeps what it read at the first request, even after the files have changed
    // or gone.
    EXPECT_EQ(charts.Divisions(ReportChart::Vc), 7);
    EXPECT_EQ(&charts.Curves(ReportChart::FlowVolume, false), &flowVolumePre);
    EXPECT_EQ(flowVolumePre.Curves().size(), 1);
    VisitChartCurves nextRun(folder, 1);
    // A new run reads the new vc volume scale of 4, and the Vc divisions go from 7 to 11.
    EXPECT_EQ(nextRun.Divisions(ReportChart::Vc), 11);
    EXPECT_TRUE(nextRun.Curves(ReportChart::FlowVolume, false).Curves().isEmpty());
}

TEST_F(ReportFilesTest, AnUnopenableCurveFileEndsTheScanWithNoScales)
{
    const QString folder = VisitFolder() + QStringLiteral("/vc/pre");
    WriteBytes(folder + QStringLiteral("/a.dt"), CurveWithScales(6, 3));
    WriteBytes(folder + QStringLiteral("/c.dt"), CurveWithScales(9, 5));
    // A file gone between the listing and the reading: unopenable for every user.
    const QStringList files{folder + QStringLiteral("/a.dt"), folder + QStringLiteral("/b.dt"),
                            folder + QStringLiteral("/c.dt")};
    float flow = -1;
    float volume = -1;
    // One unopenable file in the list makes the whole scan give 0 and 0, even though the other two
    // files can be read.
    MaxCurveScales(files, flow, volume);
    EXPECT_EQ(flow, 0);
    EXPECT_EQ(volume, 0);
    MaxCurveScales({files[0], files[2]}, flow, volume);
    EXPECT_EQ(flow, 9);
    EXPECT_EQ(volume, 5);
    // Root can read a file without permissions, so the unreadable case is checked only for other
    // users.
    if (geteuid() != 0) {
        // Found by the scan itself when the file cannot be read.
        QFile::setPermissions(files[2], QFileDevice::Permissions());
        ScanMaxFlow(VisitFolder() + QStringLiteral("/vc"), flow, volume);
        EXPECT_EQ(flow, 0);
        EXPECT_EQ(volume, 0);
    }
}

TEST_F(ReportFilesTest, CurveScalesAreReadFromCurrentFormHeadersOnly)
{
    const QString path = VisitFolder() + QStringLiteral("/x.dt");
    CURVE_SCALES scales;
    EXPECT_EQ(ReadCurveScales(path, scales), ScalesRead::Unopenable);
    WriteBytes(path, CurveWithScales(7.5f, -2.5f));
    ASSERT_EQ(ReadCurveScales(path, scales), ScalesRead::Read);
    EXPECT_EQ(scales.flow, 7.5f);
    // The raw signed value is kept here; only the scan takes the absolute value.
    EXPECT_EQ(scales.volume, -2.5f);
    // Cut to 99 bytes, the header no longer holds the scales.
    WriteBytes(path, CurveWithScales(7.5f, 2.5f).left(99));
    EXPECT_EQ(ReadCurveScales(path, scales), ScalesRead::NotStored);
    WriteBytes(path, "1.0.0\r\n");
    EXPECT_EQ(ReadCurveScales(path, scales), ScalesRead::NotStored);
}

TEST_F(ReportFilesTest, TableColumnsComeFromPrintColumnsAndTheReportValues)
{
    AddFvc("pre", "p1", "2024-05-06 09:00:00", 4.1);
    AddFvc("pre", "p2", "2024-05-06 09:05:00", 4.3);
    WriteReportValues();
    // The fourth print column is a custom name with a group of its own in the values file.
    WriteSettings({}, {"Pred.", "Best", "%Pred.", "Ward 3"});
    IniFile values(PrintValuesFilePath(PatientId, VisitDate));
    values.setValue("Ward 3/FEF25", "x1");
    ASSERT_TRUE(values.sync());

    const QStringList columns = ReadPrintColumnList();
    EXPECT_EQ(columns, QStringList({"Pred.", "Best", "%Pred.", "Ward 3"}));
    const QVector<QStringList> table = MainReportTable(PrintValuesFilePath(PatientId, VisitDate), columns);
    // Two header rows, the parameter names and the units, then one row for each print column in
    // the settings' order.
    ASSERT_EQ(table.size(), 6);
    EXPECT_EQ(table[0], QStringList({"Param", "FVC", "FEV1", "FEV1/FVC", "PEF", "FEF25", "FEF50", "FEF75", "FEF2575"}));
    EXPECT_EQ(table[1], QStringList({"Unit", "L", "L", "%", "L/s", "L/s", "L/s", "L/s", "L/s"}));
    // The Best row takes the values of the best test, p2 with an FVC of 4.30.
    EXPECT_EQ(table[3].mid(0, 4), QStringList({"Best", "4.30", "3.60", "83.77"}));
    EXPECT_EQ(table[2][0], "Pred.");
    EXPECT_EQ(table[2][1], "4.60") << "ECSC man of 44 years, 175 cm";
    EXPECT_EQ(table[4][0], "%Pred.");
    // A column no group of the file answers is printed under its own name, empty.
    EXPECT_EQ(table[5], QStringList({"Ward 3", "", "", "", "", "x1", "", "", ""}));

    WriteSettings({}, {});
    IniFile settings(SettingsFilePath());
    settings.writeArray("printcolumn", {});
    ASSERT_TRUE(settings.sync());
    // With an empty print-column list, only the two header rows remain.
    EXPECT_EQ(MainReportTable(PrintValuesFilePath(PatientId, VisitDate), ReadPrintColumnList()).size(), 2);
}

TEST_F(ReportFilesTest, DamagedPrintColumnSizeReadsOnlyTheColumnsPresent)
{
    WriteSettings({}, {"Pred.", "Best"});
    // A size larger than the columns stored reads just the two present; a negative size reads
    // none.
    for (const char* size : {"10000000", "2147483647", "-1"}) {
        IniFile settings(SettingsFilePath());
        settings.setValue("printcolumn/size", size);
        ASSERT_TRUE(settings.sync());
        EXPECT_EQ(ReadPrintColumnList(), size[0] == '-' ? QStringList() : QStringList({"Pred.", "Best"})) << size;
    }
}

TEST_F(ReportFilesTest, MainConclusionIsTheStoredTextElseTheInterpretationStoredForNextTime)
{
    AddFvc("pre", "p1", "2024-05-06 09:00:00", 4.3);
    WriteReportValues();
    const QString interpretation = AutoDiagnosis();
    ASSERT_FALSE(interpretation.isEmpty());

    // When no text is stored, the automatic interpretation is returned and also written under the
    // key, so the next read finds it there.
    EXPECT_EQ(MainReportConclusion(), interpretation);
    EXPECT_EQ(ReadConclusion("mainreport/conclusion").toString(), interpretation);

    WriteConclusion("mainreport/conclusion", "Mild obstruction, repeat in 6 months.");
    EXPECT_EQ(MainReportConclusion(), "Mild obstruction, repeat in 6 months.");
    WriteConclusion("mainreport/conclusion", "");
    // An empty stored text counts as none, so the interpretation is used again.
    EXPECT_EQ(MainReportConclusion(), interpretation);
}

TEST_F(ReportFilesTest, NoVisitNoConclusionAndNoFile)
{
    AddFvc("pre", "p1", "2024-05-06 09:00:00", 4.3);
    WriteReportValues();
    // An empty, placeholder or impossible visit date gives no conclusion.
    for (const char* date : {"", "--", "2024-02-30"}) {
        CurrentCase.visitDate = date;
        EXPECT_TRUE(MainReportConclusion().isEmpty()) << date;
    }
    // Restores the fixture's case and then removes only its patient id.
    CurrentCase = CaseOf();
    CurrentCase.baseId.clear();
    EXPECT_TRUE(MainReportConclusion().isEmpty());
    // Neither failing path may create a conclusion file.
    EXPECT_FALSE(QFile::exists(ConclusionFilePath(PatientId, VisitDate)));
    EXPECT_FALSE(QFile::exists(ConclusionFilePath("", VisitDate)));
}

TEST_F(ReportFilesTest, TrendConclusionSizesOutsideASignedByteReadAsTwelve)
{
    QDir().mkpath(VisitFolder());
    const struct {
        QVariant stored;
        int size;
    } cases[] = {{QVariant(), 12}, {30, 30}, {1, 1}, {127, 127}, {128, 12}, {200, 12}, {0, 12}, {-5, 12}, {"big", 12}};
    for (const auto& c : cases) {
        IniFile ini(ConclusionFilePath(PatientId, VisitDate));
        // The key is set or removed before each case, so no stored value carries over from an
        // earlier case.
        if (c.stored.isValid())
            ini.setValue("tend/conclusionfontsize", c.stored);
        else
            ini.remove("tend/conclusionfontsize");
        ASSERT_TRUE(ini.sync());
        EXPECT_EQ(ReadTrendConclusion(PatientId, VisitDate).fontSize, c.size) << c.stored.toString().toStdString();
    }
}

// The date as the format parser read "yyyy-MM-dd" from the test time, except
// that a sign is no digit.
TEST_F(ReportFilesTest, TestDateIsTheRealDateThatBeginsTheTestTime)
{
    const struct {
        const char* time;
        QDate date;
    } cases[] = {
        {"2024-05-06 09:00:10", {2024, 5, 6}}, {"2024-02-29 23:59:59", {2024, 2, 29}}, {"2024-05-06", {2024, 5, 6}},
        {"2024-05-06T09:00:10", {2024, 5, 6}}, {"1999-12-31 23:59:59.999", {1999, 12, 31}},
        {"2024-05-0610:00:00", {2024, 5, 6}}, {"", {}}, {"2024-05-0", {}}, {"2024-02-30 10:00:00", {}},
        {"2023-02-29 10:00:00", {}}, {"2024-13-06 10:00:00", {}}, {"2024-00-06 10:00:00", {}},
        {"2024-5-6 10:00:00", {}}, {"2024-05-6 10:00:00", {}}, {" 2024-05-06 10:00:00", {}},
        {"2024-05- 6 10:00:00", {}}, {"06/05/2024 10:00:00", {}}, {"2024/05/06 10:00:00", {}},
        {"20240506 10:00:00", {}}, {"24-05-06 10:00:00", {}}, {"2024-0x-06 10:00:00", {}},
    };
    for (const auto& c : cases) {
        XML_INFO test;
        test.testTime = QString::fromLatin1(c.time);
        EXPECT_EQ(TestDate(test), c.date) << c.time;
        // For every case, the result must equal QDate::fromString applied to the first ten
        // characters.
        EXPECT_EQ(TestDate(test), QDate::fromString(test.testTime.left(10), QStringLiteral("yyyy-MM-dd"))) << c.time;
    }
    // The format parser took a sign before a field.
    for (const char* time : {"2024-05-+6 10:00:00", "+024-05-06 10:00:00", "2024-+5-06 10:00:00"}) {
        XML_INFO test;
        test.testTime = QString::fromLatin1(time);
        EXPECT_FALSE(TestDate(test).isValid()) << time;
    }
}

TEST_F(ReportFilesTest, PeriodKeepsTestsFromStartToEndInTheirOrder)
{
    QVector<XML_INFO> tests;
    // An empty time and 30 February have no valid date, so they are never kept.
    for (const char* time : {"2024-01-01 08:00:00", "2024-01-15 23:59:59", "", "2024-02-30 10:00:00",
                             "2024-02-01 00:00:00", "2024-01-15 00:00:00", "2023-12-31 23:59:59"}) {
        XML_INFO test;
        test.testTime = time;
        tests.append(test);
    }
    const auto times = [](const QVector<XML_INFO>& list) {
        QStringList result;
        for (const XML_INFO& test : list)
            result.append(test.testTime);
        return result;
    };
    const struct {
        QDate start;
        QDate end;
        QStringList kept;
    } cases[] = {
        {{2024, 1, 1}, {2024, 2, 1},
         {"2024-01-01 08:00:00", "2024-01-15 23:59:59", "2024-02-01 00:00:00", "2024-01-15 00:00:00"}},
        {{2024, 1, 15}, {2024, 1, 15}, {"2024-01-15 23:59:59", "2024-01-15 00:00:00"}},
        {{2024, 1, 2}, {2024, 1, 14}, {}},
        {{2023, 12, 31}, {2024, 1, 1}, {"2024-01-01 08:00:00", "2023-12-31 23:59:59"}},
        {{2024, 3, 1}, {2024, 2, 1}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(times(FilterByTestDate(tests, c.start, c.end)), c.kept) << c.start.toString().toStdString();
}

TEST_F(ReportFilesTest, PatientTestsAreEveryForcedTestOfEveryVisitInTimeOrder)
{
    AddFvc("after", "a1", "2024-05-06 10:00:00", 4.4);
    AddFvc("pre", "p1", "2024-05-06 09:00:00", 4.1);
    AddFvc("pre", "e1", "2023-11-02 09:00:00", 4.0, EarlierVisitDate);
    AddVc("v1", "2024-05-06 09:30:00", 4.5);
    QStringList names;
    for (const XML_INFO& test : ReadPatientFvcTests(PatientId))
        names.append(QFileInfo(test.filePath).completeBaseName());
    // Forced tests from both visits and both phases come back sorted by time, and the VC test is
    // left out.
    EXPECT_EQ(names, QStringList({"e1", "p1", "a1"}));
    // Ids that lead to the case root, the data folder or the patient's folder
    // by another way read nobody's tests.
    for (const char* id : {"", ".", "..", "a/..", "../case/000000007", "000000007/."})
        EXPECT_TRUE(ReadPatientFvcTests(QLatin1String(id)).isEmpty()) << id;
}

TEST_F(ReportFilesTest, AnIdThatNamesNoFolderHasNoConclusionFile)
{
    // For the same kind of ids, no file is found, no path is built and both saves report NoVisit.
    for (const char* id : {"", ".", "..", "a/b", "../000000007", "000000007/.."}) {
        EXPECT_FALSE(HasConclusionFile(QLatin1String(id), VisitDate)) << id;
        EXPECT_TRUE(ConclusionFilePath(QLatin1String(id), VisitDate).isEmpty()) << id;
        EXPECT_EQ(SaveMainConclusion(QLatin1String(id), VisitDate, "text"), ConclusionSave::NoVisit) << id;
        EXPECT_EQ(SaveTrendConclusion(QLatin1String(id), VisitDate, {"text", 12}), ConclusionSave::NoVisit) << id;
    }
}

TEST_F(ReportFilesTest, DeletingATestRemovesItsFilesAndRankingEntryOnly)
{
    AddFvc("pre", "p1", "2024-05-06 09:00:00", 4.1);
    AddFvc("pre", "p2", "2024-05-06 09:05:00", 4.3);
    AddFvc("pre", "p3", "2024-05-06 09:10:00", 4.2);
    WriteReportValues();
    const QString folder = VisitFolder() + "/fvc/pre";
    // WriteReportValues ranks all three tests in the folder's result file.
    ASSERT_EQ(ReadRanking(RankingKind::Fvc, ResultIniPath(folder)).size(), 3);

    DeleteFvcTest(folder + "/p2.xml");
    EXPECT_FALSE(QFile::exists(folder + "/p2.xml"));
    EXPECT_FALSE(QFile::exists(folder + "/p2.dt"));
    QStringList ranked;
    for (const DATAORDERINFO& entry : ReadRanking(RankingKind::Fvc, ResultIniPath(folder)))
        ranked.append(entry.fileName);
    // Only p2's entry goes; p3 and p1 stay, in that order.
    EXPECT_EQ(ranked, QStringList({"p3", "p1"}));
    for (const char* kept : {"p1.xml", "p1.dt", "p3.xml", "p3.dt"})
        EXPECT_TRUE(QFile::exists(folder + '/' + kept)) << kept;

    // A folder without a ranking gets none written.
    QFile::remove(ResultIniPath(folder));
    // Deleting still removes the test's files, but no ranking file is made for a folder that had
    // none.
    DeleteFvcTest(folder + "/p1.xml");
    EXPECT_FALSE(QFile::exists(folder + "/p1.dt"));
    EXPECT_FALSE(QFile::exists(ResultIniPath(folder)));
}

}  // namespace
