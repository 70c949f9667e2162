// Volume-time curve of one breathing phase.
#ifndef BREATH_PHASE_CURVE_H
#define BREATH_PHASE_CURVE_H

#include <cstddef>
#include <vector>

namespace breath {

// The pulses of one phase as points (seconds since the phase start, litres
// moved so far), joined by straight lines: the flow is taken as constant
// between two pulses, so the volume of the curve is exactly that of the pulses.
class PhaseCurve {
public:
    struct Point {
        double time;
        double volume;
    };
    struct Peak {
        double start; // where the steepest window begins, s
        double flow;  // mean flow over it, L/s
    };

    PhaseCurve();

    void Clear();
    // time strictly after the last point, volume not below it.
    void Add(double time, double volume);

    bool Empty() const { return points_.size() < 2; }
    double Volume() const { return points_.back().volume; }
    double Duration() const { return points_.back().time; }
    // Litres per pulse: every point after the start is one pulse.
    double PulseVolume() const { return Empty() ? 0.0 : Volume() / static_cast<double>(points_.size() - 1); }

    // Volume at a time: 0 before the start, the final volume after the end.
    double VolumeAt(double time) const;
    // First time the volume reaches the given one; Duration() if it never does.
    double TimeAtVolume(double volume) const;
    // Mean flow over the window of the given width centred on a time.
    double FlowAt(double time, double window) const;
    // The window of the given width with the largest mean flow (the earliest
    // of equals). The mean of a line-joined curve over a sliding window is
    // itself piecewise linear, so its maximum lies where a window edge meets a
    // point, and only those windows are tried.
    Peak PeakFlow(double window) const;

private:
    // VolumeAt for times taken in increasing order: at is the index of a point
    // not after the time, and moves on to the last such point.
    double VolumeFrom(std::size_t& at, double time) const;

    std::vector<Point> points_;
};

} // namespace breath

#endif
