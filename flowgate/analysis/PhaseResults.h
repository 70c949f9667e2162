// The fourteen results of one breathing phase.
#ifndef BREATH_PHASE_RESULTS_H
#define BREATH_PHASE_RESULTS_H

#include "BreathAnalysis.h"
#include "PhaseCurve.h"

#include <array>

namespace breath {

using PhaseResults = std::array<float, PF_RESULT_COUNT>;

// Time zero: back-extrapolation from the steepest slope of the volume-time
// curve averaged over 80 ms (ATS/ERS), so that a spike of a few tens of ms
// does not set it.
constexpr double kSteepestSlopeSeconds = 0.080;

// Flows (PEF and the flows at a volume) are mean flows over a window. PEF is
// the highest flow sustained for 10 ms (the dwell time of the ATS/ERS PEF
// definition). A pulse counter knows a window's flow only to the timing of the
// pulses at its edges, so when pulses are sparse the window widens to span
// kWindowPulses pulse intervals: a pulse early or late by a tenth of an
// interval then moves the flow by 2.5 % at most, where over a 10 ms window
// holding two pulses it moved it by 10 %. The window stays within the 80 ms
// of the slope.
constexpr double kDwellSeconds = 0.010;
constexpr double kWindowPulses = 8.0;

// Results of a phase in the order of the PF_R_* slots; all 0 for a phase that
// moved no air, and never a non-finite value.
PhaseResults AnalysePhase(const PhaseCurve& curve);

} // namespace breath

#endif
