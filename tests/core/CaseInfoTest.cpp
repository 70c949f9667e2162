#include "app/CaseInfo.h"
#include "tests/core/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(CaseInfo, StartValuesAndCopy)
{
    CASE_INFO copy;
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

TEST(CaseInfo, ConstantTables)
{
    EXPECT_EQ(DefaultFvcParamNames.size(), DefaultFvcParamUnits.size());
    EXPECT_EQ(DefaultFvcParamNames.indexOf(QStringLiteral("FEV1/FVC")), DefaultFvcParamUnits.indexOf(QStringLiteral("%")));
    EXPECT_EQ(StandardNames.size(), 3);
    ASSERT_EQ(CurveColors.size(), 9);
    EXPECT_EQ(CurveColors.at(8), QColor(150, 150, 150, 150));
    EXPECT_EQ(VersionText, QStringLiteral("V 3.2.0"));
}

TEST(CaseInfo, LanguageIndexOutsideTheTableIsEnglish)
{
    EXPECT_EQ(LanguageName(0), QStringLiteral("English"));
    EXPECT_EQ(LanguageName(1), QStringLiteral("Chinese"));
    for (int index : {-1, 2, 1000})
        EXPECT_EQ(LanguageName(index), QStringLiteral("English")) << index;
}

}  // namespace
