// The raw-stream model's packet handling with a recording host and a scripted
// analysis library: framing, the sequence of the raw samples, 64-bit time
// stamps and the outcome codes at the end of a test.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "MxknDevice.h"
#include "SimMxkn.h"

using spirosim::Bytes;
using spirosim::MakePacket;
using spirosim::MxknPhaseEndPacket;
using spirosim::MxknSamplePacket;

namespace {

// ---- A scripted analysis library: one 2 ms grid point per sample at 2 L/s,
// and phase results whose volume the test sets before each phase end.
struct ScriptedAnalysis {
    // Each Start call appends its delta here, so tests can see the tick differences the device
    // computed. All the members are static and shared by every test, so Entries clears them.
    static inline std::vector<int> deltas;
    // Set by the test just before each phase-end packet, because Compute reads it when that packet
    // is handled.
    static inline float phaseVolume = 0.0f;
    static inline std::vector<int> statuses;
    // A single grid point at 2 L/s. Each sample adds 0.002 s and 0.004 L to the curve, with the
    // volume sign following the sample's direction.
    static inline float grid[1] = {2.0f};
    static inline float results[14] = {};

    static void SetScaler(int, int) {}
    static void Init() {}
    // Records the phase the device switches the analysis to at each phase end, in order.
    static void SetStatus(int phase) { statuses.push_back(phase); }
    static void Start(int delta) { deltas.push_back(delta); }
    // Returning 1 gives exactly one grid point for each sample, which the sample-timing
    // expectations depend on.
    static unsigned short Count() { return 1; }
    static const float* Flows() { return grid; }
    // Fills only slots 0 and 2. In the forced test, slot 2 at 0.8 of the volume appears as value
    // 3, so a 4.0 L breath yields 400 and 320.
    static void Compute()
    {
        std::memset(results, 0, sizeof results);
        results[0] = phaseVolume;
        results[2] = phaseVolume * 0.8f;
    }
    // Copies all 14 floats into the caller's buffer and returns that buffer, not the static array.
    static const float* Results(float* buffer)
    {
        std::memcpy(buffer, results, sizeof results);
        return buffer;
    }

    // Called from RecordingHost's member initializer, so each new fixture starts with empty deltas
    // and statuses and a zero volume.
    static AnalysisEntries Entries()
    {
        deltas.clear();
        statuses.clear();
        phaseVolume = 0.0f;
        AnalysisEntries e;
        e.setScaler = SetScaler;
        e.init = Init;
        e.setStatus = SetStatus;
        e.start = Start;
        e.outputCount = Count;
        e.outputFlows = Flows;
        e.computeResult = Compute;
        e.phaseResults = Results;
        return e;
    }
};

// A copy of one callback, so tests can inspect it after the pointers passed to RealTimeEvent are
// gone.
struct Event {
    int code;
    float sample[3];
    GATHER_RESULT result;
    std::vector<RAW_SAMPLE> raw;
};

class RecordingHost final : public DeviceHost {
public:
    void RealTimeEvent(int code, void* p1, void* p2) override
    {
        Event e{code, {}, {}, {}};
        // Waiting ticks carry the same three-float payload as samples. The null check keeps a code
        // without data from being copied.
        if ((code == REALTIME_SAMPLE || code == REALTIME_WAITING) && p1)
            std::memcpy(e.sample, p1, sizeof e.sample);
        if (code == REALTIME_RESULT) {
            e.result = *static_cast<GATHER_RESULT*>(p2);
            const auto* raw = static_cast<RAW_SAMPLE*>(p1);
            // Keeps raw samples 0 through the result's end inclusive, so index r.end is always
            // valid in e.raw.
            e.raw.assign(raw, raw + e.result.end + 1);
        }
        events.push_back(e);
    }
    void UploadEvent(int, DEVICE_PATIENT*, void*, int, CURVE_POINT*) override {}
    bool UploadStopRequested() const override { return false; }
    bool Stopping() const override { return false; }
    bool Cancelled() const override { return false; }
    const RunSettings& Run() const override { return run; }
    int WaitTicks() const override { return waitTicks; }
    const AnalysisEntries* Analysis() const override { return &analysis; }

    int Count(int code) const
    {
        int n = 0;
        for (const Event& e : events)
            n += e.code == code;
        return n;
    }
    // Searches backwards for the newest event with the code. The pointer points into the events
    // vector, so it becomes invalid once another event is pushed.
    const Event* Last(int code) const
    {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->code == code)
                return &*it;
        return nullptr;
    }

    std::vector<Event> events;
    RunSettings run;
    int waitTicks = 0;
    AnalysisEntries analysis = ScriptedAnalysis::Entries();
};

// Stands in for the transport. Writes are kept for byte checks, and Read always returns 0, so only
// ParseStream feeds the device.
class WriteRecorder final : public DeviceTransport {
public:
    int Connect() override { return 1; }
    void Close() override {}
    int Write(const unsigned char* data, unsigned int length) override
    {
        writes.emplace_back(data, data + length);
        return 1;
    }
    int Read(unsigned char*, unsigned int) override { return 0; }

    std::vector<Bytes> writes;
};

class StreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The device is attached to this host and transport before the stream is cleared. Each
        // test then starts with no samples or breaths and a fresh sequence.
        transport = std::make_shared<WriteRecorder>();
        device.Attach(transport, &host);
        device.ClearStream();
    }

    // Feeds the packets as one 64-byte chunk.
    int Feed(std::initializer_list<Bytes> packets)
    {
        Bytes chunk = spirosim::Join(packets);
        // Chunks are padded to 64 bytes with zeros. Code 0x00 has packet length 1, so the padding
        // parses as one-byte packets.
        chunk.resize(64, 0);
        return device.ParseStream(chunk.data(), static_cast<int>(chunk.size()));
    }
    int FeedSample(int sequence, std::int64_t ticks, bool expiration = true)
    {
        return Feed({MxknSamplePacket(sequence, ticks, expiration)});
    }
    // A phase of n samples, 10 ms apart, then its end with the given volume.
    void Phase(bool expiration, int n, float litres)
    {
        for (int i = 0; i < n; ++i) {
            ++sequence;
            ticks += 1000;
            ASSERT_EQ(FeedSample(sequence, ticks, expiration), 0);
        }
        // This must come before the end packet, because the result of the phase is computed while
        // that packet is handled.
        ScriptedAnalysis::phaseVolume = litres;
        ASSERT_EQ(Feed({MxknPhaseEndPacket(expiration, n)}), 0);
    }
    void Breath(float expired, float inspired)
    {
        Phase(true, 5, expired);
        Phase(false, 5, inspired);
    }
    // 0xE3 without a payload ends the test. The device then answers -1 and sends an outcome or a
    // result.
    int EndTest() { return Feed({MakePacket(0xE3, {})}); }

    RecordingHost host;
    std::shared_ptr<WriteRecorder> transport;
    MxknDevice device;
    int sequence = 0;
    std::int64_t ticks = 0;
};

TEST(MxknPacketLength, TheCodeByteAloneDecides)
{
    const MxknDevice device;
    const std::pair<unsigned char, int> table[] = {
        {0x00, 1}, {0x80, 2}, {0x84, 2}, {0x8B, 2}, {0x8C, 2}, {0x8D, 2}, {0xAA, 2}, {0xE3, 2},
        {0xF7, 2}, {0xFC, 2}, {0xFD, 2}, {0xFF, 2}, {0x8A, 3}, {0xF5, 3}, {0xFA, 3}, {0x8E, 4},
        {0xA4, 4}, {0x91, 5}, {0xA1, 5}, {0x8F, 7}, {0xF4, 7}, {0x83, 8}, {0xF2, 8}, {0xE1, 9},
        {0xE2, 9}, {0xBF, 10}, {0xF1, 10}, {0x90, 0}, {0x93, 0}, {0x81, 0}, {0xD1, 0}, {0x2A, 0}};
    for (const auto& [code, length] : table) {
        const unsigned char packet[1] = {code};
        EXPECT_EQ(device.PacketLength(packet, 1), length) << std::hex << int(code);
    }
}

TEST_F(StreamTest, SamplesGiveTimeVolumeAndFlowFromTheStartOfTheRun)
{
    for (int i = 1; i <= 3; ++i)
        ASSERT_EQ(FeedSample(i, 500 * i), 0);
    ASSERT_EQ(FeedSample(4, 2000, false), 0);
    ASSERT_EQ(host.Count(REALTIME_SAMPLE), 4);
    const Event* last = host.Last(REALTIME_SAMPLE);
    // Four samples give four grid points. Three expired and one inspired point give a net of 2 ×
    // 0.002 s × 2 L/s = 0.008 L, and the last flow is negative because that sample was inspired.
    EXPECT_NEAR(last->sample[0], 4 * 0.002, 1e-6); // one grid point per sample
    EXPECT_NEAR(last->sample[1], 2 * 0.002 * 2.0, 1e-6);
    EXPECT_NEAR(last->sample[2], -2.0, 1e-6);
    // The first delta is measured from zero after ClearStream: 500−0, then 1000−500, and so on.
    EXPECT_EQ(ScriptedAnalysis::deltas, (std::vector<int>{500, 500, 500, 500}));
}

TEST_F(StreamTest, ASequenceGapAsksOnceAndDropsUntilTheMissingSampleComes)
{
    for (int i = 1; i <= 5; ++i)
        ASSERT_EQ(FeedSample(i, 100 * i), 0);
    // Skipping 6 makes the parser return the missing sequence number. Samples 8 and 9 after it are
    // dropped without a callback.
    EXPECT_EQ(FeedSample(7, 700), 6);
    EXPECT_EQ(FeedSample(8, 800), 0);
    EXPECT_EQ(FeedSample(9, 900), 0);
    EXPECT_EQ(host.Count(REALTIME_SAMPLE), 5);
    EXPECT_EQ(FeedSample(6, 600), 0);
    EXPECT_EQ(FeedSample(7, 700), 0);
    EXPECT_EQ(host.Count(REALTIME_SAMPLE), 7);
    // Once 6 arrives, 7 is accepted again with a delta of 700−600.
    EXPECT_EQ(ScriptedAnalysis::deltas.back(), 100);

    // The acknowledgement goes out as the 0xA1 command.
    ASSERT_EQ(device.Ack(6), 1);
    ASSERT_EQ(transport->writes.size(), 1u);
    EXPECT_EQ(transport->writes[0], (Bytes{0xA1, 0x00, 0x06, 0x00, 0x27}));
}

TEST_F(StreamTest, WideTimeStampsAreDifferencedIn64Bits)
{
    // Time stamps beyond the range of a 32-bit int.
    ASSERT_EQ(FeedSample(1, 0x90000000LL), 0);
    ASSERT_EQ(FeedSample(2, 0x90000000LL + 256), 0);
    ASSERT_EQ(ScriptedAnalysis::deltas.size(), 2u);
    EXPECT_EQ(ScriptedAnalysis::deltas[1], 256);
}

TEST_F(StreamTest, APacketSplitOverTwoChunksIsTakenWhole)
{
    const Bytes sample = MxknSamplePacket(1, 1234, true);
    // The first chunk holds 60 padding bytes and the first 4 bytes of a sample. No sample is
    // reported until the second chunk completes it.
    Bytes first(60, 0);
    first.insert(first.end(), sample.begin(), sample.begin() + 4);
    ASSERT_EQ(device.ParseStream(first.data(), 64), 0);
    EXPECT_EQ(host.Count(REALTIME_SAMPLE), 0);
    Bytes second(sample.begin() + 4, sample.end());
    second.resize(64, 0);
    ASSERT_EQ(device.ParseStream(second.data(), 64), 0);
    EXPECT_EQ(host.Count(REALTIME_SAMPLE), 1);
    EXPECT_EQ(ScriptedAnalysis::deltas, (std::vector<int>{1234}));
}

TEST_F(StreamTest, TwoBytePacketsEndStopOrAnswerAHeartbeat)
{
    host.waitTicks = 30;
    EXPECT_EQ(Feed({MakePacket(0xAA, {})}), 0);
    const Event* tick = host.Last(REALTIME_WAITING);
    ASSERT_NE(tick, nullptr);
    // With waitTicks set to 30, the tick's first float is 0.03 and its second is zero.
    EXPECT_FLOAT_EQ(tick->sample[0], 0.03f);
    EXPECT_EQ(tick->sample[1], 0.0f);
    EXPECT_EQ(Feed({MakePacket(0xF7, {})}), -3);
    EXPECT_EQ(Feed({MakePacket(0xFD, {})}), -2);
    // 0xFC alone returns 0 when no stop has been sent, as the next test shows. Here the following
    // 0xE3 is what yields -1.
    EXPECT_EQ(Feed({MakePacket(0xFC, {}), MakePacket(0xE3, {})}), -1);
}

TEST_F(StreamTest, TheAnswerToAStopSentDuringTheRunEndsTheStream)
{
    EXPECT_EQ(Feed({MakePacket(0xFC, {})}), 0);
    // After a stop sent during the run, the next 0xFC is taken as its answer and ends the stream
    // with -2.
    ASSERT_EQ(device.RealGatherCmd(0, -1), 1);
    EXPECT_EQ(Feed({MakePacket(0xFC, {})}), -2);
    // A new run starts without it.
    device.ClearStream();
    EXPECT_EQ(Feed({MakePacket(0xFC, {})}), 0);
}

TEST_F(StreamTest, ForcedTestDeliversThirtyValuesOfTheBestBreathWithItsSamples)
{
    host.run.gather = GATHER_PARAM{0, DEVICE_KIND_FVC, 0, 170};
    host.run.temperature = 24;
    Breath(3.0f, 2.5f);
    Breath(4.0f, 3.5f);
    Breath(3.5f, 3.0f);
    // The breaths occupy samples 0–9, 10–19 and 20–29. The 4.0 L breath is the best, so its
    // samples 10–19 make up the result.
    ASSERT_EQ(EndTest(), -1);
    const Event* result = host.Last(REALTIME_RESULT);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->result.start, 10);
    EXPECT_EQ(result->result.end, 19);
    EXPECT_EQ(result->result.temperature, 24);
    EXPECT_EQ(result->result.test.kind, DEVICE_KIND_FVC);
    ASSERT_EQ(result->result.test.count, 30);
    EXPECT_EQ(result->result.test.values[0], 400);
    EXPECT_EQ(result->result.test.values[3], 320);
    EXPECT_EQ(result->result.test.values[17], 100 * mxkn::LungAge(0, 170, 3.2));
    EXPECT_EQ(result->raw[10].expiration, 1);
    EXPECT_EQ(result->raw[15].expiration, 0);
    // Sample 20 carries ticks 20 × 1000.
    EXPECT_EQ(result->raw[19].value, 20000);
    // The analysis was switched to inspiration and back at each phase end.
    EXPECT_EQ(ScriptedAnalysis::statuses, (std::vector<int>{1, 0, 1, 0, 1, 0}));
}

TEST_F(StreamTest, TheBestBreathAfterAnExpirationBegunAgainKeepsItsOwnSamples)
{
    host.run.gather = GATHER_PARAM{0, DEVICE_KIND_FVC, 0, 170};
    Phase(true, 5, 0.5f); // a false start: a second expiration end follows
    Breath(4.0f, 3.5f);
    ASSERT_EQ(EndTest(), -1);
    const Event* result = host.Last(REALTIME_RESULT);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->result.test.values[0], 400);
    // The false start takes samples 0–4, so the blow's samples 5–14 make up the result.
    EXPECT_EQ(result->result.start, 5);
    EXPECT_EQ(result->result.end, 14);
    EXPECT_EQ(result->raw[5].value, 6000); // the blow's first sample
    EXPECT_EQ(result->raw[14].value, 15000);
    // The blow's pulses were analysed as expired air.
    EXPECT_EQ(ScriptedAnalysis::statuses, (std::vector<int>{1, 0, 1, 0}));
}

struct OutcomeCase {
    const char* name;
    int kind;
    int tidalBreaths;
    bool maximalBreath;
    int code;
};

class TestEndOutcome : public StreamTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(TestEndOutcome, SendsItsCodeInsteadOfAResult)
{
    const OutcomeCase c = GetParam();
    host.run.gather = GATHER_PARAM{0, c.kind, 0, 170};
    for (int i = 0; i < c.tidalBreaths; ++i)
        Breath(0.5f, 0.5f);
    if (c.maximalBreath)
        Breath(1.7f, 4.0f);
    ASSERT_EQ(EndTest(), -1);
    EXPECT_EQ(host.Count(c.code), 1);
    // VC_READY is expected only for a VC run with at least four tidal breaths, including the
    // failing case with nine breaths.
    EXPECT_EQ(host.Count(REALTIME_VC_READY), c.kind == DEVICE_KIND_VC && c.tidalBreaths >= 4 ? 1 : 0);
    EXPECT_EQ(host.Count(REALTIME_RESULT), c.code == REALTIME_RESULT ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, TestEndOutcome,
    ::testing::Values(OutcomeCase{"ForcedWithoutBreath", DEVICE_KIND_FVC, 0, false, REALTIME_TOO_FEW_BREATHS},
                      OutcomeCase{"MinuteVentilation", DEVICE_KIND_MV, 6, false, REALTIME_TOO_FEW_BREATHS},
                      OutcomeCase{"MvvOfOneBreath", DEVICE_KIND_MVV, 1, false, REALTIME_TOO_FEW_BREATHS},
                      OutcomeCase{"VcWithThreeTidalBreaths", DEVICE_KIND_VC, 3, true, REALTIME_NO_TIDAL},
                      OutcomeCase{"VcWithoutMaximalBreath", DEVICE_KIND_VC, 9, false, REALTIME_VC_FAILED},
                      OutcomeCase{"Vc", DEVICE_KIND_VC, 4, true, REALTIME_RESULT}),
    [](const ::testing::TestParamInfo<OutcomeCase>& info) { return std::string(info.param.name); });

TEST_F(StreamTest, ANewRunForgetsTheBreathsOfTheLastOne)
{
    host.run.gather = GATHER_PARAM{0, DEVICE_KIND_FVC, 0, 170};
    Breath(4.0f, 3.5f);
    device.ClearStream();
    // Sample numbering starts from 1 again after ClearStream, matching a fresh run.
    sequence = 0;
    ASSERT_EQ(EndTest(), -1);
    EXPECT_EQ(host.Count(REALTIME_TOO_FEW_BREATHS), 1);
    // The breaths fed before ClearStream leave no raw samples in the log, so the end of the test
    // finds too few breaths.
    EXPECT_TRUE(device.Log().RawSamples().empty());
}

} // namespace
