#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QVector>

#include "app/PredictedValues.h"
#include "app/ResultFileReader.h"

class QPainter;

// The layout of one trend chart.
struct TREND_PLOT_INFO {
    QRectF rect;            // the whole chart, axes and texts included, device pixels
    qint16 resolution = 96; // dots per inch of the device
};

// One of the seven charted forced-expiration parameters, numbered 1 to 7:
// FVC, FEV1, PEF, FEF25, FEF50, FEF75, FEF2575.
struct TrendParameter {
    const char* name;
    const char* unit;                   // with a leading space, e.g. " L"
    int slot;                           // in PARAM_VALUES
    float MY_PREDIENTPARAM::*predicted;
    float axisMaximum;
    float widerAbove;                   // a predicted value above it doubles the axis; 0: never
};
constexpr int TrendParameterCount = 7;
const TrendParameter& TrendParameterOf(int number);

// The text unit: the height of 10 points in whole pixels (13 at 96 dpi).
int TrendTextUnit(int resolution);

// The value axis's maximum: the parameter's, doubled when the predicted
// value is above its limit. Measured values never change it.
float TrendAxisMaximum(int number, float predicted);

// The plot area of a chart rectangle: from 3 units right of its left edge,
// 2 units below its top, 8 units narrower and 5 units lower.
QRectF TrendPlotArea(const QRectF& rect, int unit);

// A value text as the charts plot it: not a finite number counts 0.
float TrendValue(const QString& text);

// The pixel of each value in the plot area, the k-th at x = left + k x
// width / count, every coordinate truncated and kept within a range any
// painter can take.
QVector<QPoint> TrendPoints(const QRectF& plotArea, const QVector<float>& values, float axisMaximum);

// Where a point is shown: a point beyond the plot area's top or bottom stands
// on that edge (its pixel row inside the area), marked with an arrowhead.
enum class TrendEdge { None, Top, Bottom };
struct TrendMark {
    QPoint point;
    TrendEdge edge = TrendEdge::None;
};
TrendMark TrendMarkOf(const QPoint& point, const QRectF& plotArea);

// The arrowhead of a mark on an edge: its tip at tip, pointing out of the
// plot, 0.6 units long and as wide; empty for no edge.
QPolygonF TrendEdgeArrow(const QPointF& tip, TrendEdge edge, double unit);

// The 4 x 4 square around a point that a hover hits.
QRect TrendPointSquare(const QPoint& point);

// Paints trend charts on any painter: DrawAxes first, then DrawTrend on the
// same painter with the same object.
class TrendDraw : public QObject {
    Q_OBJECT
public:
    explicit TrendDraw(QObject* parent = nullptr);

    // The axes with their arrowheads; sets the pen, the font, the plot area
    // and the text unit.
    void DrawAxes(QPainter* painter, const TREND_PLOT_INFO& layout);
    // The parameter's name, unit, ticks, points, polyline and predicted lines
    // (predicted, 80 % and 60 % of it, from CurrentCase); the selected test
    // (-1 none) gets its time (ShownTestTime) and a marker. Returns the point
    // squares in test order.
    QList<QRect> DrawTrend(QPainter* painter, const int& number, const QVector<XML_INFO>& tests, int selected);

    QRectF PlotArea() const { return plotArea; }

private:
    void DrawXTicks(QPainter* painter, int count);
    void DrawYTicks(QPainter* painter, float axisMaximum);
    void DrawPredictedLines(QPainter* painter, float predicted, float axisMaximum);

    TREND_PLOT_INFO layout;
    QRectF plotArea;
    float unit = 0;
};
