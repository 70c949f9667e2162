#pragma once

#include <QString>
#include <QVector>

#include "Flowgate.h"

// The device models send samples in two forms: from the start of the
// recording (time, volume, flow), or as steps (time step, volume step, flow).
// The curve views and the curve file take the first form only.
enum class SampleForm { Absolute, Steps };

// Real-time samples: steps from MX35R and MX35RPLS, absolute otherwise.
SampleForm RealTimeSampleForm(const QString& modelName);
// Curves of stored tests: steps from MX35R, absolute otherwise.
SampleForm StoredCurveForm(const QString& modelName);

// Brings samples of either form into the absolute one, one after another:
// steps add up (t += |dt|, V += dV), the flow is kept; absolute samples pass.
class SampleAccumulator
{
public:
    explicit SampleAccumulator(SampleForm form = SampleForm::Absolute) : form(form) {}

    CURVE_POINT Next(const CURVE_POINT& sample);
    // Starts again from time and volume zero.
    void Reset() { sum = CURVE_POINT{0, 0, 0}; }

private:
    SampleForm form;
    CURVE_POINT sum{0, 0, 0};
};

// A whole curve in the absolute form.
QVector<CURVE_POINT> AbsoluteCurve(const QVector<CURVE_POINT>& samples, SampleForm form);
