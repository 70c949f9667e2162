#include "curves/CurvePainters.h"

#include "app/CaseInfo.h"
#include "app/ReportFont.h"

#include <QPainter>
#include <QPainterPathStroker>

#include <cmath>
#include <utility>
#include <vector>

namespace {

bool FinitePoint(const QPointF& point)
{
    return std::isfinite(point.x()) && std::isfinite(point.y());
}

inline QPointF PixelOf(CurveForm form, float time, float volume, float flow, const PLOT_INFO& plot)
{
    if (form == CurveForm::FlowVolume)
        return QPointF(plot.originX + volume * plot.xScale, plot.originY - flow * plot.yScale);
    return QPointF(plot.originX + time * plot.xScale, plot.originY + volume * plot.yScale);
}

// Each of the two simplifications moves a point by at most this much.
constexpr double Tolerance = 0.25;

// Whether the segment lies wholly beyond one side of the rectangle.
bool Beyond(const QPointF& a, const QPointF& b, const QRectF& rect)
{
    return (a.x() < rect.left() && b.x() < rect.left()) || (a.x() > rect.right() && b.x() > rect.right())
           || (a.y() < rect.top() && b.y() < rect.top()) || (a.y() > rect.bottom() && b.y() > rect.bottom());
}

// Squared distances of points to the segment from a to b.
class SegmentDistance {
public:
    SegmentDistance(const QPointF& a, const QPointF& b)
        : a(a)
        , ab(b - a)
        , length2(QPointF::dotProduct(ab, ab))
    {
    }
    double squaredTo(const QPointF& p) const
    {
        const double t = length2 > 0 ? qBound(0.0, QPointF::dotProduct(p - a, ab) / length2, 1.0) : 0.0;
        const QPointF d = p - (a + t * ab);
        return QPointF::dotProduct(d, d);
    }

private:
    const QPointF a;
    const QPointF ab;
    const double length2;
};

// Indexes of points first..last with every step shorter than the tolerance
// in both directions merged into the point before it; the last point stays.
std::vector<int> MergedSteps(const QPolygonF& pixels, int first, int last)
{
    std::vector<int> merged;
    merged.reserve(last - first + 1);
    merged.push_back(first);
    const QPointF* point = pixels.constData();
    for (int i = first + 1; i < last; ++i) {
        const QPointF& kept = point[merged.back()];
        if (std::fabs(point[i].x() - kept.x()) >= Tolerance || std::fabs(point[i].y() - kept.y()) >= Tolerance)
            merged.push_back(i);
    }
    merged.push_back(last);
    return merged;
}

// Points first..last less those within the tolerance of the line that
// replaces them (Douglas-Peucker, distances to segments).
QPolygonF Simplified(const QPolygonF& pixels, int first, int last)
{
    const std::vector<int> points = MergedSteps(pixels, first, last);
    const QPointF* point = pixels.constData();
    std::vector<bool> keep(points.size(), false);
    keep.front() = keep.back() = true;
    int kept = 2;
    std::vector<std::pair<int, int>> spans = {{0, int(points.size()) - 1}};
    while (!spans.empty()) {
        const auto [a, b] = spans.back();
        spans.pop_back();
        double farthest = Tolerance * Tolerance;
        int at = -1;
        const SegmentDistance segment(point[points[a]], point[points[b]]);
        for (int i = a + 1; i < b; ++i) {
            const double d = segment.squaredTo(point[points[i]]);
            if (d > farthest) {
                farthest = d;
                at = i;
            }
        }
        if (at >= 0) {
            keep[at] = true;
            ++kept;
            spans.push_back({a, at});
            spans.push_back({at, b});
        }
    }
    QPolygonF result;
    result.reserve(kept);
    for (size_t i = 0; i < points.size(); ++i)
        if (keep[i])
            result.append(point[points[i]]);
    return result;
}

} // namespace

bool CurveFormOfChart(int chartType, CurveForm& form)
{
    switch (chartType) {
    case 3: form = CurveForm::FlowVolume; return true;
    case 5:
    case 7:
    case 10: form = CurveForm::VolumeTime; return true;
    case 8: form = CurveForm::VolumeTimeExpiration; return true;
    default: return false;
    }
}

QPointF CurvePoint(CurveForm form, float time, float volume, float flow, const PLOT_INFO& plot)
{
    return PixelOf(form, time, volume, flow, plot);
}

QPolygonF CurvePixels(CurveForm form, const QVector<CURVE_POINT>& samples, const PLOT_INFO& plot)
{
    QPolygonF pixels;
    pixels.reserve(samples.size() + 1);
    pixels.resize(samples.size() + 1);
    QPointF* out = pixels.data();
    *out++ = QPointF(plot.originX, plot.originY);
    for (const CURVE_POINT& sample : samples) {
        if (form == CurveForm::VolumeTimeExpiration && !(sample.flow > 0))
            continue;
        const QPointF point = PixelOf(form, sample.time, sample.volume, sample.flow, plot);
        if (FinitePoint(point))
            *out++ = point;
    }
    pixels.resize(int(out - pixels.constData()));
    return pixels;
}

QVector<CurveRun> VisibleCurve(const QPolygonF& pixels, const QRectF& plot, double margin)
{
    const QRectF reach = plot.adjusted(-margin, -margin, margin, margin);
    QVector<CurveRun> runs;
    int first = -1;  // first point of the open run
    auto close = [&](int last) {
        if (first >= 0 && last > first)
            runs.append(CurveRun{Simplified(pixels, first, last), first == 0});
        first = -1;
    };
    for (int i = 0; i + 1 < pixels.size(); ++i) {
        if (Beyond(pixels.at(i), pixels.at(i + 1), reach)) {
            close(i);
        } else if (first < 0) {
            first = i;
        }
    }
    close(pixels.size() - 1);
    return runs;
}

void PaintCurve(QPainter* painter, const QVector<CurveRun>& runs)
{
    for (const CurveRun& run : runs)
        painter->drawPolyline(run.points);
}

QPainterPath CurvePath(const QVector<CurveRun>& runs)
{
    QPainterPath path;
    for (const CurveRun& run : runs) {
        const int start = run.fromOrigin ? 1 : 0;
        for (int i = start; i < run.points.size(); ++i) {
            if (i == start)
                path.moveTo(run.points.at(i));
            else
                path.lineTo(run.points.at(i));
        }
    }
    return path;
}

QPainterPath StrokePath(const QPainterPath& path)
{
    QPainterPathStroker stroker;
    stroker.setWidth(3);
    return stroker.createStroke(path);
}

void PrepareCurvePainter(QPainter* painter, const PLOT_INFO& plot)
{
    painter->setBrush(QBrush(Qt::transparent));
    painter->setClipRect(plot.plotRect, Qt::ReplaceClip);
    painter->setRenderHint(QPainter::Antialiasing, true);
}

MY_PREDIENTPARAM PredictedForCurrentCase()
{
    CASE_INFO current;
    GetCurrentCase(current);
    MY_PREDIENTPARAM values;
    GetPredictedValues(PredictionPatient(current), values);
    return values;
}

void DrawPredictedDot(QPainter* painter, const QPointF& point, const PLOT_INFO& plot)
{
    const int r = plot.dpi * plot.fontPointSize / 288;
    painter->drawEllipse(QRect(int(point.x() - r), int(point.y() - r), 2 * r, 2 * r));
}

void UsePredictedDotStyle(QPainter* painter, const PLOT_INFO& plot)
{
    painter->setPen(QPen(Qt::black, 1));
    painter->setBrush(QBrush(Qt::green));
    QFont font(QString::fromLatin1(ReportFontFamily));
    font.setPointSize(plot.fontPointSize);
    font.setBold(true);
    painter->setFont(font);
}

void DrawPredictedVolumeTime(const PLOT_INFO& plot, QPainter* painter)
{
    painter->setClipRect(plot.plotRect, Qt::ReplaceClip);
    const MY_PREDIENTPARAM predicted = PredictedForCurrentCase();
    UsePredictedDotStyle(painter, plot);
    const struct {
        float seconds;
        float volume;
    } dots[] = {{1, predicted.fev1}, {6, predicted.fev6}};
    for (const auto& dot : dots) {
        if (dot.volume > 0)
            DrawPredictedDot(painter, CurvePoint(CurveForm::VolumeTime, dot.seconds, dot.volume, 0, plot), plot);
    }
    painter->setBrush(QBrush(Qt::transparent));
}
