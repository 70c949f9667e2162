/*
 * Picks the sample form from the exact model name, and rebuilds absolute samples from step samples
 * with a running sum.
 */
#include "device/DeviceSamples.h"

#include <cmath>

SampleForm RealTimeSampleForm(const QString& modelName)
{
    return modelName == QLatin1String("MX35R") || modelName == QLatin1String("MX35RPLS") ? SampleForm::Steps
                                                                                          : SampleForm::Absolute;
}

SampleForm StoredCurveForm(const QString& modelName)
{
    return modelName == QLatin1String("MX35R") ? SampleForm::Steps : SampleForm::Absolute;
}

CURVE_POINT SampleAccumulator::Next(const CURVE_POINT& sample)
{
    if (form == SampleForm::Absolute)
        return sample;
    // Steps (0.01, 0.05, 2) then (0.01, 0.04, 1.8) give (0.01, 0.05, 2) then (0.02, 0.09, 1.8). A
    // negative time step still moves time forward.
    sum.time += std::fabs(sample.time);
    sum.volume += sample.volume;
    sum.flow = sample.flow;
    return sum;
}

QVector<CURVE_POINT> AbsoluteCurve(const QVector<CURVE_POINT>& samples, SampleForm form)
{
    // A fresh accumulator per call, so each curve starts at time and volume zero.
    SampleAccumulator accumulator(form);
    QVector<CURVE_POINT> curve;
    curve.reserve(samples.size());
    for (const CURVE_POINT& sample : samples)
        curve.append(accumulator.Next(sample));
    return curve;
}
