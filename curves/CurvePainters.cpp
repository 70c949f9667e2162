/*
 * Turns breath samples into pixel polylines for the plot area and paints them and the
 * predicted-value dots. VisibleCurve maps each sample through PixelOf and splits the curve into
 * runs wherever a segment lies wholly outside the plot rectangle widened by margin. It simplifies
 * each run with one RunSimplifier whose buffers it reuses. PaintCurve draws the runs, and
 * CurvePath joins them into a path without their origin points. StrokePath widens that path into
 * an outline. PrepareCurvePainter sets the clip and antialiasing before curves are painted.
 */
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
    // Flow is subtracted, so with a positive yScale a positive flow rises. Volume-time adds
    // volume, so its direction comes from the sign of plot.yScale.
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
        // t is the projection of p onto the segment, clamped to 0..1. With a=(0,0), b=(4,0) and
        // p=(6,3): t=24/16=1.5, clamped to 1, d=(2,3), giving 13. A zero-length segment measures
        // to a.
        const double t = length2 > 0 ? qBound(0.0, QPointF::dotProduct(p - a, ab) / length2, 1.0) : 0.0;
        const QPointF d = p - (a + t * ab);
        return QPointF::dotProduct(d, d);
    }

private:
    const QPointF a;
    const QPointF ab;
    const double length2;
};

// One run of a curve as painted: points with every step shorter than the
// tolerance in both directions merged into the point before it (the run's
// first and last points stay), then those within the tolerance of the line
// that replaces them left out (Douglas-Peucker, distances to segments). Its
// buffers serve every run of a curve.
class RunSimplifier {
public:
    explicit RunSimplifier(int capacity) { points.reserve(std::size_t(capacity)); }

    void start(const QPointF& first)
    {
        points.clear();
        points.push_back(first);
    }

    // A point between the run's first and last.
    void add(const QPointF& p)
    {
        const QPointF& last = points.back();
        // A move of 0.25 or more in either coordinate keeps the point. For example, from (10,10)
        // the point (10.2,10.1) is merged away.
        if (std::fabs(p.x() - last.x()) >= Tolerance || std::fabs(p.y() - last.y()) >= Tolerance)
            points.push_back(p);
    }

    // The run ending at last, simplified.
    QPolygonF finish(const QPointF& last)
    {
        points.push_back(last);
        const int count = int(points.size());
        keep.assign(points.size(), 0);
        keep.front() = keep.back() = 1;
        int kept = 2;
        spans.clear();
        spans.push_back({0, count - 1});
        while (!spans.empty()) {
            const auto [a, b] = spans.back();
            spans.pop_back();
            // Starting at the tolerance squared means only points farther than 0.25 from the chord
            // split the span; at stays -1 when none do, and the span is finished. An explicit
            // stack replaces recursion.
            double farthest = Tolerance * Tolerance;
            int at = -1;
            const SegmentDistance segment(points[a], points[b]);
            for (int i = a + 1; i < b; ++i) {
                const double d = segment.squaredTo(points[i]);
                if (d > farthest) {
                    farthest = d;
                    at = i;
                }
            }
            if (at >= 0) {
                keep[at] = 1;
                ++kept;
                spans.push_back({a, at});
                spans.push_back({at, b});
            }
        }
        QPolygonF result;
        result.reserve(kept);
        for (int i = 0; i < count; ++i) {
            if (keep[i])
                result.append(points[i]);
        }
        return result;
    }

private:
    std::vector<QPointF> points;
    std::vector<char> keep;
    std::vector<std::pair<int, int>> spans;
};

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

QVector<CurveRun> VisibleCurve(CurveForm form, const QVector<CURVE_POINT>& samples, const PLOT_INFO& plot,
                               double margin)
{
    const QRectF reach = plot.plotRect.adjusted(-margin, -margin, margin, margin);
    QVector<CurveRun> runs;
    // The extra slot is for the origin, which is the first previous point.
    RunSimplifier run(samples.size() + 1);
    // The pixel points in turn from the origin: each segment from the
    // previous point opens, extends or ends the run.
    QPointF previous(plot.originX, plot.originY);
    bool atOrigin = true;
    bool open = false;
    bool openedAtOrigin = false;
    const auto close = [&] {
        if (open)
            runs.append(CurveRun{run.finish(previous), openedAtOrigin});
        open = false;
    };
    for (const CURVE_POINT& sample : samples) {
        // A sample whose flow is not above zero is dropped, and so is a NaN flow.
        if (form == CurveForm::VolumeTimeExpiration && !(sample.flow > 0))
            continue;
        const QPointF point = PixelOf(form, sample.time, sample.volume, sample.flow, plot);
        // Non-finite points are skipped without moving previous, so the curve bridges them.
        if (!FinitePoint(point))
            continue;
        // The run ends at previous, and the next run starts at the outside point. Runs may
        // therefore begin and end just beyond the rectangle, where the clip hides them.
        if (Beyond(previous, point, reach)) {
            close();
        } else if (open) {
            run.add(previous);
        } else {
            run.start(previous);
            open = true;
            openedAtOrigin = atOrigin;
        }
        previous = point;
        atOrigin = false;
    }
    close();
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
        // A run opened at the origin leaves out its origin point, so the path starts at the first
        // sample. finish always keeps at least two points, so one is left.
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
    // ReplaceClip discards any clip set before.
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
    // For dpi 96 and 12 points this gives 1152/288 = 4, a dot 8 pixels across.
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
    // Puts back the transparent brush that PrepareCurvePainter sets, so later curves are not
    // filled green.
    painter->setBrush(QBrush(Qt::transparent));
}
