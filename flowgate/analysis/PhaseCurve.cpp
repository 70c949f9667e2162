/*
 * Holds a phase's pulses as a line of (time, volume) points and answers volume, time and flow
 * queries by linear interpolation between neighbours. Clear always seeds an origin point at time 0
 * and volume 0, so every query may rely on index 0 existing. Add appends in increasing time.
 * VolumeAt binary-searches its starting point, while PeakFlow moves two cursors forward through
 * VolumeFrom, so its scan over all points stays linear.
 */
#include "PhaseCurve.h"

#include <algorithm>

namespace breath {

PhaseCurve::PhaseCurve() { Clear(); }

void PhaseCurve::Clear()
{
    points_.clear();
    points_.push_back({0.0, 0.0});
}

void PhaseCurve::Add(double time, double volume)
{
    points_.push_back({time, volume});
}

double PhaseCurve::VolumeAt(double time) const
{
    auto next = std::upper_bound(points_.begin(), points_.end(), time,
                                 [](double t, const Point& p) { return t < p.time; });
    // upper_bound finds the first point after the time, and the one before it is the last point
    // not after it; for example, times {0, 0.1, 0.2} and 0.15 give index 1.
    std::size_t at = next == points_.begin() ? 0 : static_cast<std::size_t>(next - points_.begin()) - 1;
    return VolumeFrom(at, time);
}

double PhaseCurve::VolumeFrom(std::size_t& at, double time) const
{
    if (time <= 0.0)
        return 0.0;
    if (time >= Duration())
        return Volume();
    // The two early returns keep the time strictly inside (0, Duration()), so a later point always
    // exists and the loop stops before the last index.
    while (points_[at + 1].time <= time)
        ++at;
    const Point& a = points_[at];
    const Point& b = points_[at + 1];
    return a.volume + (b.volume - a.volume) * (time - a.time) / (b.time - a.time);
}

double PhaseCurve::TimeAtVolume(double volume) const
{
    if (volume <= 0.0)
        return 0.0;
    auto next = std::lower_bound(points_.begin(), points_.end(), volume,
                                 [](const Point& p, double v) { return p.volume < v; });
    if (next == points_.end())
        return Duration();
    const Point& b = *next;
    const Point& a = *(next - 1); // volume > 0 = points_[0].volume, so next is not the first
    return a.time + (b.time - a.time) * (volume - a.volume) / (b.volume - a.volume);
}

double PhaseCurve::FlowAt(double time, double window) const
{
    const double half = window / 2.0;
    return (VolumeAt(time + half) - VolumeAt(time - half)) / window;
}

PhaseCurve::Peak PhaseCurve::PeakFlow(double window) const
{
    Peak best{0.0, 0.0};
    auto consider = [&best](double start, double flow) {
        // Equal flows keep the earlier start, and a zero flow never replaces the initial {0, 0}.
        if (flow > best.flow || (flow == best.flow && flow > 0.0 && start < best.start))
            best = {start, flow};
    };
    // The windows ending and starting at each point; their other edges move
    // forward with the points.
    std::size_t before = 0;
    std::size_t after = 0;
    for (const Point& p : points_) {
        consider(p.time - window, (p.volume - VolumeFrom(before, p.time - window)) / window);
        consider(p.time, (VolumeFrom(after, p.time + window) - p.volume) / window);
    }
    return best;
}

} // namespace breath
