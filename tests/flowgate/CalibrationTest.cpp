/*
 * Tests the calibration exports against a simulated spirometer whose calibrationStates list
 * scripts the run. Each test plugs a device and starts a run with a callback that appends codes to
 * the shared Recorder. It then checks the codes that came back and the 0x8A requests the device
 * heard. Run does the plugging, scripting and starting, and Codes then collects the result. Codes
 * waits for the stop request, closes the library so the run is over, and only then reads the log.
 * Stopped tells a stop from a start by the request's second byte.
 */
#include "LinkFixture.h"

using spirosim::Bytes;
using spirosim::SimDeviceState;
using spirosim::SimSpirometer;

namespace {

class Calibration : public LinkTest {
protected:
    // Resets the log itself because one test calls it once per model and case; litres is the
    // syringe size sent with the start.
    std::vector<int> Run(const spirosim::SimModelIds& model, std::vector<int> states, int litres = 3)
    {
        Recorder::Instance().Reset();
        SimSpirometer& device = Plug(model);
        device.configure([&](SimDeviceState& s) { s.calibrationStates = states; });
        EXPECT_EQ(StartScaler(RecordCalibration, litres), 1);
        return Codes();
    }

    // Waits for the stop the run sends when it ends, then for the run itself,
    // which reports its end once done with the device; the codes it gave
    // after the start.
    std::vector<int> Codes()
    {
        // Gives up after three seconds, so a run that never stops still returns what it reported.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!Stopped() && std::chrono::steady_clock::now() < limit)
            Pause(5);
        CloseDevice();
        auto codes = Recorder::Instance().Codes();
        // Only the leading FLOWGATE_STARTED is dropped, so the expected lists hold calibration
        // codes alone.
        if (!codes.empty() && codes.front() == FLOWGATE_STARTED)
            codes.erase(codes.begin());
        return codes;
    }

    bool Stopped() const
    {
        // Every 0x8A request seen so far counts; byte 1 is 1 for a stop and 0 for a start.
        for (const Bytes& request : sim->requests(0x8A))
            if (request[1] == 1)
                return true;
        return false;
    }
};

// One scripted state list with the codes expected from the kSimMx35rpls model (common) and from
// the kSimMxkn model (rawStream).
struct StateCase {
    std::vector<int> states;
    std::vector<int> common;
    std::vector<int> rawStream;
};

TEST_F(Calibration, DeviceStatesMapToCodesPerModelFamily)
{
    // In the first case, common gives states 1 to 5 as 30 plus the state and 7 as 40, while
    // rawStream keeps only 40, 32 and 34; an unknown state such as 9 adds nothing on the common
    // model.
    const StateCase cases[] = {
        {{1, 2, 3, 4, 7, 5}, {31, 32, 33, 34, 40, 35}, {40, 32, 34}},
        {{5}, {35}, {36}},
        {{6}, {36}, {}},
        {{7, 6}, {40, 36}, {}},
        {{0}, {37}, {37}},
        {{4, 1, 9}, {34, 31}, {39}},
        {{1, 1, 3}, {31, 31, 33, 38}, {40, 40, 34}},
    };
    // Each case runs on both models, closing in between so the next Plug starts from a closed
    // link.
    for (const StateCase& test : cases) {
        EXPECT_EQ(Run(spirosim::kSimMx35rpls, test.states), test.common);
        CloseDevice();
        EXPECT_EQ(Run(spirosim::kSimMxkn, test.states), test.rawStream);
        CloseDevice();
    }
}

TEST_F(Calibration, TheRawStreamModelStartsAgainOnStateTwo)
{
    // One start for the run plus one more for each state 2 gives the three starts expected here.
    Run(spirosim::kSimMxkn, {2, 2, 3});
    std::vector<Bytes> starts;
    for (const Bytes& request : sim->requests(0x8A))
        if (request[1] == 0)
            starts.push_back(request);
    EXPECT_EQ(starts.size(), 3u);
}

TEST_F(Calibration, AnEndedRunStopsTheDeviceAndClosesIt)
{
    const auto codes = Run(spirosim::kSimMx35rpls, {1, 5}, 2);
    EXPECT_EQ(codes, std::vector<int>({31, 35}));
    const auto requests = sim->requests(0x8A);
    ASSERT_EQ(requests.size(), 2u);
    // The start carries 2 litres and ends in its checksum: 0x8A + 0x00 + 0x02 = 140, and 140
    // modulo 128 = 0x0C; the stop gives 0x8A + 0x01 = 139, which leaves 0x0B.
    EXPECT_EQ(Bytes(requests[0].begin(), requests[0].begin() + 4), Bytes({0x8A, 0x00, 0x02, 0x0C}));
    EXPECT_EQ(Bytes(requests[1].begin(), requests[1].begin() + 4), Bytes({0x8A, 0x01, 0x00, 0x0B}));
    Pause(50);
    int v[7];
    // After the run's end the link is closed, so reading the clock fails with 0.
    EXPECT_EQ(GetDevTime(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]), 0);
}

TEST_F(Calibration, AStopReturnsAfterTheDevicesAnswerWasReported)
{
    SimSpirometer& device = Plug();
    device.configure([](SimDeviceState& s) { s.calibrationStates = {1, 4}; });
    ASSERT_EQ(StartScaler(RecordCalibration, 3), 1);
    ASSERT_TRUE(Recorder::Instance().WaitFor(34));
    EXPECT_EQ(StopScaler(), 1);
    // Code 37 is already in the log when StopScaler returns; the pause then shows no code arrives
    // late.
    EXPECT_EQ(Recorder::Instance().Codes(), std::vector<int>({FLOWGATE_STARTED, 31, 34, 37}));
    Pause(100);
    EXPECT_EQ(Recorder::Instance().Codes().size(), 4u);
}

// With no calibration under way a stop still reaches the device, which may
// be calibrating on its own, and gives its answer.
TEST_F(Calibration, AStopWithoutARunStillStopsTheDevice)
{
    SimSpirometer& device = Plug();
    ASSERT_EQ(CheckConnect(), 1);
    EXPECT_EQ(StopScaler(), 1);
    ASSERT_EQ(device.requestCount(0x8A), 1);
    EXPECT_EQ(device.requests(0x8A).at(0)[1], 1);
}

TEST_F(Calibration, WithoutProgressTheRunTimesOut)
{
    // No states are scripted, so the device never progresses and the run ends with 38 within the
    // short test timeouts.
    Plug();
    ASSERT_EQ(StartScaler(RecordCalibration, 3), 1);
    ASSERT_TRUE(Recorder::Instance().WaitFor(38));
}

TEST_F(Calibration, ALostDeviceEndsTheRunWithFailure)
{
    SimSpirometer& device = Plug();
    device.configure([](SimDeviceState& s) { s.calibrationStates = {1}; });
    ASSERT_EQ(StartScaler(RecordCalibration, 3), 1);
    ASSERT_TRUE(Recorder::Instance().WaitFor(31));
    device.unplug();
    ASSERT_TRUE(Recorder::Instance().WaitFor(CALIBRATION_FAILED));
}

TEST_F(Calibration, OnlySyringesOfOneToTenLitresAreAskedFor)
{
    // Each size lies outside 1 to 10: the start is still taken, but the run fails without sending
    // a start.
    for (int litres : {0, 11, -2}) {
        Recorder::Instance().Reset();
        SimSpirometer& device = Plug();
        ASSERT_EQ(StartScaler(RecordCalibration, litres), 1);
        ASSERT_TRUE(Recorder::Instance().WaitFor(CALIBRATION_FAILED)) << litres;
        EXPECT_EQ(device.requestCount(0x8A), 0) << litres;
        CloseDevice();
    }
}

TEST_F(Calibration, ASecondStartWhileCalibratingIsBusy)
{
    Plug().configure([](SimDeviceState& s) { s.calibrationStates = {1}; });
    ASSERT_EQ(StartScaler(RecordCalibration, 3), 1);
    // The refused start answers 0 and reports FLOWGATE_BUSY once, leaving the first run to end by
    // the stop with 37.
    EXPECT_EQ(StartScaler(RecordCalibration, 3), 0);
    EXPECT_EQ(Recorder::Instance().Count(FLOWGATE_BUSY), 1);
    EXPECT_EQ(StopScaler(), 1);
    EXPECT_EQ(Recorder::Instance().Count(37), 1);
}

// What StartUpLoadData answered from a calibration's callback.
int uploadFromCallback = -1;

void StartUploadOnFirstState(int code)
{
    // Only the first state tries the upload, with no callback; its answer is kept for the test to
    // check.
    if (code == 31)
        uploadFromCallback = StartUpLoadData(nullptr, 0);
    RecordCalibration(code);
}

// An upload cannot start from a calibration's callback: it would end the
// calibration by checking the connection.
TEST_F(Calibration, AnUploadStartedFromItsCallbackIsRefused)
{
    Plug().configure([](SimDeviceState& s) { s.calibrationStates = {1}; });
    ASSERT_EQ(StartScaler(StartUploadOnFirstState, 3), 1);
    ASSERT_TRUE(Recorder::Instance().WaitFor(31));
    EXPECT_EQ(StopScaler(), 1);
    EXPECT_EQ(uploadFromCallback, 0);
    EXPECT_EQ(Recorder::Instance().Codes(), std::vector<int>({FLOWGATE_STARTED, 31, 37}));
}

TEST_F(Calibration, ACheckDuringCalibrationEndsItWithFailure)
{
    Plug().configure([](SimDeviceState& s) { s.calibrationStates = {1}; });
    ASSERT_EQ(StartScaler(RecordCalibration, 3), 1);
    ASSERT_TRUE(Recorder::Instance().WaitFor(31));
    // The check succeeds while it fails the calibration it interrupts.
    EXPECT_EQ(CheckConnect(), 1);
    EXPECT_EQ(Recorder::Instance().Count(CALIBRATION_FAILED), 1);
    EXPECT_TRUE(Stopped()) << "the device heard the stop before the check returned";
}

} // namespace
