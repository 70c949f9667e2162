#include "app/AppPaths.h"
#include "tests/core/TestSupport.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace {

QStringList Items(const QComboBox& combo)
{
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items.append(combo.itemText(i));
    return items;
}

// case/000000001 with three visits, a photo folder and a visit holding only
// result files for FVC before medication.
class CaseTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetAppDir();
        const QString patient = CaseRootPath() + QStringLiteral("/000000001");
        for (const char* file : {"2023-01-05/fvc/pre/a.dt", "2023-01-05/fvc/pre/a.xml", "2023-01-05/fvc/pre/b.dt",
                                 "2023-01-05/fvc/pre/b.xml", "2023-01-05/fvc/after/c.dt", "2023-01-05/fvc/after/c.xml",
                                 "2023-02-10/vc/pre/x.dt", "2023-02-10/vc/pre/x.xml", "2023-02-10/fvc/pre/only.xml",
                                 "2023-04-01/fvc/pre/only.xml", "2023-03-01/mv/pre/deeper/m.dt",
                                 "photo/photo.bmp", "2023-01-05/~print.ini"})
            WriteBytes(patient + QLatin1Char('/') + QLatin1String(file), "x");
        caseFolder = patient;
    }
    QString caseFolder;
};

TEST_F(CaseTreeTest, ListTestDatesFindsFoldersHoldingCurvesOfTheKind)
{
    QStringList dates;
    ListTestDates(caseFolder, dates, QStringLiteral("fvc/pre"));
    EXPECT_EQ(dates, QStringList{QStringLiteral("2023-01-05")});

    // Existing entries stay, nothing is added twice, and the list comes back sorted.
    dates = QStringList{QStringLiteral("2099-01-01"), QStringLiteral("2023-02-10")};
    ListTestDates(caseFolder, dates, QStringLiteral("vc/pre"));
    ListTestDates(caseFolder, dates, QStringLiteral("mv/pre"));
    EXPECT_EQ(dates, (QStringList{QStringLiteral("2023-02-10"), QStringLiteral("2023-03-01"), QStringLiteral("2099-01-01")}));

    QStringList none{QStringLiteral("kept")};
    ListTestDates(caseFolder + QStringLiteral("/missing"), none, QStringLiteral("fvc/pre"));
    EXPECT_EQ(none, QStringList{QStringLiteral("kept")});
}

TEST_F(CaseTreeTest, FillTestDateComboListsNewestFirstWithCounts)
{
    QComboBox combo;
    FillTestDateCombo(MaskAll, true, QStringLiteral("000000001"), &combo);
    EXPECT_EQ(Items(combo), (QStringList{QStringLiteral("2023-03-01"),
                                         QStringLiteral("2023-02-10  1FVC-Pre;  1VC-Pre;"),
                                         QStringLiteral("2023-01-05  2FVC-Pre;  1FVC-After;")}));
    EXPECT_EQ(combo.currentIndex(), 0);

    FillTestDateCombo(MaskFvc | MaskAfter, true, QStringLiteral("000000001"), &combo);
    EXPECT_EQ(Items(combo), QStringList{QStringLiteral("2023-01-05  1FVC-After;")});

    FillTestDateCombo(MaskFvc | MaskVc, true, QStringLiteral("000000001"), &combo);
    EXPECT_EQ(Items(combo), QStringList{QStringLiteral("--")}) << "kinds without a medication bit select nothing";
}

TEST_F(CaseTreeTest, FillTestDateComboKeepsItemsWithoutRefresh)
{
    QComboBox combo;
    combo.addItems({QStringLiteral("old 1"), QStringLiteral("old 2")});
    combo.setCurrentIndex(1);
    FillTestDateCombo(MaskAll, false, QStringLiteral("000000001"), &combo);
    EXPECT_EQ(Items(combo), (QStringList{QStringLiteral("old 1"), QStringLiteral("old 2")}));
    EXPECT_EQ(combo.currentIndex(), 1);

    FillTestDateCombo(MaskAll, true, QStringLiteral("000000002"), &combo);
    EXPECT_EQ(Items(combo), QStringList{QStringLiteral("--")});
}

TEST_F(CaseTreeTest, FillTestDateComboReadsTheStagingFolder)
{
    WriteBytes(CaseRootPath() + QStringLiteral("/devicedata/7/2024-06-01/fvc/pre/t.dt"), "x");
    WriteBytes(CaseRootPath() + QStringLiteral("/devicedata/7/2024-06-01/fvc/pre/t.xml"), "x");
    QComboBox combo;
    FillTestDateCombo(MaskFvc | MaskPre, true, QStringLiteral("devicedata/7"), &combo);
    EXPECT_EQ(Items(combo), QStringList{QStringLiteral("2024-06-01  1FVC-Pre;")});
}

}  // namespace
