/*
 * Turns a run of raw timestamp samples and the breaths cut from it into device results. BreathLog
 * collects samples and breath records during a run and finds each breath's samples by adding up
 * skipped and counted samples, then times phases from the timestamps. CheckTidalBreaths looks for
 * four similar breaths, which the VC analysis needs before it runs. AnalyseTest then picks or
 * computes the result breath, and BreathToValues scales its floats into the integer values a
 * device record carries. The free helpers give BTPS correction, lung age and conversions to int
 * that never overflow.
 */
#include "MxknBreath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mxkn {
namespace {

// Each timestamp tick is 10 microseconds; StampSeconds multiplies tick differences by it.
constexpr double kTickSeconds = 0.00001;
// Consecutive similar breaths that make up a tidal run, and the number of breaths averaged for
// tidal volume and times.
constexpr int kTidalBreathsNeeded = 4;
// The cycle search stops after more than this many misses, that is on the eleventh.
constexpr int kCycleMissLimit = 10;
// An inspired volume below this counts as no inspiration.
constexpr float kNoInspiration = 1e-14f;
// Estimated MVV is FEV1 times 35: an FEV1 of 3.2 L gives 112 L/min.
constexpr double kMvvPerFev1 = 35.0;

// r0 .. r13
enum PhaseResult : int {
    kRVolume = 0,
    kRVolume05 = 1,
    kRVolume1 = 2,
    kRVolume3 = 3,
    kRVolume6 = 4,
    kRPeakFlow = 5,
    kRFlow25 = 7,
    kRFlow50 = 8,
    kRFlow75 = 9,
    kRFlow2575 = 10,
    kRTime = 11,
    kRBackVolume = 12,
    kRPeakTime = 13,
};

// Negative counts become 0, so sums of sample positions never wrap around.
std::size_t Count(int samples) { return static_cast<std::size_t>(std::max(0, samples)); }

bool Within(double value, double reference)
{
    // Inclusive band of plus or minus half: a reference of 2.0 accepts 1.0 to 3.0; a reference of
    // 0 accepts only 0.
    return value >= 0.5 * reference && value <= 1.5 * reference;
}

// A field times a scale, rounded to a 32-bit float as the fields are, then
// truncated: 4.35f gives 435 hundredths, where the exact product 434.99999...
// would lose one.
int32_t Scaled(float value, float scale) { return DeviceInt(value * scale); }

// 1.234 L gives 123.
int32_t Hundredths(float value) { return Scaled(value, 100.0f); }

// Hundredths of a percentage: a ratio times 10000; 0 for a zero divisor.
int32_t PercentHundredths(float numerator, float denominator)
{
    // 3.0 over 4.0 gives 7500, that is 75.00 percent.
    return denominator == 0.0f ? 0 : Scaled(numerator / denominator, 10000.0f);
}

} // namespace

void StoreExpiration(BREATH_RECORD& breath, const PhaseResults& r)
{
    breath[kFvc] = r[kRVolume];
    breath[kFev05] = r[kRVolume05];
    breath[kFev1] = r[kRVolume1];
    breath[kPef] = r[kRPeakFlow];
    breath[kFef25] = r[kRFlow25];
    breath[kFef75] = r[kRFlow75];
    breath[kFef2575] = r[kRFlow2575];
    breath[kFef50] = r[kRFlow50];
    breath[kFev6] = r[kRVolume6];
    breath[kFev3] = r[kRVolume3];
    breath[kFet] = r[kRTime];
    // The back volume is scaled by 1000 and truncated; the peak time is rounded to the nearest
    // whole.
    breath[kEvolMl] = static_cast<float>(Scaled(r[kRBackVolume], 1000.0f));
    breath.peakTimeMs = DeviceInt(std::round(static_cast<double>(r[kRPeakTime])));
}

void StoreInspiration(BREATH_RECORD& breath, const PhaseResults& r)
{
    // Inspiration has no half-second or three- and six-second volumes to store.
    breath[kFivc] = r[kRVolume];
    breath[kFiv1] = r[kRVolume1];
    breath[kPif] = r[kRPeakFlow];
    breath[kFif25] = r[kRFlow25];
    breath[kFif75] = r[kRFlow75];
    breath[kFif2575] = r[kRFlow2575];
    breath[kFif50] = r[kRFlow50];
}

double BtpsFactor(bool btps, int temperature)
{
    if (!btps)
        return 1.0;
    // Temperatures outside 15 to 40 are clamped first; at 20 the factor is about 1.102.
    const double t = std::clamp(temperature, 15, 40);
    const double waterPressure = 9.993 - 0.3952 * t + 0.03775 * t * t;
    return (760.0 - waterPressure) * 0.43478260869565216 / (t + 273.0);
}

int CorrectFactor(int factor, double btpsFactor)
{
    // Rounds to the nearest whole: 100 times 1.102 gives 110.
    return DeviceInt(std::round(static_cast<double>(factor) * btpsFactor));
}

int LungAge(int sex, int height, double fev1)
{
    // Sex 0 uses the first formula and any other value the second; sex 0, height 170 and FEV1 3.0
    // give 58.96, truncated to 58.
    const double years = sex == 0 ? 1.12992187 * height - 31.25 * fev1 - 39.375
                                  : 1.40157556 * height - 40.0 * fev1 - 77.28;
    return DeviceInt(years);
}

int DeviceInt(double value)
{
    // NaN, infinities and values outside int give 0 instead of an undefined conversion; others
    // truncate toward zero, so -2.7 gives -2.
    if (!std::isfinite(value))
        return 0;
    const double whole = std::trunc(value);
    if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(whole);
}

double Ratio(double numerator, double denominator)
{
    // A zero divisor or a quotient that overflows gives 0.
    if (denominator == 0.0)
        return 0.0;
    const double quotient = numerator / denominator;
    return std::isfinite(quotient) ? quotient : 0.0;
}

int ValueCount(int kind)
{
    // These counts match what BreathToValues writes for each kind.
    switch (kind) {
    case DEVICE_KIND_FVC: return 30;
    case DEVICE_KIND_VC: return 14;
    case DEVICE_KIND_MVV:
    case DEVICE_KIND_MV: return 2;
    default: return 0;
    }
}

int BreathToValues(int kind, const BREATH_RECORD& f, int32_t* values)
{
    // values must have room for ValueCount(kind) entries; the count written is returned.
    switch (kind) {
    case DEVICE_KIND_FVC: {
        const int32_t fvc[30] = {
            Hundredths(f[kFvc]),                      //  0 FVC, L
            Hundredths(f[kFev05]),                    //  1 FEV0.5, L
            PercentHundredths(f[kFev05], f[kFvc]),    //  2 FEV0.5/FVC, %
            Hundredths(f[kFev1]),                     //  3 FEV1, L
            PercentHundredths(f[kFev1], f[kFvc]),     //  4 FEV1/FVC, %
            PercentHundredths(f[kFev1], f[kFivc]),    //  5 FEV1/FIVC, %
            Hundredths(f[kFev3]),                     //  6 FEV3, L
            PercentHundredths(f[kFev3], f[kFvc]),     //  7 FEV3/FVC, %
            Hundredths(f[kFev6]),                     //  8 FEV6, L
            PercentHundredths(f[kFev6], f[kFvc]),     //  9 FEV6/FVC, %
            Hundredths(f[kPef]),                      // 10 PEF, L/s
            Hundredths(f[kFef25]),                    // 11 FEF25, L/s
            Hundredths(f[kFef50]),                    // 12 FEF50, L/s
            Hundredths(f[kFef75]),                    // 13 FEF75, L/s
            Hundredths(f[kFef2575]),                  // 14 FEF25-75, L/s
            Scaled(f[kFet], 100000.0f),               // 15 FET, 10 us
            Hundredths(f[kEvolMl]),                   // 16 EVOL, mL
            DeviceInt(f.lungAge * 100.0),             // 17 lung age, years
            Hundredths(f[kFivc]),                     // 18 FIVC, L
            PercentHundredths(f[kFivc], f[kFvc]),     // 19 FIVC/FVC, %
            Hundredths(f[kFiv1]),                     // 20 FIV1, L
            PercentHundredths(f[kFiv1], f[kFivc]),    // 21 FIV1/FIVC, %
            Hundredths(f[kPif]),                      // 22 PIF, L/s
            Hundredths(f[kFif25]),                    // 23 FIF25, L/s
            Hundredths(f[kFif50]),                    // 24 FIF50, L/s
            Hundredths(f[kFif75]),                    // 25 FIF75, L/s
            Hundredths(f[kFif2575]),                  // 26 FIF25-75, L/s
            Hundredths(f[kMvv]),                      // 27 MVV calculated from FEV1, L/min
            PercentHundredths(f[kFev1], f[kVc]),      // 28 FEV1/VC (larger of FVC, FIVC), %
            PercentHundredths(f[kFev1], f[kFev6]),    // 29 FEV1/FEV6, %
        };
        std::copy(std::begin(fvc), std::end(fvc), values);
        return 30;
    }
    case DEVICE_KIND_VC: {
        // Each VC field goes out in hundredths, in this fixed order.
        const int fields[14] = {kVc, kIc, kErv, kIrv, kEvc, kIvc, kTv, kVe, kRr, kTi, kTe, kTvTi, kTiTe, kTiTtot};
        for (int i = 0; i < 14; ++i)
            values[i] = Hundredths(f[fields[i]]);
        return 14;
    }
    case DEVICE_KIND_MVV:
    case DEVICE_KIND_MV:
        // MVV and MV send the same two values, ventilation and rate.
        values[0] = Hundredths(f[kMvv]);
        values[1] = Hundredths(f[kRr]);
        return 2;
    default:
        return 0;
    }
}

// ---- BreathLog -----------------------------------------------------------------

void BreathLog::Clear()
{
    samples.clear();
    breaths.clear();
    current = BREATH_RECORD();
    tidalBreaths = {};
    tidalCount = 0;
    vcReady = false;
}

void BreathLog::AddSample(int32_t value, bool expiration)
{
    // The value is a timestamp in ticks, as StampSeconds reads it, with a flag for the phase.
    samples.push_back(RAW_SAMPLE{value, expiration ? 1 : 0});
}

void BreathLog::BeginBreath()
{
    // The samples of the breath being thrown away are carried into skippedSamples, so FirstSample
    // still finds where later breaths start.
    const int skipped = current.skippedSamples + current.SampleCount();
    current = BREATH_RECORD();
    current.skippedSamples = skipped;
}

void BreathLog::AppendCurrent()
{
    breaths.push_back(current);
    current = BREATH_RECORD();
    // The reference is taken after push_back, so it points at the stored copy.
    BREATH_RECORD& b = breaths.back();
    if (b.expirationSamples > 0 && b.inspirationSamples > 0) {
        // FET is stretched by the gap between the last expiration sample and the first inspiration
        // sample; StampSeconds gives 0 when either is missing.
        const std::size_t inspiration = FirstSample(breaths.size() - 1) + static_cast<std::size_t>(b.expirationSamples);
        b[kFet] = static_cast<float>(b[kFet] + StampSeconds(inspiration - 1, inspiration));
    }
}

void BreathLog::KeepUnfinishedBreath()
{
    // Keeps a breath that expired but never inspired, as when the run ends during expiration.
    if (current[kFvc] > 0.0f && current[kFivc] < kNoInspiration && current.expirationSamples > 0
        && current.inspirationSamples == 0)
        AppendCurrent();
}

std::size_t BreathLog::FirstSample(std::size_t breath) const
{
    std::size_t first = 0;
    // Adds the skipped samples of every breath up to this one and the full samples of those before
    // it: skipped 5 and 40 samples in breath 0, then 3 skipped, put breath 1 at 48.
    for (std::size_t i = 0; i <= breath && i < breaths.size(); ++i) {
        first += Count(breaths[i].skippedSamples);
        if (i < breath)
            first += Count(breaths[i].SampleCount());
    }
    return first;
}

std::size_t BreathLog::EndSample(std::size_t breath) const
{
    // One past the breath's last sample; breath must be a valid index.
    return FirstSample(breath) + Count(breaths[breath].SampleCount());
}

double BreathLog::StampSeconds(std::size_t from, std::size_t to) const
{
    if (from >= samples.size() || to >= samples.size())
        return 0.0;
    // The difference is taken in 64 bits, so two far-apart 32-bit stamps cannot overflow.
    const std::int64_t ticks = static_cast<std::int64_t>(samples[to].value) - samples[from].value;
    return static_cast<double>(ticks) * kTickSeconds;
}

double BreathLog::PhaseSeconds(std::size_t first, std::size_t count) const
{
    if (count == 0)
        return 0.0;
    // A phase begins when the one before it ended, at that phase's last pulse.
    const std::size_t start = first > 0 ? first - 1 : first;
    // First 10 and count 5 time the phase from sample 9 to sample 14.
    return StampSeconds(start, first + count - 1);
}

BreathLog::Shape BreathLog::ShapeOf(std::size_t breath) const
{
    const BREATH_RECORD& b = breaths[breath];
    const std::size_t offset = FirstSample(breath);
    const std::size_t expiration = Count(b.expirationSamples);
    const std::size_t inspiration = Count(b.inspirationSamples);
    // Inspiration samples follow straight after the expiration samples.
    return {b[kFvc], b[kFivc], PhaseSeconds(offset, expiration),
            PhaseSeconds(offset + expiration, inspiration)};
}

bool BreathLog::CheckTidalBreaths()
{
    tidalCount = 0;
    // At least four breaths are needed.
    if (breaths.size() <= 3)
        return false;
    Shape reference = ShapeOf(0);
    double referenceSeconds = reference.expirationSeconds + reference.inspirationSeconds;
    Shape sum{};
    for (std::size_t j = 0; j < breaths.size(); ++j) {
        const Shape s = ShapeOf(j);
        const double seconds = s.expirationSeconds + s.inspirationSeconds;
        // Breath 0 is compared with itself first, so it counts unless its volumes or time are
        // negative.
        if (Within(s.expired, reference.expired) && Within(s.inspired, reference.inspired)
            && Within(seconds, referenceSeconds)) {
            tidalBreaths[static_cast<std::size_t>(tidalCount++)] = static_cast<int>(j);
            sum = {sum.expired + s.expired, sum.inspired + s.inspired,
                   sum.expirationSeconds + s.expirationSeconds, sum.inspirationSeconds + s.inspirationSeconds};
            // After a match the reference becomes the running mean of the matched breaths; the
            // time is averaged in referenceSeconds.
            reference = {sum.expired / tidalCount, sum.inspired / tidalCount, 0.0, 0.0};
            referenceSeconds = (sum.expirationSeconds + sum.inspirationSeconds) / tidalCount;
            if (tidalCount == kTidalBreathsNeeded) {
                vcReady = true;
                return true;
            }
        } else {
            tidalCount = 0;
            tidalBreaths = {};
            vcReady = false;
            sum = Shape{};
            // After a mismatch this breath becomes the new reference but is not counted, so the
            // next run starts with the breath after it.
            reference = s;
            referenceSeconds = seconds;
        }
    }
    return false;
}

int BreathLog::AnalyseTest(const GATHER_PARAM& run)
{
    // Returns the result breath's index for FVC, 0 for a VC or MVV result stored in breath 0, or a
    // status code.
    switch (run.testKind) {
    case DEVICE_KIND_FVC: {
        const int best = BestForcedBreath();
        if (best < 0)
            return kTooFewBreaths;
        BREATH_RECORD& b = breaths[static_cast<std::size_t>(best)];
        // VC is the larger of FVC and FIVC, and MVV and lung age follow from FEV1.
        b[kVc] = std::max(b[kFvc], b[kFivc]);
        b[kMvv] = static_cast<float>(b[kFev1] * kMvvPerFev1);
        b.lungAge = LungAge(run.sex, run.height, b[kFev1]);
        return best;
    }
    case DEVICE_KIND_VC:
        if (tidalCount < kTidalBreathsNeeded)
            return kNoTidalBreaths;
        return ComputeBreathCycles() ? 0 : kVcFailed;
    case DEVICE_KIND_MVV:
        return MaximalVentilation();
    default:
        return kTooFewBreaths;
    }
}

int BreathLog::BestForcedBreath()
{
    int best = -1;
    float bestSum = 0.0f;
    for (std::size_t i = 0; i < breaths.size(); ++i) {
        const float sum = breaths[i][kFev1] + breaths[i][kFvc];
        // Best is the largest FEV1 plus FVC; ties keep the earlier breath, and no breaths give -1.
        if (best < 0 || sum > bestSum) {
            best = static_cast<int>(i);
            bestSum = sum;
        }
    }
    return best;
}

// Expired volume and breaths of the leading breaths that have an inspiration,
// per minute of their duration.
int BreathLog::MaximalVentilation()
{
    // The second breath must have an inspiration.
    if (breaths.size() < 2 || !breaths[1].HasInspiration())
        return kTooFewBreaths;
    std::size_t k = 0;
    double expired = 0.0;
    while (k < breaths.size() && breaths[k].HasInspiration())
        expired += breaths[k++][kFvc];
    const std::size_t sampleCount = EndSample(k - 1);
    // The duration runs from the first sample to the last sample of the last leading breath; 6
    // breaths over 5 s give 72 a minute, and 9 L expired gives 108 L/min.
    const double seconds = sampleCount > 0 ? StampSeconds(0, sampleCount - 1) : 0.0;
    BREATH_RECORD& out = breaths[0];
    out[kRr] = static_cast<float>(Ratio(60.0 * static_cast<double>(k), seconds));
    out[kMvv] = static_cast<float>(Ratio(60.0 * expired, seconds));
    return 0;
}

bool BreathLog::ComputeBreathCycles()
{
    const std::size_t count = breaths.size();
    const int i0 = tidalBreaths[0];
    if (count <= 3 || i0 < 0 || static_cast<std::size_t>(i0) >= count)
        return false;

    BREATH_RECORD& out = breaths[0];
    Shape tidal{};
    double tv = 0.0, erv = 0.0, irv = 0.0;
    bool ervFound = false, irvFound = false, searchOpen = true;
    // -1 first try; 0 ERV then IVC; 1 IRV then EVC; 2 from separate breaths; 3 after a miss.
    int stage = -1;
    int misses = 0;
    bool found = false;
    const std::size_t first = static_cast<std::size_t>(i0);
    // The first four breaths from the first tidal one add up tidal volumes and times. Each later
    // breath sets TV to the mean of the expired and inspired means, then looks for an expiration
    // or inspiration of at least twice its mean, whose excess over TV gives ERV or IRV.
    for (std::size_t b = first; b < count && !found; ++b) {
        const Shape s = ShapeOf(b);
        if (b < first + kTidalBreathsNeeded) {
            tidal = {tidal.expired + s.expired, tidal.inspired + s.inspired,
                     tidal.expirationSeconds + s.expirationSeconds,
                     tidal.inspirationSeconds + s.inspirationSeconds};
        } else {
            const double meanExpired = tidal.expired / kTidalBreathsNeeded;
            const double meanInspired = tidal.inspired / kTidalBreathsNeeded;
            tv = (meanExpired + meanInspired) / 2.0;
            out[kTv] = static_cast<float>(tv);
            if (searchOpen) {
                if (!ervFound && s.expired >= 2.0 * meanExpired) {
                    erv = s.expired - tv;
                    ervFound = true;
                } else if (!irvFound && s.inspired >= 2.0 * meanInspired) {
                    irv = s.inspired - tv;
                    irvFound = true;
                }
                searchOpen = !(ervFound && irvFound);
            }
        }
        if (misses > kCycleMissLimit)
            break;
        if (ervFound) {
            const double u = s.inspired;
            // First try: with TV 0.5 and ERV 1.2, an inspiration of 2.9 in the same breath meets
            // 2.7, giving IRV 1.2 and VC 2.9; after a miss, twice TV suffices.
            if (stage == -1 && u >= 3.0 * tv + erv) {
                irv = u - tv - erv;
                stage = 0;
                found = true;
            } else if (stage == 3 && u >= 2.0 * tv) {
                irv = u - tv;
                stage = 2;
                found = true;
            } else {
                ++misses;
                stage = 3;
            }
        } else if (irvFound && b + 1 < count) {
            // Once IRV is found, the next breath's expiration completes the cycle.
            const double u = breaths[b + 1][kFvc];
            if (stage == -1 && u >= 3.0 * tv + irv) {
                erv = u - tv - irv;
                stage = 1;
                found = true;
            } else if (stage == 3 && u >= 2.0 * tv) {
                erv = u - tv;
                stage = 2;
                found = true;
            } else {
                ++misses;
                stage = 3;
            }
        }
    }
    if (!found) {
        // On failure TV is cleared, so no partial result is left in breath 0.
        out[kTv] = 0.0f;
        return false;
    }

    const double vc = tv + irv + erv;
    const double tE = tidal.expirationSeconds / kTidalBreathsNeeded;
    const double tI = tidal.inspirationSeconds / kTidalBreathsNeeded;
    const double tTot = tE + tI;
    // Breaths per minute from the mean cycle: tE 2 s and tI 1.5 s give about 17.1, and VE is that
    // rate times TV.
    const double rate = Ratio(60.0, tTot);
    out[kVc] = static_cast<float>(vc);
    out[kIc] = static_cast<float>(tv + irv);
    out[kErv] = static_cast<float>(erv);
    out[kIrv] = static_cast<float>(irv);
    // IVC or EVC is reported only when the cycle was found in that order on the first try.
    out[kIvc] = stage == 0 ? static_cast<float>(vc) : 0.0f;
    out[kEvc] = stage == 1 ? static_cast<float>(vc) : 0.0f;
    out[kTe] = static_cast<float>(tE);
    out[kTi] = static_cast<float>(tI);
    out[kTtot] = static_cast<float>(tTot);
    out[kTvTi] = static_cast<float>(Ratio(tv, tI));
    out[kTiTe] = static_cast<float>(Ratio(tI, tE));
    out[kTiTtot] = static_cast<float>(Ratio(tI, tTot));
    out[kRr] = static_cast<float>(rate);
    out[kVe] = static_cast<float>(rate * tv);
    // Tidal detection is spent, so another VC analysis needs a new CheckTidalBreaths.
    tidalBreaths = {};
    tidalCount = 0;
    return true;
}

SampleRange BreathLog::ResultRange(int kind, int breathIndex) const
{
    // The range is inclusive: a valid FVC breath gives its own samples, anything else runs from 0
    // to the last breath's last sample, and no breaths give 0 to -1.
    if (kind == DEVICE_KIND_FVC && breathIndex >= 0 && static_cast<std::size_t>(breathIndex) < breaths.size()) {
        const std::size_t breath = static_cast<std::size_t>(breathIndex);
        return {static_cast<int>(FirstSample(breath)), static_cast<int>(EndSample(breath)) - 1};
    }
    return {0, breaths.empty() ? -1 : static_cast<int>(EndSample(breaths.size() - 1)) - 1};
}

} // namespace mxkn
