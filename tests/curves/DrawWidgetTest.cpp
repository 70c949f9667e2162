// The curve view: chart types, picture, label, "More" link, hit test, hover,
// pan, zoom and live drawing.
#include "CurveFixtures.h"

#include "curves/Draw.h"
#include "curves/DrawWidget.h"
#include "tests/support/SyntheticCurves.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QThread>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds one mouse event with both the local and the global position and delivers it through
// sendEvent, so the widget's handler has finished before this returns and each check can read the
// widget's state at once.
void SendMouse(QWidget* widget, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The press carries the button in the held buttons too; the release passes NoButton as held
// buttons, as Qt reports after a release.
void Click(QWidget* widget, const QPoint& pos, Qt::MouseButton button = Qt::LeftButton)
{
    SendMouse(widget, QEvent::MouseButtonPress, pos, button, button);
    SendMouse(widget, QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
}

// With buttons left at NoButton the move is a plain hover; passing Qt::LeftButton turns the same
// move into a drag.
void Move(QWidget* widget, const QPoint& pos, Qt::MouseButtons buttons = Qt::NoButton)
{
    SendMouse(widget, QEvent::MouseMove, pos, Qt::NoButton, buttons);
}

// The wheel always turns at the widget's centre with a vertical angle delta; 120 is one notch in
// Qt's units, and a delta of 0 is used to check that nothing changes.
void Wheel(QWidget* widget, int delta)
{
    const QPoint pos(widget->width() / 2, widget->height() / 2);
    QWheelEvent event(QPointF(pos), QPointF(widget->mapToGlobal(pos)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

// Volume runs right from originX and flow runs up from originY, hence the minus, since screen y
// grows downward; e.g. originX 56, xScale 20 and volume 2 give x = 96.
QPoint FlowVolumePixel(const PLOT_INFO& plot, float volume, float flow)
{
    return QPointF(plot.originX + volume * plot.xScale, plot.originY - flow * plot.yScale).toPoint();
}

// Eleven samples (i = 0..10) of time, volume and flow, 0.1 s apart, evenly spaced along the
// straight line; Line(0.5, 1, 3.5, 1) gives volumes 0.5, 0.8, ..., 3.5, all at flow 1.
QVector<CURVE_POINT> Line(float fromVolume, float fromFlow, float toVolume, float toFlow)
{
    QVector<CURVE_POINT> samples;
    for (int i = 0; i <= 10; ++i) {
        const float f = i / 10.0f;
        samples.append({0.1f * i, fromVolume + f * (toVolume - fromVolume), fromFlow + f * (toFlow - fromFlow)});
    }
    return samples;
}

// Three FVC tests on separate straight lines of the flow-volume chart.
class CurveView : public ::testing::Test {
protected:
    TestFolder folder;
    DrawWidget view;

    // The three curves lie at flows 1, 3 and 5 over volumes 0.5 to 3.5, so at volume 2 the point
    // of flow 4 lies between b and c and hits neither; b's result carries the extra true flag, and
    // the ranking puts a first; the resize comes before SetFilePath so the folder is drawn at
    // 600x400.
    void SetUp() override
    {
        folder.addCurve("a", Line(0.5f, 1, 3.5f, 1));
        folder.addCurve("b", Line(0.5f, 3, 3.5f, 3));
        folder.addCurve("c", Line(0.5f, 5, 3.5f, 5));
        folder.addResult("a", "2024-03-01 08:30:15", 25.5f);
        folder.addResult("b", "2024-03-01 08:31:00", 9.5f, true);
        folder.addResult("c", "2024-03-01 08:32:45", 36);
        folder.writeRanking(RankingKind::Fvc, {Entry("a"), Entry("b"), Entry("c")});
        view.resize(600, 400);
        view.SetDrawType(3, 1, 1);
        view.SetFilePath(folder.path());
    }

    // Reads PlotInfo on each call, so the pixel follows any pan or zoom made before it.
    QPoint on(float volume, float flow) const { return FlowVolumePixel(view.PlotInfo(), volume, flow); }
};

TEST(DrawWidgetTypes, DrawTypeSetsDivisionsTitlesAndResetsTheView)
{
    struct Row {
        int type;
        short divisions;
        QString title;
        QString x;
        QString y;
    };
    // Types 1 and 3 have volume and flow axes, every other type has time and volume; only 3 and 8
    // get a title of their own.
    const Row rows[] = {
        {1, 24, "", "Volume(L)", "Flow(L/s)"}, {2, 8, "", "Time(s)", "Volume(L)"},
        {3, 12, "F-V", "Volume(L)", "Flow(L/s)"}, {4, 10, "", "Time(s)", "Volume(L)"},
        {5, 10, "", "Time(s)", "Volume(L)"}, {6, 10, "", "Time(s)", "Volume(L)"},
        {7, 10, "", "Time(s)", "Volume(L)"}, {8, 8, "V-T", "Time(s)", "Volume(L)"},
        {9, 10, "", "Time(s)", "Volume(L)"}, {10, 10, "", "Time(s)", "Volume(L)"},
    };
    for (const Row& row : rows) {
        DrawWidget view;
        // A second argument of 0 leaves the menus off for every row, while the (5, 2, 0) call
        // below leaves them on.
        view.SetDrawType(row.type, 0, 0);
        const PLOT_INFO& plot = view.PlotInfo();
        EXPECT_EQ(plot.divisions, row.divisions) << row.type;
        EXPECT_EQ(plot.title, row.title) << row.type;
        EXPECT_EQ(plot.xAxisTitle, row.x) << row.type;
        EXPECT_EQ(plot.yAxisTitle, row.y) << row.type;
        EXPECT_EQ(plot.background, QColor(Qt::white));
        EXPECT_EQ(view.GetDraw()->ChartType(), row.type);
        EXPECT_FALSE(view.MenusEnabled());
    }

    DrawWidget view;
    view.SetDrawType(3, 1, 0);
    // One notch zooms in first, so the check below shows that changing the type puts the zoom back
    // to 1.
    Wheel(&view, 120);
    view.SetDrawType(5, 2, 0);
    EXPECT_EQ(view.PlotInfo().title, "F-V");  // no title of its own
    EXPECT_EQ(view.PlotInfo().zoom, 1.0f);
    EXPECT_TRUE(view.MenusEnabled());
    // Types 0 and 11 are outside the table: the axis descriptor is left as it was, yet the chart
    // type is still stored on both the widget and its Draw.
    for (int type : {0, 11}) {
        const PLOT_INFO before = view.PlotInfo();
        view.SetDrawType(type, 1, 0);
        EXPECT_EQ(view.PlotInfo().divisions, before.divisions);
        EXPECT_EQ(view.PlotInfo().xAxisTitle, before.xAxisTitle);
        EXPECT_EQ(view.GetDraw()->ChartType(), type);
        EXPECT_EQ(view.ChartType(), type);
    }
}

TEST(DrawWidgetTypes, InitialDescriptorAndPictureResolution)
{
    DrawWidget view;
    // Before any SetDrawType the descriptor has 16 divisions and a transparent background, unlike
    // every typed chart, which is white.
    EXPECT_EQ(view.minimumSize(), QSize(100, 100));
    EXPECT_TRUE(view.hasMouseTracking());
    EXPECT_EQ(view.contextMenuPolicy(), Qt::CustomContextMenu);
    const PLOT_INFO& plot = view.PlotInfo();
    EXPECT_EQ(plot.divisions, 16);
    EXPECT_EQ(plot.fontPointSize, 11);
    EXPECT_EQ(plot.dpi, 96);
    EXPECT_TRUE(plot.onScreen);
    EXPECT_EQ(plot.background, QColor(Qt::transparent));
    EXPECT_TRUE(view.MenusEnabled());

    view.resize(400, 310);
    view.SetDrawType(3, 1, 0);
    view.SetFilePath(QString());
    EXPECT_EQ(view.Picture().size(), QSize(400, 310));
    EXPECT_EQ(view.Picture().logicalDpiX(), 96);
    EXPECT_EQ(view.Picture().logicalDpiY(), 96);
    // With a 400-pixel-wide widget the plot starts 56 pixels in from the left.
    EXPECT_DOUBLE_EQ(view.PlotInfo().plotRect.left(), 56);
    view.resize(500, 320);
    // The widget is never shown, so resize() alone does not reach its resize handler; the event is
    // sent by hand to make the picture follow the new size.
    QResizeEvent resize(QSize(500, 320), QSize(400, 310));
    QApplication::sendEvent(&view, &resize);
    EXPECT_EQ(view.Picture().size(), QSize(500, 320));
}

TEST_F(CurveView, FolderLoadReportsRankingOutlinesAndTheBestCurvesLabel)
{
    // File infos come in ranking order, one outline per curve, and the first-ranked curve gives
    // the thick colour and the label text.
    EXPECT_EQ(Names(view.FileInfos()), QStringList({"a", "b", "c"}));
    ASSERT_EQ(view.LinesInfo().size(), 3);
    EXPECT_EQ(view.ThickColor(), CurveColors[0]);
    EXPECT_EQ(view.CurveLabel(), QString::fromUtf8("  08:30:15  25.5\u00baC"));
    QString hit;
    ASSERT_TRUE(view.HitTest(on(2, 3), hit));
    EXPECT_EQ(hit, "b");
    ASSERT_TRUE(view.HitTest(on(2, 5), hit));
    EXPECT_EQ(hit, "c");
    EXPECT_FALSE(view.HitTest(on(2, 4), hit));

    // Loading a folder with nothing in it clears both the label and the outlines left by the
    // previous folder.
    TestFolder empty;
    view.SetFilePath(empty.path());
    EXPECT_TRUE(view.CurveLabel().isEmpty());
    EXPECT_TRUE(view.LinesInfo().isEmpty());
}

TEST(DrawWidgetTypes, PredictedMarkersOnTheFlowVolumeAndVolumeTimeChartsOnly)
{
    CaseScope scope(0);
    for (int type = 1; type <= 10; ++type) {
        DrawWidget view;
        view.resize(400, 310);
        view.SetDrawType(type, 0, 0);
        view.SetFilePath(QString());
        // Counts pure green pixels over the whole picture; only the flow-volume types 1 and 3 and
        // the volume-time type 8 should draw predicted markers.
        int green = 0;
        for (int y = 0; y < view.Picture().height(); ++y)
            for (int x = 0; x < view.Picture().width(); ++x)
                green += view.Picture().pixelColor(x, y) == QColor(Qt::green) ? 1 : 0;
        EXPECT_EQ(green > 0, type == 1 || type == 3 || type == 8) << "type " << type;
        if (type == 1) {
            // On live type 1, after a reset the blow start itself sits on a green marker pixel.
            view.ResetRealTime();
            EXPECT_EQ(view.Picture().pixelColor(view.BlowStart()), QColor(Qt::green));
        }
    }
}

TEST(DrawWidgetTypes, CurvesStayInsideThePlot)
{
    TestFolder folder;
    // The line climbs from (0.5, 2) to (20, 30), far past the axes at zoom 1, so much of it must
    // be clipped.
    folder.addCurve("a", Line(0.5f, 2, 20, 30));
    DrawWidget view;
    view.resize(400, 310);
    view.SetDrawType(3, 1, 0);
    view.SetFilePath(folder.path());
    // One pixel of slack on each side of the plot rectangle; more than 50 pixels in the first
    // curve colour show the curve was drawn at all.
    const QRectF plot = view.PlotInfo().plotRect.adjusted(-1, -1, 1, 1);
    int inside = 0;
    for (int y = 0; y < view.Picture().height(); ++y)
        for (int x = 0; x < view.Picture().width(); ++x)
            if (view.Picture().pixelColor(x, y) == CurveColors[0]) {
                EXPECT_TRUE(plot.contains(QPointF(x, y))) << x << "," << y;
                ++inside;
            }
    EXPECT_GT(inside, 50);
}

// The curves are painted on another thread into what the frame and the
// markers left: the picture is what one painter paints in turn.
TEST(DrawWidgetTypes, PictureIsFrameMarkersAndCurvesPaintedInTurn)
{
    CaseScope scope(1);
    TestFolder folder;
    QList<DATAORDERINFO> ranking;
    for (int i = 0; i < 6; ++i) {
        const QString name = QString("t%1").arg(i);
        folder.addCurve(name, SyntheticFvc(4.5 - 0.2 * i, 0.4 + 0.05 * i, 8));
        // Six synthetic curves; only the third one's ranking entry gets the true flag.
        ranking << Entry(name, i == 2);
    }
    folder.writeRanking(RankingKind::Fvc, ranking);
    for (int type : {3, 8}) {
        DrawWidget view;
        view.resize(420, 315);
        view.SetDrawType(type, 1, 0);
        view.SetFilePath(folder.path());
        const QImage shown = view.Picture().copy();

        // A separate Draw loaded from the same folder rebuilds the picture step by step: white
        // fill, frame, predicted markers, then curves, and the result must match the widget's
        // picture pixel for pixel.
        Draw draw;
        draw.SetChartType(type);
        draw.LoadTestFolder(folder.path());
        PLOT_INFO plot = view.PlotInfo();
        QImage expected(view.size(), QImage::Format_ARGB32_Premultiplied);
        // The dots per metre are copied so the painter resolves font sizes at the same resolution
        // as the widget's picture; otherwise the text would differ.
        expected.setDotsPerMeterX(shown.dotsPerMeterX());
        expected.setDotsPerMeterY(shown.dotsPerMeterY());
        expected.fill(Qt::white);
        QPainter painter(&expected);
        draw.DrawFrame(&painter, expected.rect(), plot);
        if (type == 3)
            draw.DrawPredictedFlowVolume(int(plot.originX), int(plot.originY), plot, &painter);
        else
            DrawPredictedVolumeTime(plot, &painter);
        draw.DrawLines(&painter, plot);
        painter.end();
        EXPECT_TRUE(shown == expected) << "type " << type;
    }
}

// The Draw's signals come on the GUI thread, and each paint's outlines come
// before the next load's ranking.
TEST_F(CurveView, SignalsOfEachPaintComeOnTheGuiThreadInOrder)
{
    QStringList order;
    bool elsewhere = false;
    // Each call makes a slot that captures its own name by value and the log by reference, and
    // records whether it ran off the application's main thread.
    const auto note = [&](const QString& name) {
        return [&, name] {
            order << name;
            elsewhere |= QThread::currentThread() != qApp->thread();
        };
    };
    Draw* draw = view.GetDraw();
    QObject::connect(draw, &Draw::SendFileInfo, note("ranking"));
    QObject::connect(draw, &Draw::SendThickLineColor, note("colour"));
    QObject::connect(draw, &Draw::SendThickLineFileName, note("name"));
    QObject::connect(draw, &Draw::SendLinesInfo, note("outlines"));
    view.ShowLinetop1();
    view.ShowLinetopall();
    view.LinesInfo();
    // Two Show calls, so two full sequences are expected, each in the order ranking, colour, name,
    // outlines.
    const QStringList paint = {"ranking", "colour", "name", "outlines"};
    EXPECT_EQ(order, paint + paint);
    EXPECT_FALSE(elsewhere);
}

TEST_F(CurveView, LeftClickOnACurveSelectsIt)
{
    QStringList selected;
    QList<QColor> colors;
    QObject::connect(&view, &DrawWidget::SelectLine, [&](const QString& name) { selected << name; });
    QObject::connect(&view, &DrawWidget::ThickLineColor, [&](const QColor& c) { colors << c; });
    QSignalSpy details(&view, &DrawWidget::ClickedDetail);
    // Curve b is second in the ranking, so it takes the second colour; its label shows the time
    // and Overspeed but no temperature, since 9.5 is dropped by the label rules tested in
    // CurveLabel.
    Click(&view, on(2, 3));
    EXPECT_EQ(selected, QStringList({"b"}));
    EXPECT_EQ(view.SelectedName(), "b");
    EXPECT_EQ(view.GetDraw()->ThickFileName(), "b");
    EXPECT_EQ(colors, QList<QColor>({CurveColors[1]}));
    EXPECT_EQ(view.CurveLabel(), QString::fromUtf8("  08:31:00  Overspeed"));
    // The selected outline is drawn 3 wide and the others 2.
    EXPECT_EQ(view.LinesInfo()[1].penWidth, 3);
    EXPECT_EQ(view.LinesInfo()[0].penWidth, 2);
    EXPECT_EQ(details.count(), 0);

    Click(&view, on(2, 4));  // between curves: nothing
    EXPECT_EQ(selected.size(), 1);
    // A middle-button click exactly on b selects nothing.
    Click(&view, on(2, 3), Qt::MiddleButton);
    EXPECT_EQ(selected.size(), 1);
}

TEST_F(CurveView, MoreLinkAskedForTheDetailWindow)
{
    QSignalSpy details(&view, &DrawWidget::ClickedDetail);
    const QImage shown = view.grab().toImage();
    const QRectF plot = view.PlotInfo().plotRect;
    // The link takes the right fifth of the plot width, starts a thirtieth of its height below the
    // top, and is a ninth of its height tall; a plot at (50, 10) of 500x270 gives x 450, y 19,
    // 100x30.
    const QRect more(int(plot.x() + plot.width() - plot.width() / 5), int(plot.y() + plot.height() / 30),
                     int(plot.width() / 5), int(plot.height() / 9));
    ASSERT_EQ(view.MoreRect(), more);
    // The link text is painted only on the shown widget, over the cached picture, so differing
    // pixels inside the rectangle count the text.
    int text = 0;
    for (int x = more.left(); x <= more.right(); ++x)
        for (int y = more.top(); y <= more.bottom(); ++y)
            text += shown.pixel(x, y) != view.Picture().pixel(x, y) ? 1 : 0;
    EXPECT_GT(text, 20);
    Click(&view, more.center());
    EXPECT_EQ(details.count(), 1);

    // With a third argument of 0 instead of SetUp's 1, the repaint leaves no link: MoreRect is
    // null and the same click emits nothing.
    view.SetDrawType(3, 1, 0);
    view.SetFilePath(folder.path());
    view.grab();
    EXPECT_TRUE(view.MoreRect().isNull());
    Click(&view, more.center());
    EXPECT_EQ(details.count(), 1);
}

TEST_F(CurveView, ANarrowChartsLinkHoldsItsWholeTextAtThePlotsRightEdge)
{
    view.resize(300, 250);
    view.grab();
    const QRectF plot = view.PlotInfo().plotRect;
    QFont underlined = view.font();
    underlined.setUnderline(true);
    // The rectangle holds the whole underlined text, with one pixel of tolerance.
    EXPECT_GE(view.MoreRect().width(), QFontMetrics(underlined).horizontalAdvance(" More-pre ") - 1);
    // QRect::right() is left + width - 1, hence the +1 before comparing with the plot's right
    // edge.
    EXPECT_NEAR(view.MoreRect().right() + 1, plot.right(), 1.5);
}

TEST_F(CurveView, CurveInsideTheLinkIsSelectedInstead)
{
    view.grab();
    const QPoint centre = view.MoreRect().center();
    const PLOT_INFO& plot = view.PlotInfo();
    // Inverts FlowVolumePixel to get the volume and flow under the link's centre, so curve d can
    // be laid horizontally through that point.
    const float volume = (centre.x() - plot.originX) / plot.xScale;
    const float flow = (plot.originY - centre.y()) / plot.yScale;
    folder.addCurve("d", Line(volume - 0.3f, flow, volume + 0.3f, flow));
    folder.writeRanking(RankingKind::Fvc, {Entry("a"), Entry("b"), Entry("c"), Entry("d")});
    view.SetFilePath(folder.path());
    view.grab();
    QSignalSpy details(&view, &DrawWidget::ClickedDetail);
    Click(&view, centre);
    // A curve under the link wins: the click selects d and does not emit ClickedDetail.
    EXPECT_EQ(view.SelectedName(), "d");
    EXPECT_EQ(details.count(), 0);
}

// Pixels of the shown widget that differ from the cached picture in the rectangle.
int Overlaid(DrawWidget& view, const QRect& rect)
{
    // grab() runs the paint handler, which draws overlays on top of the cached picture; both loops
    // include the rectangle's right and bottom edges.
    const QImage shown = view.grab().toImage();
    int count = 0;
    for (int x = rect.left(); x <= rect.right(); ++x)
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            count += shown.pixel(x, y) != view.Picture().pixel(x, y) ? 1 : 0;
    return count;
}

TEST_F(CurveView, LabelShownInTheCurvesColourOnReviewChartsButVolumeTime)
{
    // A 150x22 strip at the plot's top-left corner, where the label is expected.
    const QRect corner(int(view.PlotInfo().plotRect.left()), int(view.PlotInfo().plotRect.top()), 150, 22);
    EXPECT_GT(Overlaid(view, corner), 30);
    const QImage shown = view.grab().toImage();
    bool green = false;
    for (int x = corner.left(); x <= corner.right() && !green; ++x)
        for (int y = corner.top(); y <= corner.bottom() && !green; ++y)
            green = shown.pixelColor(x, y) == CurveColors[0];
    EXPECT_TRUE(green);
    EXPECT_TRUE(corner.contains(view.LabelRect().topLeft()));

    view.SetDrawType(8, 1, 0);
    view.SetFilePath(folder.path());
    // On volume-time type 8 the label text still exists, yet nothing at all is overlaid on the
    // picture.
    EXPECT_FALSE(view.CurveLabel().isEmpty());
    EXPECT_EQ(Overlaid(view, QRect(QPoint(0, 0), view.size())), 0);
    view.grab();
    EXPECT_TRUE(view.LabelRect().isNull()) << "no label, no place of one";
}

TEST_F(CurveView, HoverSelectsOnlyInsideThePlot)
{
    // Outside the plot the hover leaves the cursor alone, so the I-beam set here must survive.
    view.setCursor(Qt::IBeamCursor);
    Move(&view, QPoint(5, 5));
    EXPECT_EQ(view.cursor().shape(), Qt::IBeamCursor);
    EXPECT_TRUE(view.SelectedName().isEmpty());

    Move(&view, on(2, 5));
    EXPECT_EQ(view.SelectedName(), "c");
    EXPECT_EQ(view.GetDraw()->ThickFileName(), "c");
    EXPECT_EQ(view.cursor().shape(), Qt::PointingHandCursor);

    // Between curves the selection is kept and only the cursor goes back to an arrow.
    Move(&view, on(2, 4));
    EXPECT_EQ(view.SelectedName(), "c");
    EXPECT_EQ(view.cursor().shape(), Qt::ArrowCursor);

    view.grab();
    Move(&view, view.MoreRect().center());
    EXPECT_EQ(view.cursor().shape(), Qt::PointingHandCursor);

    // The hover reloads the folder: a deleted file is seen at once.
    folder.writeRanking(RankingKind::Fvc, {Entry("a"), Entry("c")});
    Move(&view, on(2, 1));
    EXPECT_EQ(Names(view.FileInfos()), QStringList({"a", "c"}));
}

TEST_F(CurveView, DraggingPansReviewChartsOnly)
{
    // The press lands between curves, so it starts a pan and selects nothing.
    const QPoint start = on(2, 4);
    SendMouse(&view, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    Move(&view, start + QPoint(10, -5), Qt::LeftButton);
    EXPECT_EQ(view.PlotInfo().xOffset, 10);
    EXPECT_EQ(view.PlotInfo().yOffset, -5);
    EXPECT_EQ(view.cursor().shape(), Qt::ClosedHandCursor);
    // Offsets measure from the press point, not from the last move: (10, -5) then (30, 0) gives 30
    // and 0, not their sum.
    Move(&view, start + QPoint(30, 0), Qt::LeftButton);
    EXPECT_EQ(view.PlotInfo().xOffset, 30);
    EXPECT_EQ(view.PlotInfo().yOffset, 0);
    // At zero offset the origin sits on the plot's left edge, and panning shifts it by the offset.
    EXPECT_FLOAT_EQ(view.PlotInfo().originX, view.PlotInfo().plotRect.left() + 30);

    // Live types 1, 2, 4, 6 and 9 ignore the drag; only the review type 8, loaded from the folder,
    // pans.
    for (int type : {1, 2, 4, 6, 9, 8}) {
        view.SetDrawType(type, 1, 0);
        view.SetFilePath(type == 8 ? folder.path() : QString());
        const QPoint inside = view.PlotInfo().plotRect.center().toPoint();
        SendMouse(&view, QEvent::MouseButtonPress, inside, Qt::LeftButton, Qt::LeftButton);
        Move(&view, inside + QPoint(7, 3), Qt::LeftButton);
        EXPECT_EQ(view.PlotInfo().xOffset, type == 8 ? 7 : 0) << type;
    }
}

TEST_F(CurveView, WheelZoomsWithinItsLimits)
{
    Wheel(&view, 120);
    // Type 3 has 12 divisions, so yScale is zoom times plot height over 12; a 300-pixel plot gives
    // 1.05 * 300 / 12 = 26.25.
    EXPECT_FLOAT_EQ(view.PlotInfo().zoom, 1.05f);
    EXPECT_NEAR(view.PlotInfo().yScale, 1.05 * view.PlotInfo().plotRect.height() / 12, 0.01);
    view.resize(100, 100);  // a cheap repaint for the many steps below
    for (int i = 0; i < 500; ++i)
        Wheel(&view, 120);
    // After 500 notches the zoom stops at 20, allowing a small overshoot up to 20.06.
    const float top = view.PlotInfo().zoom;
    EXPECT_GE(top, 20.0f);
    EXPECT_LE(top, 20.06f);
    for (int i = 0; i < 500; ++i)
        Wheel(&view, -120);
    // Zooming out stops at 0.3, and the value must stay above 0.25.
    const float bottom = view.PlotInfo().zoom;
    EXPECT_LE(bottom, 0.3f + 1e-5f);
    EXPECT_GT(bottom, 0.25f);
    Wheel(&view, 0);
    EXPECT_EQ(view.PlotInfo().zoom, bottom);

    // Live types keep zoom 1 whatever the wheel does.
    for (int type : {1, 2, 4, 6, 9}) {
        view.SetDrawType(type, 1, 0);
        Wheel(&view, 120);
        EXPECT_EQ(view.PlotInfo().zoom, 1.0f) << type;
    }
}

TEST(CurveLabel, TimeTemperatureAndOverspeed)
{
    TestFolder folder;
    struct Row {
        float temperature;
        bool overspeed;
        QString label;
    };
    // A temperature is shown for 10, 25.5, 36 and 60 but dropped for 9.5 and 60.5; whole values
    // print without decimals, and Overspeed follows the temperature or replaces it.
    const Row rows[] = {
        {25.5f, false, QString::fromUtf8("  10:20:30  25.5\u00baC")},
        {36, false, QString::fromUtf8("  10:20:30  36\u00baC")},
        {10, false, QString::fromUtf8("  10:20:30  10\u00baC")},
        {60, true, QString::fromUtf8("  10:20:30  60\u00baC Overspeed")},
        {9.5f, false, "  10:20:30 "},
        {60.5f, true, "  10:20:30  Overspeed"},
    };
    for (const Row& row : rows) {
        // Each row writes result t again, and the label is expected to reflect that row alone.
        folder.addResult("t", "2024-05-06 10:20:30", row.temperature, row.overspeed);
        EXPECT_EQ(MakeCurveLabel(folder.file("t.xml")), row.label) << row.temperature;
    }
}

// Live charts: a marker pixel survives a segment drawn in place and
// disappears when the chart is painted again in full.
class LiveView : public ::testing::Test {
protected:
    DrawWidget view;

    // A fresh live chart: sized, typed with menus off, no folder, and the live state reset, in
    // that order.
    void start(int type)
    {
        view.resize(400, 310);
        view.SetDrawType(type, 0, 0);
        view.SetFilePath(QString());
        view.ResetRealTime();
    }

    QPoint markerAt() const
    {
        const QRectF plot = view.PlotInfo().plotRect;
        // Three pixels in from the plot's top-right corner, a spot none of the samples below
        // reach.
        return QPoint(int(plot.right()) - 3, int(plot.top()) + 3);
    }

    // Writes magenta straight into the cached picture: if it survives, the last sample was drawn
    // in place; if it is gone, the whole chart was painted again.
    void mark() { const_cast<QImage&>(view.Picture()).setPixelColor(markerAt(), Qt::magenta); }
    bool marked() const { return view.Picture().pixelColor(markerAt()) == QColor(Qt::magenta); }

    // Searches the 3x3 neighbourhood and accepts any strongly blue pixel, so line pixels of a
    // shade near blue still count.
    bool blueAt(const QPointF& point) const
    {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const QColor c = view.Picture().pixelColor(point.toPoint() + QPoint(dx, dy));
                if (c.blue() > 200 && c.red() < 120 && c.green() < 120)
                    return true;
            }
        return false;
    }
};

TEST_F(LiveView, SamplesAreDrawnOneSegmentEach)
{
    start(1);
    const PLOT_INFO& plot = view.PlotInfo();
    const QPointF origin(plot.originX, plot.originY);
    mark();
    // The first sample after a reset is joined to the origin; volume 1 at flow 2 gives a segment
    // whose midpoint is checked.
    view.AddFlowVolumePoint({0.01f, 1.0f, 2.0f});
    EXPECT_TRUE(marked());
    const QPointF first(plot.originX + plot.xScale, plot.originY - 2 * plot.yScale);
    EXPECT_TRUE(blueAt((origin + first) / 2));
    // Same flow, one more litre: a horizontal segment from the first point.
    view.AddFlowVolumePoint({0.02f, 2.0f, 2.0f});
    EXPECT_TRUE(marked());
    EXPECT_TRUE(blueAt(first + QPointF(plot.xScale / 2, 0)));
    EXPECT_EQ(view.LivePoints().size(), 2);
    const QPointF second(plot.originX + 2 * plot.xScale, plot.originY - 2 * plot.yScale);
    EXPECT_EQ(view.PenPos(), second);
    // A sample without a number draws nothing; the pen waits where it was.
    view.AddFlowVolumePoint({0.03f, std::nanf(""), 1.0f});
    EXPECT_EQ(view.PenPos(), second);
    view.AddFlowVolumePoint({0.04f, 2.0f, 3.0f});
    // The next numbered sample draws from where the pen waited, here straight up from the second
    // point.
    EXPECT_TRUE(blueAt(second + QPointF(0, -plot.yScale / 2)));
}

TEST_F(LiveView, BlowStartRepaintsAndMovesTheMarkers)
{
    start(1);
    const PLOT_INFO& plot = view.PlotInfo();
    view.AddFlowVolumePoint({0.01f, 1.0f, -1.0f});
    // The blow start is looked for where flow turns positive after a sample that was not.
    view.AddFlowVolumePoint({0.02f, 0.5f, 0.0f});  // zero counts as not positive
    const QPointF pen = view.PenPos();
    mark();
    view.AddFlowVolumePoint({0.03f, 0.6f, 2.0f});
    // Turning positive repaints the whole chart, wiping the marker, and the blow start takes the
    // previous pen's x on the zero-flow line.
    EXPECT_FALSE(marked());
    EXPECT_EQ(view.BlowStart(), QPoint(int(pen.x()), int(plot.originY)));
    // The repaint draws every sample again in the live colour.
    EXPECT_TRUE(blueAt(QPointF(plot.originX + 1.0 * plot.xScale, plot.originY + 0.9 * plot.yScale)));

    mark();
    view.AddFlowVolumePoint({0.04f, 0.7f, 3.0f});  // still blowing: drawn in place
    EXPECT_TRUE(marked());
}

TEST_F(LiveView, AfterAResetTheFirstSampleStartsAtTheOrigin)
{
    start(1);
    // A sample taken before the reset must not count as the blow before the next one.
    view.AddFlowVolumePoint({0.01f, 2.0f, -2.0f});
    view.ResetRealTime();
    EXPECT_TRUE(view.LivePoints().isEmpty());
    const PLOT_INFO& plot = view.PlotInfo();
    EXPECT_EQ(view.BlowStart(), QPoint(int(plot.originX), int(plot.originY)));
    mark();
    view.AddFlowVolumePoint({0.02f, 1.0f, 3.0f});  // positive, but no blow before it
    EXPECT_TRUE(marked());
    const QPointF point(plot.originX + plot.xScale, plot.originY - 3 * plot.yScale);
    EXPECT_TRUE(blueAt((QPointF(plot.originX, plot.originY) + point) / 2));
}

TEST_F(LiveView, AxisStepsMoveTheOriginAndTheBlowStartWithIt)
{
    start(1);
    // plot is a reference into the widget, so it shows each later change of offset; xScale is
    // copied first.
    const PLOT_INFO& plot = view.PlotInfo();
    const float xScale = plot.xScale;
    // The volume at the plot's right edge at zero offset.
    const float right = (plot.plotRect.right() - plot.originX) / xScale;
    view.AddFlowVolumePoint({0.01f, 0, 0});
    view.AddFlowVolumePoint({0.02f, 0.2f, 1.0f});  // blow start
    const QPoint blow = view.BlowStart();
    view.AddFlowVolumePoint({0.03f, right + 0.5f, 1.0f});  // pen leaves the plot
    mark();
    view.AddFlowVolumePoint({0.04f, right + 0.6f, 1.0f});
    EXPECT_FALSE(marked());
    // The step comes on the sample after the one that left the plot: the axis moves one xScale
    // left, and the blow start moves with it by the same pixels.
    EXPECT_FLOAT_EQ(plot.xOffset, -xScale);
    EXPECT_EQ(view.BlowStart().x(), int(blow.x() - xScale));
    EXPECT_EQ(view.BlowStart().y(), blow.y());

    // Back left of the plot: the origin and the blow start move right again.
    view.AddFlowVolumePoint({0.05f, (float(plot.plotRect.left()) - plot.originX) / xScale - 0.5f, 1.0f});
    view.AddFlowVolumePoint({0.06f, 0, 1.0f});
    EXPECT_FLOAT_EQ(plot.xOffset, 0);
    EXPECT_EQ(view.BlowStart().x(), blow.x());

    // Above the plot: the origin moves down a division; the blow start keeps its x.
    const float top = (plot.originY - float(plot.plotRect.top())) / plot.yScale;
    view.AddFlowVolumePoint({0.07f, 0.5f, top + 0.5f});
    view.AddFlowVolumePoint({0.08f, 0.5f, 1.0f});
    EXPECT_FLOAT_EQ(plot.yOffset, plot.yScale);
    EXPECT_EQ(view.BlowStart().x(), blow.x());
}

// A float value whose pixel, origin + value x scale in float arithmetic, is
// exactly the edge; the edges are whole pixels.
float ValueAtEdge(float origin, float scale, double edge)
{
    // Starts from the algebraic inverse, then moves one float step at a time toward the edge, for
    // at most 256 steps, until the float sum lands exactly on it; if none does, the last value is
    // returned.
    float value = float((edge - origin) / scale);
    for (int i = 0; i < 256 && double(origin + value * scale) != edge; ++i)
        value = std::nextafter(value, double(origin + value * scale) < edge ? (scale > 0 ? 1e9f : -1e9f)
                                                                            : (scale > 0 ? -1e9f : 1e9f));
    return value;
}

// The pen exactly on an edge of the plot: the right and bottom edges and the
// top edge count as outside and move the axes, the left edge counts as inside.
TEST_F(LiveView, PenOnThePlotsEdgesStepsTheAxes)
{
    struct Case {
        const char* edge;
        float xSteps;  // of xScale
        float ySteps;  // of yScale
    };
    for (const Case& row : {Case{"right", -1, 0}, Case{"left", 0, 0}, Case{"bottom", 0, -1}, Case{"top", 0, 1}}) {
        SCOPED_TRACE(row.edge);
        // Each edge gets a fresh type-4 chart, so no offset is carried between rows.
        start(4);
        const PLOT_INFO& plot = view.PlotInfo();
        const QRectF rect = plot.plotRect;
        const QString edge = QLatin1String(row.edge);
        float time = 0.5f;
        float volume = 0.5f;
        if (edge == "right")
            time = ValueAtEdge(plot.originX, plot.xScale, rect.x() + rect.width());
        else if (edge == "left")
            time = ValueAtEdge(plot.originX, plot.xScale, rect.x());
        else if (edge == "bottom")
            volume = ValueAtEdge(plot.originY, plot.yScale, rect.y() + rect.height());
        else
            volume = ValueAtEdge(plot.originY, plot.yScale, rect.y());
        const float xScale = plot.xScale;
        const float yScale = plot.yScale;
        // The first sample puts the pen exactly on the edge without moving any axis; the identical
        // second sample is the one that steps.
        view.AddVolumeTimePoint({time, volume, 1.0f});
        ASSERT_EQ(plot.xOffset, 0);
        ASSERT_EQ(plot.yOffset, 0);
        const QPointF pen = view.PenPos();
        if (edge == "right")
            ASSERT_EQ(pen.x(), rect.x() + rect.width());
        else if (edge == "left")
            ASSERT_EQ(pen.x(), rect.x());
        else if (edge == "bottom")
            ASSERT_EQ(pen.y(), rect.y() + rect.height());
        else
            ASSERT_EQ(pen.y(), rect.y());
        view.AddVolumeTimePoint({time, volume, 1.0f});
        EXPECT_EQ(plot.xOffset, row.xSteps * xScale);
        EXPECT_EQ(plot.yOffset, row.ySteps * yScale);
    }
}

TEST_F(LiveView, VolumeTimeScrollsBySecondsWithoutBlowDetection)
{
    start(2);
    const PLOT_INFO& plot = view.PlotInfo();
    // The number of seconds visible at zero offset, with the origin on the plot's left edge.
    const float seconds = float(plot.plotRect.width()) / plot.xScale;
    mark();
    // Flow changes sign here, yet volume-time does no blow detection: the marker survives.
    view.AddVolumeTimePoint({1.0f, 0.5f, 2.0f});
    view.AddVolumeTimePoint({1.1f, 0.4f, -2.0f});
    view.AddVolumeTimePoint({1.2f, 0.5f, 2.0f});
    EXPECT_TRUE(marked());
    EXPECT_EQ(plot.xOffset, 0);
    // Past the right edge by 0.2 s; the next sample repaints and moves the time axis one xScale
    // left, and all five samples are kept.
    view.AddVolumeTimePoint({seconds + 0.2f, 0.5f, 2.0f});
    view.AddVolumeTimePoint({seconds + 0.3f, 0.5f, 2.0f});
    EXPECT_FALSE(marked());
    EXPECT_FLOAT_EQ(plot.xOffset, -plot.xScale);
    EXPECT_EQ(view.LivePoints().size(), 5);
}

} // namespace
