#include "PhaseResults.h"

#include <algorithm>
#include <cmath>

namespace breath {
namespace {

float Finite(double value)
{
    const float f = static_cast<float>(value);
    return std::isfinite(f) ? f : 0.0f;
}

// Window for a flow of about the given size: kWindowPulses pulses at that flow,
// kept between the dwell time and the slope window.
double FlowWindow(const PhaseCurve& curve, double flow)
{
    if (!(flow > 0.0))
        return kSteepestSlopeSeconds;
    return std::clamp(kWindowPulses * curve.PulseVolume() / flow, kDwellSeconds, kSteepestSlopeSeconds);
}

// Mean flow around a time over the window its own size asks for.
double FlowAround(const PhaseCurve& curve, double time)
{
    return curve.FlowAt(time, FlowWindow(curve, curve.FlowAt(time, kSteepestSlopeSeconds)));
}

} // namespace

PhaseResults AnalysePhase(const PhaseCurve& curve)
{
    PhaseResults r{};
    const double volume = curve.Volume();
    if (curve.Empty() || !(volume > 0.0))
        return r;

    // Time zero by back-extrapolation: the line through the curve at both
    // edges of the steepest 80 ms window meets zero volume at t0. It cannot lie
    // before the phase began.
    const PhaseCurve::Peak steepest = curve.PeakFlow(kSteepestSlopeSeconds);
    const double t0 = std::max(0.0, steepest.start - curve.VolumeAt(steepest.start) / steepest.flow);
    // PEF is reached where the window over which it is sustained begins.
    const PhaseCurve::Peak peak = curve.PeakFlow(FlowWindow(curve, steepest.flow));
    // Timed volumes include the back-extrapolated volume; once the phase has
    // ended they equal its whole volume.
    auto timedVolume = [&](double seconds) { return Finite(curve.VolumeAt(t0 + seconds)); };

    const double t25 = curve.TimeAtVolume(0.25 * volume);
    const double t50 = curve.TimeAtVolume(0.50 * volume);
    const double t75 = curve.TimeAtVolume(0.75 * volume);

    r[PF_R_VOLUME] = Finite(volume);
    r[PF_R_VOLUME_05S] = timedVolume(0.5);
    r[PF_R_VOLUME_075S] = timedVolume(0.75);
    r[PF_R_VOLUME_1S] = timedVolume(1.0);
    r[PF_R_VOLUME_3S] = timedVolume(3.0);
    r[PF_R_VOLUME_6S] = timedVolume(6.0);
    r[PF_R_PEAK_FLOW] = Finite(peak.flow);
    r[PF_R_FLOW_25] = Finite(FlowAround(curve, t25));
    r[PF_R_FLOW_50] = Finite(FlowAround(curve, t50));
    r[PF_R_FLOW_75] = Finite(FlowAround(curve, t75));
    r[PF_R_FLOW_25_75] = t75 > t25 ? Finite(0.5 * volume / (t75 - t25)) : 0.0f;
    r[PF_R_TIME] = Finite(curve.Duration() - t0);
    r[PF_R_BACK_VOLUME] = Finite(curve.VolumeAt(t0));
    r[PF_R_PEAK_TIME] = Finite(std::round(std::max(0.0, peak.start - t0) * 1000.0));
    return r;
}

} // namespace breath
