// Breath records of the raw-stream model and what is derived from them at the
// end of a test: the best forced breath with the lung age, the slow vital
// capacity from four tidal breaths and one maximal manoeuvre, the maximal
// voluntary ventilation, and the BTPS correction of the calibration factors.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Flowgate.h"

namespace mxkn {

constexpr int kBreathFields = 44;
constexpr int kPhaseResultCount = 14;

// r0 to r13 of one phase as the analysis library gives them.
using PhaseResults = std::array<float, kPhaseResultCount>;

// Float fields of a breath record by number. Fields 0 to 14 hold the slow
// vital capacity results in breath 0 after a VC test; field 0 is first the
// provisional volume of the expiration, then (best forced breath) the larger
// of FVC and FIVC; field 8 is the breathing rate and field 40 the ventilation
// of an MVV test.
enum BreathField : int {
    kVc = 0,
    kIc = 1,
    kErv = 2,
    kIrv = 3,
    kEvc = 4,
    kIvc = 5,
    kTv = 6,
    kVe = 7,
    kRr = 8,
    kTi = 9,
    kTe = 10,
    kTtot = 11,
    kTvTi = 12,
    kTiTe = 13,
    kTiTtot = 14,
    kFvc = 15,
    kFev05 = 16,
    kFev1 = 17,
    kPef = 18,
    kFef25 = 20,
    kFef75 = 21,
    kFef2575 = 22,
    kFef50 = 23,
    kFev6 = 24,
    kFev3 = 26,
    kFivc = 27,
    kFiv1 = 28,
    kPif = 29,
    kFif25 = 31,
    kFif75 = 32,
    kFif2575 = 33,
    kFif50 = 34,
    kFet = 38, // from time zero to the end of the expiration, s
    kEvolMl = 39,
    kMvv = 40, // calculated MVV of a forced breath; MVV of an MVV test
};

// One breath: an expiration followed by an inspiration.
struct BREATH_RECORD {
    std::array<float, kBreathFields> field{}; // by BreathField; the int fields below are not kept here
    int lungAge = 0;            // field 37, years
    int expirationSamples = 0;  // field 41
    int peakTimeMs = 0;         // field 42
    int inspirationSamples = 0; // field 43
    // Samples of expirations begun again before this breath, which have no breath of their own.
    int skippedSamples = 0;

    float& operator[](int index) { return field[static_cast<std::size_t>(index)]; }
    float operator[](int index) const { return field[static_cast<std::size_t>(index)]; }
    int SampleCount() const { return expirationSamples + inspirationSamples; }
    bool HasInspiration() const { return field[kFivc] > 0.0f; }
};

// Fills the fields of an expiration (r0 to r13) / inspiration (r0, r2, r5, r7 to r10).
void StoreExpiration(BREATH_RECORD& breath, const PhaseResults& r);
void StoreInspiration(BREATH_RECORD& breath, const PhaseResults& r);

// BTPS factor of a temperature in degrees C (clamped to 15 to 40); 1 when btps is off.
double BtpsFactor(bool btps, int temperature);
// A calibration factor times the BTPS factor, rounded to the nearest whole number.
int CorrectFactor(int factor, double btpsFactor);

// Estimated lung age in whole years (truncated): sex 0 male, height in cm, FEV1 in litres.
int LungAge(int sex, int height, double fev1);

// A value as the device interface carries it: truncated toward zero; a value
// that is not finite or does not fit an int becomes 0.
int DeviceInt(double value);
// numerator / denominator, or 0 when the denominator is 0 or the quotient is not finite.
double Ratio(double numerator, double denominator);

// Values per test kind (1 FVC 30, 2 VC 14, 3 MVV 2, 4 MV 2; 0 otherwise).
int ValueCount(int kind);
// The integer results of a breath for a test kind, in hundredths (FET in
// hundred-thousandths of a second), each product taken in 32-bit floats like
// the fields and truncated; returns their count.
int BreathToValues(int kind, const BREATH_RECORD& breath, int32_t* values);

// Outcome of the end-of-test analysis: a breath index, or one of these.
enum AnalysisOutcome : int {
    kTooFewBreaths = -1,
    kVcFailed = -2,
    kNoTidalBreaths = -3,
};

struct SampleRange {
    int start;
    int end;
};

// The raw samples and breaths of one run.
class BreathLog {
public:
    void Clear();

    void AddSample(int32_t value, bool expiration);
    // The breath being built.
    BREATH_RECORD& Current() { return current; }
    // Starts the breath being built afresh (an expiration begins it). The
    // samples of an expiration it replaces stay counted before it.
    void BeginBreath();
    // Appends the breath being built and begins a new one. A breath with an
    // inspiration has its FET run on to the inspiration's first pulse: the
    // analysis times the expiration only to its own last pulse.
    void AppendCurrent();
    // At the end of the test: a breath with an expiration but no inspiration yet is kept.
    void KeepUnfinishedBreath();

    // Four smooth tidal breaths in a row; sets VcReady when found.
    bool CheckTidalBreaths();
    bool VcReady() const { return vcReady; }

    // The end-of-test analysis of a run (GATHER_PARAM gives kind, sex, height):
    // the breath holding the results, or an AnalysisOutcome.
    int AnalyseTest(const GATHER_PARAM& run);
    // Sample indices of the analysed manoeuvre.
    SampleRange ResultRange(int kind, int breathIndex) const;

    const std::vector<RAW_SAMPLE>& RawSamples() const { return samples; }
    const std::vector<BREATH_RECORD>& BreathList() const { return breaths; }

private:
    struct Shape {
        double expired;
        double inspired;
        double expirationSeconds;
        double inspirationSeconds;
    };

    int BestForcedBreath();
    bool ComputeBreathCycles();
    int MaximalVentilation();

    // Index of the first sample of a breath, and one past its last.
    std::size_t FirstSample(std::size_t breath) const;
    std::size_t EndSample(std::size_t breath) const;
    Shape ShapeOf(std::size_t breath) const;
    // Seconds from the end of the phase before to the last sample of count samples from first.
    double PhaseSeconds(std::size_t first, std::size_t count) const;
    double StampSeconds(std::size_t from, std::size_t to) const;

    std::vector<RAW_SAMPLE> samples;
    std::vector<BREATH_RECORD> breaths;
    BREATH_RECORD current;
    std::array<int, 4> tidalBreaths{};
    int tidalCount = 0;
    bool vcReady = false;
};

} // namespace mxkn
