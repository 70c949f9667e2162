// Run state of the breath analysis: the pulse clock, the 2 ms flow grid and
// the phase being fed.
#ifndef BREATH_ANALYZER_H
#define BREATH_ANALYZER_H

#include "PhaseCurve.h"
#include "PhaseResults.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace breath {

class BreathAnalyzer {
public:
    static constexpr std::int64_t kGridTicks = 200; // 2 ms in 10 us ticks
    static constexpr std::size_t kMaxGridPoints = 65535;

    BreathAnalyzer();

    // A new run: factors in 0.1 mL per pulse, clock and phase back to 0.
    void StartRun(int expirationFactor, int inspirationFactor);
    // Forgets the phase being fed and its results; the clock goes on.
    void ResetPhase();
    // 0 expiration, anything else inspiration.
    void SetPhase(int phase) { inspiration_ = phase != PF_PHASE_EXPIRATION; }
    // One raw sample, given as the difference of its time stamp to the previous.
    void Feed(int delta);

    std::size_t GridCount() const { return gridCount_; }
    const float* GridFlows() const { return grid_.data(); }

    void ComputeResults() { results_ = AnalysePhase(phase_); }
    const PhaseResults& Results() const { return results_; }

private:
    double PulseLitres() const;

    int expirationFactor_ = 0;
    int inspirationFactor_ = 0;
    bool inspiration_ = false;

    std::int64_t clock_ = 0;      // time stamp of the last sample, ticks from the run start
    std::int64_t lastPulse_ = 0;  // time stamp of the last accepted pulse
    std::int64_t phaseStart_ = 0; // last pulse before the phase
    float currentFlow_ = 0.0f;

    std::vector<float> grid_;
    std::size_t gridCount_ = 0;

    PhaseCurve phase_;
    PhaseResults results_{};
};

} // namespace breath

#endif
