/*
 * Paints the trend of one forced-expiration parameter over a series of tests onto any QPainter, so
 * the same code serves the screen and paper. A fixed table maps parameter numbers to a name, unit,
 * result slot, predicted-value member and axis limits, and free helpers turn layout, value texts
 * and points into pixel geometry. DrawAxes must run first: it stores the layout, text unit and
 * plot area that DrawTrend and its tick and predicted-line helpers read afterwards. DrawTrend
 * returns each point's hover square in test order.
 */
#include "reports/TrendDraw.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

#include "app/InterfaceLanguage.h"
#include "app/ReportFont.h"
#include "curves/CurvePainters.h"

namespace {

// Rows are in parameter-number order, so number n is row n - 1; e.g. PEF with a predicted value of
// 13 gets an axis of 24, while FEF50 keeps 12 whatever is predicted.
const TrendParameter Parameters[TrendParameterCount] = {
    {"FVC", " L", 0, &MY_PREDIENTPARAM::fvc, 8, 8},
    {"FEV1", " L", 1, &MY_PREDIENTPARAM::fev1, 8, 8},
    {"PEF", " L/s", 4, &MY_PREDIENTPARAM::pef, 12, 12},
    {"FEF25", " L/s", 8, &MY_PREDIENTPARAM::fef25, 12, 12},
    {"FEF50", " L/s", 9, &MY_PREDIENTPARAM::fef50, 12, 0},
    {"FEF75", " L/s", 10, &MY_PREDIENTPARAM::fef75, 12, 0},
    {"FEF2575", " L/s", 5, &MY_PREDIENTPARAM::fef2575, 12, 0},
};

// Pixels further off than this are outside any page; coordinates are kept
// within it so that truncating them is always defined.
constexpr double FarPixel = 1e7;

// Truncates toward zero after clamping: 12.7 gives 12, -3.5 gives -3, 5e9 gives 10,000,000.
int Pixel(double coordinate)
{
    return int(std::clamp(coordinate, -FarPixel, FarPixel));
}

QPen SolidPen(const QColor& color, int width)
{
    return QPen(color, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

// Lines are one pixel wide on the screen and as wide on paper.
int LineWidth(int resolution)
{
    // 96 dpi gives 1 pixel and 600 dpi gives 6; anything below 96 dpi still gets 1.
    return std::max(1, resolution / 96);
}

}  // namespace

const TrendParameter& TrendParameterOf(int number)
{
    // Out-of-range numbers fall to the nearest end: 0 gives FVC, 9 gives FEF2575.
    return Parameters[std::clamp(number, 1, TrendParameterCount) - 1];
}

int TrendTextUnit(int resolution)
{
    // Integer division rounds down: 960 / 72 gives 13, and at 300 dpi 3000 / 72 gives 41.
    return resolution * 10 / 72;
}

float TrendAxisMaximum(int number, float predicted)
{
    const TrendParameter& parameter = TrendParameterOf(number);
    // FVC with a predicted 9 L exceeds its limit of 8, so its axis becomes 16.
    const bool wider = parameter.widerAbove > 0 && predicted > parameter.widerAbove;
    return wider ? 2 * parameter.axisMaximum : parameter.axisMaximum;
}

QRectF TrendPlotArea(const QRectF& rect, int unit)
{
    // At 96 dpi (unit 13) a 400 x 200 chart gives an area at (39, 26) that is 296 x 135.
    return QRectF(rect.x() + 3 * unit, rect.y() + 2 * unit, rect.width() - 8 * unit, rect.height() - 5 * unit);
}

float TrendValue(const QString& text)
{
    const float value = text.toFloat();
    // Texts that do not parse already come back as 0 from toFloat; infinities and NaN are also
    // turned into 0 here.
    return std::isfinite(value) ? value : 0;
}

QVector<QPoint> TrendPoints(const QRectF& plotArea, const QVector<float>& values, float axisMaximum)
{
    QVector<QPoint> points;
    if (values.isEmpty())
        return points;
    // With 4 values across 296 pixels the step is 74, so points sit at offsets 0, 74, 148 and 222,
    // and the last stays one step short of the right edge.
    const double xStep = plotArea.width() / values.size();
    // With an axis of 8 over 135 pixels one litre is 16.875 pixels, so 4 L lands 67.5 pixels above
    // the bottom.
    const double yStep = plotArea.height() / axisMaximum;
    const double bottom = plotArea.y() + plotArea.height();
    for (int k = 0; k < values.size(); ++k)
        points.append(QPoint(Pixel(plotArea.x() + k * xStep), Pixel(bottom - values.at(k) * yStep)));
    return points;
}

TrendMark TrendMarkOf(const QPoint& point, const QRectF& plotArea)
{
    // Rounding inward keeps a moved point's row inside the area even when its edges are
    // fractional: a top at 26.4 gives row 27.
    const int top = int(std::ceil(plotArea.top()));
    const int bottom = int(std::floor(plotArea.bottom()));
    if (point.y() < top)
        return {QPoint(point.x(), top), TrendEdge::Top};
    if (point.y() > bottom)
        return {QPoint(point.x(), bottom), TrendEdge::Bottom};
    return {point, TrendEdge::None};
}

QPolygonF TrendEdgeArrow(const QPointF& tip, TrendEdge edge, double unit)
{
    if (edge == TrendEdge::None)
        return QPolygonF();
    // Screen y grows downward, so for Top the base lies below the tip and the head points up out
    // of the plot; for Bottom it points down.
    const double length = (edge == TrendEdge::Top ? 0.6 : -0.6) * unit;
    const double half = 0.3 * unit;
    return QPolygonF({tip, QPointF(tip.x() + half, tip.y() + length), QPointF(tip.x() - half, tip.y() + length)});
}

QRect TrendPointSquare(const QPoint& point)
{
    // Corner-to-corner QRects include both corners, so this spans 4 pixels, with the point one
    // pixel right of and below the centre.
    return QRect(QPoint(point.x() - 2, point.y() - 2), QPoint(point.x() + 1, point.y() + 1));
}

TrendDraw::TrendDraw(QObject* parent)
    : QObject(parent)
{
}

void TrendDraw::DrawAxes(QPainter* painter, const TREND_PLOT_INFO& plotLayout)
{
    layout = plotLayout;
    painter->setPen(SolidPen(Qt::black, LineWidth(layout.resolution)));
    painter->setFont(QFont(QLatin1String(ReportFontFamily), 10));
    unit = TrendTextUnit(layout.resolution);
    const double u = unit;
    const QRectF& r = layout.rect;
    // The corner sits 3 units above the chart's bottom, on the plot area's bottom edge; the
    // horizontal axis runs 2 units past the plot area's right edge.
    const QPointF corner(r.x() + 3 * u, r.y() + r.height() - 3 * u);
    painter->drawLine(corner, QPointF(corner.x(), r.y() + 2 * u));
    painter->drawLine(corner, QPointF(r.x() + r.width() - 3 * u, corner.y()));

    // The black brush fills the two arrowheads, each reaching one unit beyond its axis line.
    painter->setBrush(Qt::black);
    const QPointF up[] = {{corner.x() - 0.2 * u, r.y() + 2 * u}, {corner.x(), r.y() + u},
                          {corner.x() + 0.2 * u, r.y() + 2 * u}};
    painter->drawPolygon(up, 3, Qt::WindingFill);
    const double end = r.x() + r.width() - 3 * u;
    const QPointF right[] = {{end, corner.y() - 0.2 * u}, {r.x() + r.width() - 2 * u, corner.y()},
                             {end, corner.y() + 0.2 * u}};
    painter->drawPolygon(right, 3, Qt::WindingFill);

    plotArea = TrendPlotArea(r, unit);
    // Clears the brush so shapes drawn afterwards on this painter are not filled black.
    painter->setBrush(Qt::transparent);
}

QList<QRect> TrendDraw::DrawTrend(QPainter* painter, const int& number, const QVector<XML_INFO>& tests,
                                  int selected)
{
    const TrendParameter& parameter = TrendParameterOf(number);
    // The member pointer picks this parameter's predicted value; 0 or below means no predicted
    // lines are drawn.
    const float predicted = PredictedForCurrentCase().*parameter.predicted;
    const float axisMaximum = TrendAxisMaximum(number, predicted);

    painter->drawText(plotArea, Qt::AlignLeft | Qt::AlignTop, QLatin1String(parameter.unit));
    painter->drawText(plotArea, Qt::AlignHCenter | Qt::AlignTop, QLatin1String(parameter.name));
    DrawXTicks(painter, tests.size());
    DrawYTicks(painter, axisMaximum);

    QVector<float> values;
    for (const XML_INFO& test : tests)
        values.append(TrendValue(test.params[parameter.slot]));
    const QVector<QPoint> points = TrendPoints(plotArea, values, axisMaximum);
    // Integer division gives a 3-pixel dot at 96 dpi.
    const QPen pointPen = SolidPen(Qt::red, layout.resolution / 30);
    // The selected test's time is drawn in red at the top right of the whole chart; an index
    // outside the tests shows no time.
    if (selected >= 0 && selected < tests.size()) {
        painter->setPen(pointPen);
        painter->drawText(layout.rect, Qt::AlignRight | Qt::AlignTop, ShownTestTime(tests.at(selected).testTime));
    }
    // Points and lines stay within the plot and half a point around it; a
    // point beyond the top or bottom stands on that edge.
    painter->save();
    const double halfPoint = pointPen.widthF() / 2;
    // Intersecting keeps any clip already on the painter; the restore below undoes the clip, pen
    // and brush.
    painter->setClipRect(plotArea.adjusted(-halfPoint, -halfPoint, halfPoint, halfPoint), Qt::IntersectClip);
    QList<QRect> squares;
    for (int k = 0; k < points.size(); ++k) {
        const TrendMark mark = TrendMarkOf(points.at(k), plotArea);
        // Set again on every pass because drawing an edge arrow switches the pen off.
        painter->setPen(pointPen);
        painter->drawPoint(mark.point);
        // Squares use the moved point, so hovering hits where the dot is shown.
        squares.append(TrendPointSquare(mark.point));
        if (k == selected)
            painter->drawLine(mark.point.x(), Pixel(mark.point.y() - unit), mark.point.x(), Pixel(mark.point.y() + unit));
        if (mark.edge != TrendEdge::None) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(Qt::red);
            painter->drawPolygon(TrendEdgeArrow(mark.point, mark.edge, unit));
        }
    }
    const int lineWidth = LineWidth(layout.resolution);
    painter->setPen(SolidPen(Qt::blue, lineWidth));
    // The line joins the unmoved points, so clipping cuts segments that leave the plot, while
    // their dots stand on the edge.
    painter->drawPolyline(points.constData(), points.size());
    painter->restore();
    if (predicted > 0)
        DrawPredictedLines(painter, predicted, axisMaximum);
    painter->setPen(SolidPen(Qt::black, lineWidth));
    return squares;
}

void TrendDraw::DrawXTicks(QPainter* painter, int count)
{
    const double u = unit;
    const double left = plotArea.x();
    const double right = left + plotArea.width();
    const double bottom = plotArea.y() + plotArea.height();
    // With no tests, one full-width step leaves a single tick at the left edge.
    const double step = count > 0 ? plotArea.width() / count : plotArea.width();
    // Ticks count from 1; every fifth is longer, and labels come every fifth, or every twentieth
    // above 100 tests: 12 tests show 5 and 10.
    const int labelEvery = count > 100 ? 20 : 5;
    int i = 1;
    for (double x = left; x < right; x += step, ++i) {
        const int at = Pixel(x);
        painter->drawLine(QPointF(at, bottom), QPointF(at, bottom + (i % 5 == 0 ? 0.3 : 0.1) * u));
        if (i % labelEvery == 0)
            painter->drawText(QRectF(x - 2 * u, bottom, 4 * u, 2 * u), Qt::AlignCenter, QString::number(i));
    }
}

void TrendDraw::DrawYTicks(QPainter* painter, float axisMaximum)
{
    const double u = unit;
    const double left = plotArea.x();
    // One tick per whole unit of the value: an axis of 8 gives ticks 0 to 7, labelled 0, 2, 4 and
    // 6; the loop stops before the top edge.
    const double step = plotArea.height() / axisMaximum;
    const int labelLeft = int(left - 0.3 * u);
    int j = 0;
    for (double y = plotArea.y() + plotArea.height(); y > plotArea.y(); y -= step, ++j) {
        const int at = Pixel(y);
        painter->drawLine(QPointF(left, at), QPointF(left - (j % 2 == 0 ? 0.3 : 0.1) * u, at));
        if (j % 2 == 0)
            painter->drawText(QRectF(labelLeft - 2 * u, at - u, 2 * u, 2 * u), Qt::AlignCenter, QString::number(j));
    }
}

void TrendDraw::DrawPredictedLines(QPainter* painter, float predicted, float axisMaximum)
{
    const double u = unit;
    const double left = plotArea.x();
    const double width = plotArea.width();
    const double bottom = plotArea.y() + plotArea.height();
    const double step = plotArea.height() / axisMaximum;
    const struct {
        double share;
        Qt::GlobalColor color;
        double reach;  // beyond the plot's right edge, in units
    } lines[] = {{1.0, Qt::darkGreen, -2}, {0.8, Qt::darkYellow, 0}, {0.6, Qt::darkRed, 2}};
    for (const auto& line : lines) {
        const double value = predicted * line.share;
        const double y = bottom - value * step;
        const QPointF end(left + width + line.reach * u, y);
        painter->setPen(QPen(line.color, LineWidth(layout.resolution), Qt::DashLine));
        painter->drawLine(QPointF(left, y), end);
        painter->drawText(end, QString::number(value, 'f', 2));
    }
}
