// The seven trend charts: their geometry, points, ticks, predicted lines and hover.

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QtTest/QTest>

#include <cmath>
#include <limits>

#include "ReportFixture.h"
#include "app/InterfaceLanguage.h"
#include "reports/TrendCharts.h"
#include "reports/TrendDraw.h"
#include "tests/curves/PaintRecorder.h"
#include "tests/support/Screens.h"
#include "tests/support/ScopedLocale.h"

namespace {

// Test i is timed 08:00 plus i minutes on the day, so i = 61 gives "09:01:00". Slots 0 and 1 both
// get the value.
QVector<XML_INFO> Tests(const QStringList& fvcValues, const QString& day = "2024-05-06")
{
    QVector<XML_INFO> tests;
    for (int i = 0; i < fvcValues.size(); ++i) {
        XML_INFO test;
        test.testTime = QStringLiteral("%1 %2:%3:00").arg(day).arg(8 + i / 60, 2, 10, QChar('0')).arg(i % 60, 2, 10, QChar('0'));
        test.params[0] = fvcValues[i];
        test.params[1] = fvcValues[i];
        tests.append(test);
    }
    return tests;
}

QVector<XML_INFO> Repeated(int count, const QString& value = "3.00")
{
    // count tests that all carry the same value.
    return Tests(QStringList(QVector<QString>(count, value).toList()));
}

// Tests with the values in one parameter slot.
QVector<XML_INFO> SlotTests(int slot, const QStringList& values)
{
    // Tests already fills slots 0 and 1; this loop adds the same value in the given slot.
    QVector<XML_INFO> tests = Tests(values);
    for (int i = 0; i < tests.size(); ++i)
        tests[i].params[slot] = values[i];
    return tests;
}

// The pixels of the colour that lie outside the rectangle.
QList<QPoint> PixelsOutside(const QImage& image, const QColor& colour, const QRectF& rect)
{
    QList<QPoint> outside;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // A pixel counts as inside when its centre lies in the rectangle.
            if (!rect.contains(x + 0.5, y + 0.5) && ShowsColour(image.pixelColor(x, y), colour))
                outside.append(QPoint(x, y));
        }
    }
    return outside;
}

// Whether a pixel of the colour lies in the rectangle.
bool ShowsColourIn(const QImage& image, const QColor& colour, const QRect& rect)
{
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            // valid() skips positions where the rectangle reaches past the image.
            if (image.valid(x, y) && ShowsColour(image.pixelColor(x, y), colour))
                return true;
        }
    }
    return false;
}

TEST(TrendGeometryTest, TextUnitPlotAreaAndAxisMaximum)
{
    // Pairs of resolution and the expected text unit.
    const int units[][2] = {{96, 13}, {300, 41}, {600, 83}, {72, 10}};
    for (const auto& u : units)
        EXPECT_EQ(TrendTextUnit(u[0]), u[1]) << u[0];
    // With unit 13 the plot starts 3 units in and 2 down (39, 26). It leaves 5 units on the right
    // (400 - 39 - 65 = 296) and 3 below (200 - 26 - 39 = 135). A moved chart moves the plot by the
    // same offset.
    EXPECT_EQ(TrendPlotArea(QRectF(0, 0, 400, 200), 13), QRectF(39, 26, 296, 135));
    EXPECT_EQ(TrendPlotArea(QRectF(10, 20, 400, 200), 13), QRectF(49, 46, 296, 135));

    const struct {
        int number;
        float predicted;
        float maximum;
    } cases[] = {
        {1, 4.6f, 8}, {1, 8, 8}, {1, 8.01f, 16}, {2, 9, 16}, {2, 0, 8}, {3, 12, 12}, {3, 12.5f, 24},
        {4, 13, 24},  {5, 30, 12}, {6, 30, 12}, {7, 30, 12}, {3, 0, 12},
    };
    // Parameters 1 to 4 grow their axis past the predicted value: parameter 1 keeps 8 up to 8 and
    // doubles to 16 at 8.01. Parameters 5 to 7 stay at 12 whatever the prediction.
    for (const auto& c : cases)
        EXPECT_EQ(TrendAxisMaximum(c.number, c.predicted), c.maximum) << c.number << " " << c.predicted;
    EXPECT_STREQ(TrendParameterOf(7).name, "FEF2575");
    EXPECT_EQ(TrendParameterOf(5).slot, 9);
}

TEST(TrendGeometryTest, PointsAndTheirSquares)
{
    EXPECT_EQ(TrendValue("3.25"), 3.25f);
    // Texts that do not parse, or parse to no finite number, count as 0.
    for (const char* nothing : {"--", "", "abc", "nan", "inf", "-inf"})
        EXPECT_EQ(TrendValue(nothing), 0) << nothing;

    // Plot area of a 400 x 200 chart: x step 296 / 4 = 74, y step 135 / 8.
    const QRectF area(39, 26, 296, 135);
    // x = 39 + i * 74 and y = 161 - v * 135 / 8, cut toward zero: 4 gives 93.5 and is expected as
    // 93. 10 gives -7.75 and is expected as -7, above the plot, without clamping.
    const QVector<QPoint> points = TrendPoints(area, {3, 4, 0, 10}, 8);
    EXPECT_EQ(points, QVector<QPoint>({{39, 110}, {113, 93}, {187, 161}, {261, -7}}));
    // The square runs from two pixels left and up of the point to one right and down.
    EXPECT_EQ(TrendPointSquare(points[1]), QRect(QPoint(111, 91), QPoint(114, 94)));
    EXPECT_EQ(TrendPointSquare(points[1]).size(), QSize(4, 4));
    EXPECT_TRUE(TrendPoints(area, {}, 8).isEmpty());
    // Values beyond any page stay within what a painter takes.
    const QVector<QPoint> far = TrendPoints(area, {1e30f, -1e30f}, 8);
    EXPECT_LT(far[0].y(), -1000000);
    EXPECT_GT(far[1].y(), 1000000);
}

class TrendDrawTest : public ReportFixture {
protected:
    // One chart of 400 x 200 pixels at 96 dpi.
    QList<QRect> draw(int number, const QVector<XML_INFO>& tests, int selected = -1)
    {
        // Axes first, then the trend; the recorder keeps every paint operation for the checks.
        QPainter painter(&recorder);
        TrendDraw trend;
        TREND_PLOT_INFO layout;
        layout.rect = QRectF(0, 0, 400, 200);
        trend.DrawAxes(&painter, layout);
        return trend.DrawTrend(&painter, number, tests, selected);
    }

    QStringList labelsBelow(double y) const
    {
        QStringList labels;
        // With y = 161, the x axis, these are the x labels; the half pixel allows rounding of the
        // text rectangle.
        for (const PaintOp& op : recorder.texts()) {
            if (op.rect.top() >= y - 0.5)
                labels.append(op.text);
        }
        return labels;
    }

    PaintRecorder recorder{QSize(400, 200)};
    ScopedDefaultLocale english{InterfaceLocale(0)};
};

TEST_F(TrendDrawTest, WithoutTestsTheAxesTextsAndPredictedLinesRemain)
{
    // Without tests DrawTrend returns no squares.
    EXPECT_TRUE(draw(1, {}).isEmpty());
    const QStringList texts = recorder.textStrings();
    EXPECT_TRUE(texts.contains(" L"));
    EXPECT_TRUE(texts.contains("FVC"));
    // Predicted FVC of the case 4.60 L, 80 % and 60 % of it.
    EXPECT_TRUE(texts.contains("4.60")) << texts.join("|").toStdString();
    EXPECT_TRUE(texts.contains("3.68"));
    EXPECT_TRUE(texts.contains("2.76"));
    EXPECT_TRUE(recorder.withPenColor(Qt::red).isEmpty());
    EXPECT_TRUE(recorder.tracedPoints(Qt::blue).isEmpty());
    EXPECT_TRUE(labelsBelow(161).isEmpty()) << "a single unlabelled tick";
    // The y labels 0, 2, 4, 6 of an axis up to 8 L.
    QStringList yLabels;
    for (const PaintOp& op : recorder.texts()) {
        // Texts that end left of the plot's left edge at 39 are the y labels.
        if (op.rect.right() <= 39)
            yLabels.append(op.text);
    }
    // Nothing is expected at 8, the top of the axis.
    EXPECT_EQ(yLabels, QStringList({"0", "2", "4", "6"}));
}

TEST_F(TrendDrawTest, PredictedLinesEndStaggeredInTheLegendColours)
{
    draw(1, Tests({"4.0"}));
    const struct {
        QColor color;
        double value;
        double right;
    } lines[] = {{Qt::darkGreen, 4.60, 39 + 296 - 26}, {Qt::darkYellow, 3.68, 39 + 296}, {Qt::darkRed, 2.76, 39 + 296 + 26}};
    for (const auto& line : lines) {
        const QList<PaintOp> ops = recorder.withPenColor(line.color);
        ASSERT_EQ(ops.size(), 1) << line.color.name().toStdString();
        EXPECT_EQ(ops[0].pen.style(), Qt::DashLine);
        EXPECT_NEAR(ops[0].points[0].x(), 39, 1e-6);
        EXPECT_NEAR(ops[0].points[1].x(), line.right, 1e-6);
        // For 4.60: 161 - 4.6 * 135 / 8 = 83.375.
        EXPECT_NEAR(ops[0].points[0].y(), 161 - line.value * 135 / 8, 0.1) << "the value has more than two decimals";
    }
}

TEST_F(TrendDrawTest, PointsJoinedInTestOrderWithTheSelectedTestMarked)
{
    // Test 1 is selected; "--" counts as 0.
    const QList<QRect> squares = draw(1, Tests({"3", "4", "--", "10"}), 1);
    ASSERT_EQ(squares.size(), 4);
    // The square (37, 108) to (40, 111) has the integer centre (38, 109).
    EXPECT_EQ(squares[0].center(), QPoint(38, 109)) << "the square around (39, 110)";
    EXPECT_EQ(squares[2], TrendPointSquare(QPoint(187, 161))) << "no value lies on the x axis";
    // The square of the value 10 stands on the top edge at 26, while the traced line below keeps
    // the unclamped y of -7.
    EXPECT_EQ(squares[3], TrendPointSquare(QPoint(261, 26))) << "on the top edge of the plot";
    EXPECT_EQ(recorder.tracedPoints(Qt::blue),
              QPolygonF({QPointF(39, 110), QPointF(113, 93), QPointF(187, 161), QPointF(261, -7)}));
    const QList<PaintOp> red = recorder.withPenColor(Qt::red);
    ASSERT_FALSE(red.isEmpty());
    EXPECT_EQ(red[0].pen.width(), 3);
    EXPECT_TRUE(recorder.textStrings().contains("2024-05-06 08:01:00")) << "in English the test's own time";
    // The marker through the selected point, one text unit up and down.
    bool marker = false;
    for (const PaintOp& op : red) {
        // The marker spans 93 - 13 to 93 + 13 at the selected point's x.
        if (op.kind == PaintOp::Kind::Lines && op.points.size() == 2 && op.points[0] == QPointF(113, 80)
            && op.points[1] == QPointF(113, 106))
            marker = true;
    }
    EXPECT_TRUE(marker);
}

TEST_F(TrendDrawTest, ValuesBeyondTheAxisStayInThePlotMarkedOnItsEdge)
{
    // PEF on its 12 L/s axis, the chart drawn at (100, 150) of a larger
    // picture: plot area (139, 176) to (435, 311), five tests 59.2 pixels apart.
    QImage image(600, 500, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QRectF chart(100, 150, 400, 200);
    const QRectF plot = TrendPlotArea(chart, 13);
    QList<QRect> squares;
    {
        QPainter painter(&image);
        TrendDraw trend;
        TREND_PLOT_INFO layout;
        layout.rect = chart;
        trend.DrawAxes(&painter, layout);
        // Chart 3 reads these values from slot 4. 16.66 and 13.5 exceed 12, -2 lies below 0 and
        // "--" counts as 0.
        squares = trend.DrawTrend(&painter, 3, SlotTests(4, {"8.0", "16.66", "13.5", "-2", "--"}), 1);
    }
    EXPECT_FALSE(SaveScreen(image, "trend-chart-beyond-axis").isEmpty());
    EXPECT_TRUE(PixelsOutside(image, Qt::black, chart).isEmpty()) << "nothing of the chart outside its rectangle";
    // Points and lines stay in the plot, a point being 3 pixels wide; only
    // the selected test's time stands in red at the chart's top right.
    const QRectF reach = plot.adjusted(-2, -2, 2, 2);
    // The right half of the chart's top 20 pixels.
    const QRectF timeText(chart.center().x(), chart.top(), chart.width() / 2, 20);
    for (const QPoint& red : PixelsOutside(image, Qt::red, reach))
        ASSERT_TRUE(timeText.contains(red)) << red.x() << ", " << red.y();
    ASSERT_FALSE(PixelsOutside(image, Qt::red, reach).isEmpty()) << "the time is shown";
    EXPECT_TRUE(PixelsOutside(image, Qt::blue, reach).isEmpty());
    // The first segment climbs from 8.0 toward the clamped 16.66, so blue touches the top rows.
    EXPECT_TRUE(ShowsColourIn(image, Qt::blue, QRect(139, 176, 59, 2))) << "the line runs up to the top edge";

    // Tests 1 and 2 above the axis: a red arrowhead on the top edge, whose
    // body reaches a few pixels into the plot; test 3 below it: one on the
    // bottom edge. The value "--" is a plain point on the x axis.
    const int top = 176;
    const int bottom = 311;
    // Positions truncated: k = 1 gives 198, k = 2 gives 257, k = 3 gives 316.
    const auto x = [](int k) { return int(139 + k * 59.2); };
    for (int k : {1, 2})
        EXPECT_TRUE(ShowsColourIn(image, Qt::red, QRect(x(k) - 1, top + 5, 3, 1))) << "test " << k;
    EXPECT_TRUE(ShowsColourIn(image, Qt::red, QRect(x(3) - 1, bottom - 5, 3, 1)));
    // "--" sits on the bottom edge as a value of 0, not beyond it, so it gets no arrowhead.
    EXPECT_FALSE(ShowsColourIn(image, Qt::red, QRect(x(4) - 1, bottom - 5, 3, 1)));
    EXPECT_FALSE(ShowsColourIn(image, Qt::red, QRect(x(0) - 1, top + 5, 3, 1))) << "8 L/s stands inside";

    // The marks are what a hover finds.
    ASSERT_EQ(squares.size(), 5);
    EXPECT_EQ(squares[1], TrendPointSquare(QPoint(x(1), top)));
    EXPECT_EQ(squares[2], TrendPointSquare(QPoint(x(2), top)));
    EXPECT_EQ(squares[3], TrendPointSquare(QPoint(x(3), bottom)));
    EXPECT_EQ(squares[4], TrendPointSquare(QPoint(x(4), bottom)));
}

TEST(TrendGeometryTest, MarksOfPointsBeyondTheTopOrBottomStandOnThatEdge)
{
    // The edges are fractional (26.4 and 161.6), so row 27 is the first whole row inside and row
    // 161 the last.
    const QRectF area(39, 26.4, 296, 135.2);
    const struct {
        QPoint point;
        QPoint mark;
        TrendEdge edge;
    } cases[] = {
        {{50, 100}, {50, 100}, TrendEdge::None},   {{50, 27}, {50, 27}, TrendEdge::None},
        {{50, 161}, {50, 161}, TrendEdge::None},   {{50, 26}, {50, 27}, TrendEdge::Top},
        {{50, -5000}, {50, 27}, TrendEdge::Top},   {{50, 162}, {50, 161}, TrendEdge::Bottom},
        {{60, 9000}, {60, 161}, TrendEdge::Bottom},
    };
    // y 26 lies above 26.4 and is moved down to 27 as Top; y 162 lies below 161.6 and is moved up
    // to 161 as Bottom. Rows 27 and 161 stay as they are.
    for (const auto& c : cases) {
        const TrendMark mark = TrendMarkOf(c.point, area);
        EXPECT_EQ(mark.point, c.mark) << c.point.y();
        EXPECT_EQ(mark.edge, c.edge) << c.point.y();
    }
    // The arrowhead's tip on the edge, its body inside the plot.
    const QPolygonF up = TrendEdgeArrow(QPointF(50, 27), TrendEdge::Top, 10);
    EXPECT_TRUE(up.contains(QPointF(50, 27)));
    // With size 10 the head is 6 pixels wide around x 50 and reaches 6 pixels down from the tip at
    // 27.
    EXPECT_EQ(up.boundingRect(), QRectF(47, 27, 6, 6));
    const QPolygonF down = TrendEdgeArrow(QPointF(50, 161), TrendEdge::Bottom, 10);
    // The downward head reaches 6 pixels up from its tip at 161.
    EXPECT_EQ(down.boundingRect(), QRectF(47, 155, 6, 6));
}

// The hovered test's time in the Chinese interface: in its locale.
TEST_F(TrendDrawTest, TheSelectedTestsTimeIsShownInTheChineseInterfacesLocale)
{
    // Chinese as choosing it installs it, English again afterwards.
    struct ChineseInterface {
        // Installed for the test's lifetime and restored to English on destruction, even when an
        // expectation fails.
        ChineseInterface() { EXPECT_TRUE(InstallInterfaceTranslation(1)); }
        ~ChineseInterface() { InstallInterfaceTranslation(0); }
    } chinese;
    QVector<XML_INFO> tests = Tests({"3", "4"});
    // A time text that does not parse.
    tests[1].testTime = "not a time";
    draw(1, tests, 0);
    // Chinese dates are expected with slashes and without leading zeros.
    EXPECT_TRUE(recorder.textStrings().contains("2024/5/6 08:00:00")) << recorder.textStrings().join("|").toStdString();
    // Cleared so that only the second draw's texts are checked.
    recorder.ops.clear();
    draw(1, tests, 1);
    EXPECT_TRUE(recorder.textStrings().contains("not a time")) << "a text that is no time shows as it is";
}

TEST_F(TrendDrawTest, LinesOnPaperAreAsWideAsOnTheScreen)
{
    const auto widths = [](int resolution) {
        // A recorder at the given resolution; 600 / 96 = 6.25 is expected as width 6.
        PaintRecorder paper(QSize(4000, 2000), resolution);
        QPainter painter(&paper);
        TrendDraw trend;
        TREND_PLOT_INFO layout;
        layout.rect = QRectF(0, 0, 4000, 2000);
        layout.resolution = qint16(resolution);
        trend.DrawAxes(&painter, layout);
        trend.DrawTrend(&painter, 1, Tests({"3", "4"}), -1);
        painter.end();
        return QList<int>({paper.withPenColor(Qt::blue).value(0).pen.width(),
                           paper.withPenColor(Qt::darkGreen).value(0).pen.width(),
                           paper.withPenColor(Qt::black).value(0).pen.width()});
    };
    EXPECT_EQ(widths(96), QList<int>({1, 1, 1}));
    EXPECT_EQ(widths(600), QList<int>({6, 6, 6}));
}

TEST_F(TrendDrawTest, XLabelsEveryFifthTestUpToAHundredThenEveryTwentieth)
{
    // Chart 3 with 100 tests.
    draw(3, Repeated(100));
    QStringList every5;
    for (int i = 5; i <= 100; i += 5)
        every5.append(QString::number(i));
    EXPECT_EQ(labelsBelow(161), every5);

    recorder.ops.clear();
    // One test more switches the labels to every twentieth.
    draw(3, Repeated(101));
    EXPECT_EQ(labelsBelow(161), QStringList({"20", "40", "60", "80", "100"}));
}

TEST_F(TrendDrawTest, ArrowheadsTicksAndValueLabelsStandOnTheAxes)
{
    draw(1, Repeated(10));
    // u = 13; the axes meet at (39, 161).
    QList<QPolygonF> arrows;
    for (const PaintOp& op : recorder.ops) {
        if (op.kind == PaintOp::Kind::Polygon && op.brush.color() == QColor(Qt::black)
            && op.brush.style() == Qt::SolidPattern)
            arrows.append(op.points);
    }
    ASSERT_EQ(arrows.size(), 2);
    EXPECT_TRUE(arrows[0].containsPoint(QPointF(39, 13.5), Qt::WindingFill)) << "up to one unit below the top";
    EXPECT_TRUE(arrows[1].containsPoint(QPointF(373.5, 161), Qt::WindingFill)) << "out to two units short of the right";

    // Ticks: 0.3 u long at every fifth test and every even value, else 0.1 u.
    QList<double> xTicks;
    QList<double> yTicks;
    for (const PaintOp& op : recorder.withPenColor(Qt::black)) {
        if (op.kind != PaintOp::Kind::Lines)
            continue;
        for (int i = 0; i + 1 < op.points.size(); i += 2) {
            const QPointF a = op.points[i];
            const QPointF b = op.points[i + 1];
            // x ticks hang down from the axis at y 161; y ticks reach left from x 39.
            if (a.x() == b.x() && a.y() == 161 && b.y() > 161)
                xTicks.append(b.y() - a.y());
            if (a.y() == b.y() && a.x() == 39 && b.x() < 39)
                yTicks.append(a.x() - b.x());
        }
    }
    // 0.1 u = 1.3 and 0.3 u = 3.9; tests 5 and 10 get long ticks.
    const QList<double> longEveryFifth = {1.3, 1.3, 1.3, 1.3, 3.9, 1.3, 1.3, 1.3, 1.3, 3.9};
    // Eight y ticks for the values 0 to 7 of an axis up to 8; the even ones are long.
    const QList<double> longEveryOther = {3.9, 1.3, 3.9, 1.3, 3.9, 1.3, 3.9, 1.3};
    ASSERT_EQ(xTicks.size(), longEveryFifth.size());
    ASSERT_EQ(yTicks.size(), longEveryOther.size());
    for (int i = 0; i < xTicks.size(); ++i)
        EXPECT_NEAR(xTicks[i], longEveryFifth[i], 1e-6) << "test " << i + 1;
    for (int j = 0; j < yTicks.size(); ++j)
        EXPECT_NEAR(yTicks[j], longEveryOther[j], 1e-6) << "value " << j;

    // A value label: centred in a square of two units that ends at the long
    // tick's start (39 - 3.9, truncated) and is centred on its tick.
    QList<QPointF> two;
    for (const PaintOp& op : recorder.texts()) {
        if (op.text == "2")
            two.append(op.rect.center());
    }
    ASSERT_EQ(two.size(), 1);
    // The two-unit square ends at int(39 - 3.9) = 35, so its centre lies one unit left of that, at
    // 22.
    EXPECT_NEAR(two[0].x(), 35 - 13, 0.5);
    // The value 2 lies at 161 - 33.75 = 127.25, truncated to 127.
    EXPECT_NEAR(two[0].y(), int(161 - 2 * 135 / 8.0), 0.5);
}

// A chart of 400 x 200 at 96 dpi with tests of FVC 3, 4, --, 10.
class TrendWidgetTest : public ReportFixture {
protected:
    void hover(const QPoint& at)
    {
        // A move without buttons; mouse tracking makes the widget receive it.
        QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&chart, &move);
    }

    // Chart of parameter 1.
    TrendWidget chart{1};
};

TEST_F(TrendWidgetTest, HoverSelectsTheFirstSquareUnderTheMouseAndKeepsIt)
{
    EXPECT_EQ(chart.size(), QSize(400, 200));
    EXPECT_TRUE(chart.hasMouseTracking());
    // Before SetData the picture is white at its centre.
    EXPECT_EQ(chart.Picture().toImage().pixelColor(200, 100), QColor(Qt::white)) << "blank before data";
    chart.SetData(Tests({"3", "4", "--", "10"}), PATIENT_INFO());
    EXPECT_EQ(chart.PointSquares().size(), 4);
    EXPECT_EQ(chart.SelectedIndex(), -1);
    hover(QPoint(114, 94));
    EXPECT_EQ(chart.SelectedIndex(), 1);
    hover(QPoint(300, 20));
    // A hover on no square leaves the selection unchanged.
    EXPECT_EQ(chart.SelectedIndex(), 1) << "off every point the selection stays";
    hover(QPoint(186, 160));
    EXPECT_EQ(chart.SelectedIndex(), 2);
    EXPECT_FALSE(SaveScreen(chart.Picture().toImage(), "trend-chart-hover").isEmpty());

    chart.SetData(Tests({"3"}), PATIENT_INFO());
    EXPECT_EQ(chart.SelectedIndex(), 2) << "new data keeps the index";
    EXPECT_EQ(chart.PointSquares().size(), 1);
}

TEST_F(TrendWidgetTest, HoverRoundsToAPixelAndHitsTheSquareEdgesIncluded)
{
    // The second point lies at (113, 93): its square reaches from (111, 91) to (114, 94).
    const struct {
        QPointF at;
        int selected;
    } cases[] = {
        {{111, 91}, 1},       {{114, 94}, 1},     {{111, 94}, 1},     {{114, 91}, 1},
        {{110.6, 90.6}, 1},   {{114.4, 94.4}, 1}, {{110.4, 93}, -1},  {{113, 94.6}, -1},
        {{110, 93}, -1},      {{115, 93}, -1},    {{113, 90}, -1},    {{113, 95}, -1},
    };
    for (const auto& c : cases) {
        // A fresh widget per case, so an earlier hover cannot leave a selection behind.
        TrendWidget one(1);
        one.SetData(Tests({"3", "4", "--", "10"}), PATIENT_INFO());
        QMouseEvent move(QEvent::MouseMove, c.at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&one, &move);
        EXPECT_EQ(one.SelectedIndex(), c.selected) << c.at.x() << ", " << c.at.y();
    }
}

TEST_F(TrendWidgetTest, OverlappingSquaresSelectTheEarlierTest)
{
    // With 100 tests the x step is 2.96: point 1 lies at 41, and its square 39..42 overlaps point
    // 0's square 37..40.
    chart.SetData(Repeated(100), PATIENT_INFO());
    // Points 0 and 1 at x 39 and 41 share the column 39..40.
    hover(QPoint(40, TrendPoints(QRectF(39, 26, 296, 135), {3}, 8)[0].y()));
    EXPECT_EQ(chart.SelectedIndex(), 0);
}

TEST_F(TrendWidgetTest, TheSevenChartsTakeTheirParametersAndTheSameTests)
{
    // The container is expected to hold the seven charts in parameter order 1 to 7.
    MyTrendWidget charts;
    const QList<TrendWidget*> all = charts.findChildren<TrendWidget*>();
    ASSERT_EQ(all.size(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(all[i]->ParameterNumber(), i + 1);
    charts.SetData(Tests({"3", "4"}), PATIENT_INFO());
    for (TrendWidget* one : all)
        EXPECT_EQ(one->PointSquares().size(), 2);
    // Resized and shown so the layout exists before the screenshot.
    charts.resize(1250, 700);
    charts.show();
    QApplication::processEvents();
    EXPECT_FALSE(SaveScreen(&charts, "trend-charts").isEmpty());
}

TEST(TrendBoxTest, AnnouncesTheCheckedParameters)
{
    trendBoxWidget box;
    QStringList announced;
    // Keeps the names of the latest announcement.
    QObject::connect(&box, &trendBoxWidget::SendDrawInfo, [&](const QStringList& names, bool) { announced = names; });
    QList<QCheckBox*> boxes = box.findChildren<QCheckBox*>();
    // Nine boxes, of which the last is Show predict.
    ASSERT_EQ(boxes.size(), 9);
    EXPECT_TRUE(boxes[0]->isChecked());
    EXPECT_EQ(boxes[0]->objectName(), "FVC(L)");
    EXPECT_EQ(boxes[1]->objectName(), "FEV1(L)");
    EXPECT_EQ(boxes[8]->text(), "Show predict");
    boxes[3]->setChecked(true);
    // Checking box 3 adds PEF to the already checked FVC; each name is announced with "[--]".
    EXPECT_EQ(announced, QStringList({"FVC[--]", "PEF[--]"}));
    boxes[8]->setChecked(true);
    EXPECT_EQ(announced, QStringList({"FVC[--]", "PEF[--]"})) << "Show predict is not a parameter";
}

}  // namespace
