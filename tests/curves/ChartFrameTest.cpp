// Chart frames: geometry per chart type, ticks, labels, grid, zero line,
// gradient and print mode.
#include "PaintRecorder.h"

#include "app/ReportFont.h"
#include "curves/ChartFrame.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Sets only the fields these tests vary; every other PLOT_INFO field keeps its default.
PLOT_INFO Plot(short divisions, float zoom = 1, bool onScreen = true, short dpi = 96)
{
    PLOT_INFO plot;
    plot.divisions = divisions;
    plot.zoom = zoom;
    plot.onScreen = onScreen;
    plot.dpi = dpi;
    return plot;
}

// Records every drawing call as a PaintOp. Returns DrawChartFrame's result, which is false for
// chart types it doesn't draw.
bool Paint(int type, const QRect& area, PLOT_INFO& plot, PaintRecorder& recorder)
{
    QPainter painter(&recorder);
    return DrawChartFrame(type, &painter, area, plot);
}

// A drawn number: its text, the centre of its text box, and the box's right edge, used where
// labels are right-aligned.
struct Label {
    QString text;
    QPointF centre;
    double right;
};

// Number labels with the centre of their text.
QList<Label> NumberLabels(const PaintRecorder& recorder)
{
    QList<Label> labels;
    for (const PaintOp& op : recorder.texts()) {
        bool number = false;
        // Only texts that parse as integers are kept, so titles such as "Volume(L)" drop out while
        // "-4" stays.
        op.text.toInt(&number);
        if (!number)
            continue;
        // The glyph box runs from baseline minus ascent to baseline plus descent, so its middle is
        // baseline − (ascent − descent) / 2. A baseline of 100 with ascent 11 and descent 3 gives
        // 96.
        const double centreY = op.textOrigin.y() - (op.ascent - op.descent) / 2;
        labels.append({op.text, QPointF(op.rect.center().x(), centreY), op.rect.right()});
    }
    return labels;
}

// Labels left of x (the y axis) or below y (the x axis).
QList<Label> YLabels(const PaintRecorder& recorder, double left)
{
    QList<Label> found;
    for (const Label& label : NumberLabels(recorder))
        if (label.centre.x() < left)
            found.append(label);
    return found;
}

QList<Label> XLabels(const PaintRecorder& recorder, double bottom)
{
    QList<Label> found;
    // The 5-pixel margin keeps a y label drawn at the plot's bottom edge, such as the origin's 0,
    // out of the x labels.
    for (const Label& label : NumberLabels(recorder))
        if (label.centre.y() > bottom + 5)
            found.append(label);
    return found;
}

QSet<QString> Texts(const QList<Label>& labels)
{
    QSet<QString> texts;
    for (const Label& label : labels)
        texts.insert(label.text);
    return texts;
}

QSet<QString> Numbers(std::initializer_list<int> values)
{
    QSet<QString> texts;
    for (int value : values)
        texts.insert(QString::number(value));
    return texts;
}

// Line segments drawn with a pen of that style.
QList<QLineF> Lines(const PaintRecorder& recorder, Qt::PenStyle style)
{
    QList<QLineF> lines;
    for (const PaintOp& op : recorder.ops) {
        if (op.kind != PaintOp::Kind::Lines || op.pen.style() != style)
            continue;
        // A Lines op holds one pair of points per segment; an unpaired last point is ignored.
        for (int i = 0; i + 1 < op.points.size(); i += 2)
            lines.append(QLineF(op.points[i], op.points[i + 1]));
    }
    return lines;
}

// Expected geometry relative to the area's corner, before offsets. In a 400 x 300 area with fp 14,
// type 3 has left 4 fp = 56, top 2 fp = 28 and height 300 − 5 fp = 230. Its width is 399 − fp − 4
// fp = 329, its yScale 230 / 12 and its xScale 2.5 times that, with the origin at the bottom left
// (56, 258). Type 8's origin is at the top, and types 1 and 4 to 10 put it at mid-height, 143.
struct GeometryCase {
    int type;
    short divisions;
    double left, top, width, height, yScale, xScale, originX, originY;
};

// A 400 x 300 area at 96 dpi and 11 pt (fp 14).
const GeometryCase GeometryCases[] = {
    {3, 12, 56, 28, 329, 230, 230.0 / 12, 2.5 * 230 / 12, 56, 258},
    {8, 8, 42, 28, 344, 230, 28.75, 57.5, 42, 28},
    {1, 24, 56, 28, 329, 230, 230.0 / 24, 2.5 * 230 / 24, 56 + 164.5, 143},
    {2, 8, 42, 21, 296.25, 237, 29.625, 14.8125, 42, 139.5},
    {4, 10, 56, 28, 329, 230, 23, 11.5, 56, 143},
    {5, 10, 56, 28, 329, 230, 23, 11.5, 56, 143},
    {6, 10, 56, 28, 329, 230, 23, 27.6, 56, 143},
    {7, 10, 56, 28, 329, 230, 23, 27.6, 56, 143},
    {9, 10, 56, 28, 329, 230, 23, 27.6, 56, 143},
    {10, 10, 56, 28, 329, 230, 23, 27.6, 56, 143},
};

class FrameGeometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(FrameGeometry, PlotScalesAndOrigin)
{
    const GeometryCase& c = GetParam();
    // Each case is painted at two corners, so every result must move with the area. The offsets of
    // 5 and −7 shift only the origin.
    for (const QPoint& corner : {QPoint(0, 0), QPoint(30, 50)}) {
        PLOT_INFO plot = Plot(c.divisions);
        plot.xOffset = 5;
        plot.yOffset = -7;
        PaintRecorder recorder(QSize(500, 400));
        ASSERT_TRUE(Paint(c.type, QRect(corner, QSize(400, 300)), plot, recorder));
        const QRectF expected(corner.x() + c.left, corner.y() + c.top, c.width, c.height);
        EXPECT_NEAR(plot.plotRect.left(), expected.left(), 1e-3) << "type " << c.type;
        EXPECT_NEAR(plot.plotRect.top(), expected.top(), 1e-3) << "type " << c.type;
        EXPECT_NEAR(plot.plotRect.width(), expected.width(), 1e-3) << "type " << c.type;
        EXPECT_NEAR(plot.plotRect.height(), expected.height(), 1e-3) << "type " << c.type;
        EXPECT_NEAR(plot.yScale, c.yScale, 1e-4) << "type " << c.type;
        EXPECT_NEAR(plot.xScale, c.xScale, 1e-4) << "type " << c.type;
        EXPECT_NEAR(plot.originX, corner.x() + c.originX + 5, 1e-3) << "type " << c.type;
        EXPECT_NEAR(plot.originY, corner.y() + c.originY - 7, 1e-3) << "type " << c.type;

        // The same geometry without painting.
        PLOT_INFO laidOut = Plot(c.divisions);
        laidOut.xOffset = 5;
        laidOut.yOffset = -7;
        // The geometry-only call must give exactly the values painting gave, not just near ones.
        ASSERT_TRUE(ChartFrameGeometry(c.type, QRect(corner, QSize(400, 300)), laidOut));
        EXPECT_EQ(laidOut.plotRect, plot.plotRect) << "type " << c.type;
        EXPECT_EQ(laidOut.yScale, plot.yScale) << "type " << c.type;
        EXPECT_EQ(laidOut.xScale, plot.xScale) << "type " << c.type;
        EXPECT_EQ(laidOut.originX, plot.originX) << "type " << c.type;
        EXPECT_EQ(laidOut.originY, plot.originY) << "type " << c.type;
    }
}

// Instances are named by chart type, so a failure names the type.
INSTANTIATE_TEST_SUITE_P(ChartTypes, FrameGeometry, ::testing::ValuesIn(GeometryCases),
                         [](const ::testing::TestParamInfo<GeometryCase>& info) {
                             return "type" + std::to_string(info.param.type);
                         });

TEST(Frame, OtherChartTypesPaintNothingAndKeepTheDescriptor)
{
    // Types outside 1 to 10 paint nothing, return false from both calls and leave the descriptor
    // as given.
    for (int type : {0, 11, -1}) {
        PLOT_INFO plot = Plot(12);
        plot.plotRect = QRectF(1, 2, 3, 4);
        plot.originX = 9;
        PaintRecorder recorder(QSize(400, 300));
        EXPECT_FALSE(Paint(type, QRect(0, 0, 400, 300), plot, recorder));
        EXPECT_FALSE(ChartFrameGeometry(type, QRect(0, 0, 400, 300), plot));
        EXPECT_TRUE(recorder.ops.isEmpty());
        EXPECT_EQ(plot.plotRect, QRectF(1, 2, 3, 4));
        EXPECT_EQ(plot.originX, 9);
        EXPECT_EQ(plot.yScale, 0);
    }
}

TEST(Frame, LiveVolumeTimeWidthIsWholeFiveSecondBlocks)
{
    // 600 x 543 with 8 divisions gives xScale 30. A 450-pixel width is 15 seconds, three 5-second
    // blocks of 150 pixels each.
    PLOT_INFO plot = Plot(8);
    PaintRecorder recorder(QSize(600, 543));
    Paint(2, QRect(0, 0, 600, 543), plot, recorder);
    ASSERT_FLOAT_EQ(plot.xScale, 30);
    EXPECT_DOUBLE_EQ(plot.plotRect.width(), 450);
    // The last 5-second label ends on the plot's right edge.
    EXPECT_TRUE(Texts(XLabels(recorder, plot.plotRect.bottom())).contains("15"));
}

// Flow-volume review chart of 400 x 310 with 12 divisions: yScale 20, xScale 50.
class ReviewFrame : public ::testing::Test {
protected:
    // A 400 x 310 area with fp 14 gives a plot top of 28, left of 56 and height of 310 − 70 = 240.
    // So yScale is 240 / 12 = 20, xScale is 2.5 × 20 = 50, and the bottom (the origin) is at 268.
    PLOT_INFO plot = Plot(12);
    PaintRecorder recorder{QSize(400, 310)};
    void paint(int type = 3) { Paint(type, QRect(0, 0, 400, 310), plot, recorder); }
};

TEST_F(ReviewFrame, TitlesAndFont)
{
    plot.title = "F-V";
    paint();
    const QStringList texts = recorder.textStrings();
    EXPECT_TRUE(texts.contains("F-V"));
    EXPECT_TRUE(texts.contains("Flow speed(L/s)"));
    EXPECT_TRUE(texts.contains("Volume(L)"));
    for (const PaintOp& op : recorder.texts()) {
        EXPECT_EQ(op.font.family(), QLatin1String(ReportFontFamily));
        EXPECT_EQ(op.font.pointSize(), 11);
        EXPECT_EQ(op.font.weight(), QFont::Normal);
        if (op.text == "F-V") {
            // The chart title is centred on the area's width.
            EXPECT_NEAR(op.rect.center().x(), 200, 1);
        }
        if (op.text == "Flow speed(L/s)") {
            // Rotated: reads upward from the area's middle, baseline at x = fp.
            EXPECT_NEAR(op.textOrigin.x(), 14, 0.5);
            EXPECT_NEAR(op.textOrigin.y(), 155, 0.5);
            // Mapping a step along the text's own direction: x 0 and a negative y mean the text
            // runs straight up.
            const QPointF ahead = op.transform.map(QPointF(10, 0)) - op.transform.map(QPointF(0, 0));
            EXPECT_NEAR(ahead.x(), 0, 1e-6);
            EXPECT_LT(ahead.y(), 0);
        }
        if (op.text == "Volume(L)") {
            // The x title ends at 400 − fp = 386 and sits whole in the last margin.
            EXPECT_NEAR(op.rect.right(), 386, 1);
            EXPECT_LE(op.textOrigin.y() + op.descent, 310);
            EXPECT_GT(op.textOrigin.y(), 290);
        }
    }
}

// In a chart too short for the y title to read upward from the middle, the
// title starts lower and stays whole inside the area.
TEST(ShortFrame, YTitleStaysWholeInsideTheArea)
{
    for (const int type : {3, 5, 7, 8, 10}) {
        PLOT_INFO plot = Plot(12);
        PaintRecorder recorder{QSize(300, 170)};
        Paint(type, QRect(0, 0, 300, 170), plot, recorder);
        bool found = false;
        for (const PaintOp& op : recorder.texts()) {
            if (op.transform.isIdentity())
                continue;  // only the y title is drawn turned
            found = true;
            // Text drawn upward from its origin covers y from origin minus its advance up to the
            // origin; both ends must lie within 0 to 170.
            const double advance = QFontMetricsF(op.font, &recorder).horizontalAdvance(op.text);
            EXPECT_GE(op.textOrigin.y() - advance, 0) << type << " " << op.text.toStdString();
            EXPECT_LE(op.textOrigin.y(), 170) << type;
        }
        EXPECT_TRUE(found) << type;
    }
}

TEST_F(ReviewFrame, TicksLabelsAndGrid)
{
    paint();
    ASSERT_FLOAT_EQ(plot.yScale, 20);
    ASSERT_FLOAT_EQ(plot.xScale, 50);
    // Every second y tick is labelled, from the origin at the bottom upward.
    const QList<Label> yLabels = YLabels(recorder, 56);
    // Labels every 2 units at 20 pixels a unit, one every 40 pixels.
    EXPECT_EQ(Texts(yLabels), Numbers({0, 2, 4, 6, 8, 10, 12}));
    // Seven values but eight labels, the origin's 0 being drawn twice.
    EXPECT_EQ(yLabels.size(), 8);  // the origin's label by both passes
    for (const Label& label : yLabels) {
        // y = 268 − 20 × value, so "6" is centred at 148.
        EXPECT_NEAR(label.centre.y(), 268 - 20 * label.text.toInt(), 1.5) << label.text.toStdString();
        // Centred between fp = 14 and 50, at 32.
        EXPECT_NEAR(label.centre.x(), (14 + 50) / 2.0, 1.5);
    }
    // Every x tick is labelled.
    const QList<Label> xLabels = XLabels(recorder, 268);
    EXPECT_EQ(Texts(xLabels), Numbers({0, 1, 2, 3, 4, 5, 6}));
    for (const Label& label : xLabels)
        EXPECT_NEAR(label.centre.x(), 56 + 50 * label.text.toInt(), 1.5);

    int major = 0;
    int minor = 0;
    int xMajor = 0;
    for (const QLineF& line : Lines(recorder, Qt::SolidLine)) {
        // Major y ticks run 6 pixels from 48 to the axis line at 54, and minor ones 3 pixels from
        // 51. Eight majors are counted for seven even values, as with the labels, and six minors
        // at the odd values.
        if (line.y1() == line.y2() && line.x2() == 54 && line.x1() == 48)
            ++major;
        if (line.y1() == line.y2() && line.x2() == 54 && line.x1() == 51)
            ++minor;
        if (line.x1() == line.x2() && line.y1() == 268 && line.y2() == 273)
            ++xMajor;
    }
    EXPECT_EQ(major, 8);
    EXPECT_EQ(minor, 6);
    EXPECT_EQ(xMajor, 8);

    // Grid lines inside the plot at the labelled ticks, dotted grey.
    QSet<int> gridY;
    QSet<int> gridX;
    for (const PaintOp& op : recorder.ops) {
        if (op.pen.style() != Qt::DotLine)
            continue;
        EXPECT_EQ(op.pen.color(), QColor(Qt::gray));
        for (int i = 0; i + 1 < op.points.size(); i += 2) {
            const QLineF line(op.points[i], op.points[i + 1]);
            if (line.y1() == line.y2())
                gridY.insert(int(line.y1()));
            else
                gridX.insert(int(line.x1()));
        }
    }
    // Grid lines sit at the labelled ticks strictly inside the plot: 268 − 40k for k = 1 to 5
    // across, and 56 + 50k for k = 1 to 6 down. 406 would lie past the right edge at 385.
    EXPECT_EQ(gridY, QSet<int>({228, 188, 148, 108, 68}));
    EXPECT_EQ(gridX, QSet<int>({106, 156, 206, 256, 306, 356}));

    // Axis line and zero line.
    const QList<QLineF> solid = Lines(recorder, Qt::SolidLine);
    EXPECT_TRUE(solid.contains(QLineF(54, 28, 54, 268)));
    EXPECT_TRUE(solid.contains(QLineF(56, 268, 385, 268)));
}

TEST_F(ReviewFrame, PlotIsShadedWithTwoGradientsOnScreenOnly)
{
    paint();
    int gradients = 0;
    for (const PaintOp& op : recorder.ops) {
        if (op.kind != PaintOp::Kind::Rect || op.brush.style() != Qt::LinearGradientPattern)
            continue;
        ++gradients;
        EXPECT_EQ(op.rect, plot.plotRect);
        const QGradientStops stops = op.brush.gradient()->stops();
        // Five stops; the middle one carries the chart type's tint.
        ASSERT_EQ(stops.size(), 5);
        EXPECT_EQ(stops[2].second, QColor(255, 255, 120, 40));
    }
    // Two gradient fills, both covering exactly the plot rectangle.
    EXPECT_EQ(gradients, 2);

    for (bool onScreen : {true, false}) {
        QImage image(400, 310, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        PLOT_INFO shaded = Plot(12, 1, onScreen);
        DrawChartFrame(3, &painter, image.rect(), shaded);
        painter.end();
        // (215, 145) lies inside the plot. On screen the yellowish tint pulls blue below red,
        // while printing leaves the white page untouched.
        const QColor centre = image.pixelColor(215, 145);
        if (onScreen)
            EXPECT_LT(centre.blue(), centre.red() - 20);
        else
            EXPECT_EQ(centre, QColor(Qt::white));
    }
}

TEST_F(ReviewFrame, PrintModeHasNoGradientAndNoGrid)
{
    plot.onScreen = false;
    paint();
    for (const PaintOp& op : recorder.ops) {
        EXPECT_NE(op.brush.style(), Qt::LinearGradientPattern);
        EXPECT_NE(op.pen.style(), Qt::DotLine);
    }
    EXPECT_EQ(Texts(YLabels(recorder, 56)), Numbers({0, 2, 4, 6, 8, 10, 12}));
    EXPECT_EQ(Texts(XLabels(recorder, 268)), Numbers({0, 1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(Lines(recorder, Qt::SolidLine).contains(QLineF(56, 268, 385, 268)));
    EXPECT_TRUE(recorder.textStrings().contains("Volume(L)"));
}

TEST_F(ReviewFrame, OriginPannedAboveThePlotLabelsNegativeTicksWithoutZeroLine)
{
    plot.yOffset = -300;
    paint();
    // originY = 268 − 300 = −32, above the plot's top at 28.
    ASSERT_FLOAT_EQ(plot.originY, -32);
    // Values sit at −32 − 20 × value, so −4 is at 48 and −14 at 248. −2 (at 8) and −16 (at 288)
    // fall outside 28 to 268.
    EXPECT_EQ(Texts(YLabels(recorder, 56)), Numbers({-4, -6, -8, -10, -12, -14}));
    for (const QLineF& line : Lines(recorder, Qt::SolidLine))
        EXPECT_FALSE(line.y1() == line.y2() && line.x1() == 56 && line.x2() == 385) << line.y1();
}

struct StepCase {
    short divisions;
    QSet<QString> yLabels;
    QSet<QString> xLabels;
};

TEST(Frame, LabelStepsFollowTheScales)
{
    // A plot 240 pixels high: yScale 240 / divisions; xScale 2.5 times that.
    const StepCase cases[] = {
        {24, Numbers({0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24}),                       // y 10, x 25
         Numbers({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13})},
        {48, Numbers({0, 10, 20, 30, 40}), Numbers({0, 5, 10, 15, 20, 25})},                  // y 5, x 12.5
        {32, Numbers({0, 5, 10, 15, 20, 25, 30}), Numbers({0, 5, 10, 15})},                    // y 7.5, x 18.75
        {30, Numbers({0, 5, 10, 15, 20, 25, 30}),                                             // y 8, x 20
         Numbers({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})},
        {60, Numbers({0, 10, 20, 30, 40, 50, 60}), Numbers({0, 10, 20, 30})},                 // y 4, x 10
    };
    for (const StepCase& c : cases) {
        PLOT_INFO plot = Plot(c.divisions);
        PaintRecorder recorder(QSize(400, 310));
        Paint(3, QRect(0, 0, 400, 310), plot, recorder);
        EXPECT_EQ(Texts(YLabels(recorder, 56)), c.yLabels) << "divisions " << c.divisions;
        EXPECT_EQ(Texts(XLabels(recorder, 268)), c.xLabels) << "divisions " << c.divisions;
    }
}

TEST(Frame, VolumeTimeReviewLabelsVolumeDownwardAndHasNoZeroLine)
{
    PLOT_INFO plot = Plot(12);
    PaintRecorder recorder(QSize(400, 310));
    Paint(8, QRect(0, 0, 400, 310), plot, recorder);
    // Type 8's origin is at the top (left 42), so volume labels grow downward from 0.
    EXPECT_EQ(Texts(YLabels(recorder, 42)), Numbers({0, 2, 4, 6, 8, 10, 12}));

    // An offset of 100 moves the origin from 28 to 128, leaving −4 to 6 visible; no zero line is
    // drawn across at 128.
    plot.yOffset = 100;
    PaintRecorder panned(QSize(400, 310));
    Paint(8, QRect(0, 0, 400, 310), plot, panned);
    EXPECT_EQ(Texts(YLabels(panned, 42)), Numbers({-4, -2, 0, 2, 4, 6}));
    for (const QLineF& line : Lines(panned, Qt::SolidLine))
        EXPECT_FALSE(line.y1() == 128 && line.y2() == 128 && line.x2() > 300);
    // Label boxes from L - 2 fp to L - 3 fp / 5 (14 to 34).
    for (const Label& label : YLabels(panned, 42))
        EXPECT_NEAR(label.centre.x(), 24, 1.5);
}

// Counts solid tick lines at the y axis below the plot (y > B + 1).
int TicksBelowPlot(const PaintRecorder& recorder, const PLOT_INFO& plot)
{
    int count = 0;
    for (const QLineF& line : Lines(recorder, Qt::SolidLine))
        if (line.y1() == line.y2() && line.x2() < plot.plotRect.left() && line.y1() > plot.plotRect.bottom() + 1)
            ++count;
    return count;
}

bool HasZeroLine(const PaintRecorder& recorder, const PLOT_INFO& plot)
{
    for (const QLineF& line : Lines(recorder, Qt::SolidLine))
        if (line.y1() == line.y2() && int(line.y1()) == int(plot.originY) && line.x1() == plot.plotRect.left())
            return true;
    return false;
}

TEST(Frame, LiveFramesDrawTicksOutsideThePlotAndAlwaysTheZeroLine)
{
    struct Row {
        int type;
        short divisions;
        bool outside;
    };
    // An offset of 150 pushes the origin below the plot. The live types 1 and 2 still draw ticks
    // there and the zero line; types 5 and 7 draw neither.
    for (const Row& row : {Row{1, 24, true}, Row{2, 8, true}, Row{5, 10, false}, Row{7, 10, false}}) {
        PLOT_INFO plot = Plot(row.divisions);
        plot.yOffset = 150;
        PaintRecorder recorder(QSize(400, 310));
        Paint(row.type, QRect(0, 0, 400, 310), plot, recorder);
        ASSERT_GT(plot.originY, plot.plotRect.bottom() + 1);
        EXPECT_EQ(TicksBelowPlot(recorder, plot) > 0, row.outside) << "type " << row.type;
        EXPECT_EQ(HasZeroLine(recorder, plot), row.outside) << "type " << row.type;
    }
}

TEST(Frame, LiveVolumeTimeDrawsXTicksLeftOfThePlot)
{
    for (int type : {2, 5}) {
        PLOT_INFO plot = Plot(type == 2 ? 8 : 10);
        // An offset of −100 puts the origin left of the plot, and only type 2 draws x ticks there.
        plot.xOffset = -100;
        PaintRecorder recorder(QSize(400, 310));
        Paint(type, QRect(0, 0, 400, 310), plot, recorder);
        int left = 0;
        for (const QLineF& line : Lines(recorder, Qt::SolidLine))
            if (line.x1() == line.x2() && line.y1() == int(plot.plotRect.bottom()) && line.x1() < plot.plotRect.left() - 1)
                ++left;
        EXPECT_EQ(left > 0, type == 2) << "type " << type;
    }
}

TEST(Frame, LiveFlowVolumeGridAtEveryTickAndRightAlignedLabels)
{
    PLOT_INFO plot = Plot(24);
    PaintRecorder recorder(QSize(400, 310));
    Paint(1, QRect(0, 0, 400, 310), plot, recorder);
    // 24 divisions in 240 pixels: 10 pixels a unit, with the origin in the middle at 148.
    ASSERT_FLOAT_EQ(plot.yScale, 10);
    ASSERT_FLOAT_EQ(plot.originY, 148);
    QList<int> gridY;
    for (const QLineF& line : Lines(recorder, Qt::DotLine))
        if (line.y1() == line.y2())
            gridY.append(int(line.y1()));
    // One line for every tick, minor ones included, but none at the plot's top and bottom edges.
    EXPECT_EQ(gridY.size(), 24);
    EXPECT_TRUE(gridY.contains(138));  // a minor tick's line
    EXPECT_FALSE(gridY.contains(28));
    EXPECT_FALSE(gridY.contains(268));
    const QList<Label> labels = YLabels(recorder, 56);
    EXPECT_EQ(Texts(labels), Numbers({-12, -10, -8, -6, -4, -2, 0, 2, 4, 6, 8, 10, 12}));
    // Type 1 aligns its labels' right edges at 43 instead of centring them.
    for (const Label& label : labels)
        EXPECT_NEAR(label.right, 43, 1.5) << label.text.toStdString();
}

TEST(Frame, TintsFollowTheChartType)
{
    const QList<QPair<int, QColor>> tints = {
        {1, QColor(255, 255, 120, 40)}, {2, QColor(255, 255, 120, 40)}, {8, QColor(255, 255, 120, 40)},
        {4, QColor(255, 120, 255, 20)}, {5, QColor(255, 120, 255, 20)}, {6, QColor(120, 255, 255, 30)},
        {7, QColor(120, 255, 255, 30)}, {9, QColor(200, 0, 0, 20)},     {10, QColor(200, 0, 0, 20)}};
    for (const auto& row : tints) {
        PLOT_INFO plot = Plot(10);
        PaintRecorder recorder(QSize(400, 310));
        Paint(row.first, QRect(0, 0, 400, 310), plot, recorder);
        int found = 0;
        for (const PaintOp& op : recorder.ops)
            if (op.brush.style() == Qt::LinearGradientPattern && op.brush.gradient()->stops()[2].second == row.second)
                ++found;
        // Both gradient fills carry the type's tint as their middle stop.
        EXPECT_EQ(found, 2) << "type " << row.first;
    }
}

TEST(Frame, PrintResolutionScalesEveryMargin)
{
    // At 300 dpi fp = 300 × 11 / 72, truncated to 45. So left = 4 fp = 180, top = 2 fp = 90, width
    // = 1199 − fp − 4 fp and height = 900 − 5 fp.
    PLOT_INFO plot = Plot(12, 1, false, 300);
    PaintRecorder recorder(QSize(1200, 900), 300);
    Paint(3, QRect(0, 0, 1200, 900), plot, recorder);
    // fp = 300 x 11 / 72 = 45
    EXPECT_DOUBLE_EQ(plot.plotRect.left(), 180);
    EXPECT_DOUBLE_EQ(plot.plotRect.top(), 90);
    EXPECT_DOUBLE_EQ(plot.plotRect.width(), 1199 - 45 - 180);
    EXPECT_DOUBLE_EQ(plot.plotRect.height(), 900 - 225);
    for (const PaintOp& op : recorder.ops)
        EXPECT_NE(op.pen.style(), Qt::DotLine);
}

TEST(Frame, ScalesThatAreNotPositiveSkipTheTicksButKeepTheGeometry)
{
    struct Row {
        QSize area;
        short divisions;
        float zoom;
    };
    // Each row makes a scale zero or negative: an area smaller than the margins, zero divisions,
    // zero zoom, or negative divisions.
    for (const Row& row : {Row{QSize(100, 50), 12, 1}, Row{QSize(400, 300), 0, 1}, Row{QSize(400, 300), 12, 0},
                           Row{QSize(400, 300), -3, 1}}) {
        for (int type = 1; type <= 10; ++type) {
            PLOT_INFO plot = Plot(row.divisions, row.zoom);
            // A value no layout produces, so any change shows the geometry was still written.
            plot.plotRect = QRectF(-1, -1, -1, -1);
            PaintRecorder recorder(row.area);
            Paint(type, QRect(QPoint(0, 0), row.area), plot, recorder);
            EXPECT_NE(plot.plotRect, QRectF(-1, -1, -1, -1));
            EXPECT_TRUE(NumberLabels(recorder).isEmpty()) << "type " << type;
        }
    }
}

} // namespace

namespace {

struct AxisCase {
    int type;
    double labelX;      // centre of the y labels (right edge for type 1)
    QSet<QPair<int, int>> yTicks;  // x ends of the y ticks
    int xLabelTop;
};

class AxisLayout : public ::testing::TestWithParam<AxisCase> {};

TEST_P(AxisLayout, LabelBoxesAndTickLengths)
{
    const AxisCase& c = GetParam();
    PLOT_INFO plot = Plot(12);
    PaintRecorder recorder(QSize(400, 310));
    Paint(c.type, QRect(0, 0, 400, 310), plot, recorder);
    const double left = plot.plotRect.left();
    const QList<Label> labels = YLabels(recorder, left);
    ASSERT_FALSE(labels.isEmpty());
    for (const Label& label : labels)
        EXPECT_NEAR(c.type == 1 ? label.right : label.centre.x(), c.labelX, 1.0) << label.text.toStdString();

    QSet<QPair<int, int>> ticks;
    for (const QLineF& line : Lines(recorder, Qt::SolidLine))
        if (line.y1() == line.y2() && line.x2() < left && line.x1() > left - 20)
            ticks.insert({int(line.x1()), int(line.x2())});
    EXPECT_EQ(ticks, c.yTicks);

    int xZero = 0;
    for (const PaintOp& op : recorder.texts()) {
        // The x axis's 0 is the one drawn below the plot; its top is checked against the case.
        if (op.text == "0" && op.rect.top() > plot.plotRect.bottom()) {
            EXPECT_NEAR(op.rect.top(), c.xLabelTop, 0.5);
            ++xZero;
        }
    }
    EXPECT_GE(xZero, 1);
}

const AxisCase AxisCases[] = {
    {3, 32, {{48, 54}, {51, 54}}, 276},
    {8, 24.5, {{34, 40}, {37, 40}}, 276},
    {1, 43, {{49, 53}, {51, 53}}, 276},
    {2, 24.5, {{37, 40}}, 276},
    {5, 28.5, {{47, 53}, {50, 53}}, 276},
    {7, 28.5, {{47, 53}, {50, 53}}, 275},
    {10, 28.5, {{47, 53}, {50, 53}}, 275},
};

INSTANTIATE_TEST_SUITE_P(ChartTypes, AxisLayout, ::testing::ValuesIn(AxisCases),
                         [](const ::testing::TestParamInfo<AxisCase>& info) {
                             return "type" + std::to_string(info.param.type);
                         });

} // namespace

namespace {

TEST(Frame, VolumeTimeFramesLabelVolumePositiveBelowTheOrigin)
{
    for (int type : {2, 4, 5, 6, 7, 9, 10, 8, 1, 3}) {
        PLOT_INFO plot = Plot(10);
        // Type 8's origin is at the top, so the offset moves it down to leave labels on both sides
        // of it.
        plot.yOffset = type == 8 ? 120 : 0;
        PaintRecorder recorder(QSize(400, 310));
        Paint(type, QRect(0, 0, 400, 310), plot, recorder);
        // Every type except 1 and 3 puts positive volume below the origin.
        const bool volumeDown = type != 1 && type != 3;
        int below = 0;
        int above = 0;
        for (const Label& label : YLabels(recorder, plot.plotRect.left())) {
            const int value = label.text.toInt();
            // Labels within 5 pixels of the origin are counted on neither side.
            if (label.centre.y() > plot.originY + 5) {
                EXPECT_EQ(value > 0, volumeDown) << "type " << type << " label " << value;
                ++below;
            } else if (label.centre.y() < plot.originY - 5) {
                EXPECT_EQ(value < 0, volumeDown) << "type " << type << " label " << value;
                ++above;
            }
        }
        EXPECT_GT(above + below, 0) << "type " << type;
    }
}

// A printed chart labels its axes as far apart as the same chart on the
// screen: the steps follow the tick spacing at 96 dpi, not in printer pixels.
TEST(Frame, PrintedLabelsKeepTheScreenSpacing)
{
    const auto steps = [](short dpi) {
        PLOT_INFO plot = Plot(35, 1, false, dpi);
        // The area is scaled with the dpi, so every printed chart has the size of the 400 x 300
        // screen one.
        const double scale = dpi / 96.0;
        const QSize size(int(400 * scale), int(300 * scale));
        PaintRecorder recorder(size, dpi);
        Paint(5, QRect(QPoint(0, 0), size), plot, recorder);
        QList<int> steps;
        for (const QList<Label>& labels :
             {XLabels(recorder, plot.plotRect.bottom()), YLabels(recorder, plot.plotRect.left())}) {
            QList<int> values;
            for (const Label& label : labels)
                values.append(label.text.toInt());
            std::sort(values.begin(), values.end());
            values.erase(std::unique(values.begin(), values.end()), values.end());
            // The step is the gap between the two smallest distinct values, or 0 when fewer than
            // two were drawn.
            steps.append(values.size() > 1 ? values[1] - values[0] : 0);
        }
        return steps;
    };
    // 35 divisions in 230 pixels: 6.6 pixels a litre and 3.3 a second on the screen.
    EXPECT_EQ(steps(96), QList<int>({50, 5}));
    // At 600 and 300 dpi there are about 6 and 3 times as many pixels per unit, yet the label
    // steps must stay those of the screen.
    EXPECT_EQ(steps(600), steps(96));
    EXPECT_EQ(steps(300), steps(96));
}

} // namespace
