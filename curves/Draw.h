#pragma once

#include "app/RankingFile.h"
#include "app/ResultFile.h"
#include "curves/CurveFileCache.h"
#include "curves/CurvePainters.h"
#include "curves/PlotInfo.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

class QPainter;
class QRect;

// One loaded test: its ranking entry and the samples of its breath.
struct LOADED_CURVE : DATAORDERINFO {
    QVector<CURVE_POINT> samples;
};

// The loaded curves of one paint with their pens chosen. paint() works out
// their shapes and strokes them in ranking order; it uses nothing but the
// layer and the painter, so it may run on any thread.
class CurveLayer
{
public:
    // Paints the curves with the painter and fills in their outlines.
    void paint(QPainter* painter);
    const QList<LINE_INFO>& Lines() const { return lines; }

private:
    friend class Draw;

    QList<LINE_INFO> lines;
    QVector<QVector<CURVE_POINT>> samples;
    PLOT_INFO plot;
    CurveForm form = CurveForm::FlowVolume;
    bool painted = false;   // a chart type of stored curves
    bool outlined = false;  // outlines wanted
};

// Turns one test folder into charts: loads its ranking (result.ini, or the
// folder's .dt files) and curves, and paints chart frames, curves and
// predicted markers onto any painter it is handed. It never paints by itself.
class Draw : public QObject
{
    Q_OBJECT

public:
    explicit Draw(QObject* parent = nullptr);

    // Stores the chart type (1 to 10); nothing is reloaded.
    void SetChartType(const int& type);
    // Loads the folder's curves in ranking order, at most showCount of them
    // (ignored tests passed over when the count is 1 or 3), and emits
    // SendFileInfo with the whole ranking. Another folder (compared ignoring
    // case) ends "selected only".
    void LoadTestFolder(const QString& folder);
    // Ends "selected only", stores the count and reloads the folder.
    void SetShowCount(const int& count);
    // Emphasises the named curve and reloads the folder.
    void SetThickLine(const QString& fileName);
    // Paints only the emphasised curve from now on; nothing is reloaded.
    void ShowSelectedOnly();
    void SetPatient(const MY_PATINFO& header);

    // Appends an entry per plain file of the folder whose suffix equals
    // suffix ignoring case, by name ignoring case; the entry's name is the
    // file name up to its first dot. An empty folder lists nothing.
    static void ListFilesBySuffix(const QString& folder, QList<DATAORDERINFO>& entries, const QString& suffix);

    // The frame of the chart type; another type paints nothing.
    void DrawFrame(QPainter* painter, const QRect& area, PLOT_INFO& plot);
    // Paints the loaded curves in their ranking colours and emits
    // SendLinesInfo with their hit-test outlines. Leaves a black pen and a
    // default font of normal weight.
    void DrawLines(QPainter* painter, const PLOT_INFO& plot);
    // DrawLines in steps, so that the layer can be painted on another thread:
    // the curves to paint, with the emphasised one emitted; then, after the
    // layer was painted, its outlines emitted.
    CurveLayer PrepareLines(const PLOT_INFO& plot);
    void FinishLines(const CurveLayer& layer);
    // The predicted flow-volume shape of the case in focus, starting at the
    // pixel x startX on the zero-flow line (startY is not used): a grey area
    // when "interface/predictvalue" is 1, else six green dots.
    void DrawPredictedFlowVolume(double startX, double startY, const PLOT_INFO& plot, QPainter* painter);

    // One segment of a live curve, from the previous point (the origin at
    // index 0) to the sample's pixel point, which is returned; a sample
    // without a finite point draws nothing and returns the start point.
    static QPointF DrawSegmentFlowVolume(int index, QPointF previous, const CURVE_POINT& sample,
                                         const PLOT_INFO& plot, QPainter* painter);
    static QPointF DrawSegmentVolumeTime(int index, QPointF previous, const CURVE_POINT& sample,
                                         const PLOT_INFO& plot, QPainter* painter);

    int ChartType() const { return chartType; }
    int ShowCount() const { return showCount; }
    bool SelectedOnly() const { return selectedOnly; }
    const QString& Folder() const { return folder; }
    const QString& ThickFileName() const { return thickFileName; }
    const QList<LOADED_CURVE>& Curves() const { return curves; }
    const MY_PATINFO& Patient() const { return patient; }

signals:
    void SendFileInfo(QList<DATAORDERINFO> ranking);
    void SendThickLineColor(QColor color);
    void SendThickLineFileName(QString fileName);
    void SendLinesInfo(QList<LINE_INFO> lines);

private:
    static QPointF DrawSegment(CurveForm form, int index, QPointF previous, const CURVE_POINT& sample,
                               const PLOT_INFO& plot, QPainter* painter);

    QString thickFileName;
    QString folder;
    bool selectedOnly = false;
    int chartType = 0;
    int showCount = 9999;
    QList<LOADED_CURVE> curves;
    MY_PATINFO patient;
    CurveFileCache files;
};
