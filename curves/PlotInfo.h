#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

// The description of one chart. The caller sets the "in" fields; the frame
// painter writes the geometry (plotRect, scales, origin), which the curve and
// marker painters, live drawing, panning, zooming and hit tests then use.
struct PLOT_INFO {
    QRectF plotRect;                    // out: plot rectangle in device pixels
    short divisions = 16;               // in: y divisions in the plot height
    float zoom = 1.0f;                  // in: scale factor
    float yScale = 0;                   // out: pixels per y unit (L/s or L)
    float xScale = 0;                   // out: pixels per x unit (L or s)
    float xOffset = 0;                  // in: origin displacement in pixels
    float yOffset = 0;
    float originX = 0;                  // out: pixel position of (0, 0)
    float originY = 0;
    QString title;                      // in: drawn centred at the top
    QString xAxisTitle;                 // kept by the curve view, not painted
    QString yAxisTitle;
    int fontPointSize = 11;             // in: point size of all chart text
    QColor background = Qt::transparent;  // kept by the curve view, not painted
    bool onScreen = true;               // in: gradient, grid and emphasis on screen; false when printing
    short dpi = 96;                     // in: dots per inch of the paint device
};

// The unit of every margin, tick and label box: dpi x point size / 72, in
// integers (14 at 96 dpi and 11 pt).
inline int FontPixelSize(const PLOT_INFO& plot)
{
    return plot.dpi * plot.fontPointSize / 72;
}
