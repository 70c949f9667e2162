// The FVC views take the ranking, curve and result files the parameter table
// read instead of reading them again, but only while each file is still the
// version the table read; anything else is shown as it is on disk.

#include "VisitFixture.h"

#include "app/CurveFile.h"
#include "app/ResultFileReader.h"
#include "curves/CurveFileCache.h"
#include "curves/Draw.h"
#include "curves/DrawWidget.h"
#include "review/TrialRanking.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <functional>

namespace {

// What an FVC view of a folder shows: its curves (name and the flows of the
// breath), the ranking it was sent and the label of its emphasised curve.
struct Shown {
    QStringList curves;
    QStringList ranking;
    QString label;
};

Shown Show(const QString& folder)
{
    DrawWidget view;
    view.resize(400, 300);
    view.SetDrawType(3, 1, 0);
    view.SetFilePath(folder);
    Shown shown;
    for (const LOADED_CURVE& curve : view.GetDraw()->Curves()) {
        QStringList flows;
        for (const CURVE_POINT& sample : curve.samples)
            flows << QString::number(double(sample.flow));
        shown.curves << curve.fileName + ": " + flows.join(' ');
    }
    for (const DATAORDERINFO& entry : view.FileInfos())
        shown.ranking << entry.fileName + (entry.ignore ? "!" : "");
    shown.label = view.CurveLabel();
    return shown;
}

void ExpectShown(const Shown& actual, const Shown& expected, const std::string& what)
{
    EXPECT_EQ(actual.curves, expected.curves) << what;
    EXPECT_EQ(actual.ranking, expected.ranking) << what;
    EXPECT_EQ(actual.label, expected.label) << what;
}

// A breath whose flows tell the recording apart: 0, flow, 0.
QVector<CURVE_POINT> Breath(float flow)
{
    return {{0, 0, 0}, {0.5f, 1.5f, flow}, {1, 3, 0}};
}

// Every file keeps this modified time, so that a rewrite in place that keeps
// the size is told only by a modified time a nanosecond later.
constexpr timespec Pinned{1700000000, 500};

void SetModified(const QString& path, timespec modified)
{
    const timespec times[2] = {modified, modified};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0) << path.toStdString();
}

// Writes bytes over the file's own, keeping its inode and size.
void RewriteInPlace(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_EQ(file.size(), bytes.size()) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();
    SetModified(path, {Pinned.tv_sec, Pinned.tv_nsec + 1});
}

// Puts a new file with the bytes in the file's place: another inode, the
// same size and modified time.
void Replace(const QString& path, const QByteArray& bytes)
{
    const QString fresh = path + ".new";
    QFile file(fresh);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();
    SetModified(fresh, Pinned);
    ASSERT_EQ(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()), 0);
}

// The table reads the folder; nothing else is handed over afterwards.
void ReadByTable(const QString& folder)
{
    LoadTrials(QStringList{folder}, {RankingKind::Fvc});
}

// A view of the folder that reads it all from disk.
Shown ShowFromDisk(const QString& folder)
{
    LoadTrials(QStringList(), {});
    return Show(folder);
}

class TableToViewsTest : public ::testing::Test {
protected:
    VisitFixture visit;
    QString pre = visit.testFolder("fvc/pre");

    QString file(const QString& name) const { return pre + '/' + name; }

    // Two tests, t2 ranked first, each with its own breath.
    void SetUp() override
    {
        visit.addFvc("fvc/pre", "t1", "2024-05-06 09:00:00", "3.00", "2.40");
        visit.addFvc("fvc/pre", "t2", "2024-05-06 09:01:00", "3.50", "2.90");
        visit.writeCurve("fvc/pre", "t1", Breath(1));
        visit.writeCurve("fvc/pre", "t2", Breath(2));
        visit.writeRanking("fvc/pre", 1, {{"t2", false}, {"t1", false}});
        for (const char* name : {"t1.xml", "t2.xml", "t1.dt", "t2.dt", "result.ini"})
            SetModified(file(name), Pinned);
    }

    void TearDown() override { LoadTrials(QStringList(), {}); }

    QByteArray rankingBytes(const QList<QPair<QString, bool>>& entries)
    {
        VisitFixture other;
        QDir().mkpath(other.testFolder("fvc/pre"));
        other.writeRanking("fvc/pre", 1, entries);
        return ReadAll(other.testFolder("fvc/pre") + "/result.ini");
    }

    QByteArray resultBytes(const QString& time)
    {
        VisitFixture other;
        other.addFvc("fvc/pre", "t2", time, "3.50", "2.90");
        return ReadAll(other.testFolder("fvc/pre") + "/t2.xml");
    }
};

TEST_F(TableToViewsTest, UnchangedFilesAreTakenFromTheTableAndShownAsBefore)
{
    const Shown before = ShowFromDisk(pre);
    ASSERT_EQ(before.curves, QStringList({"t2: 0 2 0", "t1: 0 1 0"}));
    ASSERT_EQ(before.ranking, QStringList({"t2", "t1"}));
    ASSERT_TRUE(before.label.contains("09:01:00")) << before.label.toStdString();

    ReadByTable(pre);
    EXPECT_EQ(HandedCurveSamples().Held(), 2);
    EXPECT_EQ(HandedResults().Held(), 2);
    EXPECT_EQ(HandedRankings().Held(), 1);
    ExpectShown(Show(pre), before, "taken from the table");
    // What was taken is no longer held; only t1's result, never labelled, is.
    EXPECT_EQ(HandedCurveSamples().Held(), 0);
    EXPECT_EQ(HandedRankings().Held(), 0);
    EXPECT_EQ(HandedResults().Held(), 1);
    // A view opened again reads the files itself.
    ExpectShown(Show(pre), before, "read again");
}

// Each change between the table's read and the view's: the view shows the
// file as it is on disk, as a view that reads everything itself does.
TEST_F(TableToViewsTest, FileChangedAfterTheTablesReadIsShownAsOnDisk)
{
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"curve rewritten in place", [this] {
             RewriteInPlace(file("t2.dt"), DtFileBytes(Breath(7), 0, 2));
         }},
        {"curve replaced", [this] { Replace(file("t2.dt"), DtFileBytes(Breath(7), 0, 2)); }},
        {"curve removed", [this] { ASSERT_TRUE(QFile::remove(file("t2.dt"))); }},
        {"ranking rewritten in place", [this] {
             RewriteInPlace(file("result.ini"), rankingBytes({{"t1", false}, {"t2", false}}));
         }},
        {"ranking replaced", [this] {
             Replace(file("result.ini"), rankingBytes({{"t1", false}, {"t2", true}}));
         }},
        {"ranking removed", [this] { ASSERT_TRUE(QFile::remove(file("result.ini"))); }},
        {"result rewritten in place", [this] {
             RewriteInPlace(file("t2.xml"), resultBytes("2024-05-06 10:11:12"));
         }},
        {"result replaced", [this] {
             Replace(file("t2.xml"), resultBytes("2024-05-06 10:11:12"));
         }},
        {"result removed", [this] { ASSERT_TRUE(QFile::remove(file("t2.xml"))); }},
    };
    for (const auto& c : cases) {
        TableToViewsTest::SetUp();
        const Shown before = ShowFromDisk(pre);
        ReadByTable(pre);
        c.change();
        const Shown shown = Show(pre);
        const Shown onDisk = ShowFromDisk(pre);
        ExpectShown(shown, onDisk, c.what);
        EXPECT_TRUE(onDisk.curves != before.curves || onDisk.ranking != before.ranking
                    || onDisk.label != before.label)
            << c.what << ": the change shows";
    }
}

// Whichever part of the version differs from the one handed over, the view
// reads the file.
TEST_F(TableToViewsTest, HandedCurveIsTakenOnlyInTheVersionOnDisk)
{
    const QString path = file("t2.dt");
    FileVersion current;
    ASSERT_TRUE(FileVersion::OfPath(path, current));
    const struct {
        const char* what;
        std::function<void(FileVersion&)> differ;
        QString shown;
    } cases[] = {
        {"same version", [](FileVersion&) {}, "t2: 9"},
        {"inode", [](FileVersion& v) { ++v.inode; }, "t2: 0 2 0"},
        {"size", [](FileVersion& v) { ++v.size; }, "t2: 0 2 0"},
        {"modified time", [](FileVersion& v) { ++v.modifiedNs; }, "t2: 0 2 0"},
        {"changed time", [](FileVersion& v) { ++v.changedNs; }, "t2: 0 2 0"},
    };
    for (const auto& c : cases) {
        FileVersion handed = current;
        c.differ(handed);
        HandedCurveSamples().Hand({{path, {handed, QVector<CURVE_POINT>{{0, 0, 9}}}}});
        EXPECT_EQ(Show(pre).curves.value(0), c.shown) << c.what;
        EXPECT_EQ(HandedCurveSamples().Held(), 0) << c.what;
    }
}

// The FVC list the table read does not stand in for the VC list a VC chart
// of the same folder reads.
TEST_F(TableToViewsTest, HandedRankingServesOnlyItsOwnKind)
{
    visit.writeRanking("fvc/pre", 2, {{"t1", false}});
    ReadByTable(pre);
    Draw vcChart;
    vcChart.SetChartType(5);
    vcChart.LoadTestFolder(pre);
    ASSERT_EQ(vcChart.Curves().size(), 1);
    EXPECT_EQ(vcChart.Curves().at(0).fileName, "t1");
}

// A damaged curve file is named by the table, listed by the view without a
// curve, and its neighbour drawn.
TEST_F(TableToViewsTest, DamagedCurveIsNamedAndNotDrawn)
{
    visit.writeFile("fvc/pre", "t2.dt", QByteArray("2.0.0\0\0\0", 8));
    const TestFolderTrials loaded = LoadTrials(pre, RankingKind::Fvc);
    EXPECT_EQ(loaded.unreadable, QStringList({file("t2.dt")}));
    const Shown shown = Show(pre);
    EXPECT_EQ(shown.curves, QStringList({"t2: ", "t1: 0 1 0"}));
    ExpectShown(shown, ShowFromDisk(pre), "damaged");
}

// Another table read replaces what the first handed over.
TEST_F(TableToViewsTest, AnotherTableReadReplacesWhatWasHanded)
{
    visit.addFvc("fvc/after", "a1", "2024-05-06 10:00:00", "3.10", "2.50");
    ReadByTable(pre);
    LoadTrials(QStringList{visit.testFolder("fvc/after")}, {RankingKind::Fvc});
    EXPECT_EQ(HandedCurveSamples().Held(), 1);
    EXPECT_EQ(HandedResults().Held(), 1);
    EXPECT_EQ(HandedRankings().Held(), 0) << "fvc/after has no ranking file";
}

}  // namespace
