// The fourteen results of one breathing phase.
#ifndef BREATH_PHASE_RESULTS_H
#define BREATH_PHASE_RESULTS_H

#include "BreathAnalysis.h"
#include "PhaseCurve.h"

#include <array>

namespace breath {

using PhaseResults = std::array<float, PF_RESULT_COUNT>;

// Width of the window over which flows are averaged (peak and flows at a
// volume): short enough to keep the peak of a sharp blow, long enough to
// smooth the jitter of single pulses at high flow.
constexpr double kFlowWindowSeconds = 0.010;

// Results of a phase in the order of the PF_R_* slots; all 0 for a phase that
// moved no air, and never a non-finite value.
PhaseResults AnalysePhase(const PhaseCurve& curve);

} // namespace breath

#endif
