// Loading a test folder's trials and ranking them through its result.ini.

#include "VisitFixture.h"

#include "app/DataFileReader.h"
#include "app/ResultFileReader.h"
#include "review/TrialRanking.h"
#include "tests/support/BoundedWait.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

QStringList Names(const TrialList& trials)
{
    QStringList names;
    for (const TRIAL_INFO& trial : trials)
        names << trial.name;
    return names;
}

TrialList Ranked(const QString& folder, RankingKind kind)
{
    TestFolderTrials loaded = LoadTrials(folder, kind);
    RankTrials(folder, kind, loaded.ranking, loaded.curveNames, loaded.trials);
    return loaded.trials;
}

class TrialRankingTest : public ::testing::Test {
protected:
    VisitFixture visit;
    QString pre = visit.testFolder("fvc/pre");

    // Three FVC trials; by FVC + FEV1 the order is b, c, a.
    void addThree()
    {
        visit.addFvc("fvc/pre", "a", "2024-05-06 09:00:00", "3.00", "2.40");
        visit.addFvc("fvc/pre", "b", "2024-05-06 09:01:00", "3.50", "2.90");
        visit.addFvc("fvc/pre", "c", "2024-05-06 09:02:00", "3.40", "2.80");
    }

    TrialList ranked() { return Ranked(pre, RankingKind::Fvc); }
};

TEST_F(TrialRankingTest, TrialsLoadInTestTimeOrderWithColumnsFromFourteen)
{
    visit.addFvc("fvc/pre", "late", "2024-05-06 11:00:00", "3.00", "2.00");
    visit.addFvc("fvc/pre", "early", "2024-05-06 08:00:00", "3.10", "2.10", {{Slot::EVOL, "120.00"}});
    const TestFolderTrials loaded = LoadTrials(pre);
    EXPECT_EQ(loaded.curveNames, QSet<QString>({"early", "late"}));
    const TrialList& trials = loaded.trials;
    ASSERT_EQ(Names(trials), QStringList({"early", "late"}));
    EXPECT_EQ(trials.at(0).column, 14);
    EXPECT_EQ(trials.at(1).column, 15);
    EXPECT_EQ(trials.at(0).testTime, "2024-05-06 08:00:00");
    EXPECT_EQ(trials.at(0).values[Slot::EVOL], "120.00");
    // A slot the result file does not carry is missing, not empty.
    EXPECT_EQ(trials.at(0).values[24], "--");
    EXPECT_FALSE(trials.at(0).ignore);
}

// a is empty, c cut, d random: their trials stay, with every value missing;
// the files of b and e are whole but e's curve is refused; f has no curve, g
// no result.
TEST_F(TrialRankingTest, UnreadableTestFilesKeepTheirTrialsAndAreNamed)
{
    addThree();
    visit.addFvc("fvc/pre", "d", "2024-05-06 09:03:00", "3.20", "2.60");
    visit.addFvc("fvc/pre", "e", "2024-05-06 09:04:00", "3.30", "2.70");
    visit.addFvc("fvc/pre", "f", "2024-05-06 09:05:00", "3.10", "2.50");
    visit.addFvc("fvc/pre", "g", "2024-05-06 09:06:00", "3.00", "2.40");
    const QByteArray whole = ReadAll(pre + "/c.xml");
    visit.writeFile("fvc/pre", "a.xml", QByteArray());
    visit.writeFile("fvc/pre", "c.xml", whole.left(whole.indexOf("<param")));
    visit.writeFile("fvc/pre", "d.xml", QByteArray::fromHex("8f3ac1005e17b2d94c"));
    visit.writeFile("fvc/pre", "e.dt", QByteArray("2.0.0\0\0\0", 8));
    visit.removeCurve("fvc/pre", "f");
    visit.removeResult("fvc/pre", "g");

    const TestFolderTrials loaded = LoadTrials(pre);
    ASSERT_EQ(Names(loaded.trials), QStringList({"a", "c", "d", "b", "e", "f"})) << "no test time sorts first";
    for (int i = 0; i < loaded.trials.size(); ++i) {
        const TRIAL_INFO& trial = loaded.trials.at(i);
        EXPECT_EQ(trial.column, 14 + i);
        EXPECT_EQ(trial.readable, i >= 3) << trial.name.toStdString();
        if (!trial.readable) {
            EXPECT_TRUE(trial.testTime.isEmpty());
            for (const QString& text : trial.values.value)
                EXPECT_EQ(text, "--") << trial.name.toStdString();
        }
    }
    EXPECT_EQ(loaded.trials.at(3).values[Slot::FVC], "3.50");
    EXPECT_EQ(loaded.unreadable, QStringList({pre + "/a.xml", pre + "/c.xml", pre + "/d.xml", pre + "/e.dt",
                                              pre + "/f.dt", pre + "/g.xml"}));
    EXPECT_EQ(UnreadableFilesText(visit.folder(), loaded.unreadable),
              "Test files that could not be read: fvc/pre/a.xml, fvc/pre/c.xml, fvc/pre/d.xml, fvc/pre/e.dt, "
              "fvc/pre/f.dt, fvc/pre/g.xml");
    EXPECT_EQ(UnreadableFilesText(visit.folder(), {}), "");
}

// A ranking file that is a FIFO, a result file over its bound (a whole
// document padded with NUL bytes) and a curve file cut short (3,000 of its
// 9,112 bytes) are named with the files that could not be read, at once,
// in the order of their paths; the whole test is read as before.
TEST_F(TrialRankingTest, RefusedAndCutFilesAreNamedWithTheUnreadable)
{
    addThree();
    QVector<CURVE_POINT> recording(751);
    for (int i = 0; i < recording.size(); ++i)
        recording[i] = {i * 0.002f, i * 0.004f, i < 375 ? 1.0f : -1.0f};
    visit.writeCurve("fvc/pre", "b", recording);
    ASSERT_EQ(ReadAll(pre + "/b.dt").size(), 9112);
    visit.writeFile("fvc/pre", "b.dt", ReadAll(pre + "/b.dt").left(3000));
    visit.writeFile("fvc/pre", "z.dt", ReadAll(pre + "/c.dt"));  // its result missing
    ASSERT_TRUE(MakeSparseFile(pre + "/a.xml", ReadAll(pre + "/a.xml"), DataFileBound(DataFileKind::ResultFile) + 1));
    ASSERT_TRUE(MakeFifo(ResultIniPath(pre)));

    const QString folder = pre;
    const auto loaded = ResultWithin<TestFolderTrials>(
        ReadLimit, [folder] { return LoadTrials(folder, RankingKind::Fvc); },
        [folder] { OpenFifoWriter(ResultIniPath(folder)); });
    ASSERT_TRUE(loaded) << "the visit was still being read";
    EXPECT_EQ(loaded->unreadable, QStringList({pre + "/a.xml", pre + "/b.dt", pre + "/result.ini", pre + "/z.xml"}));
    EXPECT_TRUE(loaded->ranking.isEmpty());
    ASSERT_EQ(Names(loaded->trials), QStringList({"a", "b", "c"}));
    EXPECT_FALSE(loaded->trials.at(0).readable);
    EXPECT_EQ(loaded->trials.at(2).values[Slot::FVC], "3.40");
}

// Test files at any depth and with their suffixes in any case belong to the
// folder; hidden files and links do not.
TEST_F(TrialRankingTest, TestFilesCountAtAnyDepthAndInAnyCase)
{
    addThree();
    visit.addFvc("fvc/pre/deep", "d", "2024-05-06 09:03:00", "3.20", "2.60");
    visit.addFvc("fvc/pre/deep", "e", "2024-05-06 09:04:00", "3.30", "2.70");
    visit.removeResult("fvc/pre/deep", "e");
    ASSERT_TRUE(QFile::rename(pre + "/a.xml", pre + "/a.XML"));
    ASSERT_TRUE(QFile::rename(pre + "/b.dt", pre + "/b.Dt"));
    ASSERT_TRUE(QFile::copy(pre + "/c.xml", pre + "/.h.xml"));
    ASSERT_TRUE(QFile::copy(pre + "/c.dt", pre + "/.h.dt"));
    ASSERT_TRUE(QFile::link(pre + "/c.xml", pre + "/l.xml"));
    ASSERT_TRUE(QFile::link(pre + "/c.dt", pre + "/l.dt"));

    const TestFolderTrials loaded = LoadTrials(pre);
    EXPECT_EQ(Names(loaded.trials), QStringList({"a", "b", "c", "d"}));
    EXPECT_EQ(loaded.trials.at(3).values[Slot::FVC], "3.20");
    EXPECT_EQ(loaded.curveNames, QSet<QString>({"a", "b", "c", "d", "e"}));
    EXPECT_EQ(loaded.unreadable, QStringList({pre + "/deep/e.xml"}));
}

// Folders read together, with enough trials to spread over every reader:
// each keeps its own trials in test time order (the reverse of the names'
// order), each trial its own values, each folder its own ranking of the kind
// asked for, and names its own unreadable files.
TEST_F(TrialRankingTest, FoldersReadTogetherKeepTheirOwnTrialsAndUnreadableFiles)
{
    const QStringList subs = {"fvc/pre", "fvc/after", "vc/pre"};
    constexpr int Trials = 30;
    QStringList folders;
    for (int f = 0; f < subs.size(); ++f) {
        folders << visit.testFolder(subs.at(f));
        for (int t = 0; t < Trials; ++t) {
            visit.addFvc(subs.at(f), QStringLiteral("t%1").arg(t, 2, 10, QLatin1Char('0')),
                         QStringLiteral("2024-05-06 09:%1:00").arg(Trials - t, 2, 10, QLatin1Char('0')),
                         QStringLiteral("%1.%2").arg(f + 1).arg(t, 2, 10, QLatin1Char('0')), "2.00");
        }
    }
    visit.writeFile("fvc/after", "t07.xml", QByteArray());
    visit.writeFile("vc/pre", "t21.dt", QByteArray("2.0.0\0\0\0", 8));
    visit.removeCurve("vc/pre", "t03");
    visit.writeRanking("fvc/pre", 1, {{"t05", false}, {"t02", true}});
    visit.writeRanking("fvc/after", 2, {{"t01", false}});
    visit.writeRanking("vc/pre", 2, {{"t11", false}, {"t10", false}, {"t12", false}});

    const QVector<TestFolderTrials> loaded =
        LoadTrials(folders, {RankingKind::Fvc, RankingKind::Fvc, RankingKind::Vc});
    ASSERT_EQ(loaded.size(), subs.size());
    for (int f = 0; f < subs.size(); ++f) {
        const TrialList& trials = loaded.at(f).trials;
        ASSERT_EQ(trials.size(), Trials) << subs.at(f).toStdString();
        // The emptied result has no test time and comes first.
        const bool emptied = subs.at(f) == "fvc/after";
        QVector<int> order;
        for (int t = Trials - 1; t >= 0; --t)
            order << t;
        if (emptied) {
            order.removeOne(7);
            order.prepend(7);
        }
        for (int i = 0; i < Trials; ++i) {
            const int t = order.at(i);
            const TRIAL_INFO& trial = trials.at(i);
            const std::string where = subs.at(f).toStdString() + " column " + std::to_string(i);
            EXPECT_EQ(trial.name, QStringLiteral("t%1").arg(t, 2, 10, QLatin1Char('0'))) << where;
            EXPECT_EQ(trial.column, 14 + i) << where;
            EXPECT_EQ(trial.readable, !(emptied && t == 7)) << where;
            if (trial.readable) {
                EXPECT_EQ(trial.values[Slot::FVC], QStringLiteral("%1.%2").arg(f + 1).arg(t, 2, 10, QLatin1Char('0')))
                    << where;
            }
        }
    }
    EXPECT_EQ(loaded.at(0).unreadable, QStringList());
    EXPECT_EQ(loaded.at(1).unreadable, QStringList({folders.at(1) + "/t07.xml"}));
    EXPECT_EQ(loaded.at(2).unreadable, QStringList({folders.at(2) + "/t03.dt", folders.at(2) + "/t21.dt"}));
    EXPECT_EQ(loaded.at(2).curveNames.size(), Trials - 1);
    QStringList rankings;
    for (const TestFolderTrials& folder : loaded) {
        QStringList names;
        for (const DATAORDERINFO& entry : folder.ranking)
            names << entry.fileName + (entry.ignore ? "!" : "");
        rankings << names.join(' ');
    }
    EXPECT_EQ(rankings, QStringList({"t05 t02!", "", "t11 t10 t12"})) << "fvc/after holds only a VC list";
}

// A folder read beside others that holds a ranking file and no test files
// keeps its ranking.
TEST_F(TrialRankingTest, FolderWithoutTestFilesKeepsItsRanking)
{
    addThree();
    ASSERT_TRUE(QDir().mkpath(visit.testFolder("mv/pre")));
    visit.writeRanking("mv/pre", 8, {{"m1", true}});
    const QVector<TestFolderTrials> loaded =
        LoadTrials({pre, visit.testFolder("mv/pre")}, {RankingKind::Fvc, RankingKind::Mv});
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_EQ(Names(loaded.at(0).trials), QStringList({"a", "b", "c"}));
    EXPECT_TRUE(loaded.at(1).trials.isEmpty());
    ASSERT_EQ(loaded.at(1).ranking.size(), 1);
    EXPECT_EQ(loaded.at(1).ranking.at(0).fileName, "m1");
    EXPECT_TRUE(loaded.at(1).ranking.at(0).ignore);
}

// The result file of a, ranked first while it was whole, is emptied: a keeps
// its place, so the trials stay in the curves' order.
TEST_F(TrialRankingTest, TrialWithAnUnreadableResultKeepsItsRank)
{
    addThree();
    visit.writeRanking("fvc/pre", 1, {{"a", false}, {"c", true}, {"b", false}});
    visit.writeFile("fvc/pre", "a.xml", QByteArray());
    TrialList trials = ranked();
    EXPECT_EQ(Names(trials), QStringList({"a", "c", "b"}));
    EXPECT_TRUE(trials.at(1).ignore);

    QFile::remove(visit.testFolder("fvc/pre/result.ini"));
    trials = ranked();
    EXPECT_EQ(Names(trials), QStringList({"b", "c", "a"})) << "with no values a ranks last";
    EXPECT_FALSE(IsResultIniStale(pre, RankingKind::Fvc)) << "the ranking names every curve";
}

TEST_F(TrialRankingTest, MissingRankingFileIsStaleOnlyWhenThereAreCurves)
{
    EXPECT_FALSE(IsResultIniStale(pre, RankingKind::Fvc));
    addThree();
    EXPECT_TRUE(IsResultIniStale(pre, RankingKind::Fvc));
}

TEST_F(TrialRankingTest, StaleFileIsSortedByKeyAndWritten)
{
    addThree();
    EXPECT_EQ(Names(ranked()), QStringList({"b", "c", "a"}));
    const auto file = visit.ranking("fvc/pre", 1);
    EXPECT_EQ(file, (QList<QPair<QString, bool>>{{"b", false}, {"c", false}, {"a", false}}));
    EXPECT_FALSE(IsResultIniStale(pre, RankingKind::Fvc));
}

TEST_F(TrialRankingTest, FileListingTheCurvesIsFollowedAgainstTheKeyWithItsIgnoreFlags)
{
    addThree();
    visit.writeRanking("fvc/pre", 1, {{"a", false}, {"b", true}, {"c", false}});
    const QByteArray before = ReadAll(visit.testFolder("fvc/pre/result.ini"));
    const TrialList trials = ranked();
    EXPECT_EQ(Names(trials), QStringList({"a", "b", "c"}));
    EXPECT_TRUE(trials.at(1).ignore);
    EXPECT_FALSE(trials.at(0).ignore);
    EXPECT_EQ(ReadAll(visit.testFolder("fvc/pre/result.ini")), before) << "a followed file is not rewritten";
}

TEST_F(TrialRankingTest, NewTrialResortsAndKeepsTheIgnoreFlagsOfListedTrials)
{
    addThree();
    visit.writeRanking("fvc/pre", 1, {{"a", false}, {"b", true}, {"c", false}});
    visit.addFvc("fvc/pre", "d", "2024-05-06 09:03:00", "4.00", "3.00");
    const TrialList trials = ranked();
    EXPECT_EQ(Names(trials), QStringList({"d", "b", "c", "a"})) << "the user's best curve a is lost";
    EXPECT_EQ(visit.ranking("fvc/pre", 1),
              (QList<QPair<QString, bool>>{{"d", false}, {"b", true}, {"c", false}, {"a", false}}));
}

TEST_F(TrialRankingTest, ResultWithoutCurveIsDroppedAndEntryWithoutResultSkipped)
{
    addThree();
    visit.writeRanking("fvc/pre", 1, {{"c", false}, {"a", false}, {"b", false}});
    // b loses its curve and the file still names exactly the curves: stale
    // unless its entry goes too.
    visit.removeCurve("fvc/pre", "b");
    visit.writeRanking("fvc/pre", 1, {{"c", false}, {"a", false}});
    EXPECT_EQ(Names(ranked()), QStringList({"c", "a"}));

    // A curve whose result file is gone: the file lists it, the trials do not.
    visit.addFvc("fvc/pre", "b", "2024-05-06 09:01:00", "3.50", "2.90");
    visit.removeResult("fvc/pre", "c");
    visit.writeRanking("fvc/pre", 1, {{"c", false}, {"b", false}, {"a", false}});
    EXPECT_EQ(Names(ranked()), QStringList({"b", "a"}));
}

TEST_F(TrialRankingTest, CurveWithoutResultKeepsTheFileStaleAndRewrittenEveryTime)
{
    addThree();
    visit.removeResult("fvc/pre", "c");
    EXPECT_EQ(Names(ranked()), QStringList({"b", "a"}));
    EXPECT_TRUE(IsResultIniStale(pre, RankingKind::Fvc));
    visit.writeRanking("fvc/pre", 1, {{"a", false}, {"b", false}});
    EXPECT_EQ(Names(ranked()), QStringList({"b", "a"})) << "re-sorted, the stale file's order is not followed";
}

TEST_F(TrialRankingTest, NamesAreComparedCaseSensitively)
{
    addThree();
    visit.writeRanking("fvc/pre", 1, {{"A", true}, {"b", false}, {"c", true}});
    EXPECT_TRUE(IsResultIniStale(pre, RankingKind::Fvc));
    const TrialList trials = ranked();
    EXPECT_EQ(Names(trials), QStringList({"b", "c", "a"}));
    EXPECT_FALSE(trials.at(2).ignore) << "entry A does not name trial a";
    EXPECT_TRUE(trials.at(1).ignore);
}

TEST_F(TrialRankingTest, EntriesNamingNoPlainFileAreSkipped)
{
    addThree();
    {
        QSettings ini(visit.testFolder("fvc/pre/result.ini"), QSettings::IniFormat);
        ini.beginWriteArray("FVCList");
        const QStringList names = {"a", "../pre/c", "b", "c", "/abs/c", ".."};
        for (int i = 0; i < names.size(); ++i) {
            ini.setArrayIndex(i);
            ini.setValue("filename", names.at(i));
            ini.setValue("ignore", names.at(i) == "b");
        }
        ini.endArray();
    }
    const QByteArray before = ReadAll(visit.testFolder("fvc/pre/result.ini"));
    EXPECT_FALSE(IsResultIniStale(pre, RankingKind::Fvc)) << "the file names exactly the curves";
    const TrialList trials = ranked();
    EXPECT_EQ(Names(trials), QStringList({"a", "b", "c"}));
    EXPECT_TRUE(trials.at(1).ignore);
    EXPECT_EQ(ReadAll(visit.testFolder("fvc/pre/result.ini")), before);
}

TEST_F(TrialRankingTest, EachKindRanksByItsOwnValue)
{
    visit.addTest("mv/pre", DEVICE_KIND_MV, "m1", "2024-05-06 09:00:00", {{Slot::MV, "8.00"}});
    visit.addTest("mv/pre", DEVICE_KIND_MV, "m2", "2024-05-06 09:01:00", {{Slot::MV, "12.50"}});
    visit.addTest("mv/pre", DEVICE_KIND_MV, "m3", "2024-05-06 09:02:00", {{Slot::MV, "9.10"}});
    EXPECT_EQ(Names(Ranked(visit.testFolder("mv/pre"), RankingKind::Mv)), QStringList({"m2", "m3", "m1"}));

    visit.addTest("vc/pre", DEVICE_KIND_VC, "v1", "2024-05-06 09:00:00", {{Slot::VC, "3.00"}});
    visit.addTest("vc/pre", DEVICE_KIND_VC, "v2", "2024-05-06 09:01:00", {{Slot::VC, "3.90"}});
    EXPECT_EQ(Names(Ranked(visit.testFolder("vc/pre"), RankingKind::Vc)), QStringList({"v2", "v1"}));
    EXPECT_EQ(visit.ranking("vc/pre", 2).size(), 2);
    EXPECT_TRUE(visit.ranking("vc/pre", 1).isEmpty()) << "only the kind's own list is written";
}

TEST(TrialColours, AcceptedTakeTheirRankIgnoredAndTheNinthAcceptedGrey)
{
    TrialList trials;
    const QList<bool> ignored = {false, true, false, false, false, false, false, false, false, false, false};
    for (bool ignore : ignored) {
        TRIAL_INFO trial;
        trial.ignore = ignore;
        trials.append(trial);
    }
    EXPECT_EQ(TrialColourIndices(trials), (QVector<int>{0, 8, 1, 2, 3, 4, 5, 6, 7, 8, 8}));
}

}  // namespace

// ---- Ranking a folder off the GUI thread ---------------------------------------

// RankFolder writes the ranking a table writes when it shows the folder (the
// stale file sorted by key, the ignore flags kept), so that the table then
// finds it current; what it read is not handed to the curve views, which
// keep what the table last handed them.
TEST_F(TrialRankingTest, RankFolderRanksAsShowingTheFolderDoesAndLeavesTheViewsTheirReads)
{
    addThree();
    visit.writeRanking("fvc/pre", 1, {{"a", false}, {"b", true}, {"c", false}});
    visit.addFvc("fvc/pre", "d", "2024-05-06 09:03:00", "4.00", "3.00");
    visit.addFvc("fvc/after", "e", "2024-05-06 10:00:00", "3.00", "2.00");
    const QString after = visit.testFolder("fvc/after");
    LoadTrials(after, RankingKind::Fvc);

    RankFolder(pre, RankingKind::Fvc);
    EXPECT_EQ(visit.ranking("fvc/pre", 1),
              (QList<QPair<QString, bool>>{{"d", false}, {"b", true}, {"c", false}, {"a", false}}));
    EXPECT_FALSE(IsResultIniStale(pre, RankingKind::Fvc));
    XML_INFO handed;
    EXPECT_TRUE(HandedResults().Take(after + "/e.xml", handed)) << "the views lost the table's reads";
}
