/*
 * Checks the global current case record and the constant tables. GetCurrentCase copies CurrentCase
 * into the caller's CASE_INFO, overwriting whatever it held. The test that changes CurrentCase
 * restores it before its checks, so other tests still see the start values. The tables are
 * compared with their exact texts and colours, and LanguageName is checked to give English for any
 * index outside LanguageNames.
 */
#include "app/CaseInfo.h"
#include "tests/core/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <iterator>

namespace {

TEST(CaseInfo, StartValuesAndCopy)
{
    CASE_INFO copy;
    // Junk values that must be overwritten by the copy, not kept.
    copy.baseId = QStringLiteral("junk");
    copy.medication = 32;
    GetCurrentCase(copy);
    EXPECT_TRUE(copy.baseId.isEmpty());
    EXPECT_TRUE(copy.visitDate.isEmpty());
    EXPECT_EQ(copy.medication, 16);
    EXPECT_EQ(copy.standard, 1);
    EXPECT_EQ(copy.height, 0);
    EXPECT_FALSE(CaseDataChanged);
}

TEST(CaseInfo, GetCurrentCaseCopiesEveryField)
{
    // CurrentCase is global, so it is saved here and restored right after the copy is taken.
    const CASE_INFO start = CurrentCase;
    CurrentCase.baseId = QStringLiteral("000000042");
    CurrentCase.visitDate = QStringLiteral("2024-05-20");
    CurrentCase.medication = 32;
    CurrentCase.height = 171;
    CurrentCase.weight = 68;
    CurrentCase.name = QString::fromUtf8("李明");
    CurrentCase.sex = 1;
    CurrentCase.standard = 3;
    CurrentCase.age = 45;
    CASE_INFO copy;
    GetCurrentCase(copy);
    CurrentCase = start;
    EXPECT_EQ(copy.baseId, QStringLiteral("000000042"));
    EXPECT_EQ(copy.visitDate, QStringLiteral("2024-05-20"));
    EXPECT_EQ(copy.medication, 32);
    EXPECT_EQ(copy.height, 171);
    EXPECT_EQ(copy.weight, 68);
    EXPECT_EQ(copy.name, QString::fromUtf8("李明"));
    EXPECT_EQ(copy.sex, 1);
    EXPECT_EQ(copy.standard, 3);
    EXPECT_EQ(copy.age, 45);
}

TEST(CaseInfo, ConstantTables)
{
    EXPECT_EQ(DefaultFvcParamNames.size(), DefaultFvcParamUnits.size());
    // FEV1/FVC is the only name whose unit is %, so both indexes are 2.
    EXPECT_EQ(DefaultFvcParamNames.indexOf(QStringLiteral("FEV1/FVC")), DefaultFvcParamUnits.indexOf(QStringLiteral("%")));
    EXPECT_EQ(StandardNames.size(), 3);
    ASSERT_EQ(CurveColors.size(), 9);
    EXPECT_EQ(CurveColors.at(8), QColor(150, 150, 150, 150));
    EXPECT_EQ(VersionText, QStringLiteral("V 3.2.0"));
}

TEST(CaseInfo, ConstantTablesHoldTheExactTextsAndColours)
{
    EXPECT_EQ(DefaultFvcParamNames, (QStringList{"FVC", "FEV1", "FEV1/FVC", "PEF", "FEF25", "FEF50", "FEF75", "FEF2575"}));
    EXPECT_EQ(DefaultFvcParamUnits, (QStringList{"L", "L", "%", "L/s", "L/s", "L/s", "L/s", "L/s"}));
    EXPECT_EQ(LanguageNames, (QStringList{"English", "Chinese"}));
    EXPECT_EQ(StandardNames, (QStringList{"ECCS(ECSC)", "KNUDSON", "USA"}));
    const int rgba[][4] = {{0, 192, 0, 255},   {128, 128, 255, 255}, {255, 0, 255, 255},
                           {250, 0, 0, 255},   {192, 192, 0, 255},   {255, 128, 0, 255},
                           {255, 192, 255, 255}, {5, 235, 235, 255}, {150, 150, 150, 150}};
    // Each colour is compared as four channels, so a failure shows the channel values and the
    // colour's index.
    ASSERT_EQ(CurveColors.size(), int(std::size(rgba)));
    for (int i = 0; i < CurveColors.size(); ++i) {
        const QColor& c = CurveColors.at(i);
        EXPECT_EQ((std::array<int, 4>{c.red(), c.green(), c.blue(), c.alpha()}),
                  (std::array<int, 4>{rgba[i][0], rgba[i][1], rgba[i][2], rgba[i][3]}))
            << "colour " << i;
    }
}

TEST(CaseInfo, LanguageIndexOutsideTheTableIsEnglish)
{
    EXPECT_EQ(LanguageName(0), QStringLiteral("English"));
    EXPECT_EQ(LanguageName(1), QStringLiteral("Chinese"));
    // Below the table, one past its end, and far past it.
    for (int index : {-1, 2, 1000})
        EXPECT_EQ(LanguageName(index), QStringLiteral("English")) << index;
}

}  // namespace
