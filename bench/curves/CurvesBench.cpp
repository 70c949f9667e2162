// Curve views of a folder of 8 FVC tests of 15 s at 500 samples a second:
// redraw plus paint of the review charts (3 flow-volume, 8 volume-time) at
// 800 x 600 and 1600 x 900 in frames per second beside the 60 Hz of a
// display; beside them the raw work on the same data (the frame alone, and
// one polyline per curve with the same pens and nothing else); one hover
// event; and live drawing in samples per second beside the device's 1,000
// reports per second.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTemporaryDir>

#include "app/CaseInfo.h"
#include "app/CurveFile.h"
#include "app/RankingFile.h"
#include "app/ResultFile.h"
#include "curves/Draw.h"
#include "curves/DrawWidget.h"
#include "tests/support/SyntheticCurves.h"

namespace {

// Recordings written to the folder and drawn, one polyline each in PolylinesAlone.
constexpr int Tests = 8;
// Reference rates reported beside the measured ones; no timing uses them.
constexpr double DisplayHz = 60;
constexpr double DeviceReportsPerSecond = 1000;

// Indexed by the benchmarks' second argument, 0 or 1.
const QSize Sizes[] = {QSize(800, 600), QSize(1600, 900)};

// Arguments shift with i so the eight curves differ: i = 3 gives 4.44 and 0.54.
QVector<CURVE_POINT> Recording(int i)
{
    return SyntheticFvc(4.8 - 0.12 * i, 0.45 + 0.03 * i, 15, 500);
}

// The test folder, made once.
const QString& Folder()
{
    // Static, so the folder lives until exit and is built only on the first call.
    static QTemporaryDir root;
    static const QString folder = [] {
        QList<DATAORDERINFO> ranking;
        for (int i = 0; i < Tests; ++i) {
            const QString name = QStringLiteral("t%1").arg(i);
            const QVector<CURVE_POINT> samples = Recording(i);
            WriteDtFile(samples, root.filePath(name + QStringLiteral(".dt")), 0, samples.size() - 1);
            TEST_INFO test;
            test.testKind = 1;
            // Minutes 10 to 17 give each test its own time.
            test.patient.testTime = QStringLiteral("2024-01-02 09:%1:10").arg(10 + i);
            test.temperature = 24;
            WriteResultXml(root.filePath(name + QStringLiteral(".xml")), 1, false, test);
            DATAORDERINFO entry;
            entry.fileName = name;
            ranking << entry;
        }
        // Ranks t0 to t7 in the order they were written.
        WriteRanking(RankingKind::Fvc, ranking, ResultIniPath(root.path()));
        return root.path();
    }();
    return folder;
}

struct View {
    DrawWidget widget;
    QImage screen;

    // The image is the target render() paints the widget into on each iteration.
    View(int type, const QSize& size) : screen(size, QImage::Format_ARGB32_Premultiplied)
    {
        widget.resize(size);
        widget.SetDrawType(type, 1, 1);
        widget.SetFilePath(Folder());
        widget.show();
        // Lets the show and resize events run before anything is timed.
        QApplication::processEvents();
    }
};

void SetRateLabels(benchmark::State& state, const char* unit, double reference, const char* referenceName)
{
    // kIsRate divides the iteration count by elapsed time: 300 iterations in 2 s give 150
    // frames/s.
    state.counters[unit] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters[referenceName] = reference;
}

void RedrawAndPaint(benchmark::State& state)
{
    // range(0) is the chart type (3 or 8), range(1) picks the size.
    View view(int(state.range(0)), Sizes[state.range(1)]);
    for (auto _ : state) {
        view.widget.Redraw();
        view.widget.render(&view.screen);
    }
    SetRateLabels(state, "frames/s", DisplayHz, "display Hz");
}

void FrameAlone(benchmark::State& state)
{
    const QSize size = Sizes[state.range(1)];
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    Draw draw;
    draw.SetChartType(int(state.range(0)));
    PLOT_INFO plot;
    plot.divisions = state.range(0) == 3 ? 12 : 8;
    for (auto _ : state) {
        image.fill(Qt::white);
        // A new painter per iteration, ended before the next fill.
        QPainter painter(&image);
        draw.DrawFrame(&painter, image.rect(), plot);
    }
    SetRateLabels(state, "frames/s", DisplayHz, "display Hz");
}

// Every sample of every curve in one polyline per curve, with the same pens.
void PolylinesAlone(benchmark::State& state)
{
    const int type = int(state.range(0));
    View view(type, Sizes[state.range(1)]);
    // Uses the widget's own mapping so the polylines land where the widget draws its curves.
    const PLOT_INFO plot = view.widget.PlotInfo();
    QList<QPolygonF> polylines;
    for (int i = 0; i < Tests; ++i) {
        QPolygonF polyline;
        for (const CURVE_POINT& p : Recording(i)) {
            // Type 8 keeps only samples with positive flow; the negated test also drops NaN.
            if (type == 8 && !(p.flow > 0))
                continue;
            // Type 3 maps volume to x and subtracts flow from originY; the other type maps time to
            // x and adds volume to originY.
            polyline << (type == 3 ? QPointF(plot.originX + p.volume * plot.xScale, plot.originY - p.flow * plot.yScale)
                                   : QPointF(plot.originX + p.time * plot.xScale, plot.originY + p.volume * plot.yScale));
        }
        polylines << polyline;
    }
    QImage image(view.screen.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipRect(plot.plotRect);
        for (int i = 0; i < Tests; ++i) {
            // The first curve is 3 px wide, the rest 2.
            painter.setPen(QPen(QBrush(CurveColors[i]), i == 0 ? 3 : 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            painter.drawPolyline(polylines[i]);
        }
    }
    SetRateLabels(state, "frames/s", DisplayHz, "display Hz");
}

// One mouse move over a curve: hit test, selection and the folder's reload.
void Hover(benchmark::State& state)
{
    View view(int(state.range(0)), Sizes[state.range(1)]);
    const PLOT_INFO& plot = view.widget.PlotInfo();
    // Sample 600 of test 3, 1.2 s in at 500 samples a second, mapped like PolylinesAlone does.
    const CURVE_POINT& p = Recording(3).at(600);
    const QPoint on = (state.range(0) == 3
                           ? QPointF(plot.originX + p.volume * plot.xScale, plot.originY - p.flow * plot.yScale)
                           : QPointF(plot.originX + p.time * plot.xScale, plot.originY + p.volume * plot.yScale))
                          .toPoint();
    QString hit;
    // Reports an error unless the point hits a curve, so moves over empty space are not timed.
    if (!view.widget.HitTest(on, hit))
        state.SkipWithError("no curve under the pointer");
    for (auto _ : state) {
        QMouseEvent move(QEvent::MouseMove, QPointF(on), QPointF(on), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // sendEvent handles the event before returning, so all of its work falls inside the timed
        // loop.
        QApplication::sendEvent(&view.widget, &move);
    }
    SetRateLabels(state, "events/s", DisplayHz, "display Hz");
}

// A 15 s forced test at 1,000 samples a second drawn live, blow start and
// axis steps included.
void LiveDrawing(benchmark::State& state)
{
    const int type = int(state.range(0));
    // Fifty zero samples, then the recording shifted by 0.05 s to follow them: 50 samples at 1,000
    // a second.
    QVector<CURVE_POINT> run(50, CURVE_POINT{0, 0, 0});
    for (const CURVE_POINT& p : SyntheticFvc(5.5, 0.6, 15, 1000))
        run.append({p.time + 0.05f, p.volume, p.flow});
    DrawWidget view;
    view.resize(800, 600);
    view.SetDrawType(type, 0, 0);
    // An empty path, so only the live samples are drawn.
    view.SetFilePath(QString());
    view.show();
    QApplication::processEvents();
    for (auto _ : state) {
        // Each pass starts from an empty live curve.
        view.ResetRealTime();
        for (const CURVE_POINT& sample : run) {
            if (type == 1)
                view.AddFlowVolumePoint(sample);
            else
                view.AddVolumeTimePoint(sample);
        }
    }
    // Samples per second: iterations × run.size() over the elapsed time.
    state.counters["samples/s"] =
        benchmark::Counter(double(state.iterations()) * run.size(), benchmark::Counter::kIsRate);
    state.counters["device reports/s"] = DeviceReportsPerSecond;
}

// Four argument pairs: types 3 and 8, each at size 0 and 1.
void Charts(benchmark::internal::Benchmark* bench)
{
    bench->ArgNames({"type", "size"});
    for (int type : {3, 8})
        for (int size : {0, 1})
            bench->Args({type, size});
    bench->Unit(benchmark::kMillisecond);
}

BENCHMARK(RedrawAndPaint)->Apply(Charts);
BENCHMARK(FrameAlone)->Apply(Charts);
BENCHMARK(PolylinesAlone)->Apply(Charts);
// This later Unit call replaces the millisecond unit that Charts set.
BENCHMARK(Hover)->Apply(Charts)->Unit(benchmark::kMicrosecond);
BENCHMARK(LiveDrawing)->ArgName("type")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication exists, so widgets can be shown without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir data;
    qputenv("DIRUVIDARI_APP_DIR", data.path().toUtf8());
    QApplication app(argc, argv);
    // Set once, before any benchmark builds a view.
    CurrentCase.sex = 0;
    CurrentCase.standard = 1;
    CurrentCase.age = 40;
    CurrentCase.height = 175;
    CurrentCase.weight = 75;
    // Initialize removes the flags it recognises from argc and argv.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
