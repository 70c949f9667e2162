// Detection and calibration of the three on-device-analysis models.

#include "ModelFixture.h"

#include <cstring>

using namespace spirosim;

using Detection = EachModel;

TEST_P(Detection, ConnectsAndNamesTheModel)
{
    ASSERT_EQ(CheckConnect(), 1);
    char name[DEVICE_TEXT_LENGTH] = {};
    ASSERT_EQ(GetDevName(name), 1);
    EXPECT_STREQ(name, Model().ids.name);
}

using Calibration = EachModel;

TEST_P(Calibration, ReportsEachStateUntilTheDeviceFinishes)
{
    device->device().configure([](SimDeviceState& state) { state.calibrationStates = {1, 2, 3, 4, 7, 5}; });

    ASSERT_EQ(StartScaler(&CallbackLog::Calibration, 3), 1);
    ASSERT_TRUE(Log().WaitFor(35));
    // Waits for the second 0x8A request, the stop. Its result is not asserted here, and the size
    // check below covers it.
    device->device().waitForRequests(0x8A, 2, kWaitGuardMs);
    FinishRun();

    // Each of the six device states adds one code after the first code 1. The run ended on 35, the
    // code the test waited for.
    EXPECT_EQ(Log().Codes(), (std::vector<int>{1, 31, 32, 33, 34, 40, 35}));
    const auto requests = device->device().requests(0x8A);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0][1], 0); // start with the syringe volume
    EXPECT_EQ(requests[0][2], 3);
    EXPECT_EQ(requests[1][1], 1); // then the stop
}

TEST_P(Calibration, DeviceThatRefusesTheStartEndsWithFailure)
{
    device->device().configure([](SimDeviceState& state) { state.calibrationStates = {0}; });

    ASSERT_EQ(StartScaler(&CallbackLog::Calibration, 3), 1);
    // A first state of 0 ends the run with 37 right after code 1, and no further state follows.
    ASSERT_TRUE(Log().WaitFor(37));
    FinishRun();

    EXPECT_EQ(Log().Codes(), (std::vector<int>{1, 37}));
}

// Each suite runs once per model in kEveryModel, and ModelName names each case after the model's
// ids.name.
INSTANTIATE_TEST_SUITE_P(OnDeviceModels, Detection, ::testing::ValuesIn(kEveryModel), ModelName);
INSTANTIATE_TEST_SUITE_P(OnDeviceModels, Calibration, ::testing::ValuesIn(kEveryModel), ModelName);
