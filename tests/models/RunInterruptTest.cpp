// A run ended by CheckConnect or CloseDevice on a device that keeps running
// until it is told to stop: the device must hear the run's stop or end, so
// that the next check finds it usable at once.

#include "AnyModelRun.h"
#include "ShortTimeouts.h"

#include <string>
#include <tuple>

using namespace spirosim;

namespace {

struct InterruptCase {
    const char* name;
    const SimOnDeviceModel* onDeviceModel; // null: the raw-stream model
    Run run;
    // The requests the device must receive, by their first bytes.
    std::vector<Bytes> stops;
    // What the run reports last: it ended like a lost link.
    std::vector<int> endCodes;
};

const InterruptCase kCases[] = {
    {"MX35RPLS_RealTime", &kSimOnDeviceMx35rpls, Run::RealTime, {{0xA0, 0x01, 0xFF}}, {REALTIME_LINK_LOST}},
    {"MX35R_RealTime", &kSimOnDeviceMx35r, Run::RealTime, {{0xA0, 0x01, 0xFF}}, {REALTIME_LINK_LOST}},
    {"MXKN_RealTime", nullptr, Run::RealTime, {{0x8D}}, {REALTIME_LINK_LOST}},
    {"MX35RPLS_Upload", &kSimOnDeviceMx35rpls, Run::Upload, {{0x91, 126}, {0x91, 125}},
     {UPLOAD_FAILED, UPLOAD_ENDED}},
    {"MX35R_Upload", &kSimOnDeviceMx35r, Run::Upload, {{0x91, 126}, {0x91, 125}}, {UPLOAD_FAILED, UPLOAD_ENDED}},
    // The answer in flight is read, not left to the next check.
    {"MX35T_Upload", &kSimOnDeviceMx35t, Run::Upload, {{0x91, 126}, {0x91, 125}}, {UPLOAD_FAILED, UPLOAD_ENDED}},
    {"MX35RPLS_Calibration", &kSimOnDeviceMx35rpls, Run::Calibration, {{0x8A, 0x01, 0x00}},
     {CALIBRATION_FAILED}},
    {"MX35T_Calibration", &kSimOnDeviceMx35t, Run::Calibration, {{0x8A, 0x01, 0x00}}, {CALIBRATION_FAILED}},
    {"MXKN_Calibration", nullptr, Run::Calibration, {{0x8B}}, {CALIBRATION_FAILED}},
};

struct Interrupter {
    const char* name;
    int (*call)();
};

void PrintTo(const InterruptCase& test, std::ostream* out) { *out << test.name; }
void PrintTo(const Interrupter& interrupter, std::ostream* out) { *out << interrupter.name; }

const Interrupter kInterrupters[] = {{"CloseDevice", &CloseDevice}, {"CheckConnect", &CheckConnect}};

class RunInterrupt : public ::testing::TestWithParam<std::tuple<InterruptCase, Interrupter>>, protected AnyModelRun {
protected:
    void SetUp() override
    {
        UseTestTimeouts();
        CallbackLog::Instance().Reset();
        PlugModel(Case().onDeviceModel, 50);
        if (onDevice)
            onDevice->setRecordDelay(10);
        Device().configure([](SimDeviceState& state) { state.runsHoldTheDevice = true; });
    }

    void TearDown() override { Unplug(); }

    const InterruptCase& Case() const { return std::get<0>(GetParam()); }
};

TEST_P(RunInterrupt, TheDeviceHearsTheStopAndTheNextCheckFindsIt)
{
    const InterruptCase& test = Case();
    const Interrupter& interrupter = std::get<1>(GetParam());
    StartRun(test.run);

    EXPECT_EQ(interrupter.call(), 1);
    const std::vector<int> codes = Log().Codes();
    ASSERT_GE(codes.size(), test.endCodes.size());
    EXPECT_EQ(std::vector<int>(codes.end() - std::ptrdiff_t(test.endCodes.size()), codes.end()), test.endCodes);
    for (const Bytes& stop : test.stops)
        EXPECT_TRUE(Received(Device(), stop)) << int(stop[0]);

    EXPECT_EQ(CheckConnect(), 1);
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<InterruptCase, Interrupter>>& info)
{
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(EachModel, RunInterrupt,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::ValuesIn(kInterrupters)),
                         CaseName);

} // namespace
