// Curves and predicted markers: colours and widths by rank, emphasis, the
// points painted, hit-test outlines and both marker forms.
#include "CurveFixtures.h"
#include "PaintRecorder.h"

#include "curves/ChartFrame.h"
#include "curves/Draw.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Samples whose pixel points lie far apart and zigzag on every chart.
QVector<CURVE_POINT> Coarse(float scale = 1)
{
    // Times rise, while volume and flow jump up and down, so neighbouring samples map to distant
    // pixels. scale multiplies volume and flow but never time.
    return {{0.2f, 0.5f * scale, 1.5f * scale}, {0.5f, 0.3f * scale, 6.0f * scale}, {1.0f, 1.5f * scale, 2.0f * scale},
            {2.0f, 0.8f * scale, 4.0f * scale}, {3.0f, 2.5f * scale, 0.5f * scale}};
}

// The distance of a pixel to a traced curve from its point first on (1
// leaves out the leading origin).
double DistanceToLine(const QPointF& pixel, const QPolygonF& traced, int first)
{
    // Starts at 1e9, so a trace with fewer segments than first + 1 gives a distance that fails any
    // check.
    double nearest = 1e9;
    for (int i = first; i + 1 < traced.size(); ++i) {
        const QLineF segment(traced[i], traced[i + 1]);
        const QPointF along = segment.p2() - segment.p1();
        const double length2 = QPointF::dotProduct(along, along);
        // t is the projection clamped to 0..1, so the nearest point lies on the segment rather
        // than on its extended line; zero-length segments use p1. For example, pixel (5,5) against
        // (0,0)-(10,0) gives t = 0.5 and distance 5.
        const double t = length2 > 0 ? qBound(0.0, QPointF::dotProduct(pixel - segment.p1(), along) / length2, 1.0) : 0;
        nearest = std::min(nearest, QLineF(pixel, segment.pointAt(t)).length());
    }
    return nearest;
}

class CurvePaint : public ::testing::Test {
protected:
    TestFolder folder;
    Draw draw;
    PLOT_INFO plot;
    QStringList thickNames;
    QList<QColor> thickColors;
    QList<LINE_INFO> lines;
    // Counts SendLinesInfo emissions, so a test can tell one paint from several.
    int linesSignals = 0;

    void SetUp() override
    {
        plot.divisions = 12;
        // Emphasis name and colour arrive per curve as signals and are collected in order.
        QObject::connect(&draw, &Draw::SendThickLineFileName, [this](const QString& name) { thickNames << name; });
        QObject::connect(&draw, &Draw::SendThickLineColor, [this](const QColor& color) { thickColors << color; });
        QObject::connect(&draw, &Draw::SendLinesInfo, [this](const QList<LINE_INFO>& l) {
            lines = l;
            ++linesSignals;
        });
    }

    // Curves named in ranking order; a leading '!' marks an ignored test.
    void load(const QStringList& ranking, int chartType = 3)
    {
        QList<DATAORDERINFO> entries;
        for (const QString& spec : ranking) {
            const bool ignored = spec.startsWith('!');
            const QString name = ignored ? spec.mid(1) : spec;
            // Scale grows with the place in the list: 0.5 for the first, 0.6 for the second, and
            // so on, so the curves differ.
            folder.addCurve(name, Coarse(0.5f + 0.1f * entries.size()));
            entries << Entry(name, ignored);
        }
        // A chart whose kind maps to None still gets its entries written as an FVC list.
        folder.writeRanking(RankingKindOfChart(chartType) == RankingKind::None ? RankingKind::Fvc
                                                                               : RankingKindOfChart(chartType),
                            entries);
        draw.SetChartType(chartType);
        draw.LoadTestFolder(folder.path());
    }

    void paint(PaintRecorder& recorder)
    {
        // Cleared per paint, so the lists hold only this pass; lines is replaced by the signal
        // itself.
        thickNames.clear();
        thickColors.clear();
        QPainter painter(&recorder);
        draw.DrawFrame(&painter, QRect(QPoint(0, 0), QSize(recorder.width(), recorder.height())), plot);
        draw.DrawLines(&painter, plot);
        // Pen and font are kept after the curves are drawn, to check that drawing restores them.
        lastPen = painter.pen();
        lastFont = painter.font();
    }

    QList<QColor> colors() const
    {
        QList<QColor> found;
        for (const LINE_INFO& line : lines)
            found << line.color;
        return found;
    }

    QList<int> widths() const
    {
        QList<int> found;
        for (const LINE_INFO& line : lines)
            found << line.penWidth;
        return found;
    }

    QPen lastPen;
    QFont lastFont;
};

TEST_F(CurvePaint, ColoursAndWidthsFollowTheRanking)
{
    load({"a", "!b", "c", "d"});
    PaintRecorder recorder(QSize(400, 310));
    paint(recorder);
    // The ignored b gets CurveColors[8], and the accepted curves take colours 0, 1 and 2 in
    // ranking order, skipping b.
    EXPECT_EQ(colors(), QList<QColor>({CurveColors[0], CurveColors[8], CurveColors[1], CurveColors[2]}));
    // Only the first accepted curve is drawn 3 wide; the others are 2 wide.
    EXPECT_EQ(widths(), QList<int>({3, 2, 2, 2}));
    EXPECT_EQ(thickNames, QStringList({"a"}));
    EXPECT_EQ(thickColors, QList<QColor>({CurveColors[0]}));
    for (int i = 0; i < 4; ++i) {
        const QList<PaintOp> ops = recorder.withPenColor(lines[i].color);
        ASSERT_FALSE(ops.isEmpty()) << i;
        // Every op in a curve's colour must use that curve's width, a solid square-capped
        // bevel-joined pen, antialiasing and a transparent brush.
        for (const PaintOp& op : ops) {
            EXPECT_EQ(op.pen.width(), lines[i].penWidth);
            EXPECT_EQ(op.pen.style(), Qt::SolidLine);
            EXPECT_EQ(op.pen.capStyle(), Qt::SquareCap);
            EXPECT_EQ(op.pen.joinStyle(), Qt::BevelJoin);
            EXPECT_TRUE(op.antialiased);
            EXPECT_EQ(op.brush.color().alpha(), 0);
        }
    }
    // The painter ends with a black pen and the default normal-weight font.
    EXPECT_EQ(lastPen.color(), QColor(Qt::black));
    EXPECT_EQ(lastFont.weight(), QFont::Normal);
    EXPECT_EQ(lastFont.family(), QFont().family());
}

TEST_F(CurvePaint, IgnoredCurveBeforeTheBestIsEmphasisedToo)
{
    load({"!x", "a", "b"});
    PaintRecorder recorder(QSize(400, 310));
    paint(recorder);
    // The ignored x ahead of the best a is widened too, and both are reported as thick, x first.
    EXPECT_EQ(widths(), QList<int>({3, 3, 2}));
    EXPECT_EQ(colors(), QList<QColor>({CurveColors[8], CurveColors[0], CurveColors[1]}));
    EXPECT_EQ(thickNames, QStringList({"x", "a"}));
    EXPECT_EQ(thickColors, QList<QColor>({CurveColors[8], CurveColors[0]}));
}

TEST_F(CurvePaint, NinthAcceptedCurveOnTakesTheIgnoredColour)
{
    QStringList names;
    for (int i = 0; i < 10; ++i)
        names << QString("t%1").arg(i);
    load(names);
    PaintRecorder recorder(QSize(400, 310));
    paint(recorder);
    QList<QColor> expected;
    for (int i = 0; i < 8; ++i)
        expected << CurveColors[i];
    expected << CurveColors[8] << CurveColors[8];
    // With ten accepted curves, the first eight take colours 0 to 7 and the ninth and tenth share
    // CurveColors[8].
    EXPECT_EQ(colors(), expected);
}

TEST_F(CurvePaint, SelectedCurveIsTheEmphasisedOne)
{
    load({"a", "b", "c"});
    draw.SetThickLine("c");
    PaintRecorder recorder(QSize(400, 310));
    paint(recorder);
    // The chosen c takes width 3 and a loses its emphasis.
    EXPECT_EQ(widths(), QList<int>({2, 2, 3}));
    EXPECT_EQ(thickNames, QStringList({"c"}));

    // c is drawn alone and keeps colour 2 from its ranking place, and the other colours are
    // absent.
    draw.ShowSelectedOnly();
    PaintRecorder only(QSize(400, 310));
    paint(only);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].fileName, "c");
    EXPECT_EQ(lines[0].color, CurveColors[2]);
    EXPECT_TRUE(only.withPenColor(CurveColors[0]).isEmpty());
    EXPECT_TRUE(only.withPenColor(CurveColors[1]).isEmpty());
    EXPECT_FALSE(only.withPenColor(CurveColors[2]).isEmpty());
}

TEST_F(CurvePaint, PrintingDrawsEveryCurveThinWithoutEmphasis)
{
    load({"a", "b"});
    plot.onScreen = false;
    PaintRecorder recorder(QSize(400, 310));
    paint(recorder);
    // Off screen every curve is 1 wide and none is reported as thick.
    EXPECT_EQ(widths(), QList<int>({1, 1}));
    EXPECT_TRUE(thickNames.isEmpty());

    // fp / 9 at print resolutions: fp 45 at 300 dpi, 91 at 600 dpi (fp / 8 would be 11).
    for (const QPair<int, int>& row : {qMakePair(300, 5), qMakePair(600, 10)}) {
        plot.dpi = short(row.first);
        // The page is four by three inches at the resolution given, for example 1200 by 900 at 300
        // dpi.
        PaintRecorder page(QSize(4 * row.first, 3 * row.first), row.first);
        paint(page);
        EXPECT_EQ(widths(), QList<int>({row.second, row.second})) << row.first;
        EXPECT_TRUE(thickNames.isEmpty());
    }
}

TEST_F(CurvePaint, LiveChartTypesPaintNoStoredCurve)
{
    load({"a", "b"});
    for (int type : {1, 2, 4, 6, 9}) {
        draw.SetChartType(type);
        PaintRecorder recorder(QSize(400, 310));
        paint(recorder);
        // Stored curves are still listed, with empty outlines, and none of their colours is drawn.
        ASSERT_EQ(lines.size(), 2) << type;
        EXPECT_TRUE(lines[0].outline.isEmpty());
        EXPECT_TRUE(lines[1].outline.isEmpty());
        EXPECT_TRUE(recorder.withPenColor(CurveColors[0]).isEmpty()) << type;
        EXPECT_TRUE(recorder.withPenColor(CurveColors[1]).isEmpty()) << type;
    }
}

TEST_F(CurvePaint, EmptyFolderStillSendsTheOutlines)
{
    draw.SetChartType(3);
    draw.LoadTestFolder(folder.path());
    PaintRecorder recorder(QSize(400, 310));
    paint(recorder);
    // Even an empty folder sends one line list, and it is empty.
    EXPECT_EQ(linesSignals, 1);
    EXPECT_TRUE(lines.isEmpty());
}

TEST_F(CurvePaint, CurveWithoutSamplesKeepsItsColourPlace)
{
    folder.addCurve("a", Coarse());
    folder.addCurve("c", Coarse());
    folder.writeRanking(RankingKind::Fvc, {Entry("a"), Entry("missing"), Entry("c")});
    draw.SetChartType(3);
    draw.LoadTestFolder(folder.path());
    PaintRecorder recorder(QSize(400, 310));
    paint(recorder);
    ASSERT_EQ(lines.size(), 3);
    // The missing test keeps its list place with an empty outline, so c is third and takes colour
    // 2.
    EXPECT_TRUE(lines[1].outline.isEmpty());
    EXPECT_EQ(lines[2].color, CurveColors[2]);
}

// The pixel point of a sample on each chart.
QPointF FlowVolumePixel(const PLOT_INFO& plot, const CURVE_POINT& p)
{
    // Flow is subtracted because the flow axis grows upward.
    return QPointF(plot.originX + p.volume * plot.xScale, plot.originY - p.flow * plot.yScale);
}

QPointF VolumeTimePixel(const PLOT_INFO& plot, const CURVE_POINT& p)
{
    // Volume is added, so volume grows downward on the volume-time charts.
    return QPointF(plot.originX + p.time * plot.xScale, plot.originY + p.volume * plot.yScale);
}

TEST_F(CurvePaint, PointsPaintedFromTheOriginThroughEverySample)
{
    struct Row {
        int type;
        QPointF (*pixel)(const PLOT_INFO&, const CURVE_POINT&);
    };
    for (const Row& row : {Row{3, FlowVolumePixel}, Row{5, VolumeTimePixel}, Row{7, VolumeTimePixel},
                           Row{10, VolumeTimePixel}}) {
        // A folder per row with no ranking, so its single curve a is drawn in CurveColors[0].
        TestFolder own;
        own.addCurve("a", Coarse());
        Draw chart;
        chart.SetChartType(row.type);
        chart.LoadTestFolder(own.path());
        PaintRecorder recorder(QSize(400, 310));
        PLOT_INFO frame;
        frame.divisions = 12;
        QPainter painter(&recorder);
        chart.DrawFrame(&painter, QRect(0, 0, 400, 310), frame);
        chart.DrawLines(&painter, frame);
        painter.end();
        QPolygonF expected;
        // The trace starts at the origin, so five samples give six points.
        expected << QPointF(frame.originX, frame.originY);
        for (const CURVE_POINT& p : Coarse())
            expected << row.pixel(frame, p);
        const QPolygonF traced = recorder.tracedPoints(CurveColors[0]);
        ASSERT_EQ(traced.size(), expected.size()) << "type " << row.type;
        for (int i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(traced[i].x(), expected[i].x(), 1e-3) << "type " << row.type << " point " << i;
            EXPECT_NEAR(traced[i].y(), expected[i].y(), 1e-3) << "type " << row.type << " point " << i;
        }
    }
}

TEST_F(CurvePaint, VolumeTimeReviewBridgesInspirationWithOneSegment)
{
    const QVector<CURVE_POINT> samples = {
        {0.0f, 0.2f, 1.0f}, {0.5f, 1.0f, 2.0f}, {1.0f, 0.9f, -1.0f}, {1.5f, 0.8f, 0.0f}, {2.0f, 1.5f, 3.0f}};
    folder.addCurve("a", samples);
    draw.SetChartType(8);
    draw.LoadTestFolder(folder.path());
    PaintRecorder recorder(QSize(400, 310));
    paint(recorder);
    QPolygonF expected;
    expected << QPointF(plot.originX, plot.originY) << VolumeTimePixel(plot, samples[0])
             << VolumeTimePixel(plot, samples[1]) << VolumeTimePixel(plot, samples[4]);
    const QPolygonF traced = recorder.tracedPoints(CurveColors[0]);
    ASSERT_EQ(traced.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_LT(QLineF(traced[i], expected[i]).length(), 1e-3) << i;
    ASSERT_EQ(lines.size(), 1);
    // The midpoint of that bridging segment lies inside the outline, so hit-testing covers the
    // bridge.
    EXPECT_TRUE(lines[0].outline.contains((expected[2] + expected[3]) / 2));
}

TEST_F(CurvePaint, DenseSamplesStayWithinHalfAPixelOfThePaintedLine)
{
    QVector<CURVE_POINT> dense;
    for (int i = 0; i <= 3000; ++i) {
        const float t = i * 0.005f;
        // 3001 samples over 0 to 15 s, with volume 3(1 − e^−t) rising toward 3 and flow 3e^−t
        // falling toward 0.
        dense.append(CURVE_POINT{t, 3.0f * (1 - std::exp(-t)), 3.0f * std::exp(-t)});
    }
    folder.addCurve("a", dense);
    draw.SetChartType(3);
    draw.LoadTestFolder(folder.path());
    PaintRecorder recorder(QSize(400, 310));
    paint(recorder);
    const QPolygonF traced = recorder.tracedPoints(CurveColors[0]);
    // Fewer than 300 points are traced, so the line is thinned while every sample stays within
    // half a pixel.
    EXPECT_LT(traced.size(), dense.size() / 10);
    // traced[1] is compared because traced[0] is the origin.
    EXPECT_LT(QLineF(traced[1], FlowVolumePixel(plot, dense.first())).length(), 1e-3);
    EXPECT_LT(QLineF(traced.last(), FlowVolumePixel(plot, dense.last())).length(), 1e-3);
    // Every sample lies within half a pixel of the painted line.
    for (const CURVE_POINT& sample : dense)
        ASSERT_LE(DistanceToLine(FlowVolumePixel(plot, sample), traced, 1), 0.5) << sample.time;
}

TEST_F(CurvePaint, SamplesCreepingInStepsBelowATolerancePixelStillBendTheLine)
{
    // A quarter circle of 40 pixels from the origin in steps of a tenth of a
    // pixel; its first samples merge into the origin.
    const QRect area(0, 0, 400, 310);
    // The frame geometry is computed first, so the samples are built with the same scales the
    // paint uses.
    ASSERT_TRUE(ChartFrameGeometry(3, area, plot));
    const double radius = 40;
    QVector<CURVE_POINT> creeping;
    for (int i = 0; i <= 628; ++i) {
        // Each step moves 0.1 px along the arc, an angle of 0.1/40 = 0.0025 rad; 628 steps reach
        // about 1.57 rad, a quarter turn.
        const double angle = i * 0.1 / radius;
        // Pixel offsets are divided by the scales to get volume and flow, so the arc is 40 px on
        // screen.
        creeping.append(CURVE_POINT{0.01f * i, float(radius * std::sin(angle) / plot.xScale),
                                    float(radius * (1 - std::cos(angle)) / plot.yScale)});
    }
    folder.addCurve("a", creeping);
    draw.SetChartType(3);
    draw.LoadTestFolder(folder.path());
    PaintRecorder recorder(area.size());
    paint(recorder);
    const QPolygonF traced = recorder.tracedPoints(CurveColors[0]);
    EXPECT_LT(traced.size(), creeping.size() / 10);
    for (const CURVE_POINT& sample : creeping)
        ASSERT_LE(DistanceToLine(FlowVolumePixel(plot, sample), traced, 0), 0.5) << sample.time;
}

TEST_F(CurvePaint, CurvesBeyondThePlotAreLeftOutButTheirVisiblePartStays)
{
    // From inside the plot far out to the right and back in.
    QVector<CURVE_POINT> samples;
    for (int i = 0; i <= 200; ++i) {
        // x climbs from 0 to 5 by sample 100 and returns to 0. Volume is 4x, up to 20 L in steps
        // of 0.2 L, and flow alternates 2.0 and 2.5 so the zigzag is not thinned away.
        const float x = i <= 100 ? 0.05f * i : 0.05f * (200 - i);
        samples.append({0.01f * i, x * 4, 2.0f + (i % 2) * 0.5f});
    }
    folder.addCurve("a", samples);
    draw.SetChartType(3);
    draw.LoadTestFolder(folder.path());
    PaintRecorder recorder(QSize(400, 310));
    paint(recorder);
    const QPolygonF traced = recorder.tracedPoints(CurveColors[0]);
    // Nothing beyond the pen's reach (width 3 + 2) but the ends of the
    // segments that cross it (one sample step of 0.2 L).
    for (const QPointF& p : traced)
        EXPECT_LE(p.x(), plot.plotRect.right() + 5 + 0.2 * plot.xScale + 1e-3);
    // Segments that cross the edge still end outside it, so some point lies beyond the right edge.
    EXPECT_TRUE(std::any_of(traced.begin(), traced.end(), [&](const QPointF& p) { return p.x() > plot.plotRect.right(); }));
    ASSERT_EQ(lines.size(), 1);
    // Samples 10 and 190 are at volume 2, inside the plot, and stay hit-testable.
    EXPECT_TRUE(lines[0].outline.contains(FlowVolumePixel(plot, samples[10])));
    EXPECT_TRUE(lines[0].outline.contains(FlowVolumePixel(plot, samples[190])));
}

TEST_F(CurvePaint, OutlineIsTheCurveStrokedThreePixelsWide)
{
    const QVector<CURVE_POINT> samples = {
        {0.1f, 0.5f, 1.0f}, {0.2f, 1.5f, 5.0f}, {0.3f, 2.5f, 1.0f}, {0.4f, 3.5f, 5.0f}};
    folder.addCurve("a", samples);
    draw.SetChartType(3);
    draw.LoadTestFolder(folder.path());
    PaintRecorder recorder(QSize(400, 310));
    paint(recorder);
    ASSERT_EQ(lines.size(), 1);
    const QPainterPath& outline = lines[0].outline;
    for (int i = 0; i + 1 < samples.size(); ++i) {
        const QLineF segment(FlowVolumePixel(plot, samples[i]), FlowVolumePixel(plot, samples[i + 1]));
        const QPointF middle = segment.pointAt(0.5);
        const QLineF normal = segment.normalVector().unitVector();
        const QPointF across(normal.dx(), normal.dy());
        EXPECT_TRUE(outline.contains(middle)) << i;
        // Inside at 1.2 px but outside at 2.5 px on either side, consistent with a 3 px stroke
        // reaching 1.5 px from the centre.
        EXPECT_TRUE(outline.contains(middle + 1.2 * across)) << i;
        EXPECT_FALSE(outline.contains(middle + 2.5 * across)) << i;
        EXPECT_FALSE(outline.contains(middle - 2.5 * across)) << i;
    }
    // The outline starts at the first sample, not at the origin.
    const QLineF lead(QPointF(plot.originX, plot.originY), FlowVolumePixel(plot, samples[0]));
    // The lead is long enough that its midpoint is clear of the stroke around the first sample.
    ASSERT_GT(lead.length(), 10);
    EXPECT_FALSE(outline.contains(lead.pointAt(0.5)));
}

// Predicted values of the case in focus (ECSC, man, 40 years, 175 cm, 75 kg).
constexpr double PredictedPef = 9.175;
constexpr double PredictedFef25 = 7.925;
constexpr double PredictedFef50 = 5.0425;
constexpr double PredictedFef75 = 2.1875;
// FEV1 and FEV6 are the volumes the volume-time dots are placed at, for 1 s and 6 s.
constexpr double PredictedFev1 = 3.875;
constexpr double PredictedFev6 = 4.70;

class Markers : public ::testing::Test {
protected:
    PLOT_INFO plot;
    Draw draw;

    void SetUp() override { plot.divisions = 12; }

    QList<PaintOp> paintFlowVolume(double startX, int predictValue, bool* framed = nullptr)
    {
        CaseScope scope(predictValue);
        // The expected shape takes its baseline from plot.originY, so the −999 passed here must
        // not show in the result.
        return paintWith([&](QPainter& painter) { draw.DrawPredictedFlowVolume(startX, -999, plot, &painter); },
                         framed);
    }

    QList<PaintOp> paintWith(const std::function<void(QPainter&)>& markers, bool* = nullptr)
    {
        draw.SetChartType(3);
        PaintRecorder recorder(QSize(400, 310));
        QPainter painter(&recorder);
        draw.DrawFrame(&painter, QRect(0, 0, 400, 310), plot);
        // Ops recorded by the frame are counted, so only those added by the marker call are
        // returned.
        const int before = recorder.ops.size();
        markers(painter);
        painter.end();
        return recorder.ops.mid(before);
    }

    QPolygonF expectedShape(double startX, double vc) const
    {
        const double x = startX;
        const double y = plot.originY;
        // Six points: the start, PEF at 0.3 L, FEF25, FEF50 and FEF75 at a quarter, half and three
        // quarters of vc, and back to the axis at vc.
        return QPolygonF(QVector<QPointF>{
            {x, y},
            {x + 0.3 * plot.xScale, y - PredictedPef * plot.yScale},
            {x + 0.25 * vc * plot.xScale, y - PredictedFef25 * plot.yScale},
            {x + 0.5 * vc * plot.xScale, y - PredictedFef50 * plot.yScale},
            {x + 0.75 * vc * plot.xScale, y - PredictedFef75 * plot.yScale},
            {x + vc * plot.xScale, y}});
    }

    static double PredictedVc()
    {
        CaseScope scope;
        return PredictedForCurrentCase().vc;
    }
};

TEST_F(Markers, PredictedValuesOfTheCaseInFocus)
{
    CaseScope scope;
    const MY_PREDIENTPARAM predicted = PredictedForCurrentCase();
    EXPECT_NEAR(predicted.pef, PredictedPef, 1e-3);
    EXPECT_NEAR(predicted.fef25, PredictedFef25, 1e-3);
    EXPECT_NEAR(predicted.fef50, PredictedFef50, 1e-3);
    EXPECT_NEAR(predicted.fef75, PredictedFef75, 1e-3);
    EXPECT_NEAR(predicted.fev1, PredictedFev1, 1e-3);
    EXPECT_NEAR(predicted.fev6, PredictedFev6, 1e-3);
    // vc has no fixed constant here and is only checked to exceed 3.
    EXPECT_GT(predicted.vc, 3);
}

TEST_F(Markers, DotFormMarksSixPointsOfTheShape)
{
    const double startX = 80;
    const QList<PaintOp> ops = paintFlowVolume(startX, 0);
    const QPolygonF shape = expectedShape(startX, PredictedVc());
    QList<PaintOp> dots;
    for (const PaintOp& op : ops)
        if (op.kind == PaintOp::Kind::Ellipse)
            dots << op;
    ASSERT_EQ(dots.size(), 6);
    for (int i = 0; i < 6; ++i) {
        // r = 96 x 11 / 288 = 3, around the point truncated less r.
        EXPECT_EQ(dots[i].rect, QRectF(int(shape[i].x() - 3), int(shape[i].y() - 3), 6, 6)) << i;
        EXPECT_EQ(dots[i].pen.color(), QColor(Qt::black));
        EXPECT_EQ(dots[i].pen.width(), 1);
        // Each dot has a black 1 px pen and a solid green fill.
        EXPECT_EQ(dots[i].brush.color(), QColor(Qt::green));
        EXPECT_EQ(dots[i].brush.style(), Qt::SolidPattern);
    }
}

TEST_F(Markers, AreaFormFillsTheShapeInGrey)
{
    // A fractional start checks that the area corners are kept unrounded, unlike the truncated dot
    // rectangles.
    const double startX = 70.5;
    const QList<PaintOp> ops = paintFlowVolume(startX, 1);
    const QPolygonF shape = expectedShape(startX, PredictedVc());
    QList<PaintOp> areas;
    for (const PaintOp& op : ops)
        if (op.kind == PaintOp::Kind::Polygon || op.kind == PaintOp::Kind::Path)
            areas << op;
    ASSERT_EQ(areas.size(), 1);
    const PaintOp& area = areas[0];
    EXPECT_EQ(area.pen.color(), QColor(Qt::gray));
    EXPECT_EQ(area.pen.width(), 1);
    // The fill is light grey with alpha 150, drawn antialiased under a grey 1 px outline.
    EXPECT_EQ(area.brush.color(), QColor(220, 220, 220, 150));
    EXPECT_TRUE(area.antialiased);
    for (const QPointF& corner : shape)
        EXPECT_TRUE(std::any_of(area.points.begin(), area.points.end(),
                                [&](const QPointF& p) { return QLineF(p, corner).length() < 1e-3; }));
}

TEST_F(Markers, NoShapeForAPatientOutOfRangeOrWithoutPredictedValues)
{
    // Each pair puts one of height or weight at 0 or 301 while the other stays ordinary, and each
    // pair must draw nothing.
    for (const QPair<int, int>& size : {qMakePair(0, 60), qMakePair(301, 60), qMakePair(160, 0), qMakePair(160, 301)}) {
        MY_PATINFO patient;
        patient.height = size.first;
        patient.weight = size.second;
        draw.SetPatient(patient);
        EXPECT_TRUE(paintFlowVolume(100, 0).isEmpty()) << size.first << " " << size.second;
    }
    draw.SetPatient(MY_PATINFO());
    // A default patient brings the six dots back.
    EXPECT_EQ(paintFlowVolume(100, 0).size(), 6);

    CaseScope scope;
    // Height 0 in the current case also blocks the shape, even with the patient reset.
    CurrentCase.height = 0;
    EXPECT_TRUE(paintWith([&](QPainter& painter) { draw.DrawPredictedFlowVolume(100, 0, plot, &painter); }).isEmpty());
}

TEST_F(Markers, VolumeTimeDotsAtOneAndSixSeconds)
{
    CaseScope scope;
    const QList<PaintOp> ops = paintWith([&](QPainter& painter) { DrawPredictedVolumeTime(plot, &painter); });
    // Exactly two ops, the dots at 1 s and 6 s, sized 6 by 6 around the truncated point less 3.
    ASSERT_EQ(ops.size(), 2);
    const QPointF fev1(plot.originX + plot.xScale, plot.originY + PredictedFev1 * plot.yScale);
    const QPointF fev6(plot.originX + 6 * plot.xScale, plot.originY + PredictedFev6 * plot.yScale);
    EXPECT_EQ(ops[0].rect, QRectF(int(fev1.x() - 3), int(fev1.y() - 3), 6, 6));
    EXPECT_EQ(ops[1].rect, QRectF(int(fev6.x() - 3), int(fev6.y() - 3), 6, 6));
    EXPECT_EQ(ops[0].brush.color(), QColor(Qt::green));

    // With height 0 in the current case, the volume-time dots are left out too.
    CurrentCase.height = 0;
    EXPECT_TRUE(paintWith([&](QPainter& painter) { DrawPredictedVolumeTime(plot, &painter); }).isEmpty());
}

} // namespace
