/*
 * Checks the ranking lists kept in a test folder's result file, whose path ResultIniPath gives.
 * Each RankingKind has its own QSettings-style array of entries holding a file name, an ignore
 * flag and the kind's values. Chart types and test kinds select the list; WriteRanking and
 * ReadRanking move entries in and out, and ReadResultIni refills a list for a chart type.
 * SortRanking orders a list, RankingEntry builds an entry from a PARAM_VALUES, and entries whose
 * names are not plain file names are dropped both ways.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "app/IniFile.h"
#include "app/ParamValues.h"
#include "app/RankingFile.h"

namespace {

DATAORDERINFO Entry(const QString& name, bool ignore, const QString& fvc = QString(),
                    const QString& fev1 = QString())
{
    // Only the name, the flag and the FVC and FEV1 values are set; the rest stay default.
    DATAORDERINFO entry;
    entry.fileName = name;
    entry.ignore = ignore;
    entry.FVC = fvc;
    entry.FEV1 = fev1;
    return entry;
}

QStringList Names(const QList<DATAORDERINFO>& entries)
{
    QStringList names;
    for (const auto& entry : entries)
        names << entry.fileName;
    return names;
}

class RankingFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Each test starts with a fresh folder, so the result file does not exist until written.
    QString path() const { return ResultIniPath(dir.path()); }
};

TEST(RankingKinds, ChartTypesAndTestKindsPickTheirList)
{
    // Chart types 3 and 8 share the FVC list; types without a list, including 0 and 11, give None.
    const QList<QPair<int, RankingKind>> charts = {
        {1, RankingKind::None}, {2, RankingKind::None}, {3, RankingKind::Fvc}, {4, RankingKind::None},
        {5, RankingKind::Vc},   {6, RankingKind::None}, {7, RankingKind::Mvv}, {8, RankingKind::Fvc},
        {9, RankingKind::None}, {10, RankingKind::Mv},  {0, RankingKind::None}, {11, RankingKind::None}};
    for (const auto& row : charts)
        EXPECT_EQ(RankingKindOfChart(row.first), row.second) << "chart type " << row.first;
    // Test kinds are single bits; a combination such as 3 or a higher bit such as 16 gives None.
    const QList<QPair<int, RankingKind>> kinds = {
        {1, RankingKind::Fvc}, {2, RankingKind::Vc}, {4, RankingKind::Mvv}, {8, RankingKind::Mv},
        {0, RankingKind::None}, {3, RankingKind::None}, {16, RankingKind::None}};
    for (const auto& row : kinds)
        EXPECT_EQ(RankingKindOfTest(row.first), row.second) << "test kind " << row.first;
}

TEST_F(RankingFileTest, WrittenArrayIsTheQtSettingsArrayLayout)
{
    ASSERT_TRUE(WriteRanking(RankingKind::Fvc,
                             {Entry("b", false, "4.10", "3.20"), Entry("a", true, "--", "--")}, path()));

    QSettings settings(path(), QSettings::IniFormat);
    // Indexes are 0-based here, but QSettings stores them as 1-based keys under the array name,
    // next to its size key.
    ASSERT_EQ(settings.beginReadArray("FVCList"), 2);
    settings.setArrayIndex(0);
    EXPECT_EQ(settings.value("filename").toString(), "b");
    // The flag is stored as the text "true" or "false".
    EXPECT_EQ(settings.value("ignore").toString(), "false");
    EXPECT_EQ(settings.value("FVC").toString(), "4.10");
    EXPECT_EQ(settings.value("FEV1").toString(), "3.20");
    settings.setArrayIndex(1);
    EXPECT_EQ(settings.value("filename").toString(), "a");
    EXPECT_EQ(settings.value("ignore").toString(), "true");
    EXPECT_EQ(settings.value("FVC").toString(), "--");
    settings.endArray();
    // Only the kind's own value keys are written.
    EXPECT_FALSE(settings.contains("FVCList/1/VC"));
}

TEST_F(RankingFileTest, ReadsWhatQtSettingsWrote)
{
    {
        // The settings object is scoped so it writes the file when destroyed, before ReadRanking
        // opens it.
        QSettings settings(path(), QSettings::IniFormat);
        settings.beginWriteArray("VCList");
        settings.setArrayIndex(0);
        settings.setValue("filename", "t1");
        settings.setValue("ignore", true);
        settings.setValue("VC", "3.50");
        settings.setArrayIndex(1);
        settings.setValue("filename", "t2");  // no ignore key
        settings.setValue("VC", "3.10");
        settings.endArray();
    }
    const auto entries = ReadRanking(RankingKind::Vc, path());
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].fileName, "t1");
    EXPECT_TRUE(entries[0].ignore);
    EXPECT_EQ(entries[0].VC, "3.50");
    EXPECT_EQ(entries[1].fileName, "t2");
    // An entry without an ignore key reads as not ignored.
    EXPECT_FALSE(entries[1].ignore);
    // An entry carries only its own list's values.
    EXPECT_TRUE(entries[0].FVC.isEmpty());
    // With no FVCList array in the file, the FVC read is empty.
    EXPECT_TRUE(ReadRanking(RankingKind::Fvc, path()).isEmpty());
}

TEST_F(RankingFileTest, RewriteKeepsOtherListsAndSizeBoundsTheRead)
{
    ASSERT_TRUE(WriteRanking(RankingKind::Mvv, {Entry("m", false)}, path()));
    ASSERT_TRUE(WriteRanking(RankingKind::Fvc, {Entry("a", false), Entry("b", false), Entry("c", true)}, path()));
    // The shorter rewrite replaces only the FVC list; the MVV list written first is kept.
    ASSERT_TRUE(WriteRanking(RankingKind::Fvc, {Entry("c", true)}, path()));

    EXPECT_EQ(Names(ReadRanking(RankingKind::Fvc, path())), QStringList{"c"});
    EXPECT_EQ(Names(ReadRanking(RankingKind::Mvv, path())), QStringList{"m"});
    // The surplus entries of the longer list stay in the file, unread.
    QSettings settings(path(), QSettings::IniFormat);
    // Key 3 is the third entry of the earlier three-entry list.
    EXPECT_EQ(settings.value("FVCList/3/filename").toString(), "c");
}

// A damaged size key reads only the entries the file holds.
TEST_F(RankingFileTest, DamagedSizeReadsOnlyTheEntriesPresent)
{
    const QList<QPair<QString, QStringList>> sizes = {
        {"10000000", {"a", "b"}}, {"2147483647", {"a", "b"}}, {"-1", {}}, {"-2147483648", {}}};
    for (const auto& size : sizes) {
        // The file is rewritten each round so every case starts from two entries.
        ASSERT_TRUE(WriteRanking(RankingKind::Fvc, {Entry("a", false), Entry("b", true)}, path()));
        IniFile ini(path());
        // IniFile overwrites the size key with the damaged text directly.
        ini.setValue("FVCList/size", size.first);
        ASSERT_TRUE(ini.sync());
        // A size above the entries present reads just those, and a negative size reads none.
        EXPECT_EQ(Names(ReadRanking(RankingKind::Fvc, path())), size.second) << size.first.toStdString();
    }
}

TEST_F(RankingFileTest, NoListOrNoPathReadsAndWritesNothing)
{
    EXPECT_TRUE(ReadRanking(RankingKind::Fvc, path()).isEmpty());  // missing file
    // The None kind writes nothing and still reports success.
    EXPECT_TRUE(WriteRanking(RankingKind::None, {Entry("a", false)}, path()));
    EXPECT_FALSE(QFile::exists(path()));

    // An empty folder path gives no result path.
    ASSERT_TRUE(ResultIniPath(QString()).isEmpty());
    const QString cwd = QDir::currentPath();
    // Working in the temporary folder makes any write to a relative path show up in the listing at
    // the end.
    QDir::setCurrent(dir.path());
    // An empty path is accepted as a write that stores nothing.
    EXPECT_TRUE(WriteRanking(RankingKind::Fvc, {Entry("a", false)}, ResultIniPath(QString())));
    EXPECT_TRUE(ReadRanking(RankingKind::Fvc, ResultIniPath(QString())).isEmpty());
    QDir::setCurrent(cwd);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// Names that would reach outside the test folder, or name no file, as a
// damaged or planted result.ini may hold them.
const QStringList NotPlainNames = {"../../outside/x", "sub/x", "/abs/x", "..", ".", "", "x\\y",
                                   QStringLiteral("x") + QChar(0) + QStringLiteral("y")};

TEST_F(RankingFileTest, EntriesThatNameNoPlainFileAreNeitherReadNorWritten)
{
    {
        QSettings settings(path(), QSettings::IniFormat);
        settings.beginWriteArray("FVCList");
        // Plain names go around the bad ones; names with dots, such as "b.c" and "..d", count as
        // plain.
        const QStringList names = QStringList{"a"} + NotPlainNames + QStringList{"b.c", "..d"};
        for (int i = 0; i < names.size(); ++i) {
            settings.setArrayIndex(i);
            settings.setValue("filename", names.at(i));
        }
        settings.endArray();
    }
    // Reading drops the bad names and keeps the rest in order.
    EXPECT_EQ(Names(ReadRanking(RankingKind::Fvc, path())), QStringList({"a", "b.c", "..d"}));

    QList<DATAORDERINFO> entries;
    for (const QString& name : NotPlainNames)
        entries << Entry(name, false);
    // "kept" sits between bad names, so dropped entries both before and after it are covered.
    entries.insert(1, Entry("kept", true));
    ASSERT_TRUE(WriteRanking(RankingKind::Vc, entries, path()));
    QSettings settings(path(), QSettings::IniFormat);
    // Dropped entries leave no gap: the written array holds only the one kept entry.
    EXPECT_EQ(settings.beginReadArray("VCList"), 1);
    settings.setArrayIndex(0);
    EXPECT_EQ(settings.value("filename").toString(), "kept");
}

TEST_F(RankingFileTest, ChartTypeFormEmptiesTheListFirst)
{
    ASSERT_TRUE(WriteRanking(RankingKind::Mv, {Entry("x", false)}, path()));
    QList<DATAORDERINFO> entries = {Entry("stale", false)};
    // Chart type 10 selects the MV list, which replaces the stale entry.
    ReadResultIni(10, path(), entries);
    EXPECT_EQ(Names(entries), QStringList{"x"});
    // Chart type 3 selects the FVC list, absent from the file, so the list ends empty rather than
    // keeping the MV entry.
    ReadResultIni(3, path(), entries);
    EXPECT_TRUE(entries.isEmpty());
}

TEST(RankingSort, DescendingByTheKindsKey)
{
    // FVC ranks by FVC + FEV1; "--" counts 0.
    QList<DATAORDERINFO> fvc = {Entry("low", false, "3.00", "2.00"), Entry("none", true, "--", "--"),
                                Entry("high", true, "2.00", "4.00"), Entry("mid", false, "5.50", "--")};
    // The sums are 5 for low, 0 for none, 6 for high and 5.5 for mid, giving high, mid, low, none;
    // the ignore flag plays no part.
    SortRanking(RankingKind::Fvc, fvc);
    EXPECT_EQ(Names(fvc), (QStringList{"high", "mid", "low", "none"}));

    QList<DATAORDERINFO> mv = {Entry("a", false, "99"), Entry("b", false), Entry("c", false)};
    mv[0].MV = "8.0";
    mv[1].MV = "12.5";
    mv[2].MV = "9.1";
    mv.append(Entry("text", false));
    mv.last().MV = "abc";  // counts 0
    // MV ranks by its own value: 12.5, 9.1, 8.0, then "abc" as 0.
    SortRanking(RankingKind::Mv, mv);
    EXPECT_EQ(Names(mv), (QStringList{"b", "c", "a", "text"}));

    QList<DATAORDERINFO> kept = mv;
    std::reverse(kept.begin(), kept.end());
    const QStringList before = Names(kept);
    // The None kind has no key and leaves the order unchanged.
    SortRanking(RankingKind::None, kept);
    EXPECT_EQ(Names(kept), before);
}

TEST(RankingEntryFromValues, TakesTheRankingSlots)
{
    PARAM_VALUES values;
    values[ParamSlotByName("FVC")] = "4.00";
    values[ParamSlotByName("FEV1")] = "3.00";
    values[ParamSlotByName("VC")] = "4.20";
    values[ParamSlotByName("MVV")] = "110.00";
    values[ParamSlotByName("MV")] = "9.00";
    // The entry copies the texts of the five ranking slots as they stand.
    const DATAORDERINFO entry = RankingEntry("t", true, values);
    EXPECT_EQ(entry.fileName, "t");
    EXPECT_TRUE(entry.ignore);
    EXPECT_EQ(entry.FVC, "4.00");
    EXPECT_EQ(entry.FEV1, "3.00");
    EXPECT_EQ(entry.VC, "4.20");
    EXPECT_EQ(entry.MVV, "110.00");
    EXPECT_EQ(entry.MV, "9.00");
}

} // namespace
