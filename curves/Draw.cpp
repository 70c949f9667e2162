/*
 * Loads a test folder's ranking and breath samples into Draw and turns them into painted charts.
 * LoadTestFolder rebuilds the curve list from the ranking. PrepareLines then chooses each curve's
 * colour and width and puts them into a CurveLayer, whose paint works out the shapes (several at
 * once through MapIndexes) and strokes them in order. FinishLines hands the outlines out through
 * SendLinesInfo. The predicted flow-volume shape and the single-segment helpers for live curves
 * paint straight onto the painter they are given.
 */
#include "curves/Draw.h"

#include "app/AppPaths.h"
#include "app/AppSettings.h"
#include "app/CaseInfo.h"
#include "app/IndexMap.h"
#include "curves/ChartFrame.h"
#include "curves/RankingEdits.h"

#include <QFileInfo>
#include <QMetaMethod>
#include <QPainter>

#include <cmath>

namespace {

// Fewer curves are worked out in turn on the calling thread.
constexpr int FewestCurvesTogether = 4;

// The patient's height and weight must both fall in 1 to 300 before any predicted values are
// drawn.
bool InPersonRange(int value)
{
    return value >= 1 && value <= 300;
}

} // namespace

Draw::Draw(QObject* parent) : QObject(parent) {}

void Draw::SetChartType(const int& type)
{
    chartType = type;
}

void Draw::LoadTestFolder(const QString& newFolder)
{
    if (newFolder.compare(folder, Qt::CaseInsensitive) != 0)
        selectedOnly = false;
    folder = newFolder;
    curves.clear();
    QList<DATAORDERINFO> ranking;
    ReadResultIni(chartType, ResultIniPath(folder), ranking);
    if (ranking.isEmpty())
        ListFilesBySuffix(folder, ranking, QStringLiteral("dt"));
    // Ignored entries that are passed over do not count toward showCount. With count 3 and a
    // ranking of A (ignored), B, C, D the curves are B, C and D. With count 9999 the ignored A is
    // loaded too.
    const bool skipIgnored = showCount == 1 || showCount == 3;
    QStringList paths;
    for (const DATAORDERINFO& entry : ranking) {
        if (showCount > 0 && curves.size() >= showCount)
            break;
        if (skipIgnored && entry.ignore)
            continue;
        LOADED_CURVE curve;
        // Copies the ranking entry into the curve's base part, with its name and ignore flag.
        static_cast<DATAORDERINFO&>(curve) = entry;
        curves.append(curve);
        paths.append(TestFilePath(folder, entry.fileName, QStringLiteral("dt")));
    }
    // The samples come back in the order of the paths, so curve i takes list i.
    const QVector<QVector<CURVE_POINT>> samples = files.samples(paths);
    for (int i = 0; i < curves.size(); ++i)
        curves[i].samples = samples.at(i);
    files.dropUnused();
    // The signal carries the whole ranking, including entries passed over or beyond the count.
    emit SendFileInfo(ranking);
}

void Draw::SetShowCount(const int& count)
{
    selectedOnly = false;
    showCount = count;
    LoadTestFolder(folder);
}

void Draw::SetThickLine(const QString& fileName)
{
    thickFileName = fileName;
    LoadTestFolder(folder);
}

void Draw::ShowSelectedOnly()
{
    selectedOnly = true;
}

void Draw::SetPatient(const MY_PATINFO& header)
{
    patient = header;
}

void Draw::ListFilesBySuffix(const QString& folder, QList<DATAORDERINFO>& entries, const QString& suffix)
{
    if (folder.isEmpty())
        return;
    QStringList files;
    ::ListFilesBySuffix(folder, files, suffix);
    for (const QString& file : files) {
        DATAORDERINFO entry;
        entry.fileName = QFileInfo(file).baseName();
        entries.append(entry);
    }
}

void Draw::DrawFrame(QPainter* painter, const QRect& area, PLOT_INFO& plot)
{
    DrawChartFrame(chartType, painter, area, plot);
}

void Draw::DrawLines(QPainter* painter, const PLOT_INFO& plot)
{
    CurveLayer layer = PrepareLines(plot);
    // The layer is painted before FinishLines so that the outlines it emits are filled in.
    layer.paint(painter);
    painter->setPen(QPen(Qt::black));
    QFont font;
    font.setWeight(QFont::Normal);
    painter->setFont(font);
    FinishLines(layer);
}

CurveLayer Draw::PrepareLines(const PLOT_INFO& plot)
{
    CurveLayer layer;
    layer.plot = plot;
    // Outlines only for a receiver: a printed chart has none.
    layer.outlined = isSignalConnected(QMetaMethod::fromSignal(&Draw::SendLinesInfo));
    layer.painted = CurveFormOfChart(chartType, layer.form);
    const int fp = FontPixelSize(plot);
    int accepted = 0;
    for (const LOADED_CURVE& curve : curves) {
        // Colours go by the number of accepted curves before this one, capped at 8. Ignored curves
        // and the ninth and later accepted ones all take colour 8. The count runs before the
        // selectedOnly check, so hiding the others changes no colour.
        const QColor color = CurveColors.at(curve.ignore ? 8 : accepted);
        // With a font pixel size of 28 the widths are 4 on screen, 3 when printed and 7 for the
        // emphasised curve.
        int width = fp / 7;
        if (!plot.onScreen) {
            width = fp / 9;
        } else if (curve.fileName == thickFileName || (thickFileName.isEmpty() && accepted == 0)) {
            width = int(fp * 0.25);
            emit SendThickLineColor(color);
            emit SendThickLineFileName(curve.fileName);
        }
        if (!curve.ignore)
            accepted = qMin(accepted + 1, 8);
        if (selectedOnly && curve.fileName != thickFileName)
            continue;
        layer.lines.append(LINE_INFO{curve.fileName, color, qint8(width), QPainterPath()});
        layer.samples.append(curve.samples);
    }
    return layer;
}

void Draw::FinishLines(const CurveLayer& layer)
{
    emit SendLinesInfo(layer.Lines());
}

void CurveLayer::paint(QPainter* painter)
{
    struct Shape {
        QVector<CurveRun> runs;
        QPainterPath outline;
    };
    // The shapes of all curves at once, then painted in order.
    const auto shape = [&](int i) {
        Shape result;
        QPainterPath path;
        if (painted) {
            // The margin is the pen width plus 2, so a segment just outside the plot whose stroke
            // still reaches inside is kept.
            result.runs = VisibleCurve(form, samples.at(i), plot, lines.at(i).penWidth + 2);
            if (outlined)
                path = CurvePath(result.runs);
        }
        // When nothing is painted or no outline is wanted the path stays empty, and so does the
        // outline, which HitTest then never matches.
        result.outline = StrokePath(path);
        return result;
    };
    const QVector<Shape> shapes = MapIndexes<Shape>(lines.size(), shape, FewestCurvesTogether);
    // Stroking stays on this thread in ranking order, so later curves lie over earlier ones.
    for (int i = 0; i < shapes.size(); ++i) {
        if (painted) {
            painter->setPen(QPen(QBrush(lines.at(i).color), lines.at(i).penWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
            PrepareCurvePainter(painter, plot);
            PaintCurve(painter, shapes.at(i).runs);
        }
        lines[i].outline = shapes.at(i).outline;
    }
}

void Draw::DrawPredictedFlowVolume(double startX, double, const PLOT_INFO& plot, QPainter* painter)
{
    const QRectF rect = plot.plotRect;
    // The clip leaves out the plot's top pixel row and replaces any earlier clip. It stays set
    // even when the checks below return early.
    painter->setClipRect(QRectF(rect.left(), rect.top() + 1, rect.width(), rect.height() - 1), Qt::ReplaceClip);
    if (!InPersonRange(patient.height) || !InPersonRange(patient.weight))
        return;
    const MY_PREDIENTPARAM predicted = PredictedForCurrentCase();
    // All five predicted values must be positive, or nothing is drawn.
    if (!(predicted.pef > 0 && predicted.vc > 0 && predicted.fef25 > 0 && predicted.fef50 > 0
          && predicted.fef75 > 0))
        return;
    const double x = startX;
    const double y = plot.originY;
    const double vc = predicted.vc * plot.xScale;
    // The shape starts at startX on the zero-flow line and rises to PEF at 0.3 L. It passes FEF25,
    // FEF50 and FEF75 at a quarter, half and three quarters of VC and ends on the zero-flow line
    // at VC. With VC 4 L and 50 pixels per litre the points lie 15, 50, 100, 150 and 200 pixels
    // right of startX.
    const QPolygonF shape(QVector<QPointF>{
        QPointF(x, y),
        QPointF(x + 0.3 * plot.xScale, y - predicted.pef * plot.yScale),
        QPointF(x + 0.25 * vc, y - predicted.fef25 * plot.yScale),
        QPointF(x + 0.5 * vc, y - predicted.fef50 * plot.yScale),
        QPointF(x + 0.75 * vc, y - predicted.fef75 * plot.yScale),
        QPointF(x + vc, y),
    });
    SETTINGS_INFO settings;
    LoadAppSettings(settings);
    if (settings.predictValue == 1) {
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(QPen(QBrush(Qt::gray), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->setBrush(QColor(220, 220, 220, 150));
        painter->drawPolygon(shape, Qt::WindingFill);
    } else {
        UsePredictedDotStyle(painter, plot);
        for (const QPointF& point : shape)
            DrawPredictedDot(painter, point, plot);
    }
    // Leaves the brush transparent for whatever is painted next.
    painter->setBrush(QBrush(Qt::transparent));
}

QPointF Draw::DrawSegment(CurveForm form, int index, QPointF previous, const CURVE_POINT& sample,
                          const PLOT_INFO& plot, QPainter* painter)
{
    // At index 0 the previous point is ignored and the segment starts at the origin.
    const QPointF start = index == 0 ? QPointF(plot.originX, plot.originY) : previous;
    const QPointF point = CurvePoint(form, sample.time, sample.volume, sample.flow, plot);
    // A sample without a finite point draws nothing and returns the start, so the next segment
    // goes on from the last drawn point.
    if (!std::isfinite(point.x()) || !std::isfinite(point.y()))
        return start;
    // Each segment sets the clip again, so it cannot draw outside the plot rectangle.
    PrepareCurvePainter(painter, plot);
    painter->drawLine(start, point);
    return point;
}

QPointF Draw::DrawSegmentFlowVolume(int index, QPointF previous, const CURVE_POINT& sample, const PLOT_INFO& plot,
                                    QPainter* painter)
{
    return DrawSegment(CurveForm::FlowVolume, index, previous, sample, plot, painter);
}

QPointF Draw::DrawSegmentVolumeTime(int index, QPointF previous, const CURVE_POINT& sample, const PLOT_INFO& plot,
                                    QPainter* painter)
{
    return DrawSegment(CurveForm::VolumeTime, index, previous, sample, plot, painter);
}
