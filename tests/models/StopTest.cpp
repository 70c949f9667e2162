// Stops of a run on devices that fall silent instead of ending it: a device
// quiet for a moment after the stop has stopped, so a Stop call does not wait
// for a read to time out; a caller that must not wait at all asks for the
// stop and learns of the end from the run's last callback.

#include "AnyModelRun.h"
#include "ShortTimeouts.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

using namespace spirosim;

namespace {

struct StopCase {
    const char* name;
    const SimOnDeviceModel* onDeviceModel; // null: the raw-stream model
    Run run;
    Bytes stop;  // the first bytes of the stop the device must hear
    int endCode; // the last callback after a requested stop
};

// Lets the test framework print a case by its name.
void PrintTo(const StopCase& test, std::ostream* out) { *out << test.name; }

const StopCase kCases[] = {
    {"MX35RPLS_RealTime", &kSimOnDeviceMx35rpls, Run::RealTime, {0xA0, 0x01, 0xFF}, REALTIME_ENDED},
    {"MX35R_RealTime", &kSimOnDeviceMx35r, Run::RealTime, {0xA0, 0x01, 0xFF}, REALTIME_ENDED},
    // Answers the stop, then falls silent.
    {"MXKN_RealTime", nullptr, Run::RealTime, {0x8D}, REALTIME_ENDED},
    {"MX35RPLS_Upload", &kSimOnDeviceMx35rpls, Run::Upload, {0x91, 125}, UPLOAD_STOPPED},
    {"MX35R_Upload", &kSimOnDeviceMx35r, Run::Upload, {0x91, 125}, UPLOAD_STOPPED},
    // A stop cuts its record exchange short; the end and the abort still go out.
    {"MX35T_Upload", &kSimOnDeviceMx35t, Run::Upload, {0x91, 125}, UPLOAD_STOPPED},
    {"MX35RPLS_Calibration", &kSimOnDeviceMx35rpls, Run::Calibration, {0x8A, 0x01, 0x00}, 37},
    {"MXKN_Calibration", nullptr, Run::Calibration, {0x8B}, 37},
};

// The device whose record requests go unanswered from the first record on.
SimSpirometer* silencedOnRecord = nullptr;

// Each case is plugged by its test through PlugSilentDevice, not in SetUp, so the long read
// timeout can be set before the device is plugged in.
class Stops : public ::testing::TestWithParam<StopCase>, protected AnyModelRun {
protected:
    void SetUp() override
    {
        UseTestTimeouts();
        CallbackLog::Instance().Reset();
    }

    void TearDown() override
    {
        Unplug();
        // Cleared so that no later record callback reaches a device that has been unplugged.
        silencedOnRecord = nullptr;
    }

    const StopCase& Case() const { return GetParam(); }

    // Plugs in the case's device, which falls silent once its run is under way
    // and takes no stop, the raw-stream model's real-time run excepted.
    void PlugSilentDevice()
    {
        const StopCase& test = Case();
        PlugModel(test.onDeviceModel, 5);
        if (!onDevice)
            rawStream->configure([](SimDeviceState& state) {
                state.runsHoldTheDevice = true;
                state.calibrationStates = {0};
            });
        switch (test.run) {
        case Run::RealTime:
            if (onDevice)
                Device().setHandler(0xA0, [](SimSpirometer& d, const Bytes& request) {
                    // Only the start, selector 0, is answered: with 0xD0 and three samples. The
                    // stop gets no answer, so the device falls silent after it.
                    if (request[1] != 0)
                        return;
                    d.answer(MakePacket(0xD0, {0}));
                    for (int i = 1; i <= 3; ++i)
                        d.send(SamplePacket(i, SimSample{20 * i, 100, 50 * i}));
                });
            break;
        case Run::Upload:
            // The callback reaches the device only through this global; at the first record it
            // swaps in a 0x91 handler that answers nothing, so the end and the abort go
            // unanswered.
            silencedOnRecord = &Device();
            Log().OnRecord([](const DEVICE_PATIENT&) {
                silencedOnRecord->setHandler(0x91, [](SimSpirometer&, const Bytes&) {});
            });
            break;
        case Run::Calibration:
            if (onDevice) {
                Device().setHandler(0x8A, [](SimSpirometer& d, const Bytes& request) {
                    // Only the start of a calibration is answered; the stop request gets no
                    // answer.
                    if (request[1] == 0)
                        d.answer(MakePacket(0xFA, {0, 1}));
                });
            } else {
                // The raw-stream model's 0x8B stop gets no answer.
                Device().setHandler(0x8B, [](SimSpirometer&, const Bytes&) {});
            }
            break;
        }
    }

    // Maps the case's run to its blocking stop; the final return 0 is reached only for a value
    // outside the three runs.
    int Stop() const
    {
        switch (Case().run) {
        case Run::RealTime: return StopRealGather();
        case Run::Upload: return StopUpLoadData();
        case Run::Calibration: return StopScaler();
        }
        return 0;
    }

    // The non-blocking counterparts of Stop: they ask for the stop and return.
    int RequestStop() const
    {
        switch (Case().run) {
        case Run::RealTime: return RequestStopRealGather();
        case Run::Upload: return RequestStopUpLoadData();
        case Run::Calibration: return RequestStopScaler();
        }
        return 0;
    }
};

using Clock = std::chrono::steady_clock;

long long SecondsSince(Clock::time_point start)
{
    // Truncates to whole seconds: a stop taking 1.9 s counts as 1.
    return std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count();
}

TEST_P(Stops, ADeviceSilentAfterTheStopIsNotWaitedForAReadLong)
{
    // The long read timeout holds while this object lives. kMs / 2000 is half that timeout in
    // whole seconds, so a stop that waited out one full read, kMs / 1000 seconds, fails the bound.
    const LongReadTimeout longReads;
    PlugSilentDevice();
    StartRun(Case().run);

    const auto start = Clock::now();
    EXPECT_EQ(Stop(), 1);
    EXPECT_LT(SecondsSince(start), LongReadTimeout::kMs / 2000);
    // The device must have received a request starting with the case's stop bytes, even though it
    // never answered it.
    EXPECT_TRUE(Received(Device(), Case().stop));
}

TEST_P(Stops, ARequestedStopReturnsAtOnceAndTheEndCodeAloneFollows)
{
    const LongReadTimeout longReads;
    PlugSilentDevice();
    StartRun(Case().run);

    EXPECT_EQ(RequestStop(), 1);
    // The number of codes at the return marks where the codes that follow the request begin.
    const std::size_t atReturn = Log().Codes().size();
    const auto start = Clock::now();
    // The end code may take up to one long read, yet must come in under half of it.
    ASSERT_TRUE(Log().WaitFor(Case().endCode, std::chrono::milliseconds(LongReadTimeout::kMs)));
    EXPECT_LT(SecondsSince(start), LongReadTimeout::kMs / 2000);
    EXPECT_TRUE(Received(Device(), Case().stop));

    // Closing the device after the end must add no further callback: the end code is the only code
    // logged after the request.
    CloseDevice();
    const std::vector<int> codes = Log().Codes();
    EXPECT_EQ(std::vector<int>(codes.begin() + std::ptrdiff_t(atReturn), codes.end()),
              std::vector<int>{Case().endCode});
    // Once the run has ended, asking for a stop returns 0.
    EXPECT_EQ(RequestStop(), 0) << "the run has ended";
}

std::string CaseName(const ::testing::TestParamInfo<StopCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(EachModel, Stops, ::testing::ValuesIn(kCases), CaseName);

// ---- Asking for a stop -----------------------------------------------------------

class StopRequest : public ::testing::Test, protected AnyModelRun {
protected:
    void SetUp() override
    {
        UseTestTimeouts();
        CallbackLog::Instance().Reset();
    }
    void TearDown() override { Unplug(); }
};

TEST_F(StopRequest, WithoutARunNothingIsAskedAndNothingCalledBack)
{
    EXPECT_EQ(RequestStopRealGather(), 0) << "no device";
    PlugModel(&kSimOnDeviceMx35rpls, 0);
    ASSERT_EQ(CheckConnect(), 1);
    // Drops the requests of CheckConnect, so the emptiness check below covers only what the three
    // stop requests sent.
    onDevice->device().clearRequests();
    EXPECT_EQ(RequestStopRealGather(), 0);
    EXPECT_EQ(RequestStopUpLoadData(), 0);
    EXPECT_EQ(RequestStopScaler(), 0);
    EXPECT_TRUE(onDevice->device().requests().empty());
    EXPECT_TRUE(Log().Codes().empty());
}

// The device keeps streaming after the stop request, so the run can end only when the stop's time
// bound runs out, with a lost-link or failed code.
TEST_F(StopRequest, ADeviceThatGoesOnIsGivenUpAtTheStopsBound)
{
    // Each streams until unplugged, whatever it is told.
    struct Case {
        const char* name;
        std::uint8_t command;
        Bytes streamed;
        int (*start)();
        int (*request)();
        int endCode;
    };
    const Case cases[] = {
        {"real time", 0xA0, SamplePacket(1, SimSample{20, 100, 50}),
         [] {
             GATHER_PARAM params{0, DEVICE_KIND_FVC, 0, 170};
             return StartRealGather(&CallbackLog::RealTime, &params);
         },
         &RequestStopRealGather, REALTIME_LINK_LOST},
        {"calibration", 0x8A, MakePacket(0xFA, {0, 1}), [] { return StartScaler(&CallbackLog::Calibration, 3); },
         &RequestStopScaler, CALIBRATION_FAILED},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Log().Reset();
        PlugModel(&kSimOnDeviceMx35rpls, 0);
        // The handler holds its own copy of the packet, since it stays installed in the device
        // after the loop moves on.
        const Bytes streamed = test.streamed;
        onDevice->device().setHandler(test.command, [streamed](SimSpirometer& d, const Bytes& request) {
            if (request[1] != 0)
                return;
            d.answer(MakePacket(0xD0, {0}));
            // beginRun gets a callback that returns true for every request and one that gives back
            // the same packet for every index, so nothing the host sends ends the stream.
            d.beginRun([](const Bytes&) { return true; }, [streamed](int) { return streamed; });
        });
        ASSERT_EQ(test.start(), 1);
        ASSERT_TRUE(onDevice->device().waitForRequests(test.command, 1, kWaitGuardMs));
        // The stop is asked for only once the start has been heard and the run has reported that
        // it started.
        ASSERT_TRUE(Log().WaitFor(FLOWGATE_STARTED));

        EXPECT_EQ(test.request(), 1);
        ASSERT_TRUE(Log().WaitFor(test.endCode));
        EXPECT_EQ(Log().Codes().back(), test.endCode);
        // The stream is ended and the device closed before the next case plugs in a new one.
        onDevice->device().endRun();
        CloseDevice();
    }
}

TEST_F(StopRequest, DoesNotWaitForAStartUnderWayAndTheStopFollowsIt)
{
    const LongReadTimeout longReads;
    PlugModel(&kSimOnDeviceMx35rpls, 0);
    // The device holds its answer to the start until the test lets it go.
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        // Guarded by the mutex; the handler waits on opened until it turns true.
        bool open = false;
        void Open()
        {
            {
                std::lock_guard<std::mutex> lock(mutex);
                open = true;
            }
            // The flag is set under the lock and the wait is woken after the lock is released, so
            // a waiter cannot miss the change.
            opened.notify_all();
        }
    };
    auto gate = std::make_shared<Gate>();
    struct Opener {
        std::shared_ptr<Gate> gate;
        // Opens the gate when the test leaves by any path, so a failed assertion never leaves the
        // device's handler blocked.
        ~Opener() { gate->Open(); }
    } opener{gate};
    onDevice->device().setHandler(0xA0, [gate](SimSpirometer& d, const Bytes& request) {
        // Only the start, selector 0, blocks; the stop is answered at once.
        if (request[1] == 0) {
            std::unique_lock<std::mutex> lock(gate->mutex);
            gate->opened.wait(lock, [&] { return gate->open; });
        }
        d.answer(MakePacket(0xD0, {0}));
    });
    GATHER_PARAM params{0, DEVICE_KIND_FVC, 0, 170};
    ASSERT_EQ(StartRealGather(&CallbackLog::RealTime, &params), 1);
    ASSERT_TRUE(onDevice->device().waitForRequests(0xA0, 1, kWaitGuardMs));

    // Returns 1 while the start is still waiting for its answer.
    EXPECT_EQ(RequestStopRealGather(), 1);
    EXPECT_EQ(onDevice->device().requestCount(0xA0), 1) << "the stop waits for the start to go through";
    // Letting the start's answer go lets the run go through, and the stop goes out after it.
    gate->Open();
    ASSERT_TRUE(Log().WaitFor(REALTIME_ENDED, std::chrono::milliseconds(LongReadTimeout::kMs)));
    const auto requests = onDevice->device().requests(0xA0);
    ASSERT_EQ(requests.size(), 2u);
    // The second 0xA0 request is the stop: selector 1, mode 0xFF.
    EXPECT_EQ(Bytes(requests[1].begin(), requests[1].begin() + 3), (Bytes{0xA0, 0x01, 0xFF}));
    // Only the start and the end are reported: no failure code comes from the stop that was asked
    // for early.
    EXPECT_EQ(Log().Codes(), (std::vector<int>{FLOWGATE_STARTED, REALTIME_ENDED}));
}

} // namespace
