/*
 * Drives real-time gathering runs end to end against a simulated spirometer and checks what
 * reaches the recording callback, what the device receives and in what order. A run begins with
 * StartRealGather and is followed through Recorder, whose WaitFor blocks until a code arrives. The
 * toy simulator then feeds samples, results and ends, and the run is ended by StopRealGather,
 * CheckConnect, CloseDevice or an unplug. The counting transport that the toy factory made last
 * shows how many reads and writes failed. Each test leaves the library able to start another run.
 */
#include <atomic>

#include "DeviceFactory.h"
#include "DeviceLink.h"
#include "LinkFixture.h"

using spirosim::Bytes;
using spirosim::MakePacket;
using spirosim::SimDeviceState;
using spirosim::SimSpirometer;

namespace {

// Fixture whose helper starts a run with a length of 180 and asserts both that the start was
// accepted and that the streaming code arrived, so a test can send samples straight away.
class RealTime : public LinkTest {
protected:
    // Starts a run and waits until the device streams.
    void StartStreaming(int kind = DEVICE_KIND_VC)
    {
        GATHER_PARAM params{0, kind, 0, 180};
        ASSERT_EQ(StartRealGather(RecordRealTime, &params), 1);
        ASSERT_TRUE(Recorder::Instance().WaitFor(REALTIME_STREAMING));
    }
};

TEST_F(RealTime, ARunStreamsSamplesAndItsResultThenEnds)
{
    SimSpirometer& device = Plug();
    // The temperature set on the device is expected back in the run's result record.
    device.configure([](SimDeviceState& s) { s.temperature = 31; });
    GATHER_PARAM params{0, DEVICE_KIND_MVV, 0, 180};
    ASSERT_EQ(StartRealGather(RecordRealTime, &params), 1);
    // Code 1 comes once the run's own thread found the device connected.
    ASSERT_TRUE(Recorder::Instance().WaitFor(REALTIME_STREAMING));
    EXPECT_EQ(Recorder::Instance().Records()[0].code, FLOWGATE_STARTED);
    // The started code comes from a worker thread, not from the thread that called
    // StartRealGather.
    EXPECT_NE(Recorder::Instance().Records()[0].thread, std::this_thread::get_id());
    // The first start request is compared byte for byte with the whole report, including its zero
    // padding.
    EXPECT_EQ(device.requests(0xA0).at(0), Bytes({0xA0, 0x00, 0x03, 0x23, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                  0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                  0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                  0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                  0,    0,    0,    0,    0, 0, 0, 0}));
    toy->sendSamples(1, 5);
    toy->sendResult(4321);
    toy->sendEnd();
    ASSERT_TRUE(Recorder::Instance().WaitFor(REALTIME_ENDED));

    const auto records = Recorder::Instance().Records();
    const std::vector<int> expected{FLOWGATE_STARTED, REALTIME_STREAMING, 20, 20, 20, 20, 20,
                                    REALTIME_RESULT, REALTIME_ENDED};
    EXPECT_EQ(Recorder::Instance().Codes(), expected);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(records[std::size_t(2 + i)].sample[0], float(i + 1));
    EXPECT_NE(records[2].thread, std::this_thread::get_id());
    EXPECT_EQ(records[7].value, 4321);
    // The result carries the device temperature and the run's test kind, which ToyDevice copies
    // from the run settings.
    EXPECT_EQ(records[7].temperature, 31);
    EXPECT_EQ(records[7].recordNumber, DEVICE_KIND_MVV);

    // The run closed the device when it ended.
    Pause(50);
    int v[7];
    // With the device closed, reading its time fails and gives 0; the pause lets the run's thread
    // finish closing first.
    EXPECT_EQ(GetDevTime(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]), 0);
}

TEST_F(RealTime, ASecondStartWhileRunningIsRefusedWithoutTouchingTheDevice)
{
    SimSpirometer& device = Plug();
    StartStreaming();
    const int requestsBefore = int(device.requests().size());

    // These are static because the callback is a lambda without captures, which converts to the
    // plain function pointer StartRealGather takes; the modulo keeps a stray extra callback inside
    // the array.
    static int secondCodes[4];
    static int secondCount;
    secondCount = 0;
    GATHER_PARAM params{0, 1, 0, 170};
    const int result = WithinGuard("the second start", [&params] {
        return StartRealGather(
            [](int code, void*, void*) {
                secondCodes[secondCount++ % 4] = code;
                return 1;
            },
            &params);
    });
    // The refusal is reported once through the second callback and returns 0, and the device sees
    // no new request.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(secondCount, 1);
    EXPECT_EQ(secondCodes[0], FLOWGATE_BUSY);
    EXPECT_EQ(int(device.requests().size()), requestsBefore);

    // The first run goes on.
    toy->sendSamples(1, 2);
    toy->sendEnd();
    ASSERT_TRUE(Recorder::Instance().WaitFor(REALTIME_ENDED));
    EXPECT_EQ(Recorder::Instance().Count(REALTIME_SAMPLE), 2);
    EXPECT_EQ(Recorder::Instance().Count(FLOWGATE_BUSY), 0);
}

TEST_F(RealTime, AfterStopReturnsNoCallbackOfTheRunArrives)
{
    SimSpirometer& device = Plug();
    StartStreaming();
    toy->sendSamples(1, 3);
    ASSERT_TRUE(Recorder::Instance().WaitFor(REALTIME_SAMPLE, 3));

    EXPECT_EQ(StopRealGather(), 1);
    const auto codesAtStop = Recorder::Instance().Codes();
    // The stop reaches the device as a second request of the start command, with byte 1 set to 1,
    // the stop flag RealGatherCmd writes when start is 0.
    ASSERT_TRUE(device.waitForRequests(0xA0, 2, kWaitGuardMs));
    const auto stops = device.requests(0xA0);
    ASSERT_EQ(stops.size(), 2u);
    EXPECT_EQ(Bytes(stops[1].begin(), stops[1].begin() + 4), Bytes({0xA0, 0x01, 0xFF, 0x20}));

    toy->sendSamples(4, 8);
    toy->sendEnd();
    Pause(150);
    // Samples and the end sent after the stop must leave the recorded codes exactly as they were
    // when StopRealGather returned.
    EXPECT_EQ(Recorder::Instance().Codes(), codesAtStop);
    EXPECT_EQ(Recorder::Instance().Count(REALTIME_ENDED), 0);
}

TEST_F(RealTime, ACallbackMayStopItsOwnRun)
{
    // It is atomic and static because the callback runs on the run's thread and, lacking captures,
    // can only reach statics.
    static std::atomic<int> stopResult{-1};
    stopResult = -1;
    SimSpirometer& device = Plug();
    GATHER_PARAM params{0, 1, 0, 170};
    ASSERT_EQ(StartRealGather(
                  [](int code, void* p1, void* p2) {
                      RecordRealTime(code, p1, p2);
                      if (code == REALTIME_SAMPLE)
                          stopResult = StopRealGather();
                      return 1;
                  },
                  &params),
              1);
    ASSERT_TRUE(Recorder::Instance().WaitFor(REALTIME_STREAMING));
    toy->sendSamples(1, 4);
    ASSERT_TRUE(device.waitForRequests(0xA0, 2, kWaitGuardMs));
    Pause(150);
    EXPECT_EQ(stopResult, 1);
    // Nothing comes after the sample that stopped the run.
    EXPECT_EQ(Recorder::Instance().Codes(),
              std::vector<int>({FLOWGATE_STARTED, REALTIME_STREAMING, REALTIME_SAMPLE}));
}

TEST_F(RealTime, ACheckDuringARunEndsItFirst)
{
    SimSpirometer& device = Plug();
    StartStreaming();
    toy->sendSamples(1, 1);
    ASSERT_TRUE(Recorder::Instance().WaitFor(REALTIME_SAMPLE));

    EXPECT_EQ(CheckConnect(), 1);
    // The run reported its end before the check returned, and is gone; the
    // device heard the stop.
    EXPECT_EQ(Recorder::Instance().Count(REALTIME_LINK_LOST), 1);
    const auto requests = device.requests(0xA0);
    ASSERT_EQ(requests.size(), 2u);
    // Byte 1 of the second request is the stop flag.
    EXPECT_EQ(requests[1][1], 1);
    Recorder::Instance().Reset();
    // A fresh start succeeding shows the check left no run behind.
    StartStreaming();
}

TEST_F(RealTime, ARunThatDoesNotWindDownIsCutOffByClosingItsLink)
{
    SimSpirometer& device = Plug();
    StartStreaming();
    // The device hangs: it takes no stop, and the run's reads wait until the
    // link is closed, from the one after the next sample on.
    device.setHandler(0xA0, [](SimSpirometer&, const Bytes&) {});
    const auto transport = static_cast<ToyFactory*>(FindFactory("MX35RPLS"))->Transport();
    // The read that brings the next sample passes, and every read after it blocks until the
    // transport closes, so the run cannot notice the stop on its own.
    transport->HoldReads();
    toy->sendSamples(1, 1);
    ASSERT_TRUE(Recorder::Instance().WaitFor(REALTIME_SAMPLE));

    const SilentDeviceReads reads; // the stop's bound
    EXPECT_EQ(CloseDevice(), 1);
    // Exactly one held read was released by the close rather than by the time limit.
    EXPECT_EQ(transport->ReadsEndedByClose(), 1);
    EXPECT_EQ(Recorder::Instance().Count(REALTIME_LINK_LOST), 1);
}

TEST_F(RealTime, AnUnpluggedDeviceEndsTheRunAsLost)
{
    SimSpirometer& device = Plug();
    StartStreaming();
    toy->sendSamples(1, 2);
    ASSERT_TRUE(Recorder::Instance().WaitFor(REALTIME_SAMPLE, 2));
    device.unplug();
    ASSERT_TRUE(Recorder::Instance().WaitFor(REALTIME_LINK_LOST));
    EXPECT_EQ(Recorder::Instance().Count(REALTIME_ENDED), 0);
}

TEST_F(RealTime, ASilentDeviceThatTakesHeartbeatsIsWaitedFor)
{
    SimSpirometer& device = Plug();
    StartStreaming();
    const SilentDeviceReads reads;
    // More than ten read time-outs before the stream starts.
    ASSERT_TRUE(device.waitForRequests(0x87, 13, kWaitGuardMs));
    EXPECT_EQ(Recorder::Instance().Count(REALTIME_LINK_LOST), 0);
    toy->sendSamples(1, 1);
    toy->sendEnd();
    ASSERT_TRUE(Recorder::Instance().WaitFor(REALTIME_ENDED));
}

TEST_F(RealTime, TheStreamOnceSeenMayNotFallSilent)
{
    SimSpirometer& device = Plug();
    StartStreaming();
    const SilentDeviceReads reads;
    toy->sendSamples(1, 1);
    ASSERT_TRUE(Recorder::Instance().WaitFor(REALTIME_SAMPLE));
    // Heartbeats are still answered, but the stream has stopped.
    ASSERT_TRUE(Recorder::Instance().WaitFor(REALTIME_LINK_LOST));
    (void)device;
}

TEST_F(RealTime, MoreThanTenCountedFailuresLoseTheLink)
{
    // Once the stream was seen every failed read counts; before, a failed
    // read counts when the heartbeat sent after it cannot be written.
    for (const bool streamSeen : {true, false}) {
        Recorder::Instance().Reset();
        SimSpirometer& device = Plug();
        StartStreaming();
        if (streamSeen) {
            toy->sendSamples(1, 1);
            ASSERT_TRUE(Recorder::Instance().WaitFor(REALTIME_SAMPLE));
        }
        device.unplug();
        ASSERT_TRUE(Recorder::Instance().WaitFor(REALTIME_LINK_LOST)) << streamSeen;
        const auto transport = static_cast<ToyFactory*>(FindFactory("MX35RPLS"))->Transport();
        if (streamSeen) {
            EXPECT_EQ(transport->failedReadsInARow, 11);
        } else {
            EXPECT_EQ(transport->failedWrites, 11);
        }
        // Closes the device so the next pass plugs and starts from scratch.
        CloseDevice();
    }
}

TEST_F(RealTime, ARunThatCannotStartEndsWithCodeFour)
{
    struct Case {
        const char* name;
        std::function<void(SimSpirometer&)> fault;
    };
    // Each case breaks one step before streaming: no answer to the factors request, a wrong reply
    // code to the temperature request, or a start answer with status 1, which RealGatherCmd
    // rejects because it needs status 0.
    const Case cases[] = {
        {"factors", [](SimSpirometer& d) { d.setHandler(0x84, [](SimSpirometer&, const Bytes&) {}); }},
        {"temperature", [](SimSpirometer& d) {
             d.setHandler(0x85, [](SimSpirometer& s, const Bytes&) { s.answer(MakePacket(0xEE, {0})); });
         }},
        {"start", [](SimSpirometer& d) {
             d.setHandler(0xA0, [](SimSpirometer& s, const Bytes&) { s.answer(MakePacket(0xD0, {1})); });
         }},
    };
    for (const Case& test : cases) {
        Recorder::Instance().Reset();
        SimSpirometer& device = Plug();
        test.fault(device);
        GATHER_PARAM params{0, 1, 0, 170};
        ASSERT_EQ(StartRealGather(RecordRealTime, &params), 1) << test.name;
        ASSERT_TRUE(Recorder::Instance().WaitFor(REALTIME_START_FAILED)) << test.name;
        EXPECT_EQ(Recorder::Instance().Count(REALTIME_STREAMING), 0) << test.name;
        CloseDevice();
    }
}

TEST_F(RealTime, ASequenceGapIsAcknowledgedWithTheMissingNumber)
{
    SimSpirometer& device = Plug();
    StartStreaming();
    toy->sendSamples(1, 1);
    // Samples 1 then 3: after 1 the expected number is 2, so 3 opens a gap and ParseStream returns
    // 2, which is acknowledged. 4 also misses 2, but the gap is already flagged, so it asks
    // nothing more.
    toy->sendSamples(3, 4);
    ASSERT_TRUE(device.waitForRequests(0xA1, 1, kWaitGuardMs));
    const Bytes ack = device.requests(0xA1).at(0);
    EXPECT_EQ(Bytes(ack.begin(), ack.begin() + 5), Bytes({0xA1, 0x00, 0x02, 0x00, 0x23}));
    // Sending 2 and 3 fills the gap; 2 and 3 are accepted and join 1 for three samples, with a
    // single acknowledgement in all.
    toy->sendSamples(2, 3);
    toy->sendEnd();
    ASSERT_TRUE(Recorder::Instance().WaitFor(REALTIME_ENDED));
    EXPECT_EQ(Recorder::Instance().Count(REALTIME_SAMPLE), 3);
    EXPECT_EQ(device.requestCount(0xA1), 1);
}

TEST_F(RealTime, TheAnalysisLibraryFollowsTheFirmwareVersion)
{
    struct Case {
        std::uint8_t u, t, s;
        const char* library;
    };
    // The versions bracket one boundary: 1.3.9 and 0.9.9 choose the first library, while 1.4.0 and
    // 2.0.0 choose the second.
    for (const Case& test : {Case{1, 4, 0, "libbrev2.so"}, Case{1, 3, 9, "libbrev1.so"},
                             Case{2, 0, 0, "libbrev2.so"}, Case{0, 9, 9, "libbrev1.so"}}) {
        Recorder::Instance().Reset();
        Plug().configure([&](SimDeviceState& s) {
            // Firmware bytes 3, 4 and 5 hold the last, middle and first parts of the version.
            s.firmware[3] = test.s;
            s.firmware[4] = test.t;
            s.firmware[5] = test.u;
        });
        StartStreaming();
        EXPECT_EQ(DeviceLink::Instance().LastAnalysisFileName(), test.library)
            << int(test.u) << "." << int(test.t) << "." << int(test.s);
        // Ends the run so the next case can start another.
        StopRealGather();
    }
}

} // namespace
