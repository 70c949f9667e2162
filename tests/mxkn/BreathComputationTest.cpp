// The breath computations of the raw-stream model as plain functions: BTPS
// factors, lung age, the integer results, and the end-of-test analysis on
// breath logs of known breathing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "MxknBreath.h"

using namespace mxkn;

namespace {

// ---- BTPS and lung age ----------------------------------------------------------

struct BtpsCase {
    bool btps;
    int temperature;
    double factor;
};

class BtpsFactorTest : public ::testing::TestWithParam<BtpsCase> {};

TEST_P(BtpsFactorTest, FollowsTheWaterVapourEquation)
{
    const BtpsCase c = GetParam();
    // The 5e-6 tolerance is finer than the six decimals written in the 33 °C row.
    EXPECT_NEAR(BtpsFactor(c.btps, c.temperature), c.factor, 5e-6);
}

// The 10 °C row expects the 15 °C value, and the 45 °C row expects the water vapour of 40 °C over
// 273 + 40, so the temperature is held within 15..40 before use. At 33 °C the factor is (760 −
// 38.06115) × 0.43478… / 306 = 1.025773.
INSTANTIATE_TEST_SUITE_P(
    Temperatures, BtpsFactorTest,
    ::testing::Values(BtpsCase{true, 33, 1.025773},                   // PH2O = 38.06115
                      BtpsCase{true, 15, 1.0 * (760 - (9.993 - 0.3952 * 15 + 0.03775 * 225)) * 0.43478260869565216 / 288},
                      BtpsCase{true, 10, 1.0 * (760 - (9.993 - 0.3952 * 15 + 0.03775 * 225)) * 0.43478260869565216 / 288},
                      BtpsCase{true, 45, 1.0 * (760 - (9.993 - 0.3952 * 40 + 0.03775 * 1600)) * 0.43478260869565216 / 313},
                      BtpsCase{false, 33, 1.0}, BtpsCase{false, 5, 1.0}, BtpsCase{false, 60, 1.0}));

TEST(CorrectFactor, RoundsTheCorrectedFactorToTheNearestWholeNumber)
{
    EXPECT_EQ(CorrectFactor(120, BtpsFactor(true, 33)), 123);  // 123.09
    EXPECT_EQ(CorrectFactor(1000, BtpsFactor(true, 33)), 1026); // 1025.77
    EXPECT_EQ(CorrectFactor(1000, BtpsFactor(false, 33)), 1000);
    // At 15 °C the factor is 747.44125 × 0.43478… / 288 ≈ 1.128383, and 65535 × 1.128383 ≈
    // 73948.6, which rounds up. The corrected value is rounded rather than truncated, and it needs
    // a full int.
    EXPECT_EQ(CorrectFactor(65535, BtpsFactor(true, 15)), 73949); // wider than the 16 bits it came in
}

struct LungAgeCase {
    int sex;
    int height;
    double fev1;
    int years;
};

class LungAgeTest : public ::testing::TestWithParam<LungAgeCase> {};

TEST_P(LungAgeTest, IsTruncatedToWholeYears)
{
    const LungAgeCase c = GetParam();
    // Fractional years are dropped rather than rounded, so 34.97 gives 34, and a negative age
    // keeps its sign.
    EXPECT_EQ(LungAge(c.sex, c.height, c.fev1), c.years);
}

INSTANTIATE_TEST_SUITE_P(Patients, LungAgeTest,
                         ::testing::Values(LungAgeCase{0, 170, 3.5, 43},   // 43.34
                                           LungAgeCase{0, 180, 3.0, 70},   // 70.26
                                           LungAgeCase{1, 160, 2.8, 34},   // 34.97
                                           LungAgeCase{2, 165, 2.5, 53},   // any sex but 0: female, 53.98
                                           LungAgeCase{0, 150, 5.0, -26})); // toward zero

TEST(DeviceInt, TruncatesAndTurnsWhatCannotBeAnIntIntoZero)
{
    EXPECT_EQ(DeviceInt(344.9999), 344);
    EXPECT_EQ(DeviceInt(-2.9), -2);
    EXPECT_EQ(DeviceInt(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(DeviceInt(std::numeric_limits<double>::infinity()), 0);
    EXPECT_EQ(DeviceInt(-std::numeric_limits<double>::infinity()), 0);
    // 3e9 is past INT32_MAX (2147483647), so it is treated like NaN and gives 0 rather than a
    // wrapped value.
    EXPECT_EQ(DeviceInt(3e9), 0);
    // Ratio gives 0 whenever the quotient is not finite: a zero divisor, 0/0, and 1e308/1e-308,
    // which overflows to infinity.
    EXPECT_EQ(Ratio(1.0, 0.0), 0.0);
    EXPECT_EQ(Ratio(0.0, 0.0), 0.0);
    EXPECT_EQ(Ratio(1e308, 1e-308), 0.0);
}

// ---- Integer results --------------------------------------------------------------

BREATH_RECORD ForcedBreath()
{
    // Every value is a multiple of 1/8 and exact in a float, so the integers expected below follow
    // from plain decimal arithmetic. Lung age is a member of its own, not an indexed field.
    BREATH_RECORD b;
    b[kFvc] = 4.5f;
    b[kFev05] = 2.5f;
    b[kFev1] = 3.75f;
    b[kFev3] = 4.25f;
    b[kFev6] = 4.5f;
    b[kPef] = 7.5f;
    b[kFef25] = 5.625f;
    b[kFef50] = 3.75f;
    b[kFef75] = 1.875f;
    b[kFef2575] = 3.5f;
    b[kFet] = 5.875f;
    b[kEvolMl] = 120.0f;
    b.lungAge = 43;
    b[kFivc] = 4.25f;
    b[kFiv1] = 3.0f;
    b[kPif] = 5.5f;
    b[kFif25] = 4.0f;
    b[kFif50] = 2.75f;
    b[kFif75] = 1.5f;
    b[kFif2575] = 2.625f;
    b[kMvv] = 131.25f;
    b[kVc] = 4.5f;
    return b;
}

TEST(BreathToValues, ForcedBreathGivesItsThirtyValuesInTheirOrder)
{
    // Zeroed, so slots past the returned count read as 0.
    int32_t values[DEVICE_TEST_MAX_VALUES] = {};
    ASSERT_EQ(BreathToValues(DEVICE_KIND_FVC, ForcedBreath(), values), 30);
    // Volumes and flows are sent ×100 and truncated (FEF25 5.625 → 562). Ratios are sent as
    // percent ×100, truncated (2.5/4.5 = 55.55 % → 5555). FET is sent ×100000 (5.875 → 587500),
    // and EVOL mL and lung age ×100. FIVC % is FIVC/FVC, and FIV1 % is FIV1/FIVC (3/4.25 = 70.58 %
    // → 7058).
    const int32_t expected[30] = {
        450,    250,  5555, 375,  8333, 8823, 425, 9444, 450, 10000, // FVC FEV0.5 % FEV1 % %FIVC FEV3 % FEV6 %
        750,    562,  375,  187,  350,                                // PEF FEF25 FEF50 FEF75 FEF25-75
        587500, 12000, 4300,                                          // FET, EVOL mL, lung age
        425,    9444, 300,  7058, 550, 400, 275, 150, 262,            // FIVC % FIV1 % PIF FIF25 FIF50 FIF75 FIF25-75
        13125,  8333, 8333};                                          // MVV(cal), FEV1/VC, FEV1/FEV6
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(values[i], expected[i]) << "value " << i;
}

// Values whose nearest float lies just below the decimal keep their last digit.
TEST(BreathToValues, DecimalValuesOfTheFloatFieldsKeepTheirLastDigit)
{
    struct Case {
        float fvc, fev1, fet;
        int32_t fvcValue, fev1Value, ratioValue, fetValue;
    };
    // 2.8f is stored as about 2.7999999, so truncating float × 100 would give 279. The expected
    // 280, and 115000 for 1.15f, require the conversion to work from the float's shortest decimal
    // digits.
    const Case cases[] = {
        {4.35f, 2.8f, 5.87654f, 435, 280, 6436, 587654}, // 2.8 / 4.35 = 64.367 %
        {4.0f, 2.8f, 1.15f, 400, 280, 7000, 115000},     // 70.00 %, not 69.99 %
        {2.01f, 0.29f, 6.0f, 201, 29, 1442, 600000},
    };
    for (const Case& c : cases) {
        BREATH_RECORD b;
        b[kFvc] = c.fvc;
        b[kFev1] = c.fev1;
        b[kFet] = c.fet;
        // MVV is set to FEV1 × 35, the relation the forced analysis stores. Only values 0, 3, 4
        // and 15 are checked.
        b[kMvv] = c.fev1 * 35.0f;
        int32_t values[30];
        BreathToValues(DEVICE_KIND_FVC, b, values);
        EXPECT_EQ(values[0], c.fvcValue) << c.fvc;
        EXPECT_EQ(values[3], c.fev1Value) << c.fev1;
        EXPECT_EQ(values[4], c.ratioValue) << c.fev1 << " / " << c.fvc;
        EXPECT_EQ(values[15], c.fetValue) << c.fet;
    }

    PhaseResults r{};
    r[12] = 0.123f; // back-extrapolated volume, L
    BREATH_RECORD b;
    StoreExpiration(b, r);
    // 0.123f × 1000 is not exactly 123 in float, yet the stored field equals 123.0f, so EVOL is
    // rounded to whole millilitres.
    EXPECT_EQ(b[kEvolMl], 123.0f);
}

TEST(BreathToValues, ZeroDivisorsGiveZeroRatios)
{
    BREATH_RECORD empty;
    int32_t values[30];
    // A default record gives 0 for every value, ratios included, not NaN or garbage.
    ASSERT_EQ(BreathToValues(DEVICE_KIND_FVC, empty, values), 30);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(values[i], 0) << "value " << i;

    BREATH_RECORD noInspiration = ForcedBreath();
    noInspiration[kFivc] = 0.0f;
    noInspiration[kFiv1] = 0.0f;
    BreathToValues(DEVICE_KIND_FVC, noInspiration, values);
    EXPECT_EQ(values[5], 0);  // FEV1/FIVC
    EXPECT_EQ(values[21], 0); // FIV1/FIVC
    // FEV1/FVC keeps 8333 because only the inspiratory divisors were zeroed.
    EXPECT_EQ(values[4], 8333);
}

TEST(BreathToValues, VcAndMvvAndCounts)
{
    BREATH_RECORD b;
    // Field i holds i + 0.25, so each sent value reads back as its field index × 100 + 25.
    for (int field = 0; field <= 14; ++field)
        b[field] = static_cast<float>(field) + 0.25f;
    b[kMvv] = 112.5f;
    int32_t values[DEVICE_TEST_MAX_VALUES] = {};
    ASSERT_EQ(BreathToValues(DEVICE_KIND_VC, b, values), 14);
    const int fields[14] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14}; // ttot is not sent
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(values[i], fields[i] * 100 + 25) << "value " << i;

    // MVV sends two values: kMvv, 112.5 → 11250, then field 8, 8.25 → 825.
    ASSERT_EQ(BreathToValues(DEVICE_KIND_MVV, b, values), 2);
    EXPECT_EQ(values[0], 11250);
    EXPECT_EQ(values[1], 825);

    EXPECT_EQ(ValueCount(DEVICE_KIND_FVC), 30);
    EXPECT_EQ(ValueCount(DEVICE_KIND_VC), 14);
    EXPECT_EQ(ValueCount(DEVICE_KIND_MVV), 2);
    // MV has a value count of 2, though AnalyseTest has no analysis for it.
    EXPECT_EQ(ValueCount(DEVICE_KIND_MV), 2);
    // An unknown kind writes nothing and returns 0.
    EXPECT_EQ(BreathToValues(0, b, values), 0);
}

TEST(StoreExpiration, TakesThePhaseResultsIntoTheirFields)
{
    PhaseResults r{};
    // With r[i] = 1 + i, each stored field shows its source index. r[6] (7.0) is taken by neither
    // phase.
    for (int i = 0; i < kPhaseResultCount; ++i)
        r[static_cast<std::size_t>(i)] = 1.0f + static_cast<float>(i);
    r[12] = 0.1234f;  // back-extrapolated volume, L
    r[13] = 41.6f;    // time to peak, ms
    BREATH_RECORD b;
    StoreExpiration(b, r);
    StoreInspiration(b, r);
    EXPECT_EQ(b[kFvc], 1.0f);
    EXPECT_EQ(b[kFev05], 2.0f);
    EXPECT_EQ(b[kFev1], 3.0f);
    EXPECT_EQ(b[kFev3], 4.0f);
    EXPECT_EQ(b[kFev6], 5.0f);
    EXPECT_EQ(b[kPef], 6.0f);
    EXPECT_EQ(b[kFef25], 8.0f);
    EXPECT_EQ(b[kFef50], 9.0f);
    EXPECT_EQ(b[kFef75], 10.0f);
    EXPECT_EQ(b[kFef2575], 11.0f);
    EXPECT_EQ(b[kFet], 12.0f);
    // 0.1234 L becomes 123.4 mL, which is stored as 123.
    EXPECT_EQ(b[kEvolMl], 123.0f);
    // 41.6 ms becomes 42, so peak time is rounded, not truncated.
    EXPECT_EQ(b.peakTimeMs, 42);
    // The inspiration takes the same indices as the expiration: 0, 2, 5 and 7 to 10.
    EXPECT_EQ(b[kFivc], 1.0f);
    EXPECT_EQ(b[kFiv1], 3.0f);
    EXPECT_EQ(b[kPif], 6.0f);
    EXPECT_EQ(b[kFif25], 8.0f);
    EXPECT_EQ(b[kFif50], 9.0f);
    EXPECT_EQ(b[kFif75], 10.0f);
    EXPECT_EQ(b[kFif2575], 11.0f);
}

// ---- Breath logs of known breathing -------------------------------------------------

constexpr int kSamplesPerPhase = 100;
// Sample timestamps are seconds × 100000, the same scale at which FET is sent.
constexpr double kTicksPerSecond = 100000.0;

// Builds a run's log as the stream would: samples evenly spaced in time, the
// phase results (only the volume matters here) at each phase end.
class LogBuilder {
public:
    explicit LogBuilder(double startSeconds = 0.0) : seconds(startSeconds) {}

    // Begins a new breath and stores its expiration. Only Inspiration appends the breath, so an
    // Expiration alone stays open until KeepUnfinishedBreath or the next BeginBreath.
    LogBuilder& Expiration(double litres, double duration, double fev1 = 0.0)
    {
        log.BeginBreath();
        log.Current().expirationSamples = Phase(duration, true);
        PhaseResults r{};
        r[0] = static_cast<float>(litres);
        r[2] = static_cast<float>(fev1);
        StoreExpiration(log.Current(), r);
        return *this;
    }
    LogBuilder& Inspiration(double litres, double duration)
    {
        log.Current().inspirationSamples = Phase(duration, false);
        PhaseResults r{};
        r[0] = static_cast<float>(litres);
        StoreInspiration(log.Current(), r);
        log.AppendCurrent();
        return *this;
    }
    LogBuilder& Breath(double expired, double inspired, double tE, double tI)
    {
        return Expiration(expired, tE).Inspiration(inspired, tI);
    }
    LogBuilder& Tidal(int count, double litres = 0.5, double tE = 2.0, double tI = 1.6)
    {
        for (int i = 0; i < count; ++i)
            Breath(litres, litres, tE, tI);
        return *this;
    }

    BreathLog log;

private:
    // Sample k falls at k/100 of the phase, so the first sample comes one interval after the phase
    // starts and the last lands exactly at its end. Times run on across phases and are rounded to
    // whole ticks. For example, a 0.4 s phase has a 0.004 s interval. The returned count becomes
    // the phase's sample total.
    int Phase(double duration, bool expiration)
    {
        for (int k = 1; k <= kSamplesPerPhase; ++k)
            log.AddSample(static_cast<int32_t>(std::llround((seconds + duration * k / kSamplesPerPhase) * kTicksPerSecond)),
                          expiration);
        seconds += duration;
        return kSamplesPerPhase;
    }

    double seconds;
};

GATHER_PARAM RunOf(int kind, int sex = 0, int height = 170)
{
    // The fields follow RunOf's arguments, with sex before height.
    return GATHER_PARAM{0, kind, sex, height};
}

TEST(AnalyseForcedTest, BestBreathHasTheLargestFev1PlusFvcAndTheFirstOfEquals)
{
    LogBuilder b;
    b.Expiration(4.0, 3.0, 3.0).Inspiration(3.75, 2.0);   // 7.0
    b.Expiration(4.25, 3.0, 3.5).Inspiration(4.375, 2.0); // 7.75
    b.Expiration(4.5, 3.0, 3.25).Inspiration(4.0, 2.0);   // 7.75, later
    // Breaths 1 and 2 tie at FEV1 + FVC = 7.75, and the index of the earlier one is returned.
    EXPECT_EQ(b.log.AnalyseTest(RunOf(DEVICE_KIND_FVC, 0, 170)), 1);
    const BREATH_RECORD& best = b.log.BreathList()[1];
    EXPECT_FLOAT_EQ(best[kVc], 4.375f); // the larger of FVC and FIVC
    EXPECT_FLOAT_EQ(best[kMvv], 3.5f * 35.0f);
    // The lung age comes from sex 0, 170 cm and FEV1 3.5 L, the 43.34 case of LungAgeTest.
    EXPECT_EQ(best.lungAge, 43);
    // Each phase is 100 samples, so breath 1 spans samples 200..399, with the end inclusive.
    const SampleRange range = b.log.ResultRange(DEVICE_KIND_FVC, 1);
    EXPECT_EQ(range.start, 2 * kSamplesPerPhase);
    EXPECT_EQ(range.end, 4 * kSamplesPerPhase - 1);
}

TEST(AnalyseForcedTest, NoBreathIsTooFew)
{
    LogBuilder b;
    // An empty log returns kTooFewBreaths instead of a breath index.
    EXPECT_EQ(b.log.AnalyseTest(RunOf(DEVICE_KIND_FVC)), kTooFewBreaths);
}

TEST(AnalyseForcedTest, AnExpirationWithoutInspirationIsKeptAtTheEnd)
{
    LogBuilder b;
    b.Expiration(3.9, 3.0, 3.1);
    b.log.KeepUnfinishedBreath();
    ASSERT_EQ(b.log.BreathList().size(), 1u);
    EXPECT_EQ(b.log.AnalyseTest(RunOf(DEVICE_KIND_FVC)), 0);
    // With no inspiration, VC comes from FVC alone.
    EXPECT_FLOAT_EQ(b.log.BreathList()[0][kVc], 3.9f);

    LogBuilder nothing;
    // With no breath begun, keeping it appends nothing.
    nothing.log.KeepUnfinishedBreath();
    EXPECT_TRUE(nothing.log.BreathList().empty());
}

TEST(AnalyseMvvTest, ExpiredVolumeAndBreathsPerMinuteOverTheBreaths)
{
    // Two seconds of waiting, then 15 breaths of 1.5 L in 12 s.
    LogBuilder b(2.0);
    b.Tidal(15, 1.5, 0.4, 0.4);
    b.Expiration(1.0, 0.4);  // no inspiration: not counted
    b.log.KeepUnfinishedBreath();
    ASSERT_EQ(b.log.AnalyseTest(RunOf(DEVICE_KIND_MVV)), 0);
    const BREATH_RECORD& result = b.log.BreathList()[0];
    // The first sample is at 2.004 s and the last at 14.0 s, a span of 11.996 s. That gives MVV ≈
    // 1350 / 11.996 ≈ 112.54 and 900 / 11.996 ≈ 75.03 breaths per minute.
    const double span = 12.0 - 0.4 / kSamplesPerPhase; // first sample to last sample of the 15 breaths
    EXPECT_NEAR(result[kMvv], 15 * 1.5 * 60.0 / span, 1e-3);
    EXPECT_NEAR(result[kRr], 15 * 60.0 / span, 1e-3);
    // The range still runs through the kept expiration's samples 3000..3099, though its volume is
    // not counted.
    EXPECT_EQ(b.log.ResultRange(DEVICE_KIND_MVV, 0).end, 31 * kSamplesPerPhase - 1);
}

// An expiration that ends and is followed by another expiration is begun again:
// it has no breath of its own, but its samples come before the next breath's.
TEST(BreathLogRanges, AnExpirationBegunAgainStaysCountedBeforeTheNextBreath)
{
    LogBuilder b;
    b.Tidal(1, 1.5, 0.4, 0.4);
    b.Expiration(0.2, 0.4); // begun again
    b.Breath(4.0, 3.5, 3.0, 2.0).Tidal(1, 1.5, 0.4, 0.4);
    ASSERT_EQ(b.log.BreathList().size(), 3u);
    const SampleRange best = b.log.ResultRange(DEVICE_KIND_FVC, 1);
    // Breath 1 starts at sample 300, after samples 200..299 of the begun-again expiration, which
    // belong to no breath.
    EXPECT_EQ(best.start, 3 * kSamplesPerPhase);
    EXPECT_EQ(best.end, 5 * kSamplesPerPhase - 1);
    EXPECT_EQ(b.log.ResultRange(DEVICE_KIND_MVV, 0).end, 7 * kSamplesPerPhase - 1);

    // The ventilation runs to the last sample of the breaths.
    ASSERT_EQ(b.log.AnalyseTest(RunOf(DEVICE_KIND_MVV)), 0);
    // The begun-again expiration's 0.4 s lies inside the span, but only three breaths are counted:
    // 180 / 6.996 ≈ 25.73 per minute.
    const double span = 0.4 + 0.4 + 0.4 + 3.0 + 2.0 + 0.4 + 0.4 - 0.4 / kSamplesPerPhase;
    EXPECT_NEAR(b.log.BreathList()[0][kRr], 3 * 60.0 / span, 1e-3);
}

TEST(AnalyseMvvTest, FewerThanTwoBreathsOrNoSecondInspirationIsTooFew)
{
    LogBuilder one;
    one.Tidal(1, 1.5, 0.4, 0.4);
    EXPECT_EQ(one.log.AnalyseTest(RunOf(DEVICE_KIND_MVV)), kTooFewBreaths);

    LogBuilder open;
    open.Tidal(1, 1.5, 0.4, 0.4).Expiration(1.5, 0.4);
    open.log.KeepUnfinishedBreath();
    // The second breath has only an expiration, so there are not two complete breaths.
    EXPECT_EQ(open.log.AnalyseTest(RunOf(DEVICE_KIND_MVV)), kTooFewBreaths);
}

TEST(AnalyseMvTest, HasNoAnalysis)
{
    LogBuilder b;
    b.Tidal(6);
    // Even six complete breaths give kTooFewBreaths for MV.
    EXPECT_EQ(b.log.AnalyseTest(RunOf(DEVICE_KIND_MV)), kTooFewBreaths);
}

// ---- Tidal breaths and the slow vital capacity ---------------------------------------

TEST(CheckTidalBreaths, FourSmoothBreathsInARow)
{
    LogBuilder b;
    b.Tidal(3);
    EXPECT_FALSE(b.log.CheckTidalBreaths());
    b.Tidal(1);
    // The fourth even breath makes the check pass, and VcReady then reports true.
    EXPECT_TRUE(b.log.CheckTidalBreaths());
    EXPECT_TRUE(b.log.VcReady());
}

TEST(CheckTidalBreaths, AnUnevenBreathStartsTheCountAgainAndIsNotCounted)
{
    LogBuilder b;
    b.Tidal(2).Breath(1.2, 1.2, 2.0, 1.6).Tidal(3);
    // The breath after the big one is only the new reference.
    EXPECT_FALSE(b.log.CheckTidalBreaths());
    b.Tidal(1);
    // The four breaths after the reference are needed, and the 0.55 L, 3.6 s breath is the fourth
    // of them.
    EXPECT_FALSE(b.log.CheckTidalBreaths());
    EXPECT_FALSE(b.log.VcReady());
    b.Tidal(1, 0.55, 2.1, 1.5); // within half to one and a half of the others
    EXPECT_TRUE(b.log.CheckTidalBreaths());

    LogBuilder slow;
    slow.Tidal(2).Breath(0.5, 0.5, 6.0, 5.0).Tidal(3);
    // An 11 s breath against 3.6 s is uneven by its time alone, at the same 0.5 L.
    EXPECT_FALSE(slow.log.CheckTidalBreaths());
}

struct VcCase {
    const char* name;
    std::function<void(LogBuilder&)> manoeuvre;
    // In every case vc = ic + erv and irv = ic − 0.5, the tidal volume.
    double vc, ic, erv, irv, evc, ivc;
};

class BreathCyclesTest : public ::testing::TestWithParam<VcCase> {};

TEST_P(BreathCyclesTest, GivesTheVolumesAndTheTidalTimes)
{
    const VcCase c = GetParam();
    LogBuilder b;
    b.Tidal(4);
    c.manoeuvre(b);
    ASSERT_TRUE(b.log.CheckTidalBreaths());
    ASSERT_EQ(b.log.AnalyseTest(RunOf(DEVICE_KIND_VC)), 0);
    const BREATH_RECORD& r = b.log.BreathList()[0];
    EXPECT_NEAR(r[kVc], c.vc, 1e-5);
    EXPECT_NEAR(r[kIc], c.ic, 1e-5);
    EXPECT_NEAR(r[kErv], c.erv, 1e-5);
    EXPECT_NEAR(r[kIrv], c.irv, 1e-5);
    EXPECT_NEAR(r[kEvc], c.evc, 1e-5);
    EXPECT_NEAR(r[kIvc], c.ivc, 1e-5);
    EXPECT_NEAR(r[kTv], 0.5, 1e-5);
    // The first expiration of the run is timed from its first sample.
    const double tE = 2.0 - 2.0 / kSamplesPerPhase / 4;
    // tE is the mean over the four tidal breaths. The first expiration loses one 0.02 s interval,
    // so (1.98 + 3 × 2.0) / 4 = 1.995 s.
    EXPECT_NEAR(r[kTe], tE, 1e-4);
    EXPECT_NEAR(r[kTi], 1.6, 1e-4);
    EXPECT_NEAR(r[kTtot], tE + 1.6, 1e-4);
    // 60 / 3.595 ≈ 16.69 breaths per minute.
    EXPECT_NEAR(r[kRr], 60.0 / (tE + 1.6), 1e-3);
    EXPECT_NEAR(r[kVe], 0.5 * 60.0 / (tE + 1.6), 1e-3);
    EXPECT_NEAR(r[kTvTi], 0.5 / 1.6, 1e-4);
    EXPECT_NEAR(r[kTiTe], 1.6 / tE, 1e-4);
    EXPECT_NEAR(r[kTiTtot], 1.6 / (tE + 1.6), 1e-4);
}

// Case 1: erv = 1.7 − 0.5 = 1.2 and ic = 4.0 − 1.2 = 2.8, with the single 4.0 L inspiration as
// ivc. Case 2: ic is 2.8 from the first breath, evc is 4.0, and erv = 4.0 − 2.8. Case 3 builds vc
// from 1.2 + 2.8 across two breaths, so no single phase gives evc or ivc.
INSTANTIATE_TEST_SUITE_P(
    Manoeuvres, BreathCyclesTest,
    ::testing::Values(
        // Out to the residual volume, then in to total lung capacity.
        VcCase{"ExpiratoryThenInspiratory", [](LogBuilder& b) { b.Breath(1.7, 4.0, 3.0, 3.0).Tidal(1); },
               4.0, 2.8, 1.2, 2.3, 0.0, 4.0},
        // In to total lung capacity, then all the way out.
        VcCase{"InspiratoryThenExpiratory",
               [](LogBuilder& b) { b.Breath(0.5, 2.8, 2.0, 3.0).Breath(4.0, 1.7, 4.0, 2.0); },
               4.0, 2.8, 1.2, 2.3, 4.0, 0.0},
        // Out to the residual volume and back to tidal breathing; the
        // inspiratory capacity from a later breath.
        VcCase{"FromSeparateBreaths",
               [](LogBuilder& b) { b.Breath(1.7, 1.7, 3.0, 2.0).Breath(0.5, 2.8, 2.0, 3.0).Tidal(1); },
               4.0, 2.8, 1.2, 2.3, 0.0, 0.0}),
    [](const ::testing::TestParamInfo<VcCase>& info) { return std::string(info.param.name); });

TEST(BreathCyclesTest, NoMaximalBreathAfterTheTidalOnesFails)
{
    LogBuilder b;
    b.Tidal(9);
    ASSERT_TRUE(b.log.CheckTidalBreaths());
    // Nine even breaths pass the check, but no larger breath follows, so the analysis fails and
    // kTv is left 0.
    EXPECT_EQ(b.log.AnalyseTest(RunOf(DEVICE_KIND_VC)), kVcFailed);
    EXPECT_EQ(b.log.BreathList()[0][kTv], 0.0f);
}

TEST(BreathCyclesTest, WithoutFourTidalBreathsThereIsNoVc)
{
    LogBuilder b;
    b.Tidal(3).Breath(1.7, 4.0, 3.0, 3.0);
    EXPECT_FALSE(b.log.CheckTidalBreaths());
    EXPECT_EQ(b.log.AnalyseTest(RunOf(DEVICE_KIND_VC)), kNoTidalBreaths);
    // When the tidal check fails, the range covers all four breaths, samples 0..799.
    EXPECT_EQ(b.log.ResultRange(DEVICE_KIND_VC, 0).end, 8 * kSamplesPerPhase - 1);
}

} // namespace
