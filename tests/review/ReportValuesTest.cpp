// "~print.ini": the values a table stores for the printed report.

#include "VisitFixture.h"

#include "app/IniFile.h"
#include "review/ParamList.h"
#include "review/ReportValues.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

class ReportValuesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CurrentCase = TestCase();
        RemoveSettings();
    }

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
    visit.addTest("mv/pre", DEVICE_KIND_MV, "n1", "2024-05-06 11:20:00", {{Slot::MV, "8.80"}, {Slot::RRMV, "14.00"}});
    visit.addTest("mv/pre", DEVICE_KIND_MV, "n2", "2024-05-06 11:22:00", {{Slot::MV, "9.20"}, {Slot::RRMV, "15.00"}});
    show(KindMv, FlagsResultBefore, 16, true);
    EXPECT_EQ(ReadAll(path()),
              "[Pred.]\nMV=--\nRR%28mv%29=--\n"
              "\n[Best]\nMV=9.20\nRR%28mv%29=15.00\n"
              "\n[%25Pred.]\nMV=--\nRR%28mv%29=--\n"
              "\n[Best1]\nMV=9.20\nRR%28mv%29=15.00\n"
              "\n[Best2]\nMV=8.80\nRR%28mv%29=14.00\n");
}

TEST_F(ReportValuesTest, CasePageStoresEveryGroupOfTheKindsThatHaveTests)
{
    AddFullVisit(visit);
    show(15, FlagsCasePage, 0, true);
    EXPECT_EQ(groups(), QStringList({"Pred.", "Best", "%Pred.", "Best*", "%Pred.*", "%Change", "Best1", "Best2",
                                     "Best1*", "Best2*", "Best3*"}))
        << "two accepted trials before medication: no Best3";
    EXPECT_EQ(value("Best/FVC"), "3.60");
    EXPECT_EQ(value("Best*/FVC"), "3.85");
    EXPECT_EQ(value("%Change/FVC"), "6.9");
    EXPECT_EQ(value("Pred./FVC"), "4.70");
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
    show(15, FlagsCasePage, 0, false);
    EXPECT_EQ(ReadAll(path()), stored);
}

TEST_F(ReportValuesTest, EmptyTextsAreWrittenAsMissing)
{
    PARAM_VALUES values;
    values[Slot::FVC] = "3.10";
    values[Slot::FEV05] = "";
    {
        ReportValuesFile file(visit.folder());
        file.Save(KindFvc, ColBest, values);
        file.Save(KindFvc, ColFirstTrial, values);
        ASSERT_TRUE(file.sync());
    }
    EXPECT_EQ(value("Best/FVC"), "3.10");
    EXPECT_EQ(value("Best/FEV0.5"), "--");
    EXPECT_EQ(value("Best/FIF25"), "--");
    EXPECT_EQ(groups(), QStringList({"Best"})) << "trial columns are not stored";
}

}  // namespace
