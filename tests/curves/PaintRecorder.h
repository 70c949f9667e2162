#pragma once

#include <QBrush>
#include <QFont>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPen>
#include <QPolygonF>
#include <QString>
#include <QTransform>

#include <memory>

// What was painted, in device coordinates, with the painter state of the
// moment; the primitive used is kept only as a kind, so tests can look at
// geometry, pens and colours whichever primitive drew them.
struct PaintOp {
    enum class Kind { Lines, Polyline, Polygon, Path, Ellipse, Rect, Text, Image };
    Kind kind = Kind::Lines;
    QPen pen;
    QBrush brush;
    QFont font;
    bool antialiased = false;
    QTransform transform;
    QPolygonF points;  // line ends in pairs for Lines, corners for the others
    QRectF rect;       // ellipses, rectangles; text bounds
    QString text;
    QPointF textOrigin;  // baseline start in device coordinates
    double ascent = 0;
    double descent = 0;
};

class PaintRecorder : public QPaintDevice
{
public:
    explicit PaintRecorder(const QSize& size, int dpi = 96);
    ~PaintRecorder() override;

    QPaintEngine* paintEngine() const override;
    QList<PaintOp> ops;

    // The ops of one kind of pen.
    QList<PaintOp> withPenColor(const QColor& color) const;
    QList<PaintOp> texts() const;
    QStringList textStrings() const;
    // Every point drawn with the colour, consecutive repeats dropped.
    QPolygonF tracedPoints(const QColor& color) const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QSize size;
    int dpi;
    std::unique_ptr<QPaintEngine> engine;
};
