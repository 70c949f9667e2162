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
    if (time <= 0.0)
        return 0.0;
    if (time >= Duration())
        return Volume();
    auto next = std::upper_bound(points_.begin(), points_.end(), time,
                                 [](double t, const Point& p) { return t < p.time; });
    const Point& b = *next;
    const Point& a = *(next - 1);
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
    const double half = window / 2.0;
    for (const Point& p : points_) {
        for (double centre : {p.time - half, p.time + half}) {
            const double flow = FlowAt(centre, window);
            if (flow > best.flow || (flow == best.flow && flow > 0.0 && centre < best.time))
                best = {centre, flow};
        }
    }
    return best;
}

} // namespace breath
