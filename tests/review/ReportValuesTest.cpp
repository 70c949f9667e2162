// "~print.ini": the values a table stores for the printed report.

#include "VisitFixture.h"

#include "app/IniFile.h"
#include "review/ParamList.h"
#include "review/ReportValues.h"
#include "app/UserPrompts.h"
#include "tests/support/FileSizeLimit.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh visit folder and a ParamList. SetUp sets CurrentCase to a new TestCase
// and calls RemoveSettings before every test.
class ReportValuesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CurrentCase = TestCase();
        RemoveSettings();
    }

    // save is passed to SetTableInfo; the tests below expect no file from a false save, and an
    // existing one left byte for byte.
    void show(quint16 kinds, quint32 flags, qint16 medication, bool save)
    {
        list.SetTableInfo(TableInfo(kinds, visit.folder(), flags, medication), save);
    }

    QString path() const { return ReportValuesPath(visit.folder()); }

    // The groups of the file, each once, in file order.
    QStringList groups() const
    {
        QStringList names;
        const IniFile ini(path());
        for (const QString& key : ini.keys()) {
            const QString group = key.section('/', 0, 0);
            if (!names.contains(group))
                names << group;
        }
        return names;
    }

    QString value(const QString& key) const { return IniFile(path()).value(key, "<none>").toString(); }

    VisitFixture visit;
    ParamList list;
};

TEST_F(ReportValuesTest, MvTableFileAsRawText)
{
    // The best MV trial is n2 at 9.20, so Best1 holds n2 and Best2 holds n1.
    visit.addTest("mv/pre", DEVICE_KIND_MV, "n1", "2024-05-06 11:20:00", {{Slot::MV, "8.80"}, {Slot::RRMV, "14.00"}});
    visit.addTest("mv/pre", DEVICE_KIND_MV, "n2", "2024-05-06 11:22:00", {{Slot::MV, "9.20"}, {Slot::RRMV, "15.00"}});
    show(KindMv, FlagsResultBefore, 16, true);
    // Raw bytes check the encoding: "(" is %28, ")" %29 and "%" %25, with a blank line between
    // groups.
    EXPECT_EQ(ReadAll(path()),
              "[Pred.]\nMV=--\nRR%28mv%29=--\n"
              "\n[Best]\nMV=9.20\nRR%28mv%29=15.00\n"
              "\n[%25Pred.]\nMV=--\nRR%28mv%29=--\n"
              "\n[Best1]\nMV=9.20\nRR%28mv%29=15.00\n"
              "\n[Best2]\nMV=8.80\nRR%28mv%29=14.00\n");
}

// Values the report would print are not saved on a full disk: it is said, and
// a table that stores nothing for the reports says nothing.
TEST_F(ReportValuesTest, ValuesThatCannotBeSavedAreSaid)
{
    AddFullVisit(visit);
    // A saved file is removed first, so any file found afterwards can only come from the write
    // under the limit.
    show(15, FlagsCasePage, 0, true);
    QFile::remove(path());
    ScopedPromptResponder prompts;
    {
        // While the limit is in scope, writes beyond 16 bytes fail; the scope closes before the
        // checks.
        FileSizeLimit full(16);
        // A show that does not save asks nothing, even on a full disk.
        show(15, FlagsCasePage, 0, false);
        EXPECT_TRUE(prompts.asked().isEmpty());
        show(15, FlagsCasePage, 0, true);
    }
    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(prompts.asked().first().text,
              "The report values could not be saved to " + QDir::toNativeSeparators(path()) + ".");
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(ReportValuesTest, CasePageStoresEveryGroupOfTheKindsThatHaveTests)
{
    AddFullVisit(visit);
    show(15, FlagsCasePage, 0, true);
    // Before medication only two trials are accepted, so there is no Best3 group, while Best3*
    // exists.
    EXPECT_EQ(groups(), QStringList({"Pred.", "Best", "%Pred.", "Best*", "%Pred.*", "%Change", "Best1", "Best2",
                                     "Best1*", "Best2*", "Best3*"}))
        << "two accepted trials before medication: no Best3";
    EXPECT_EQ(value("Best/FVC"), "3.60");
    EXPECT_EQ(value("Best*/FVC"), "3.85");
    // (3.85 − 3.60) / 3.60 × 100 = 6.94, written with one decimal.
    EXPECT_EQ(value("%Change/FVC"), "6.9");
    EXPECT_EQ(value("Pred./FVC"), "4.70");
    // 3.60 / 4.70 × 100 = 76.60, written as 76.6.
    EXPECT_EQ(value("%Pred./FVC"), "76.6");
    EXPECT_EQ(value("Best1/FVC"), "3.55");
    EXPECT_EQ(value("Best3*/FEV1"), "3.00");
    EXPECT_EQ(value("Best/VC"), "4.05");
    EXPECT_EQ(value("Best/TVtI"), "--");
    EXPECT_EQ(value("Best/MVV"), "118.70");
    EXPECT_EQ(value("Best/RR(mv)"), "15.00");
    EXPECT_EQ(value("%Pred./MV"), "--");
    EXPECT_EQ(value("Pred./MV"), "--");
    EXPECT_EQ(value("Best*/VC"), "<none>") << "VC has no after-medication column";
    // Slots the result files do not carry are written as missing.
    for (const char* group : {"Pred.", "Best", "%Pred.", "Best*", "%Pred.*", "%Change", "Best1", "Best1*"})
        EXPECT_EQ(value(QString(group) + "/FEV0.5"), "--") << group;
    EXPECT_EQ(value("Best/FIF25"), "--");

    const QByteArray raw = ReadAll(path());
    // value() sees decoded names; on disk "*" is %2A and "%" is %25.
    EXPECT_TRUE(raw.contains("\n[%25Change]\n"));
    EXPECT_TRUE(raw.contains("\n[Best%2A]\n"));
    EXPECT_TRUE(raw.contains("\nMVV%28cal%29="));
    EXPECT_TRUE(raw.contains("\nRR%28vc%29="));
}

TEST_F(ReportValuesTest, DeletedFileHoldsNoKindWithoutTestsAfterTheRebuild)
{
    AddFullVisit(visit);
    show(15, FlagsCasePage, 0, true);
    ASSERT_EQ(value("Best/MV"), "9.20");
    QFile::remove(path());
    // With the MV folder and the after-medication FVC folder gone, the rebuilt file lacks MV keys
    // and the after-medication groups.
    QDir(visit.testFolder("mv")).removeRecursively();
    QDir(visit.testFolder("fvc/after")).removeRecursively();
    show(15, FlagsCasePage, 0, true);
    EXPECT_EQ(value("Best/MV"), "<none>");
    EXPECT_EQ(value("Best/MVV"), "118.70");
    EXPECT_FALSE(groups().contains("Best*"));
    EXPECT_FALSE(groups().contains("%Change"));
}

TEST_F(ReportValuesTest, ResultWindowBeforeMedicationStoresItsColumns)
{
    AddFullVisit(visit);
    show(KindFvc, FlagsResultBefore, 16, true);
    EXPECT_EQ(groups(), QStringList({"Pred.", "Best", "%Pred.", "Best1", "Best2", "Best1*", "Best2*", "Best3*"}));
    EXPECT_EQ(value("Best/FVC"), "3.60");
}

TEST_F(ReportValuesTest, WithoutTheSaveFlagNothingIsWritten)
{
    AddFullVisit(visit);
    show(15, FlagsCasePage, 0, false);
    EXPECT_FALSE(QFile::exists(path()));

    show(KindMv, FlagsResultBefore, 16, true);
    const QByteArray stored = ReadAll(path());
    // A show that does not save leaves the MV show's file byte for byte.
    show(15, FlagsCasePage, 0, false);
    EXPECT_EQ(ReadAll(path()), stored);
}

TEST_F(ReportValuesTest, EveryKeyHoldsItsParameter)
{
    struct Key {
        const char* name;
        int slot;
    };
    const struct {
        TableKind kind;
        QList<Key> keys;
    } kinds[] = {
        {KindFvc, {{"FVC", 0},       {"FEV1", 1},      {"FEV1FVC", 2},   {"FEV1VC", 28},   {"FEV1FEV6", 29},
                   {"FEV6", 3},      {"FEV6FVC", 23},  {"PEF", 4},       {"FEF2575", 5},   {"ELA", 6},
                   {"FET", 7},       {"FEF25", 8},     {"FEF50", 9},     {"FEF75", 10},    {"EVOL", 11},
                   {"FIVC", 12},     {"FIV1", 14},     {"FIV1FIVC", 15}, {"PIF", 16},      {"MVV(cal)", 17},
                   {"FEV0.5", 18},   {"FEV0.5FVC", 19}, {"FEV1FIVC", 20}, {"FEV3", 21},    {"FEV3FVC", 22},
                   {"FIF25", 24},    {"FIF50", 25},    {"FIF75", 26},    {"FIF2575", 27},  {"FIVCFVC", 13}}},
        {KindVc, {{"VC", 30}, {"IC", 31}, {"ERV", 32}, {"IRV", 33}, {"TV", 36}, {"VE", 37}, {"RR(vc)", 38},
                  {"tI", 39}, {"tE", 40}, {"TVtI", 41}, {"tIttot", 43}, {"tItE", 44}, {"EVC", 34}, {"IVC", 35}}},
        {KindMvv, {{"MVV", 45}, {"RR(mvv)", 46}}},
        {KindMv, {{"MV", 47}, {"RR(mv)", 48}}},
    };
    // Slot n holds "n.25", so each key's value names its slot: FEV1VC must read "28.25".
    PARAM_VALUES values;
    for (int slot = 0; slot < PARAM_COUNT; ++slot)
        values[slot] = QString::number(slot) + ".25";
    int keyCount = 0;
    for (const auto& kind : kinds) {
        // The file is removed before each kind, so the key count compares one kind's keys alone.
        QFile::remove(path());
        {
            ReportValuesFile file(visit.folder());
            file.Save(kind.kind, ColBest, values);
            // The file object closes before the file is read back; sync must report success.
            ASSERT_TRUE(file.sync());
        }
        const IniFile ini(path());
        EXPECT_EQ(ini.keys().size(), kind.keys.size()) << "kind " << kind.kind;
        for (const Key& key : kind.keys)
            EXPECT_EQ(value(QStringLiteral("Best/") + key.name), QString::number(key.slot) + ".25") << key.name;
        keyCount += kind.keys.size();
    }
    // 30 FVC, 14 VC, 2 MVV and 2 MV keys make 48.
    EXPECT_EQ(keyCount, 48) << "every parameter but slot 42";
}

TEST_F(ReportValuesTest, RefreshOfOneKindKeepsTheValuesOfTheOthers)
{
    AddFullVisit(visit);
    show(15, FlagsCasePage, 0, true);
    const QString fvc = value("Best/FVC");
    ASSERT_NE(fvc, "<none>");
    QDir(visit.testFolder("vc/pre")).removeRecursively();
    // vc/pre now holds one test with VC 4.44; the VC-only show rewrites VC keys and leaves FVC,
    // after-medication FVC and MV as they were.
    visit.addTest("vc/pre", DEVICE_KIND_VC, "v9", "2024-05-06 12:00:00", {{Slot::VC, "4.44"}});
    show(KindVc, FlagsResultBefore, 16, true);
    EXPECT_EQ(value("Best/VC"), "4.44");
    EXPECT_EQ(value("Best/FVC"), fvc);
    EXPECT_EQ(value("Best*/FVC"), "3.85");
    EXPECT_EQ(value("Best/MV"), "9.20");
}

TEST_F(ReportValuesTest, EmptyTextsAreWrittenAsMissing)
{
    PARAM_VALUES values;
    values[Slot::FVC] = "3.10";
    // An empty text is written as "--", like FIF25, which is never set.
    values[Slot::FEV05] = "";
    {
        ReportValuesFile file(visit.folder());
        file.Save(KindFvc, ColBest, values);
        // Saving the first-trial column adds no group.
        file.Save(KindFvc, ColFirstTrial, values);
        ASSERT_TRUE(file.sync());
    }
    EXPECT_EQ(value("Best/FVC"), "3.10");
    EXPECT_EQ(value("Best/FEV0.5"), "--");
    EXPECT_EQ(value("Best/FIF25"), "--");
    EXPECT_EQ(groups(), QStringList({"Best"})) << "trial columns are not stored";
}

}  // namespace
