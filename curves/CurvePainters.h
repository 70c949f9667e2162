#pragma once

#include "curves/PlotInfo.h"

#include "app/PredictedValues.h"

#include "Flowgate.h"

#include <QColor>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>
#include <QVector>

class QPainter;

// One drawn curve: what the curve view hit-tests.
struct LINE_INFO {
    QString fileName;      // the test's file stem
    QColor color;
    qint8 penWidth = 0;    // pixels
    QPainterPath outline;  // the curve stroked 3 pixels wide; empty when nothing was drawn
};

// How samples become pixels: flow over volume (flow upward), or volume over
// time (volume downward); the expiration form keeps only samples with flow > 0.
enum class CurveForm { FlowVolume, VolumeTime, VolumeTimeExpiration };

// The curve form of a chart type's stored curves: 3 flow-volume, 5/7/10
// volume-time, 8 expiration; none for the live types.
bool CurveFormOfChart(int chartType, CurveForm& form);

// The pixel point of a sample.
QPointF CurvePoint(CurveForm form, float time, float volume, float flow, const PLOT_INFO& plot);

// A stretch of a curve that can show in the plot.
struct CurveRun {
    QPolygonF points;
    bool fromOrigin = false;  // starts with the curve's leading origin point
};

// The curve as painted. Its pixel points are the origin, then every sample
// the form keeps whose point is finite; they are cut into the runs that can
// reach the plot rectangle widened by margin (segments wholly beyond one of
// its sides show nothing and are left out), each run simplified so that no
// point is moved by more than half a pixel.
QVector<CurveRun> VisibleCurve(CurveForm form, const QVector<CURVE_POINT>& samples, const PLOT_INFO& plot,
                               double margin);

// The runs as one polyline each.
void PaintCurve(QPainter* painter, const QVector<CurveRun>& runs);

// The runs as a path, without the leading origin: a move to the first sample
// of each run and lines to the next.
QPainterPath CurvePath(const QVector<CurveRun>& runs);

// The path stroked 3 pixels wide.
QPainterPath StrokePath(const QPainterPath& path);

// Sets up the painter for curves: transparent brush, clipped to the plot
// rectangle (replacing any clip), antialiased.
void PrepareCurvePainter(QPainter* painter, const PLOT_INFO& plot);

// The predicted values of the case in focus (a patient record with record
// number 1 and the case's sex, standard, age, height and weight); all zero
// when the device link cannot give them.
MY_PREDIENTPARAM PredictedForCurrentCase();

// The style of the predicted-value dots: black pen of width 1, solid green
// fill, the chart family in bold.
void UsePredictedDotStyle(QPainter* painter, const PLOT_INFO& plot);

// One predicted-value dot of radius dpi x point size / 288 around the point,
// in the painter's style.
void DrawPredictedDot(QPainter* painter, const QPointF& point, const PLOT_INFO& plot);

// The predicted FEV1 at 1 s and FEV6 at 6 s of the case in focus on a
// volume-time chart, below the origin like the curves; a dot whose value is
// not above 0 is left out.
void DrawPredictedVolumeTime(const PLOT_INFO& plot, QPainter* painter);
