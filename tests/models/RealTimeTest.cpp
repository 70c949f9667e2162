// Real-time runs of the on-device-analysis models: the stream of samples
// and results as the callback receives it.

#include "ModelFixture.h"

using namespace spirosim;

namespace {

GATHER_PARAM FvcRun() { return GATHER_PARAM{0, DEVICE_KIND_FVC, 0, 170}; }

std::vector<int> ResultValues()
{
    std::vector<int> values;
    for (int i = 0; i < 28; ++i)
        values.push_back(450 + 13 * i);
    return values;
}

void ExpectSamples(const std::vector<std::array<float, 3>>& got,
                   const std::vector<std::array<float, 3>>& expected)
{
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(got[i][k], expected[i][k], 1e-5) << "sample " << i << " float " << k;
}

// Samples whose every step is the same: 2 ms, 50 mL, and a flow of 0.1 L/s per number.
SimSample Steady(int sequence) { return {20 * sequence, 100 * sequence, 50 * sequence}; }

std::array<float, 3> SteadyStep(int sequence) { return {0.002f, 0.05f, 0.1f * sequence}; }

} // namespace

using RealTime = EachModel;

TEST_P(RealTime, StreamsStepsThenTheResult)
{
    // Volumes below zero: the step is still the distance between two samples.
    const std::vector<SimSample> samples = {
        {20, 500, 100}, {40, -700, 300}, {60, 1200, -200}, {80, -1000, -500}, {100, 0, -450}};
    std::vector<Bytes> packets;
    for (std::size_t i = 0; i < samples.size(); ++i)
        packets.push_back(SamplePacket(int(i) + 1, samples[i]));
    // A waiting tick and a stray byte put the result's code last in the first report.
    packets.push_back(MakePacket(0xDF, {}));
    packets.push_back({0x00});
    packets.push_back(ResultPacket(DEVICE_KIND_FVC, 2, 4, ResultValues()));
    packets.push_back(EndOfTestPacket());
    device->setRun(StreamReports(packets));

    GATHER_PARAM run = FvcRun();
    ASSERT_EQ(StartRealGather(&CallbackLog::RealTime, &run), 1);
    ASSERT_TRUE(Log().WaitFor(REALTIME_ENDED));
    FinishRun();

    EXPECT_EQ(Log().Codes(), (std::vector<int>{1, 3, 20, 20, 20, 20, 20, 21, 6}));
    ExpectSamples(Log().Samples(), {{0.002f, 0.1f, 0.5f},
                                    {0.002f, 0.2f, 0.7f},
                                    {0.002f, 0.5f, 1.2f},
                                    {0.002f, 0.3f, 1.0f},
                                    {0.002f, 0.05f, 0.0f}});

    const auto results = Log().Results();
    ASSERT_EQ(results.size(), 1u);
    const GATHER_RESULT& result = results[0];
    EXPECT_EQ(result.start, 2);
    EXPECT_EQ(result.end, 4);
    EXPECT_EQ(result.temperature, device->device().state().temperature);
    EXPECT_EQ(result.test.kind, DEVICE_KIND_FVC);
    const int count = Model().layout == SimRecordLayout::Extended ? 28 : 13;
    ASSERT_EQ(result.test.count, count);
    const std::vector<int> values = ResultValues();
    EXPECT_EQ(std::vector<int>(result.test.values, result.test.values + count),
              std::vector<int>(values.begin(), values.begin() + count));

    const auto starts = device->device().requests(0xA0);
    ASSERT_FALSE(starts.empty());
    EXPECT_EQ(starts[0][1], 0);               // start
    EXPECT_EQ(starts[0][2], DEVICE_KIND_FVC); // with the test kind as mode
}

TEST_P(RealTime, VolumeStepsAddUpToTheAirMovedAlsoBelowZero)
{
    // A known manoeuvre: 1 L breathed in from rest in 1 s, the device's
    // volume going down to -1 L, then 4 L out in 2 s, up to +3 L. 5 L of air
    // moved in 3 s. Steps taken from the size of the volume before, not from
    // the volume itself, would add up to 18 L.
    std::vector<Bytes> packets;
    int sequence = 1;
    for (int k = 1; k <= 10; ++k)
        packets.push_back(SamplePacket(sequence++, SimSample{1000 * k, -1000, -100 * k}));
    for (int k = 1; k <= 20; ++k)
        packets.push_back(SamplePacket(sequence++, SimSample{10000 + 1000 * k, 2000, -1000 + 200 * k}));
    packets.push_back(EndOfTestPacket());
    device->setRun(StreamReports(packets));

    GATHER_PARAM run = FvcRun();
    ASSERT_EQ(StartRealGather(&CallbackLog::RealTime, &run), 1);
    ASSERT_TRUE(Log().WaitFor(REALTIME_ENDED));

    const auto samples = Log().Samples();
    ASSERT_EQ(samples.size(), 30u);
    double seconds = 0, litres = 0;
    for (const auto& step : samples) {
        seconds += step[0];
        litres += step[1];
    }
    EXPECT_NEAR(seconds, 3.0, 1e-4);
    EXPECT_NEAR(litres, 5.0, 1e-4);
}

TEST_P(RealTime, SamplesAfterAGapAreDroppedUntilTheMissingOneArrives)
{
    std::vector<Bytes> packets;
    for (int sequence : {1, 2, 4, 5, 3, 6})
        packets.push_back(SamplePacket(sequence, Steady(sequence)));
    packets.push_back(EndOfTestPacket());
    device->setRun(StreamReports(packets));

    GATHER_PARAM run = FvcRun();
    ASSERT_EQ(StartRealGather(&CallbackLog::RealTime, &run), 1);
    ASSERT_TRUE(Log().WaitFor(REALTIME_ENDED));

    EXPECT_EQ(Log().Codes(), (std::vector<int>{1, 3, 20, 20, 20, 6}));
    ExpectSamples(Log().Samples(), {SteadyStep(1), SteadyStep(2), SteadyStep(3)});
}

TEST_P(RealTime, EndOfTestEndsTheRunBeforeALaterResult)
{
    device->setRun(StreamReports({SamplePacket(1, Steady(1)), EndOfTestPacket(),
                                  ResultPacket(DEVICE_KIND_FVC, 0, 1, ResultValues())}));

    GATHER_PARAM run = FvcRun();
    ASSERT_EQ(StartRealGather(&CallbackLog::RealTime, &run), 1);
    ASSERT_TRUE(Log().WaitFor(REALTIME_ENDED));

    EXPECT_EQ(Log().Codes(), (std::vector<int>{1, 3, 20, 6}));
}

TEST_P(RealTime, StrayRecordInTheStreamIsPassedOver)
{
    // On one model this packet is longer than the stream's packet buffer.
    SimRecord record;
    record.values.assign(28, 1234);
    std::vector<Bytes> packets = {SamplePacket(1, Steady(1)), SamplePacket(2, Steady(2)),
                                  device->RecordAnswer(1, record), SamplePacket(3, Steady(3)),
                                  ResultPacket(DEVICE_KIND_MVV, 0, 2, {7, 8}), EndOfTestPacket()};
    device->setRun(StreamReports(packets));

    GATHER_PARAM run = FvcRun();
    ASSERT_EQ(StartRealGather(&CallbackLog::RealTime, &run), 1);
    ASSERT_TRUE(Log().WaitFor(REALTIME_ENDED));

    EXPECT_EQ(Log().Codes(), (std::vector<int>{1, 3, 20, 20, 20, 21, 6}));
    ExpectSamples(Log().Samples(), {SteadyStep(1), SteadyStep(2), SteadyStep(3)});
    const auto results = Log().Results();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].test.kind, DEVICE_KIND_MVV);
    ASSERT_EQ(results[0].test.count, 2);
    EXPECT_EQ(results[0].test.values[0], 7);
    EXPECT_EQ(results[0].test.values[1], 8);
}

INSTANTIATE_TEST_SUITE_P(OnDeviceModels, RealTime, ::testing::ValuesIn(kStreamingModels), ModelName);

using StoringOnlyModel = ModelLink;

TEST_F(StoringOnlyModel, RealTimeRunEndsAtOnce)
{
    Plug(kSimOnDeviceMx35t);

    GATHER_PARAM run = FvcRun();
    ASSERT_EQ(StartRealGather(&CallbackLog::RealTime, &run), 1);
    ASSERT_TRUE(Log().WaitFor(REALTIME_START_FAILED));
    FinishRun();

    EXPECT_EQ(Log().Codes(), (std::vector<int>{1, 4}));
    EXPECT_EQ(device->device().requestCount(0xA0), 0);
}
