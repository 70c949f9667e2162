// The program's predicted-value call when the library, or its export, is missing.
// Built twice: into a folder without the library and into the folder of a
// library without the export; EXPECTED_LINE is the debug line each call must write.

#include "LinkTestSupport.h"

#include "app/PredictedValues.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(PredictedValuesUnbound, RecordStaysAsGivenAndEachCallLogs)
{
    MY_PREDIENTPARAM given;
    given.fvc = 3.5f;
    given.fev1Vc = 81.0f;
    given.ela = 7;
    given.mvv = 99.0f;
    MY_PREDIENTPARAM values = given;
    DebugLines().clear();

    GetPredictedValues(PredictionPatient(1, 0, 40, 175, 75), values);
    GetPredictedValues(PredictionPatient(2, 1, 20, 160, 55), values);

    EXPECT_EQ(std::memcmp(&values, &given, sizeof values), 0);
    EXPECT_EQ(CountLinesStartingWith(EXPECTED_LINE), 2);
    EXPECT_EQ(DebugLines().size(), 2) << DebugLines().join('\n').toStdString();
}

TEST(PredictedValuesUnbound, ZeroRecordStaysZero)
{
    const MY_PREDIENTPARAM zero;
    MY_PREDIENTPARAM values;
    GetPredictedValues(PredictionPatient(3, 0, 30, 180, 80), values);
    EXPECT_EQ(std::memcmp(&values, &zero, sizeof values), 0);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir dataDir;
    SetDataDir(dataDir.path());
    CaptureDebugLog();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
