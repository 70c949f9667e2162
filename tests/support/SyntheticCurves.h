#pragma once

#include "Flowgate.h"

#include <QVector>

#include <cmath>
#include <functional>

// Recordings made from a volume function, for tests, pictures and benchmarks:
// time from 0, volume in litres, flow its derivative in L/s.
inline QVector<CURVE_POINT> SampledRecording(double seconds, int rate, const std::function<double(double)>& volume)
{
    QVector<CURVE_POINT> samples;
    const int count = int(seconds * rate);
    samples.reserve(count);
    const double h = 0.5 / rate;
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / rate;
        const double flow = (volume(t + h) - volume(t - h)) / (2 * h);
        samples.append(CURVE_POINT{float(t), float(volume(t)), float(flow)});
    }
    return samples;
}

// A forced expiration of fvc litres (time constant tau, rise 50 ms) that
// ends with an inspiration of the last 1.5 s.
inline QVector<CURVE_POINT> SyntheticFvc(double fvc, double tau, double seconds = 15, int rate = 500)
{
    const double inspiration = 1.5;
    const double blowEnd = seconds - inspiration;
    auto blow = [=](double t) {
        return t <= 0 ? 0.0 : fvc * (1 - std::exp(-t / tau)) * (1 - std::exp(-t / 0.05));
    };
    return SampledRecording(seconds, rate, [=](double t) {
        if (t <= blowEnd)
            return blow(t);
        const double s = (t - blowEnd) / inspiration;
        return blow(blowEnd) * (1 - 0.5 * (1 - std::cos(M_PI * s)));
    });
}

// Tidal breathing, then a full inspiration and a slow full expiration.
inline QVector<CURVE_POINT> SyntheticVc(double vc, double seconds = 20, int rate = 100)
{
    return SampledRecording(seconds, rate, [=](double t) {
        if (t < 8)
            return 0.25 * (1 - std::cos(2 * M_PI * t / 4));
        if (t < 10)
            return -(vc * 0.6) * 0.5 * (1 - std::cos(M_PI * (t - 8) / 2));
        return -(vc * 0.6) + vc * (1 - std::exp(-(t - 10) / 2.0));
    });
}

// Breathing of the given depth and rate (breaths per second).
inline QVector<CURVE_POINT> SyntheticBreathing(double depth, double perSecond, double seconds, int rate = 100)
{
    return SampledRecording(seconds, rate, [=](double t) {
        return depth * 0.5 * (1 - std::cos(2 * M_PI * perSecond * t));
    });
}
