/*
 * Works out what each curve chart of the main test report shows and how it is scaled. A fixed spec
 * table gives each chart its title, kind folder, chart type and scaling rule. ChartDivisions turns
 * the largest stored scale of a kind folder into a division count, and FlowVolumeDivisions may
 * raise that count so the drawn curves fit. VisitChartCurves ties these together for one visit. It
 * caches the scanned scales per folder and the loaded curves per chart and phase, so a paint run
 * reads each only once.
 */
#include "reports/ReportCurveSections.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/AppPaths.h"
#include "app/CurveFile.h"
#include "curves/ChartFrame.h"

const int ShowCountTable[4] = {10, 1, 3, 99};

namespace {

// Indexed by ReportChart in its declared order. F-V and V-T share the "fvc" folder, so they also
// share one scale scan.
const ReportChartSpec Specs[] = {
    {QT_TRANSLATE_NOOP("PrintMainReport", "F-V"), "fvc", 3, true, false, 10},
    {QT_TRANSLATE_NOOP("PrintMainReport", "V-T"), "fvc", 8, false, false, 7},
    {QT_TRANSLATE_NOOP("PrintMainReport", "VC"), "vc", 5, false, true, 10},
    {QT_TRANSLATE_NOOP("PrintMainReport", "MVV"), "mvv", 7, false, true, 16},
    {QT_TRANSLATE_NOOP("PrintMainReport", "MV"), "mv", 10, false, true, 16},
};

constexpr float NoScale = 0.000001f;

}  // namespace

int CurvesPerChart(int printLineNum)
{
    // For example, 5 clamps to 2 and reads entry 3, giving 99 curves; -4 clamps to 0 and reads
    // entry 1, giving one curve.
    return ShowCountTable[1 + std::clamp(printLineNum, 0, 2)];
}

bool CompareAbsDesc(float a, float b)
{
    return std::fabs(a) > std::fabs(b);
}

void ScanMaxFlow(const QString& folder, float& maxFlow, float& maxVolume)
{
    QStringList files;
    ListFilesRecursive(folder, {QStringLiteral("*.dt")}, files);
    MaxCurveScales(files, maxFlow, maxVolume);
}

void MaxCurveScales(const QStringList& files, float& maxFlow, float& maxVolume)
{
    maxFlow = 0;
    maxVolume = 0;
    std::vector<float> flows;
    std::vector<float> volumes;
    for (const QString& file : files) {
        CURVE_SCALES scales;
        const ScalesRead read = ReadCurveScales(file, scales);
        if (read == ScalesRead::Unopenable)
            return;
        if (read != ScalesRead::Read)
            continue;
        if (std::isfinite(scales.flow))
            flows.push_back(scales.flow);
        if (std::isfinite(scales.volume))
            volumes.push_back(scales.volume);
    }
    // After the sort, the front holds the largest magnitude whatever its sign: with -9.5 and 8.0
    // it is -9.5, which fabs turns into 9.5.
    std::sort(flows.begin(), flows.end(), CompareAbsDesc);
    std::sort(volumes.begin(), volumes.end(), CompareAbsDesc);
    maxFlow = flows.empty() ? 0 : std::fabs(flows.front());
    maxVolume = volumes.empty() ? 0 : std::fabs(volumes.front());
}

const ReportChartSpec& ChartSpec(ReportChart chart)
{
    return Specs[int(chart)];
}

short ChartDivisions(ReportChart chart, float maxFlow, float maxVolume)
{
    const ReportChartSpec& spec = ChartSpec(chart);
    const double scale = spec.flowScale ? maxFlow : maxVolume;
    // Written as not-greater, so NaN, zero and negative scales all take the default.
    if (!(scale > NoScale))
        return spec.defaultDivisions;
    // For example, a margin chart with volume 4.2 gives (4.2 + 1.5) x 2 = 11.4, truncated to 11;
    // F-V with flow 8.3 gives 9.3, truncated to 9.
    const double divisions = spec.withMargin ? (scale + 0.5 + 1.0) * 2 : scale + 1;
    return short(std::clamp(std::trunc(divisions), 1.0, double(MaxChartDivisions)));
}

CurveReach ReachOf(const QList<LOADED_CURVE>& curves)
{
    CurveReach reach;
    for (const LOADED_CURVE& curve : curves) {
        for (const CURVE_POINT& sample : curve.samples) {
            if (!std::isfinite(sample.volume) || !std::isfinite(sample.flow))
                continue;
            // Starting from 0, negative volumes and flows never raise the reach.
            reach.volume = std::max(reach.volume, sample.volume);
            reach.flow = std::max(reach.flow, sample.flow);
        }
    }
    return reach;
}

namespace {

// Divisions that leave room beyond a reach of so many units, each division
// holding perDivision of them; 0 when nothing needs room.
double DivisionsFor(float reach, double perDivision)
{
    // For example, a reach of 5.3 at 2 per division is 2.65, truncated to 2, plus one spare
    // division gives 3.
    return reach > 0 ? std::trunc(std::min(double(reach) / perDivision, double(MaxChartDivisions))) + 1 : 0;
}

}  // namespace

short FlowVolumeDivisions(const QRect& area, const PLOT_INFO& plot, const CurveReach& reach)
{
    PLOT_INFO single = plot;
    // Laid out with a single division, the frame's plot size over its scale gives what one
    // division spans on each axis.
    single.divisions = 1;
    if (!ChartFrameGeometry(ChartSpec(ReportChart::FlowVolume).chartType, area, single) || !(single.xScale > 0)
        || !(single.plotRect.width() > 0))
        return plot.divisions;
    const double volumePerDivision = single.plotRect.width() / double(single.xScale);
    const double flowPerDivision = single.plotRect.height() / double(single.yScale);
    const double needed = std::max(DivisionsFor(reach.volume, volumePerDivision), DivisionsFor(reach.flow, flowPerDivision));
    // The upper bound is at least plot.divisions, so the bounds stay ordered as std::clamp
    // requires, and the result never drops below the plot's own count.
    return short(std::clamp(needed, double(plot.divisions), double(std::max(plot.divisions, MaxChartDivisions))));
}

VisitChartCurves::VisitChartCurves(const QString& visitFolder, int showCount)
    : visitFolder(visitFolder)
    , showCount(showCount)
{
}

short VisitChartCurves::Divisions(ReportChart chart)
{
    const QString folder = ScaleFolder(visitFolder, chart);
    // Keyed by ScaleFolder, so charts sharing a kind folder scan it once.
    auto found = scales.find(folder);
    if (found == scales.end()) {
        Scales largest;
        ScanMaxFlow(folder, largest.flow, largest.volume);
        found = scales.insert(folder, largest);
    }
    return ChartDivisions(chart, found->flow, found->volume);
}

Draw& VisitChartCurves::Curves(ReportChart chart, bool after)
{
    // operator[] inserts an empty pointer on first use. The Draw created then lives as long as
    // this object, so the returned reference stays valid across later calls.
    std::unique_ptr<Draw>& draw = draws[{chart, after}];
    if (!draw) {
        draw = std::make_unique<Draw>();
        draw->SetChartType(ChartSpec(chart).chartType);
        draw->SetShowCount(showCount);
        draw->LoadTestFolder(ChartFolder(visitFolder, chart, after));
    }
    return *draw;
}

QString ChartTitle(ReportChart chart, bool after)
{
    // Translated in the same context the spec titles were marked in.
    const QString title = QCoreApplication::translate("PrintMainReport", ChartSpec(chart).title);
    if (!after)
        return title;
    return QStringLiteral("%1(%2)").arg(title, QCoreApplication::translate("PrintMainReport", "after"));
}

QString ChartFolder(const QString& visitFolder, ReportChart chart, bool after)
{
    return QStringLiteral("%1/%2/%3").arg(visitFolder, QLatin1String(ChartSpec(chart).kindFolder),
                                          after ? QStringLiteral("after") : QStringLiteral("pre"));
}

QString ScaleFolder(const QString& visitFolder, ReportChart chart)
{
    return QStringLiteral("%1/%2").arg(visitFolder, QLatin1String(ChartSpec(chart).kindFolder));
}

QRect FlowVolumeBox(const QRect& section)
{
    const int half = section.width() / 2;
    return QRect(QPoint(section.left(), section.top()), QPoint(section.left() + half - 1, section.bottom()));
}

QRect VolumeTimeBox(const QRect& section)
{
    const int half = section.width() / 2;
    const int height = section.height();
    const int top = section.top() + height / 4;
    // The box starts on the flow-volume box's last column. For example, left 0, top 0, width 800
    // and height 400 give half 400, a flow-volume box at x 0..399, and a volume-time box at x
    // 399..798, y 100..399.
    return QRect(QPoint(section.left() + half - 1, top), QPoint(section.left() + 2 * half - 2, top + 3 * height / 4 - 1));
}
