#pragma once

#include "app/RankingFile.h"
#include "curves/CurvePainters.h"
#include "curves/Draw.h"
#include "curves/PlotInfo.h"

#include "Flowgate.h"

#include <QColor>
#include <QFuture>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QPointF>
#include <QWidget>

#include <memory>

class QFontMetrics;
class QMenu;

// The label of one test's curve from its result file: "  hh:mm:ss" and, when
// the temperature lies in 10..60, " <temperature>ºC", then the overspeed word
// when the test's flag is set.
QString MakeCurveLabel(const QString& xmlPath);

// Shows one chart of one test kind: the frame, the predicted markers and
// either a test folder's stored curves (review types 3, 5, 7, 8, 10) or the
// curve of a running test (live types 1, 2, 4, 6, 9). The chart is kept in a
// picture at 96 dpi whatever the screen; its stored curves are painted into
// it on another thread, and whatever reads the picture, the outlines or the
// Draw waits for them. Hovering and clicking select curves, dragging pans,
// the wheel zooms, and right clicks open the curve and view menus whose edits
// rewrite the folder's result.ini.
class DrawWidget : public QWidget
{
    Q_OBJECT

public:
    enum class MenuKind { None, Curve, View };

    explicit DrawWidget(QWidget* parent = nullptr);
    ~DrawWidget() override;

    // Chart type, menus on (menus != 0) and the "More" link (0 none, 1
    // before, 2 after medication). Types 1 to 10 also reset zoom and pan and
    // take their divisions and titles. Callers follow it with SetFilePath.
    void SetDrawType(int type, const int& menus, const int& detailMode);
    // Loads the folder (live charts get an empty one) and repaints.
    void SetFilePath(const QString& folder);
    // Repaints the cached picture: frame, markers, then the curves on another
    // thread. Schedules no paint.
    void Redraw();
    // Asks layouts for a height of ratio times the width (0: no such wish),
    // which keeps a chart's scales from depending on a tall narrow place.
    void SetHeightForWidth(double ratio);
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

    // Live drawing: one segment per sample; the frame, the markers and every
    // sample are painted again only when a blow starts or an axis moves.
    void AddFlowVolumePoint(const CURVE_POINT& sample);
    void AddVolumeTimePoint(const CURVE_POINT& sample);
    // Before each run: forgets the samples and paints the empty chart.
    void ResetRealTime();

    // The menu a right click at pos opens: none while menus are off; on a
    // curve the curve menu (the curve becomes the selected one); elsewhere the
    // view menu.
    MenuKind ChooseMenu(const QPoint& pos);
    // A new menu of that kind with its actions connected; null for None.
    std::unique_ptr<QMenu> CreateMenu(MenuKind kind);

    // The file name of the first outline holding the point, or false.
    bool HitTest(const QPoint& pos, QString& fileName);

    Draw* GetDraw() { return Chart(); }
    int ChartType() const { return chartType; }
    const PLOT_INFO& PlotInfo() const { return plotInfo; }
    // The picture once its curves are painted.
    const QImage& Picture() const;
    const QString& SelectedName() const { return selectedName; }
    const QString& CurveLabel() const { return curveLabel; }
    const QList<DATAORDERINFO>& FileInfos() const { return fileInfos; }
    const QList<LINE_INFO>& LinesInfo();
    const QVector<CURVE_POINT>& LivePoints() const { return livePoints; }
    QPoint BlowStart() const { return blowStart; }
    QPointF PenPos() const { return penPos; }
    QRect MoreRect() const { return moreRect; }
    // Where the curve label was last painted; null when the type shows none.
    QRect LabelRect() const { return labelRect; }
    QColor ThickColor() const { return thickLineColor; }
    bool MenusEnabled() const { return menusEnabled; }

signals:
    void Delete(QString fileName);
    void Ignore(QString fileName);
    void SetBest(QString fileName);
    void SelectLine(QString fileName);
    void ThickLineColor(QColor color);
    void ClickedDetail();

public slots:
    void DeleteLine(QString name);
    void ThickLineFileName(QString name);
    void DeleteLine();
    void IgnoreLine();
    void NoIgnoreLine();
    void SetBestLine();
    void HideOther();
    void ShowLinetop1();
    void ShowLinetop3();
    void ShowLinetopall();
    void SetFileInfo(QList<DATAORDERINFO> ranking);
    void SetThickLineColor(QColor color);
    void SetLinesInfo(QList<LINE_INFO> lines);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Waits for the curves being painted and emits their outlines.
    void FinishCurves();
    // The Draw once the curves are painted.
    Draw* Chart();
    void AddLivePoint(const CURVE_POINT& sample, bool flowVolume);
    // Moves the origin one division or second toward a pen that left the plot.
    bool StepAxes();
    void RepaintLive(bool flowVolume);
    void RedrawAndUpdate();
    // Writes fileInfos as the folder's ranking and says so when it cannot.
    void SaveRanking();
    void ShowCount(int count);
    void PaintLink(QPainter& painter);
    // Places the curve label for its font, clear of the link.
    void PlaceLabel(const QFontMetrics& metrics);

    Draw* draw;
    QPointF penPos;
    int chartType = 0;
    QRect widgetRect;
    PLOT_INFO plotInfo;
    QPoint lastMousePos;
    QImage picture;
    mutable QFuture<CurveLayer> curvesPainting;  // waited for by readers of the picture
    bool curvesPending = false;
    QString folder;
    QVector<CURVE_POINT> livePoints;
    QPoint blowStart;
    bool lastFlowNonPositive = false;
    QString selectedName;
    QList<DATAORDERINFO> fileInfos;
    QList<LINE_INFO> linesInfo;
    QRect moreRect;
    QRect labelRect;
    int detailMode = 0;
    QString curveLabel;
    QColor thickLineColor;
    bool menusEnabled = true;
    double heightPerWidth = 0;
};
