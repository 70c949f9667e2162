// Pictures of every chart type, both predicted-marker forms, a printed chart
// at 300 dpi and the colour legend, written with SaveScreen.
#include "CurveFixtures.h"
#include "tests/support/Screens.h"
#include "tests/support/SyntheticCurves.h"

#include "curves/ColorWidget.h"
#include "curves/Draw.h"
#include "curves/DrawWidget.h"

#include <QPainter>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// ReviewCharts asserts that each chart's LinesInfo holds exactly this many entries, so the count
// covers the ignored test as well as the accepted ones.
constexpr int Tests = 9;  // eight accepted, the fourth ignored

// A review folder of nine tests of one kind, ranked as the parameter table
// would rank them.
void FillFolder(const TestFolder& folder, RankingKind kind,
                const std::function<QVector<CURVE_POINT>(int)>& recording)
{
    // The ranking is built in the same loop that writes the files, so entry i always names the
    // curve written for index i.
    QList<DATAORDERINFO> ranking;
    for (int i = 0; i < Tests; ++i) {
        // The name is a fixed prefix plus the single digit i, so names stay distinct and equal in
        // length only while Tests stays below ten.
        const QString name = QStringLiteral("2024010%1").arg(i);
        folder.addCurve(name, recording(i));
        // Time stamps step one minute per test from minute 10, the number is 24.5 plus i, and only
        // index 2 passes true as the last argument.
        folder.addResult(name, QStringLiteral("2024-01-02 09:%1:10").arg(10 + i), 24.5f + i, i == 2);
        // Both values fall with i and are formatted to two decimals: the first goes 4.80, 4.65, …
        // down to 3.60 at i = 8, and the second goes 3.90 down to 3.10. The list is therefore
        // already in descending value order, and index 3 is the one marked ignored.
        ranking << Entry(name, i == 3, QString::number(4.8 - 0.15 * i, 'f', 2), QString::number(3.9 - 0.1 * i, 'f', 2));
    }
    // Written once, after every curve and result exists, and only for the kind passed in.
    folder.writeRanking(kind, ranking);
}

QVector<CURVE_POINT> Fvc(int i)
{
    // The first argument falls from 4.80 to 3.60 and the second rises from 0.45 to 0.77 across the
    // nine indices, so no two recordings get the same arguments.
    return SyntheticFvc(4.8 - 0.15 * i, 0.45 + 0.04 * i, 8);
}

// An empty path counts as a failure. EXPECT rather than ASSERT lets the caller go on to its own
// checks, and the name shows which picture failed.
QString SaveView(DrawWidget& view, const QString& name)
{
    const QString path = SaveScreen(&view, name);
    EXPECT_FALSE(path.isEmpty()) << name.toStdString();
    return path;
}

// Counts pixels of a colour in the image.
int Pixels(const QImage& image, const QColor& color)
{
    // RGB32 stores each pixel as an opaque 0xffRRGGBB value and QColor::rgb() is opaque too, so
    // plain equality counts exact colour matches whatever the source format was.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRgb wanted = color.rgb();
    int count = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        // Each row is counted separately over width() entries, starting from that row's own scan
        // line.
        count += int(std::count(line, line + rgb.width(), wanted));
    }
    return count;
}

// Five review chart types over four folders; types 3 and 8 both read the FVC folder.
TEST(CurveGallery, ReviewCharts)
{
    // MarkerForms passes the same argument when it pictures the area form of the predicted
    // markers.
    CaseScope scope(1);
    TestFolder fvc;
    TestFolder vc;
    TestFolder mvv;
    TestFolder mv;
    FillFolder(fvc, RankingKind::Fvc, Fvc);
    FillFolder(vc, RankingKind::Vc, [](int i) { return SyntheticVc(4.9 - 0.15 * i); });
    FillFolder(mvv, RankingKind::Mvv, [](int i) { return SyntheticBreathing(1.9 - 0.1 * i, 1.5 + 0.05 * i, 12); });
    FillFolder(mv, RankingKind::Mv, [](int i) { return SyntheticBreathing(1.2 - 0.1 * i, 0.2 + 0.01 * i, 40); });
    // type and detail become the first and third arguments of SetDrawType. The folder pointer lets
    // two rows share one folder.
    struct Row {
        int type;
        const TestFolder* folder;
        const char* name;
        int detail;
    };
    const Row rows[] = {{3, &fvc, "curves_type03_fvc_flow_volume", 1}, {8, &fvc, "curves_type08_fvc_volume_time", 0},
                        {5, &vc, "curves_type05_vc", 2},                {7, &mvv, "curves_type07_mvv", 0},
                        {10, &mv, "curves_type10_mv", 0}};
    for (const Row& row : rows) {
        DrawWidget view;
        // A fixed size keeps the pictures comparable and gives the per-colour pixel threshold the
        // same canvas each time.
        view.resize(640, 460);
        view.SetDrawType(row.type, 1, row.detail);
        view.SetFilePath(row.folder->path());
        SaveView(view, row.name);
        // Asserting here stops the test on the first chart with a wrong line count, before any
        // pixels are counted.
        ASSERT_EQ(view.LinesInfo().size(), Tests);
        // Every accepted test in its own colour, the ignored one grey.
        const QImage image = view.grab().toImage();
        // Ranks 0 to 7 are the eight accepted tests. The grey of the ignored test, CurveColors[8],
        // is not counted, and each accepted colour must cover more than 20 pixels.
        for (int rank = 0; rank < 8; ++rank)
            EXPECT_GT(Pixels(image, CurveColors[rank]), 20) << row.name << " rank " << rank;
    }
}

TEST(CurveGallery, MarkerForms)
{
    TestFolder fvc;
    FillFolder(fvc, RankingKind::Fvc, Fvc);
    // The scope is opened inside the loop, so each form is in place before its view loads the
    // folder.
    for (int form : {0, 1}) {
        CaseScope scope(form);
        DrawWidget view;
        view.resize(640, 460);
        view.SetDrawType(3, 1, 0);
        view.SetFilePath(fvc.path());
        SaveView(view, form == 0 ? "curves_markers_points" : "curves_markers_area");
        // Picture() gives the view's own rendering, which is the image the green count runs on.
        const QImage image = view.Picture();
        // The points form must leave more than 60 pure green pixels, that is six markers at over
        // ten pixels each on average. The area form must leave none.
        if (form == 0)
            EXPECT_GT(Pixels(image, QColor(Qt::green)), 6 * 10);
        else
            EXPECT_EQ(Pixels(image, QColor(Qt::green)), 0);
    }
}

TEST(CurveGallery, LiveCharts)
{
    CaseScope scope(0);
    struct Row {
        int type;
        const char* name;
        QVector<CURVE_POINT> run;
    };
    // Twenty zero samples lead the run. The synthetic FVC samples are then shifted 0.04 s later,
    // so their times follow the zero lead-in instead of starting at it.
    QVector<CURVE_POINT> fvc(20, CURVE_POINT{0, 0, 0});
    for (const CURVE_POINT& p : SyntheticFvc(4.6, 0.5, 8))
        fvc.append({p.time + 0.04f, p.volume, p.flow});
    const Row rows[] = {{1, "curves_type01_fvc_flow_volume_live", fvc},
                        {2, "curves_type02_fvc_volume_time_live", fvc},
                        {4, "curves_type04_vc_live", SyntheticVc(4.5)},
                        {6, "curves_type06_mvv_live", SyntheticBreathing(1.8, 1.5, 12)},
                        {9, "curves_type09_mv_live", SyntheticBreathing(0.6, 0.25, 40)}};
    for (const Row& row : rows) {
        DrawWidget view;
        view.resize(640, 460);
        // A second argument of 0 is used for the live types, where the review charts pass 1. The
        // empty path loads no folder.
        view.SetDrawType(row.type, 0, 0);
        view.SetFilePath(QString());
        view.show();  // sized and painted as in the real-time dialog
        // Reset after show() so the live buffer starts empty before the samples of this row go in.
        view.ResetRealTime();
        for (const CURVE_POINT& sample : row.run) {
            // Only the live flow-volume type 1 takes flow-volume points. Type 2 receives the same
            // FVC run through the volume-time path.
            if (row.type == 1)
                view.AddFlowVolumePoint(sample);
            else
                view.AddVolumeTimePoint(sample);
        }
        SaveView(view, row.name);
        // Every sample fed must be kept, including the 20 leading zeros of the FVC run.
        EXPECT_EQ(view.LivePoints().size(), row.run.size());
    }
}

TEST(CurveGallery, PrintedChartsAtThreeHundredDpi)
{
    CaseScope scope(1);
    TestFolder fvc;
    FillFolder(fvc, RankingKind::Fvc, Fvc);
    Draw draw;
    // 99 exceeds the nine tests in the folder, so none is left out of the page.
    draw.SetShowCount(99);
    draw.SetChartType(3);
    draw.LoadTestFolder(fvc.path());
    QImage page(2400, 1000, QImage::Format_ARGB32_Premultiplied);
    // 300 dots per inch divided by 0.0254 m per inch gives about 11811 dots per metre, which also
    // sets the y axis below.
    page.setDotsPerMeterX(11811);
    page.setDotsPerMeterY(11811);
    page.fill(Qt::white);
    QPainter painter(&page);
    // The flow-volume chart goes in the left 1200 pixels and the volume-time chart in the right
    // 1200.
    for (int type : {3, 8}) {
        PLOT_INFO plot;
        plot.onScreen = false;
        plot.dpi = 300;
        plot.divisions = type == 3 ? 12 : 8;
        plot.title = type == 3 ? "F-V" : "V-T";
        const QRect area(type == 3 ? 0 : 1200, 0, 1200, 1000);
        draw.SetChartType(type);
        // The folder is reloaded after the chart type changes, so the curves loaded match the
        // chart about to be framed.
        draw.LoadTestFolder(fvc.path());
        // DrawFrame fills plot with the origin, scales and plotRect that the marker and line calls
        // after it read.
        draw.DrawFrame(&painter, area, plot);
        // The flow-volume markers are a Draw member taking the origin explicitly; the volume-time
        // markers come from a free function that reads only plot.
        if (type == 3)
            draw.DrawPredictedFlowVolume(plot.originX, plot.originY, plot, &painter);
        else
            DrawPredictedVolumeTime(plot, &painter);
        draw.DrawLines(&painter, plot);
        EXPECT_DOUBLE_EQ(plot.plotRect.top(), 90);  // 2 fp at 300 dpi
    }
    painter.end();
    EXPECT_FALSE(SaveScreen(page, "curves_print_300dpi").isEmpty());
}

TEST(CurveGallery, ColourLegendUnderAView)
{
    TestFolder fvc;
    FillFolder(fvc, RankingKind::Fvc, Fvc);
    CaseScope scope(1);
    QWidget window;
    // The layout and both children are parented to window and are destroyed with it.
    auto* layout = new QVBoxLayout(&window);
    auto* view = new DrawWidget;
    layout->addWidget(view);
    layout->addWidget(new ColorWidget);
    window.resize(640, 500);
    window.show();
    view->SetDrawType(8, 1, 1);
    view->SetFilePath(fvc.path());
    EXPECT_FALSE(SaveScreen(&window, "curves_legend").isEmpty());
    // A standalone legend at 800 by 35 pictures the widget alone, wider than its place in the
    // window.
    ColorWidget legend;
    legend.resize(800, 35);
    EXPECT_FALSE(SaveScreen(&legend, "curves_legend_800").isEmpty());
}

} // namespace
