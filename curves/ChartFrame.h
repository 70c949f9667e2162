#pragma once

#include "curves/PlotInfo.h"

#include <QColor>

class QPainter;
class QRect;

// Chart frames: title, tinted plot rectangle, axis titles, axis line, ticks
// with integer labels, grid and zero line. Each painter fixes the chart's
// geometry in plot. Chart types: 1 FVC flow-volume live, 2 FVC volume-time
// live, 3 FVC flow-volume review, 8 FVC volume-time review, 4/5 VC, 6/7 MVV,
// 9/10 MV (live/review).

// Tints of the plot gradient.
QColor FvcFrameTint();
QColor VcFrameTint();
QColor MvvFrameTint();
QColor MvFrameTint();

// The frame of the chart type into area; any other type paints nothing and
// leaves plot as it was. Returns whether a frame was painted.
bool DrawChartFrame(int chartType, QPainter* painter, const QRect& area, PLOT_INFO& plot);
// The geometry that frame would write into plot (plot rectangle, scales,
// origin), without painting; false, and plot unchanged, for any other type.
bool ChartFrameGeometry(int chartType, const QRect& area, PLOT_INFO& plot);

void DrawFrameFlowVolumeReview(QPainter* painter, const QRect& area, PLOT_INFO& plot);
void DrawFrameVolumeTimeReview(QPainter* painter, const QRect& area, PLOT_INFO& plot);
void DrawFrameFlowVolumeLive(QPainter* painter, const QRect& area, PLOT_INFO& plot);
void DrawFrameVolumeTimeLive(QPainter* painter, const QRect& area, PLOT_INFO& plot);
void DrawFrameVC(QPainter* painter, const QRect& area, PLOT_INFO& plot, const QColor& tint);
void DrawFrameBreathing(QPainter* painter, const QRect& area, PLOT_INFO& plot, const QColor& tint);
