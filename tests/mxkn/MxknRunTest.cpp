// Whole runs of the raw-stream model: the simulated device streams a manoeuvre
// of known flow; the library reads it through the HID transport, feeds the
// breath-analysis library on its worker thread and calls back the results,
// which must match the known manoeuvre.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "Flowgate.h"
#include "RunRecorder.h"
#include "app/CurveFile.h"
#include "app/ParamValues.h"
#include "SimMxkn.h"

using namespace spirosim;
using mxkn_test::RunRecorder;

namespace {

constexpr int kExpirationFactor = 50; // 5 mL per pulse
constexpr int kInspirationFactor = 48;
constexpr int kTemperature = 23;
// The factors the library works with when BTPS is on, rounded as it does:
// 50 x 1.025773 (33 C) and 48 x 1.085674 (23 C).
constexpr double kBtpsExpirationScale = 51.0 / 50.0;
constexpr double kBtpsInspirationScale = 52.0 / 48.0;

constexpr double kVolumeTolerance = 0.03; // L: a few pulses
constexpr double kPi = 3.14159265358979323846;
constexpr int kRunTimeoutMs = 30000;

// Hundredths as litres, seconds, ...
double Units(int32_t value) { return value / 100.0; }

class MxknRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = std::make_unique<SimSpirometer>(bus, kSimMxkn);
        device->configure([](SimDeviceState& s) {
            s.expirationFactor = kExpirationFactor;
            s.inspirationFactor = kInspirationFactor;
            s.temperature = kTemperature;
        });
        mxkn = std::make_unique<SimMxkn>(*device);
        RunRecorder::Instance().Reset();
    }

    void TearDown() override
    {
        CloseDevice();
        mxkn.reset();
        device.reset();
    }

    // Runs a test of the kind against the loaded manoeuvre until the stream ends.
    void RunTest(int kind, bool btps, int sex = 0, int height = 170)
    {
        GATHER_PARAM params{btps ? 1 : 0, kind, sex, height};
        ASSERT_EQ(StartRealGather(&RunRecorder::Callback, &params), 1);
        ASSERT_TRUE(RunRecorder::Instance().WaitForEnd(kRunTimeoutMs));
        EXPECT_TRUE(mxkn->WaitPlayed(1000));
    }

    RunRecorder& recorder() { return RunRecorder::Instance(); }

    FakeHidBus bus;
    std::unique_ptr<SimSpirometer> device;
    std::unique_ptr<SimMxkn> mxkn;
};

// A forced blow of 4.5 L after a second of waiting, then a forced inspiration of 4.25 L.
struct ForcedManoeuvre {
    FlowPhase blow = ForcedExpiration(4.5, 0.6, 6.0);
    FlowPhase inspiration = ForcedInspiration(4.25, 0.8, 3.0);
    std::vector<FlowPhase> Phases() const { return {Pause(1.0), blow, inspiration}; }
};

TEST_F(MxknRunTest, ForcedTestGivesTheKnownResultsWithBtps)
{
    const ForcedManoeuvre m;
    MxknPlayOptions options;
    options.waitingTicks = 3;
    const RawStream stream = mxkn->Load(m.Phases(), options);
    RunTest(DEVICE_KIND_FVC, true);

    EXPECT_EQ(recorder().Outcomes(), (std::vector<int>{FLOWGATE_STARTED, REALTIME_STREAMING, REALTIME_RESULT,
                                                      REALTIME_ENDED}));
    EXPECT_EQ(recorder().Count(REALTIME_WAITING), 3);
    ASSERT_TRUE(recorder().hasResult);
    const GATHER_RESULT& r = recorder().result;
    EXPECT_EQ(r.test.kind, DEVICE_KIND_FVC);
    ASSERT_EQ(r.test.count, 30);
    EXPECT_EQ(r.temperature, kTemperature);
    EXPECT_EQ(r.start, 0);
    EXPECT_EQ(r.end, stream.sampleCount - 1);
    const int32_t* v = r.test.values;

    const double se = kBtpsExpirationScale;
    const double si = kBtpsInspirationScale;
    const FlowPhase& blow = m.blow;
    const double fvc = blow.Litres() * se;
    const double fev1 = blow.volume(1.0) * se;
    EXPECT_NEAR(Units(v[0]), fvc, kVolumeTolerance);
    EXPECT_NEAR(Units(v[1]), blow.volume(0.5) * se, kVolumeTolerance);
    EXPECT_NEAR(Units(v[3]), fev1, kVolumeTolerance);
    EXPECT_NEAR(Units(v[6]), blow.volume(3.0) * se, kVolumeTolerance);
    EXPECT_NEAR(Units(v[8]), blow.volume(6.0) * se, kVolumeTolerance);
    EXPECT_NEAR(Units(v[4]), 100.0 * fev1 / fvc, 0.5);
    EXPECT_NEAR(Units(v[10]), blow.FlowAt(0.0) * se, 0.02 * blow.FlowAt(0.0) * se);
    for (const auto& [index, fraction] : {std::pair{11, 0.25}, std::pair{12, 0.5}, std::pair{13, 0.75}}) {
        const double flow = blow.FlowAt(blow.TimeAtVolume(fraction * blow.Litres())) * se;
        EXPECT_NEAR(Units(v[index]), flow, 0.03 * flow) << "value " << index;
    }
    const double t25 = blow.TimeAtVolume(0.25 * blow.Litres());
    const double t75 = blow.TimeAtVolume(0.75 * blow.Litres());
    EXPECT_NEAR(Units(v[14]), 0.5 * fvc / (t75 - t25), 0.03);
    EXPECT_NEAR(v[15] / 100000.0, blow.seconds, 0.02);         // FET
    EXPECT_LT(Units(v[16]), 30.0);                             // EVOL, mL
    const double lungAge = 1.12992187 * 170 - 31.25 * Units(v[3]) - 39.375;
    EXPECT_NEAR(Units(v[17]), std::trunc(lungAge), 1.0);

    const FlowPhase& in = m.inspiration;
    const double fivc = in.Litres() * si;
    EXPECT_NEAR(Units(v[18]), fivc, kVolumeTolerance);
    EXPECT_NEAR(Units(v[19]), 100.0 * fivc / fvc, 1.0);
    EXPECT_NEAR(Units(v[20]), in.volume(1.0) * si, kVolumeTolerance);
    EXPECT_NEAR(Units(v[22]), in.FlowAt(0.0) * si, 0.02 * in.FlowAt(0.0) * si);
    EXPECT_NEAR(Units(v[27]), 35.0 * Units(v[3]), 0.4);     // MVV from FEV1
    EXPECT_NEAR(Units(v[28]), 100.0 * fev1 / std::max(fvc, fivc), 1.0);
    // FEV1/FEV6 from the unrounded volumes, which lie within a hundredth above values 3 and 8.
    EXPECT_GT(Units(v[29]), 100.0 * v[3] / (v[8] + 1.0) - 0.01);
    EXPECT_LT(Units(v[29]), 100.0 * (v[3] + 1.0) / v[8]);

    // Every pulse came back as a sample and a raw value, in time order.
    EXPECT_EQ(static_cast<int>(recorder().curve.size()), stream.sampleCount);
    ASSERT_EQ(static_cast<int>(recorder().raw.size()), stream.sampleCount);
    EXPECT_EQ(recorder().raw.front().value, stream.phases[1].ticks.front());
    EXPECT_EQ(recorder().raw.front().expiration, 1);
    EXPECT_EQ(recorder().raw.back().value, stream.phases[2].ticks.back());
    EXPECT_EQ(recorder().raw.back().expiration, 0);
    // The live curve: time of the last pulse, the volume left in the lungs, and the peak flow.
    const std::vector<CURVE_POINT>& curve = recorder().curve;
    EXPECT_NEAR(curve.back().time, stream.phases[2].ticks.back() / 100000.0, 0.01);
    EXPECT_NEAR(curve.back().volume, Units(v[0]) - Units(v[18]), 0.05);
    const auto peak = std::max_element(curve.begin(), curve.end(),
                                       [](const CURVE_POINT& a, const CURVE_POINT& b) { return a.flow < b.flow; });
    EXPECT_NEAR(peak->flow, Units(v[10]), 0.1 * Units(v[10]));
}

TEST_F(MxknRunTest, ASixSecondBlowShowsOneForcedExpiratoryTimeInTheResultAndTheCurveFile)
{
    // 4.4825 L is no whole number of 5 mL pulses: the last pulse passes at
    // 4.45 s, and the blow goes on without one until the inspiration.
    const ForcedManoeuvre m;
    const FlowPhase blow = ForcedExpiration(4.4825, 0.6, 6.0);
    const RawStream stream = mxkn->Load({Pause(1.0), blow, m.inspiration});
    ASSERT_LT(stream.phases[1].ticks.back() / 100000.0 - stream.phases[1].onset, 4.5);
    RunTest(DEVICE_KIND_FVC, false);
    ASSERT_TRUE(recorder().hasResult);
    const GATHER_RESULT& r = recorder().result;
    EXPECT_NEAR(r.test.values[15] / 100000.0, blow.seconds, 0.02);

    // The result shows that time, and the header of the curve file, which the
    // grading reads, holds the same.
    PARAM_VALUES params;
    DeviceParamsToStrings(r.test, params);
    const QVector<CURVE_POINT> samples(recorder().curve.begin(), recorder().curve.end());
    CURVE_FILE file;
    ASSERT_TRUE(ParseCurveFile(
        DtFileBytes(samples, r.start, r.end, AnalysedFetMs(r.test.kind, r.test.count, params)), file));
    EXPECT_EQ(QString::number(double(file.expirationTime), 'f', 2), params[7]);
    EXPECT_NEAR(file.expirationTime, blow.seconds, 0.02);
}

TEST_F(MxknRunTest, AFalseStartLeavesTheResultOnTheSamplesOfTheBlow)
{
    // A puff ends its expiration, then the blow ends another: two expiration ends in a row.
    const ForcedManoeuvre m;
    const RawStream stream = mxkn->Load({Pause(1.0), SineExpiration(0.25, 0.4), Pause(0.5), m.blow, m.inspiration});
    RunTest(DEVICE_KIND_FVC, false);
    ASSERT_TRUE(recorder().hasResult);
    const GATHER_RESULT& r = recorder().result;
    EXPECT_EQ(r.start, static_cast<int>(stream.phases[1].ticks.size()));
    EXPECT_EQ(r.end, stream.sampleCount - 1);
    EXPECT_EQ(recorder().raw[static_cast<std::size_t>(r.start)].value, stream.phases[3].ticks.front());
    EXPECT_NEAR(Units(r.test.values[0]), m.blow.Litres(), kVolumeTolerance);
}

TEST_F(MxknRunTest, ACoughEarlyInABlowDoesNotMakeItTheBestTrial)
{
    // The second blow moves a little less air, and coughs 0.15 s after it
    // began: 40 ms of half a sine wave of 3 L/s on top of its flow.
    const ForcedManoeuvre m;
    const FlowPhase smaller = ForcedExpiration(4.4, 0.6, 6.0);
    const FlowPhase coughing{FlowPhase::Direction::Expiration, smaller.seconds, [smaller](double t) {
                                 const double cough = std::clamp(t - 0.15, 0.0, 0.04) / 0.04;
                                 return smaller.volume(t) + 3.0 * 0.04 / kPi * (1.0 - std::cos(kPi * cough));
                             }};
    mxkn->Load({Pause(1.0), m.blow, m.inspiration, coughing, m.inspiration});
    RunTest(DEVICE_KIND_FVC, false);
    ASSERT_TRUE(recorder().hasResult);
    EXPECT_EQ(recorder().result.start, 0);
    EXPECT_NEAR(Units(recorder().result.test.values[0]), m.blow.Litres(), kVolumeTolerance);
}

TEST_F(MxknRunTest, ASequenceGapIsAskedForOnceAndRecoveredInPacketsCrossingReports)
{
    const ForcedManoeuvre m;
    MxknPlayOptions options;
    options.spanReports = true;
    options.holdBackSequence = 200;
    const RawStream stream = mxkn->Load(m.Phases(), options);
    RunTest(DEVICE_KIND_FVC, false);

    const std::vector<Bytes> acks = device->requests(0xA1);
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(Bytes(acks[0].begin(), acks[0].begin() + 5), (Bytes{0xA1, 0x01, 0x48, 0x00, 0x6A}));
    EXPECT_EQ(device->badChecksums(), 0);
    ASSERT_TRUE(recorder().hasResult);
    EXPECT_EQ(static_cast<int>(recorder().curve.size()), stream.sampleCount);
    for (std::size_t i = 1; i < recorder().raw.size(); ++i)
        ASSERT_LT(recorder().raw[i - 1].value, recorder().raw[i].value) << "sample " << i;
    EXPECT_NEAR(Units(recorder().result.test.values[0]), m.blow.Litres(), kVolumeTolerance);
    EXPECT_NEAR(Units(recorder().result.test.values[18]), m.inspiration.Litres(), kVolumeTolerance);
}

TEST_F(MxknRunTest, SlowVitalCapacityFromFourTidalBreathsAndOneMaximalBreath)
{
    std::vector<FlowPhase> phases{Pause(0.5)};
    for (const FlowPhase& phase : TidalBreaths(4, 0.5, 2.0, 1.6))
        phases.push_back(phase);
    phases.push_back(SineExpiration(1.7, 3.0)); // TV + ERV down to the residual volume
    phases.push_back(SineInspiration(4.0, 3.0)); // the whole vital capacity in
    phases.push_back(SineExpiration(2.8, 3.0)); // back to tidal breathing
    const RawStream stream = mxkn->Load(phases);
    RunTest(DEVICE_KIND_VC, false);

    EXPECT_EQ(recorder().Outcomes(), (std::vector<int>{FLOWGATE_STARTED, REALTIME_STREAMING, REALTIME_VC_READY,
                                                      REALTIME_RESULT, REALTIME_ENDED}));
    ASSERT_TRUE(recorder().hasResult);
    const GATHER_RESULT& r = recorder().result;
    EXPECT_EQ(r.test.kind, DEVICE_KIND_VC);
    ASSERT_EQ(r.test.count, 14);
    EXPECT_EQ(r.start, 0);
    EXPECT_EQ(r.end, stream.sampleCount - 1);
    const int32_t* v = r.test.values;
    EXPECT_NEAR(Units(v[0]), 4.0, kVolumeTolerance);  // VC
    EXPECT_NEAR(Units(v[1]), 2.8, kVolumeTolerance);  // IC
    EXPECT_NEAR(Units(v[2]), 1.2, kVolumeTolerance);  // ERV
    EXPECT_NEAR(Units(v[3]), 2.3, kVolumeTolerance);  // IRV
    EXPECT_EQ(v[4], 0);                               // EVC
    EXPECT_NEAR(Units(v[5]), 4.0, kVolumeTolerance);  // IVC
    EXPECT_NEAR(Units(v[6]), 0.5, kVolumeTolerance);  // TV
    EXPECT_NEAR(Units(v[7]), 0.5 * 60.0 / 3.6, 0.4);  // VE
    EXPECT_NEAR(Units(v[8]), 60.0 / 3.6, 0.6);        // RR
    EXPECT_NEAR(Units(v[9]), 1.6, 0.1);               // tI
    EXPECT_NEAR(Units(v[10]), 2.0, 0.1);              // tE
    EXPECT_NEAR(Units(v[11]), 0.5 / 1.6, 0.03);       // TV/tI
    EXPECT_NEAR(Units(v[12]), 1.6 / 2.0, 0.05);       // tI/tE
    EXPECT_NEAR(Units(v[13]), 1.6 / 3.6, 0.03);       // tI/ttot
}

TEST_F(MxknRunTest, SlowVitalCapacityWithoutFourSmoothBreaths)
{
    std::vector<FlowPhase> phases = TidalBreaths(3, 0.5, 2.0, 1.6);
    phases.push_back(SineExpiration(1.7, 3.0));
    phases.push_back(SineInspiration(4.0, 3.0));
    mxkn->Load(phases);
    RunTest(DEVICE_KIND_VC, false);
    EXPECT_EQ(recorder().Outcomes(), (std::vector<int>{FLOWGATE_STARTED, REALTIME_STREAMING, REALTIME_NO_TIDAL,
                                                      REALTIME_ENDED}));
}

TEST_F(MxknRunTest, MaximalVoluntaryVentilationOverTwelveSeconds)
{
    // Two seconds of waiting, then 15 breaths of 1.5 L in 12 s: 112.5 L/min at
    // 75 breaths/min. Counting the air breathed in as well, over the time from
    // the start of the run, would give 193 L/min; one breath over that time,
    // 4.3 breaths/min.
    std::vector<FlowPhase> phases{Pause(2.0)};
    for (const FlowPhase& phase : TidalBreaths(15, 1.5, 0.4, 0.4))
        phases.push_back(phase);
    const RawStream stream = mxkn->Load(phases);
    RunTest(DEVICE_KIND_MVV, false);

    EXPECT_EQ(recorder().Outcomes(), (std::vector<int>{FLOWGATE_STARTED, REALTIME_STREAMING, REALTIME_RESULT,
                                                      REALTIME_ENDED}));
    ASSERT_TRUE(recorder().hasResult);
    const GATHER_RESULT& r = recorder().result;
    EXPECT_EQ(r.test.kind, DEVICE_KIND_MVV);
    ASSERT_EQ(r.test.count, 2);
    EXPECT_EQ(r.end, stream.sampleCount - 1);
    EXPECT_NEAR(Units(r.test.values[0]), 112.5, 0.02 * 112.5);
    EXPECT_NEAR(Units(r.test.values[1]), 75.0, 0.02 * 75.0);
}

TEST_F(MxknRunTest, MinuteVentilationHasNoAnalysis)
{
    mxkn->Load(TidalBreaths(6, 0.6, 2.0, 1.8));
    RunTest(DEVICE_KIND_MV, false);
    EXPECT_EQ(recorder().Outcomes(), (std::vector<int>{FLOWGATE_STARTED, REALTIME_STREAMING,
                                                      REALTIME_TOO_FEW_BREATHS, REALTIME_ENDED}));
}

TEST_F(MxknRunTest, PatientDataSendsNothingToTheDevice)
{
    ASSERT_EQ(CheckConnect(), 1);
    device->clearRequests();
    DEVICE_PATIENT patient{};
    patient.standard = 2;
    patient.age = 40;
    patient.height = 170;
    patient.weight = 70;
    EXPECT_EQ(SetPatInfo(patient), 0);
    EXPECT_TRUE(device->requests().empty());
}

TEST_F(MxknRunTest, ModelCommandsForFactorsProductAndCalibration)
{
    ASSERT_EQ(CheckConnect(), 1);
    // Bit 7 of the low byte of the first factor and of both bytes of the
    // second travel in the high-bits byte.
    int expiration = 1000, inspiration = 0x80C8;
    ASSERT_EQ(SetScaler(1, &expiration, &inspiration), 1);
    const Bytes write = device->requests(0x8F).at(0);
    EXPECT_EQ(Bytes(write.begin(), write.begin() + 6), (Bytes{0x8F, 0x0D, 0x68, 0x03, 0x48, 0x00}));
    EXPECT_EQ(device->state().expirationFactor, 1000);
    EXPECT_EQ(device->state().inspirationFactor, 0x80C8);
    expiration = inspiration = 0;
    ASSERT_EQ(SetScaler(0, &expiration, &inspiration), 1);
    EXPECT_EQ(expiration, 1000);
    EXPECT_EQ(inspiration, 0x80C8);

    PRODUCT_INFO product;
    std::memset(&product, 0x55, sizeof product);
    ASSERT_EQ(GetProduct(&product), 1);
    EXPECT_EQ(product.productId, 0);
    EXPECT_STREQ(product.version, "\xB8\xC3\xBB\xFA\xC6\xF7\xB2\xBB\xD6\xA7\xB3\xD6");
    int y, mo, d, h, mi, s, ms;
    EXPECT_EQ(GetDevTime(&y, &mo, &d, &h, &mi, &s, &ms), 0);
    EXPECT_EQ(SetDevTime(2020, 1, 1, 0, 0, 0, 0), 0);
    EXPECT_EQ(device->requestCount(0x81) + device->requestCount(0x83) + device->requestCount(0x89), 0);

    // Calibration: the device's state s comes back as s + 1.
    device->configure([](SimDeviceState& state) { state.calibrationStates = {0, 2}; });
    static std::vector<int> codes;
    codes.clear();
    ASSERT_EQ(StartScaler([](int code) { codes.push_back(code); }, 3), 1);
    ASSERT_TRUE(device->waitForRequests(0x8B, 1, 5000)); // the stop at the end
    CloseDevice();
    EXPECT_EQ(codes, (std::vector<int>{FLOWGATE_STARTED, 40, 34}));
    EXPECT_EQ(device->requests(0x8A).at(0)[1], 3);
    EXPECT_EQ(device->badChecksums(), 0);
}

} // namespace
