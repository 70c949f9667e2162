#pragma once

#include <QHash>
#include <QList>
#include <QRect>
#include <QString>

#include <map>
#include <memory>
#include <utility>

#include "curves/Draw.h"
#include "curves/PlotInfo.h"

// The curve charts of the main test report: which folder, title, scale and
// chart type each one takes. Painting is the report's.

// Curves per chart, indexed by 1 + "print/printlinenum" clamped to 0..2:
// the best only, the first three, or all. The first entry is not used.
extern const int ShowCountTable[4];
int CurvesPerChart(int printLineNum);

// Larger absolute value first.
bool CompareAbsDesc(float a, float b);

// The largest absolute flow and volume scales stored in the headers of the
// ".dt" files in and below folder. Only current-form headers with finite
// scales count. A file that cannot be opened ends the scan with 0 and 0.
void ScanMaxFlow(const QString& folder, float& maxFlow, float& maxVolume);
// The same over a list of ".dt" files, in its order.
void MaxCurveScales(const QStringList& files, float& maxFlow, float& maxVolume);

enum class ReportChart { FlowVolume, VolumeTime, Vc, Mvv, Mv };

// The fixed description of one chart.
struct ReportChartSpec {
    const char* title;       // before medication, e.g. "F-V"
    const char* kindFolder;  // "fvc", "vc", "mvv" or "mv"
    int chartType;           // the review chart of the curve painters
    bool flowScale;          // divisions from the flow scale, else the volume scale
    bool withMargin;         // divisions (scale + 1.5) x 2, else scale + 1
    short defaultDivisions;  // without a stored scale
};
const ReportChartSpec& ChartSpec(ReportChart chart);

// The largest division count a stored scale can give.
constexpr short MaxChartDivisions = 60;

// Divisions of the chart from the largest stored scales of its kind, in
// 1..MaxChartDivisions; the default when the scale is not above 0.000001.
short ChartDivisions(ReportChart chart, float maxFlow, float maxVolume);

// How far drawn curves reach: their largest volume (L) and flow (L/s); 0 when
// no sample with a finite volume and flow lies above 0.
struct CurveReach {
    float volume = 0;
    float flow = 0;
};
CurveReach ReachOf(const QList<LOADED_CURVE>& curves);

// The divisions of a flow-volume chart in area: the plot's own, or more when
// the chart would not hold the reach, its volume left of the plot's right
// edge and its flow below the top; at most MaxChartDivisions.
short FlowVolumeDivisions(const QRect& area, const PLOT_INFO& plot, const CurveReach& reach);

// The charts of one visit as one paint run of the report takes them: the
// stored scales of each kind folder scanned once, and the curves of each
// chart and phase loaded once, also when another chart needs them too. Made
// anew for every paint run, so that files changed in between are read again.
class VisitChartCurves {
public:
    // showCount: the curves per chart, as CurvesPerChart gives them.
    VisitChartCurves(const QString& visitFolder, int showCount);

    // ChartDivisions of the largest stored scales in the chart's ScaleFolder.
    short Divisions(ReportChart chart);
    // The chart's curves of the phase, loaded from its ChartFolder at the first call.
    Draw& Curves(ReportChart chart, bool after);

private:
    struct Scales {
        float flow = 0;
        float volume = 0;
    };
    const QString visitFolder;
    const int showCount;
    QHash<QString, Scales> scales;
    std::map<std::pair<ReportChart, bool>, std::unique_ptr<Draw>> draws;
};

// The chart's title: the plain title before medication, "<title>(after)" after.
QString ChartTitle(ReportChart chart, bool after);

// The test folder a chart shows: "<visit>/<kind>/pre" or ".../after".
QString ChartFolder(const QString& visitFolder, ReportChart chart, bool after);

// The folder whose scales a chart takes, both phases: "<visit>/<kind>".
QString ScaleFolder(const QString& visitFolder, ReportChart chart);

// An FVC section: the flow-volume chart in the left half over the full
// height, the volume-time chart in the right half from the left half's last
// column, over the lower three quarters.
QRect FlowVolumeBox(const QRect& section);
QRect VolumeTimeBox(const QRect& section);
