// Loading a test folder: the ranking, the folder listing, showCount and the
// samples of each curve.
#include "CurveFixtures.h"

#include "app/CurveFile.h"
#include "app/UserPrompts.h"
#include "curves/CurveFileCache.h"
#include "curves/Draw.h"
#include "tests/support/BoundedWait.h"
#include "tests/support/CurveFileBytes.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Sample i has time 0.01(i + 1), volume 0.5(i + 1) and flow 1 + i, so the last flow equals the
// count. Records(3) ends with flow 3.
QVector<CURVE_POINT> Records(int count)
{
    QVector<CURVE_POINT> samples;
    for (int i = 0; i < count; ++i)
        samples.append(CURVE_POINT{0.01f * (i + 1), 0.5f * (i + 1), 1.0f + i});
    return samples;
}

// Loads the folder and keeps what SendFileInfo carried.
struct Loaded {
    QStringList curves;
    QStringList info;
    // How many times SendFileInfo fired during the load. Every case expects exactly one.
    int infoSignals = 0;
};

Loaded Load(Draw& draw, const QString& folder)
{
    Loaded loaded;
    // The lambda captures loaded by reference and is disconnected before returning, so it never
    // outlives it. It only records the signal if the signal is emitted during LoadTestFolder.
    const auto connection = QObject::connect(&draw, &Draw::SendFileInfo, [&](const QList<DATAORDERINFO>& ranking) {
        loaded.info = Names(ranking);
        ++loaded.infoSignals;
    });
    draw.LoadTestFolder(folder);
    QObject::disconnect(connection);
    loaded.curves = CurveNames(draw.Curves());
    return loaded;
}

struct LoadCase {
    const char* name;
    int chartType;
    // Value passed to SetShowCount. The case names show 1 and 3 skipping ignored entries while
    // other counts keep them.
    int showCount;
    // t1 is ranked but marked ignored, and the FVC list is consulted for chart types 3 and 8.
    bool fvcList;     // result.ini holds the FVC list below
    bool vcListOnly;  // result.ini holds only a VC list
    // Curves expected in Draw::Curves(), in order. info is the names expected in SendFileInfo,
    // which carries the whole ranking whatever the count.
    QStringList curves;
    QStringList info;
};

// The folder holds t1.dt to t4.dt; the FVC list ranks t1 (ignored), t3, t4, t2.
const QStringList Ranked = {"t1", "t3", "t4", "t2"};
const QStringList Listed = {"t1", "t2", "t3", "t4"};
// The only list read for chart type 5.
const QStringList VcRanked = {"t2", "t4"};

// Example: showCount 2 takes the first two ranked names, t1 and t3, keeping the ignored t1.
// showCount 3 skips t1 and takes t3, t4 and t2. Types 7 and 10 find no list of their own and fall
// back to the folder listing.
const LoadCase LoadCases[] = {
    {"all ranked", 3, 9999, true, false, Ranked, Ranked},
    {"volume-time uses the FVC list", 8, 9999, true, false, Ranked, Ranked},
    {"first 1 skips ignored", 3, 1, true, false, {"t3"}, Ranked},
    {"first 3 skips ignored", 3, 3, true, false, {"t3", "t4", "t2"}, Ranked},
    {"report count 99 loads ignored", 3, 99, true, false, Ranked, Ranked},
    {"count 10", 3, 10, true, false, Ranked, Ranked},
    {"count 2 keeps ignored", 3, 2, true, false, {"t1", "t3"}, Ranked},
    {"count 0 never stops", 3, 0, true, false, Ranked, Ranked},
    {"negative count never stops", 3, -1, true, false, Ranked, Ranked},
    {"no result.ini lists the folder", 3, 9999, false, false, Listed, Listed},
    {"no result.ini, first 1", 3, 1, false, false, {"t1"}, Listed},
    {"VC list read for FVC lists the folder", 3, 9999, false, true, Listed, Listed},
    {"VC list read for VC", 5, 9999, false, true, VcRanked, VcRanked},
    {"MVV without its list", 7, 9999, true, false, Listed, Listed},
    {"MV without its list", 10, 9999, true, false, Listed, Listed},
    {"live 1 lists the folder", 1, 9999, true, false, Listed, Listed},
    {"live 2 lists the folder", 2, 9999, true, false, Listed, Listed},
    {"live 4 lists the folder", 4, 9999, true, false, Listed, Listed},
    {"live 6 lists the folder", 6, 9999, true, false, Listed, Listed},
    {"live 9 lists the folder", 9, 9999, true, false, Listed, Listed},
    {"no chart type", 0, 9999, true, false, Listed, Listed},
};

class LoadTable : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadTable, CurvesAndRankingSent)
{
    const LoadCase& c = GetParam();
    TestFolder folder;
    // All four curves exist with three records each, so only the ranking and the count decide what
    // is loaded.
    for (const QString& name : Listed)
        folder.addCurve(name, Records(3));
    if (c.fvcList)
        folder.writeRanking(RankingKind::Fvc, {Entry("t1", true), Entry("t3"), Entry("t4"), Entry("t2")});
    if (c.vcListOnly)
        folder.writeRanking(RankingKind::Vc, {Entry("t2"), Entry("t4")});

    Draw draw;
    draw.SetChartType(c.chartType);
    draw.SetShowCount(c.showCount);
    const Loaded loaded = Load(draw, folder.path());
    EXPECT_EQ(loaded.curves, c.curves);
    EXPECT_EQ(loaded.info, c.info);
    EXPECT_EQ(loaded.infoSignals, 1);
}

INSTANTIATE_TEST_SUITE_P(Folders, LoadTable, ::testing::ValuesIn(LoadCases),
                         [](const ::testing::TestParamInfo<LoadCase>& info) {
                             // Test names may hold only letters, digits and underscores, so "first
                             // 1 skips ignored" becomes first_1_skips_ignored.
                             QString name = QString::fromLatin1(info.param.name);
                             name.replace(QRegExp("[^A-Za-z0-9]"), "_");
                             return name.toStdString();
                         });

TEST(DrawLoad, ListingTakesDtFilesOfAnyCaseByNameIgnoringCase)
{
    TestFolder folder;
    folder.addCurve("B", Records(2));
    // Gives one curve an upper-case suffix, which must still be listed.
    QFile::rename(folder.file("B.dt"), folder.file("B.DT"));
    folder.addCurve("a", Records(2));
    folder.writeBytes("c.txt", "text");
    // Creates d.old.dt, which the listing names "d".
    folder.addCurve("d.old", Records(2));
    // A directory and a symbolic link with the .dt suffix must both be left out.
    QDir().mkdir(folder.file("e.dt"));
    QFile::link(folder.file("a.dt"), folder.file("f.dt"));

    QList<DATAORDERINFO> entries;
    Draw::ListFilesBySuffix(folder.path(), entries, "dt");
    // Sorted ignoring case, so "B" falls between "a" and "d". The text file, the directory and the
    // link are absent.
    EXPECT_EQ(Names(entries), QStringList({"a", "B", "d"}));
    for (const DATAORDERINFO& entry : entries) {
        EXPECT_FALSE(entry.ignore);
        // Listed entries carry no ranking data: not ignored, with empty values.
        EXPECT_TRUE(entry.FVC.isEmpty() && entry.FEV1.isEmpty() && entry.VC.isEmpty());
    }
}

TEST(DrawLoad, RankingEntriesKeepTheirFlagsAndValues)
{
    TestFolder folder;
    folder.writeRanking(RankingKind::Fvc, {Entry("x", true, "4.10", "3.20"), Entry("y", false, "--", "--")});
    Draw draw;
    draw.SetChartType(3);
    QList<DATAORDERINFO> sent;
    QObject::connect(&draw, &Draw::SendFileInfo, [&](const QList<DATAORDERINFO>& r) { sent = r; });
    draw.LoadTestFolder(folder.path());
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(sent[0].ignore);
    EXPECT_EQ(sent[0].FVC, "4.10");
    EXPECT_EQ(sent[0].FEV1, "3.20");
    EXPECT_FALSE(sent[1].ignore);
    ASSERT_EQ(draw.Curves().size(), 2);
    EXPECT_TRUE(draw.Curves()[0].ignore);
    // A ranked entry with no file is kept in place and has no samples.
    EXPECT_TRUE(draw.Curves()[0].samples.isEmpty());  // no x.dt
}

TEST(DrawLoad, MissingIgnoreKeyReadsAsAdmitted)
{
    TestFolder folder;
    // Entry 1 has no ignore key and must read as not ignored.
    folder.writeBytes("result.ini", "[FVCList]\n1\\filename=a\n2\\filename=b\n2\\ignore=true\nsize=2\n");
    Draw draw;
    draw.SetChartType(3);
    draw.SetShowCount(1);
    draw.LoadTestFolder(folder.path());
    ASSERT_EQ(CurveNames(draw.Curves()), QStringList({"a"}));
    EXPECT_FALSE(draw.Curves()[0].ignore);
    // A new count reloads the folder without another LoadTestFolder, now including the ignored
    // "b".
    draw.SetShowCount(9999);
    ASSERT_EQ(draw.Curves().size(), 2);
    EXPECT_TRUE(draw.Curves()[1].ignore);
}

TEST(DrawLoad, NamesCompareExactly)
{
    TestFolder folder;
    folder.addCurve("Test", Records(2));
    // "test" must not match Test.dt, so that entry stays empty while "Test" loads two samples.
    folder.writeRanking(RankingKind::Fvc, {Entry("test"), Entry("Test")});
    Draw draw;
    draw.SetChartType(3);
    draw.LoadTestFolder(folder.path());
    ASSERT_EQ(draw.Curves().size(), 2);
    EXPECT_TRUE(draw.Curves()[0].samples.isEmpty());
    EXPECT_EQ(draw.Curves()[1].samples.size(), 2);
}

TEST(DrawLoad, FolderThatDoesNotExistSendsAnEmptyRanking)
{
    TestFolder folder;
    Draw draw;
    draw.SetChartType(3);
    const Loaded loaded = Load(draw, folder.file("missing"));
    EXPECT_TRUE(loaded.curves.isEmpty());
    EXPECT_TRUE(loaded.info.isEmpty());
    // Even a missing folder sends the ranking signal once, with an empty list.
    EXPECT_EQ(loaded.infoSignals, 1);
}

TEST(DrawLoad, EmptyFolderPathNeverReadsTheWorkingDirectory)
{
    TestFolder cwd;
    cwd.addCurve("here", Records(2));
    cwd.writeRanking(RankingKind::Fvc, {Entry("here")});
    const QString saved = QDir::currentPath();
    // The working directory holds a loadable curve, so any fallback to it would show up as loaded
    // curves.
    ASSERT_TRUE(QDir::setCurrent(cwd.path()));
    Draw draw;
    draw.SetChartType(3);
    const Loaded loaded = Load(draw, QString());
    // Restored before the checks so a failure cannot leave later tests in the wrong directory.
    QDir::setCurrent(saved);
    EXPECT_TRUE(loaded.curves.isEmpty());
    EXPECT_TRUE(loaded.info.isEmpty());
    EXPECT_EQ(loaded.infoSignals, 1);
}

TEST(DrawLoad, RankedNamesThatAreNoPlainFileNamesAreSkipped)
{
    TestFolder outside;
    outside.addCurve("victim", Records(3));
    TestFolder folder;
    folder.addCurve("a", Records(2));
    const QString escape = QDir(folder.path()).relativeFilePath(outside.file("victim"));
    ASSERT_TRUE(escape.startsWith(".."));
    // Writes the names as given: a relative path climbing out of the folder, an absolute path and
    // "..". Each must be dropped from both the curves and the ranking sent.
    folder.plantFvcRanking({escape, "a", outside.file("victim"), ".."});
    Draw draw;
    draw.SetChartType(3);
    const Loaded loaded = Load(draw, folder.path());
    EXPECT_EQ(loaded.curves, QStringList({"a"}));
    EXPECT_EQ(loaded.info, QStringList({"a"}));
}

TEST(DrawLoad, BreathSamplesAreShiftedToTheRecordBeforeTheBreath)
{
    TestFolder folder;
    const QVector<CURVE_POINT> five = Records(5);
    // The extra arguments set which records the breath spans. "whole" spans records 0 to 2 and
    // "late" spans records 2 to 3.
    folder.addCurve("whole", five, 0, 2);
    folder.addCurve("late", five, 2, 3);
    folder.writeRanking(RankingKind::Fvc, {Entry("whole"), Entry("late")});
    Draw draw;
    draw.SetChartType(3);
    draw.LoadTestFolder(folder.path());
    const QVector<CURVE_POINT>& whole = draw.Curves()[0].samples;
    ASSERT_EQ(whole.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(whole[i].time, five[i].time);
        EXPECT_FLOAT_EQ(whole[i].volume, five[i].volume);
        EXPECT_FLOAT_EQ(whole[i].flow, five[i].flow);
    }
    const QVector<CURVE_POINT>& late = draw.Curves()[1].samples;
    ASSERT_EQ(late.size(), 2);
    for (int i = 0; i < 2; ++i) {
        // Time and volume are taken relative to the record before the breath, while flow is kept.
        // The first "late" sample is time 0.03 − 0.02 = 0.01, volume 1.5 − 1.0 = 0.5 and flow 3.
        EXPECT_FLOAT_EQ(late[i].time, five[2 + i].time - five[1].time);
        EXPECT_FLOAT_EQ(late[i].volume, five[2 + i].volume - five[1].volume);
        EXPECT_FLOAT_EQ(late[i].flow, five[2 + i].flow);
    }
}

// A partial last record tells a file that lost its end: like a refused file
// it loads no samples, and no message.
TEST(DrawLoad, FilesWithAPartialLastRecordAndRefusedFilesHaveNoSamples)
{
    TestFolder folder;
    // Four records' breath span, with seven stray bytes after the last full record.
    folder.writeBytes("partial.dt", DtFileBytes(Records(5), 0, 4) + QByteArray(7, '\x01'));
    folder.writeBytes("garbage.dt", QByteArray("2.0.0\0\0\0", 8));
    // The text form is accepted. Start 1 and end 2 give two samples, taken relative to record 0,
    // so the second volume is 0.6 − 0.1.
    folder.writeBytes("text.dt", "code      x\r\nversion   1\r\nstart     1         end       2         time      0.5\r\n"
                                 "index     flow      volume    time\r\n"
                                 "0         1.0       0.1       0.0\r\n"
                                 "1         2.0       0.3       0.1\r\n"
                                 "2         3.0       0.6       0.2\r\n");
    folder.writeRanking(RankingKind::Fvc, {Entry("partial"), Entry("garbage"), Entry("text"), Entry("none")});
    // Records any prompt the load would show. None may be asked for.
    ScopedPromptResponder prompts;
    Draw draw;
    draw.SetChartType(3);
    draw.LoadTestFolder(folder.path());
    ASSERT_EQ(draw.Curves().size(), 4);
    EXPECT_TRUE(draw.Curves()[0].samples.isEmpty());
    EXPECT_TRUE(draw.Curves()[1].samples.isEmpty());
    const QVector<CURVE_POINT>& text = draw.Curves()[2].samples;
    ASSERT_EQ(text.size(), 2);
    EXPECT_FLOAT_EQ(text[1].volume, 0.6f - 0.1f);
    EXPECT_FLOAT_EQ(text[1].flow, 3.0f);
    EXPECT_TRUE(draw.Curves()[3].samples.isEmpty());
    EXPECT_TRUE(prompts.asked().isEmpty());
}

// Curves the ranking names that are a FIFO, a link to one or cut short in a
// sample load at once, with no samples and no message; a whole curve whose
// breath the device marked to end at its sample count loads every sample.
TEST(DrawLoad, CurvesThatAreNoWholeRegularFilesHaveNoSamples)
{
    TestFolder folder;
    folder.addCurve("whole", Records(5));
    // The length cuts the file partway through its samples.
    folder.writeBytes("cut.dt", DtFileBytes(Records(5), 0, 4).left(100 + 12 * 3 + 5));
    // The breath ends at 5, the sample count itself, and all five samples must load.
    folder.writeBytes("marked.dt", WithBreathMarks(DtFileBytes(Records(5), 0, 4), 0, 5));
    // Opening a FIFO for reading blocks until a writer appears, so a load that tried to read it
    // would hang.
    ASSERT_TRUE(MakeFifo(folder.file("fifo.dt")));
    ASSERT_TRUE(MakeLinkToFifo(folder.file("linked.dt")));
    folder.writeRanking(RankingKind::Fvc, {Entry("fifo"), Entry("linked"), Entry("cut"), Entry("marked"), Entry("whole")});
    ScopedPromptResponder prompts;
    const QString path = folder.path();
    // Runs the load with the ReadLimit bound. The third function opens a writer on the FIFO so a
    // blocked load can still end. counts is empty if the load did not finish in time.
    const auto counts = ResultWithin<QVector<int>>(
        ReadLimit,
        [path] {
            Draw draw;
            draw.SetChartType(3);
            draw.LoadTestFolder(path);
            QVector<int> counts;
            for (const LOADED_CURVE& curve : draw.Curves())
                counts.append(curve.samples.size());
            return counts;
        },
        [path] { OpenFifoWriter(path + "/fifo.dt"); });
    ASSERT_TRUE(counts) << "the curves were still being read";
    // In ranking order: fifo, linked and cut have no samples, while marked and whole have five
    // each.
    EXPECT_EQ(*counts, QVector<int>({0, 0, 0, 5, 5}));
    EXPECT_TRUE(prompts.asked().isEmpty());
}

// Enough curves to spread over every reader, ranked out of the listing's
// order, one named twice, one refused and one missing: each curve takes the
// samples of its own file, in the ranking's order, on a first and a cached load.
TEST(DrawLoad, ManyCurvesKeepTheRankingsOrder)
{
    TestFolder folder;
    constexpr int Count = 40;
    QList<DATAORDERINFO> ranking;
    QVector<int> sizes;
    for (int i = 0; i < Count; ++i) {
        // 17 and 40 share no factor, so each n from 0 to 39 appears exactly once. For example i =
        // 1, 2 and 3 give 17, 34 and 11.
        const int n = (i * 17) % Count;  // a shuffled order
        const QString name = QStringLiteral("c%1").arg(n);
        if (n == 5)
            folder.writeBytes(name + ".dt", QByteArray("2.0.0\0\0\0", 8));
        else if (n != 9)
            folder.addCurve(name, Records(n + 2));
        ranking.append(Entry(name));
        // c5 is refused and c9 is absent, so both expect no samples. Every other curve expects n +
        // 2 samples.
        sizes.append(n == 5 || n == 9 ? 0 : n + 2);
    }
    // c3 is ranked a second time and must load its five samples again at the end.
    ranking.append(Entry("c3"));
    sizes.append(5);
    folder.writeRanking(RankingKind::Fvc, ranking);
    Draw draw;
    draw.SetChartType(3);
    // The second pass reads the same unchanged folder again and must give the same result.
    for (const char* load : {"first load", "cached load"}) {
        draw.LoadTestFolder(folder.path());
        ASSERT_EQ(draw.Curves().size(), ranking.size()) << load;
        for (int i = 0; i < ranking.size(); ++i) {
            const LOADED_CURVE& curve = draw.Curves().at(i);
            EXPECT_EQ(curve.fileName, ranking.at(i).fileName) << load << " " << i;
            EXPECT_EQ(curve.samples.size(), sizes.at(i)) << load << " " << curve.fileName.toStdString();
            if (!curve.samples.isEmpty()) {
                // Records makes the last flow equal the sample count, which shows each curve got
                // its own file's samples.
                EXPECT_FLOAT_EQ(curve.samples.last().flow, float(sizes.at(i))) << load << " " << i;
            }
        }
    }
}

TEST(DrawLoad, ReloadPicksUpRewrittenFiles)
{
    TestFolder folder;
    folder.addCurve("a", Records(3));
    Draw draw;
    draw.SetChartType(3);
    draw.LoadTestFolder(folder.path());
    ASSERT_EQ(draw.Curves()[0].samples.size(), 3);

    QVector<CURVE_POINT> same = Records(3);
    same[1].flow = 9;
    // Rewrites "a" with the same record count, so only its content changes.
    folder.addCurve("a", same);
    folder.addCurve("b", Records(2));
    // Reloads the folder without a LoadTestFolder call. With no ranking it lists the folder, now
    // picking up the new "b".
    draw.SetThickLine("b");
    ASSERT_EQ(CurveNames(draw.Curves()), QStringList({"a", "b"}));
    ASSERT_EQ(draw.Curves()[0].samples.size(), 3);
    EXPECT_FLOAT_EQ(draw.Curves()[0].samples[1].flow, 9);
    EXPECT_EQ(draw.ThickFileName(), "b");

    QFile::remove(folder.file("a.dt"));
    // With a.dt removed, the ranked "a" must come back with no samples, not the earlier cached
    // ones.
    folder.writeRanking(RankingKind::Fvc, {Entry("a"), Entry("b")});
    draw.SetThickLine("b");
    ASSERT_EQ(draw.Curves().size(), 2);
    EXPECT_TRUE(draw.Curves()[0].samples.isEmpty());
}

// The file keeps its inode and size when another program rewrites it in
// place; only its times, to the nanosecond, tell the new content from the old.
TEST(CurveFileCache, FileRewrittenInPlaceWithTheSameSizeIsReadAgain)
{
    struct FileState {
        ino_t inode;
        off_t size;
        timespec changed;
    };
    const auto stateOf = [](const QString& path) {
        struct stat info {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        // st_ctim is the change time, which the kernel sets itself and utimensat cannot set.
        return FileState{info.st_ino, info.st_size, info.st_ctim};
    };
    const auto setModified = [](const QString& path, timespec modified) {
        // Sets both the access and the modification times to the same value.
        const timespec times[2] = {modified, modified};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    };
    const auto rewriteInPlace = [](const QString& path, float flow) {
        QVector<CURVE_POINT> samples = Records(3);
        samples[1].flow = flow;
        QFile file(path);
        // ReadWrite does not truncate, and writing the same length over the old bytes keeps both
        // the inode and the size.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const QByteArray bytes = DtFileBytes(samples, 0, 2);
        ASSERT_EQ(file.write(bytes), bytes.size());
    };
    const auto sameTime = [](timespec a, timespec b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };

    // A fixed modification time, so the two reads differ in the modification time only where a
    // case sets it to differ.
    const timespec modified{1700000000, 500};
    const struct {
        const char* what;
        timespec modifiedAfter;
        bool changedLater;  // wait for the clock to give another change time
    } cases[] = {
        {"modified a nanosecond later", {modified.tv_sec, modified.tv_nsec + 1}, false},
        {"modified time kept, changed later", modified, true},
    };
    float flow = 1;
    for (const auto& c : cases) {
        TestFolder folder;
        const QString path = folder.file("a.dt");
        rewriteInPlace(path, flow);
        setModified(path, modified);
        CurveFileCache cache;
        // The first read fills the cache from the file's current content.
        ASSERT_FLOAT_EQ(cache.samples({path}).at(0).at(1).flow, flow) << c.what;
        cache.dropUnused();
        const FileState read = stateOf(path);

        flow += 1;
        rewriteInPlace(path, flow);
        setModified(path, c.modifiedAfter);
        // The change time is the clock's, which moves in ticks: written again
        // until it moved (the change time then checked below).
        const QDeadlineTimer bound(30000);
        while (c.changedLater && !bound.hasExpired() && sameTime(stateOf(path).changed, read.changed)) {
            QThread::yieldCurrentThread();
            setModified(path, c.modifiedAfter);
        }
        const FileState rewritten = stateOf(path);
        // Confirms the case's premise that inode and size match, leaving only the times to show
        // the rewrite.
        ASSERT_EQ(rewritten.inode, read.inode) << c.what;
        ASSERT_EQ(rewritten.size, read.size) << c.what;
        if (c.changedLater) {
            ASSERT_FALSE(sameTime(rewritten.changed, read.changed)) << c.what;
        }
        // The cache must notice the change, through the 1 ns later modification time or the later
        // change time, and return the new flow.
        EXPECT_FLOAT_EQ(cache.samples({path}).at(0).at(1).flow, flow) << c.what;
    }
}

TEST(DrawLoad, SelectedOnlyEndsWithAnotherFolderOrAShowCount)
{
    TestFolder folder;
    TestFolder other;
    Draw draw;
    draw.SetChartType(3);
    draw.LoadTestFolder(folder.path());
    draw.ShowSelectedOnly();
    // The same folder given in another letter case still counts as the same folder and keeps
    // selected-only mode.
    draw.LoadTestFolder(folder.path().toUpper());
    EXPECT_TRUE(draw.SelectedOnly());
    draw.SetThickLine("x");
    EXPECT_TRUE(draw.SelectedOnly());
    // A different folder ends selected-only mode.
    draw.LoadTestFolder(other.path());
    EXPECT_FALSE(draw.SelectedOnly());

    draw.ShowSelectedOnly();
    // Setting a show count also ends selected-only mode, and the count is stored.
    draw.SetShowCount(3);
    EXPECT_FALSE(draw.SelectedOnly());
    EXPECT_EQ(draw.ShowCount(), 3);
    // Switching modes must not change the folder last loaded.
    EXPECT_EQ(draw.Folder(), other.path());
}

TEST(DrawLoad, InitialState)
{
    Draw draw;
    EXPECT_EQ(draw.ChartType(), 0);
    EXPECT_EQ(draw.ShowCount(), 9999);
    EXPECT_FALSE(draw.SelectedOnly());
    EXPECT_TRUE(draw.Folder().isEmpty());
    EXPECT_TRUE(draw.ThickFileName().isEmpty());
    // Defaults before any load: height 160, weight 60 and age 0.
    EXPECT_EQ(draw.Patient().height, 160);
    EXPECT_EQ(draw.Patient().weight, 60);
    EXPECT_EQ(draw.Patient().age, 0);
    EXPECT_TRUE(draw.Patient().testTime.isEmpty());
}

} // namespace
