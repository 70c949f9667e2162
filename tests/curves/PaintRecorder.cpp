/*
 * A paint device whose engine records each QPainter drawing call as a PaintOp instead of drawing
 * pixels, so tests can ask what was painted. The engine keeps the latest pen, brush, font,
 * transform and antialiasing hint from updateState and copies them onto every op through start,
 * mapping geometry into device coordinates. The recorder owns the engine, which appends to the
 * recorder's ops list by reference; ops is declared before engine, so the list exists before the
 * engine and outlives it. The query methods then filter ops by pen colour or by text.
 */
#include "PaintRecorder.h"

#include <QPainterPath>
#include <QTextItem>

namespace {

class RecordingEngine : public QPaintEngine
{
public:
    // Claiming every feature lets QPainter hand primitives to these overrides instead of emulating
    // them through other calls.
    explicit RecordingEngine(QList<PaintOp>& ops) : QPaintEngine(QPaintEngine::AllFeatures), ops(ops) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    // Only the parts flagged dirty are copied, so the other fields keep their earlier values from
    // one call to the next.
    void updateState(const QPaintEngineState& state) override
    {
        const QPaintEngine::DirtyFlags flags = state.state();
        if (flags & DirtyPen)
            pen = state.pen();
        if (flags & DirtyBrush)
            brush = state.brush();
        if (flags & DirtyFont)
            font = state.font();
        if (flags & DirtyTransform)
            transform = state.transform();
        if (flags & DirtyHints)
            antialiased = state.renderHints() & QPainter::Antialiasing;
    }

    void drawLines(const QLineF* lines, int count) override
    {
        PaintOp op = start(PaintOp::Kind::Lines);
        // Each line adds its two mapped ends in order, so two lines give four points.
        for (int i = 0; i < count; ++i)
            op.points << transform.map(lines[i].p1()) << transform.map(lines[i].p2());
        ops.append(op);
    }

    void drawRects(const QRectF* rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            // One op per rectangle: rect is the mapped bounding box, while points holds the mapped
            // closed corner polygon, which stays exact under rotation.
            PaintOp op = start(PaintOp::Kind::Rect);
            op.rect = transform.mapRect(rects[i]);
            op.points = transform.map(QPolygonF(rects[i]));
            ops.append(op);
        }
    }

    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        // PolylineMode records an open Polyline; every other mode records a Polygon.
        PaintOp op = start(mode == PolylineMode ? PaintOp::Kind::Polyline : PaintOp::Kind::Polygon);
        for (int i = 0; i < count; ++i)
            op.points << transform.map(points[i]);
        ops.append(op);
    }

    void drawPath(const QPainterPath& path) override
    {
        PaintOp op = start(PaintOp::Kind::Path);
        // Curves are flattened into a polygon after mapping, and rect is that polygon's bounds.
        op.points = transform.map(path).toFillPolygon();
        op.rect = op.points.boundingRect();
        ops.append(op);
    }

    void drawEllipse(const QRectF& rect) override
    {
        PaintOp op = start(PaintOp::Kind::Ellipse);
        op.rect = transform.mapRect(rect);
        ops.append(op);
    }

    void drawTextItem(const QPointF& origin, const QTextItem& item) override
    {
        PaintOp op = start(PaintOp::Kind::Text);
        op.text = item.text();
        op.textOrigin = transform.map(origin);
        op.ascent = item.ascent();
        op.descent = item.descent();
        // The box spans from ascent above the baseline to descent below it, e.g. origin (10, 20),
        // ascent 8, descent 3, width 30 gives (10, 12, 30 × 11).
        op.rect = QRectF(origin.x(), origin.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        ops.append(op);
    }

    void drawPixmap(const QRectF& target, const QPixmap&, const QRectF&) override
    {
        PaintOp op = start(PaintOp::Kind::Image);
        op.rect = transform.mapRect(target);
        ops.append(op);
    }

    void drawImage(const QRectF& target, const QImage&, const QRectF&, Qt::ImageConversionFlags) override
    {
        PaintOp op = start(PaintOp::Kind::Image);
        op.rect = transform.mapRect(target);
        ops.append(op);
    }

private:
    // Copies the state at call time, so later state changes do not alter ops already recorded.
    PaintOp start(PaintOp::Kind kind) const
    {
        PaintOp op;
        op.kind = kind;
        op.pen = pen;
        op.brush = brush;
        op.font = font;
        op.antialiased = antialiased;
        op.transform = transform;
        return op;
    }

    QList<PaintOp>& ops;
    QPen pen;
    QBrush brush;
    QFont font;
    QTransform transform;
    bool antialiased = false;
};

} // namespace

PaintRecorder::PaintRecorder(const QSize& size, int dpi)
    : size(size), dpi(dpi), engine(std::make_unique<RecordingEngine>(ops))
{
}

PaintRecorder::~PaintRecorder() = default;

QPaintEngine* PaintRecorder::paintEngine() const
{
    return engine.get();
}

int PaintRecorder::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth: return size.width();
    case PdmHeight: return size.height();
    // Millimetres are pixels × 25.4 / dpi, truncated: 960 px at 96 dpi gives 254.
    case PdmWidthMM: return int(size.width() * 25.4 / dpi);
    case PdmHeightMM: return int(size.height() * 25.4 / dpi);
    case PdmNumColors: return INT_MAX;
    case PdmDepth: return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return dpi;
    case PdmDevicePixelRatio: return 1;
    case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
    }
    // Metrics not listed above report 0.
    return 0;
}

QList<PaintOp> PaintRecorder::withPenColor(const QColor& color) const
{
    QList<PaintOp> found;
    for (const PaintOp& op : ops) {
        // Text ops and ops drawn with NoPen never match, even when their pen colour equals the one
        // asked for.
        if (op.kind != PaintOp::Kind::Text && op.pen.style() != Qt::NoPen && op.pen.color() == color)
            found.append(op);
    }
    return found;
}

QList<PaintOp> PaintRecorder::texts() const
{
    QList<PaintOp> found;
    for (const PaintOp& op : ops) {
        if (op.kind == PaintOp::Kind::Text)
            found.append(op);
    }
    return found;
}

QStringList PaintRecorder::textStrings() const
{
    QStringList strings;
    for (const PaintOp& op : texts())
        strings << op.text;
    return strings;
}

QPolygonF PaintRecorder::tracedPoints(const QColor& color) const
{
    QPolygonF traced;
    for (const PaintOp& op : withPenColor(color)) {
        for (const QPointF& point : op.points) {
            // Only a point equal to the one just added is dropped, so a line that starts where the
            // previous one ended adds that point once; repeats that are not adjacent stay.
            if (traced.isEmpty() || traced.last() != point)
                traced.append(point);
        }
    }
    return traced;
}
