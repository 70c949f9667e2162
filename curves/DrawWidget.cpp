/*
 * Shows one chart of a test folder in a widget. A Draw object loads the curves, and the widget
 * keeps a white picture at its own size into which frames, predicted markers and curves are
 * painted. Redraw paints the frame on the GUI thread and hands a CurveLayer to a QtConcurrent job
 * that strokes the curves into the same picture. FinishCurves waits for that job and emits its
 * outlines; Chart(), LinesInfo(), the live-point methods and paintEvent call it before touching
 * the picture or Draw. Live samples are added one segment at a time, with a full repaint when the
 * axes step or a new blow starts, and the mouse hit-tests outlines to emphasise, pan, zoom and
 * edit the ranking.
 */
#include "curves/DrawWidget.h"

#include "app/ResultFileReader.h"
#include "app/UserPrompts.h"
#include "curves/Draw.h"
#include "curves/RankingEdits.h"

#include <QCoreApplication>
#include <QtConcurrent/QtConcurrentRun>
#include <QDebug>
#include <QDir>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Pictures are kept at 96 dpi, the resolution the chart descriptor names.
constexpr int PictureDotsPerMeter = 3780;

// Types 1, 2, 4, 6 and 9 show live samples; the wheel does not zoom them.
bool IsLive(int chartType)
{
    return chartType == 1 || chartType == 2 || chartType == 4 || chartType == 6 || chartType == 9;
}

// The stored chart types whose paint shows the emphasised curve's label.
bool ShowsLabel(int chartType)
{
    return chartType == 3 || chartType == 5 || chartType == 7 || chartType == 10;
}

bool IsFlowVolume(int chartType)
{
    return chartType == 1 || chartType == 3;
}

// For example "Volume" and "L" give the translated word followed by "(L)".
QString AxisTitle(const char* word, const char* unit)
{
    return QStringLiteral("%1(%2)").arg(QCoreApplication::translate("DrawWidget", word), QLatin1String(unit));
}

QPen LivePen()
{
    QPen pen(Qt::blue);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

} // namespace

QString MakeCurveLabel(const QString& xmlPath)
{
    XML_INFO test;
    // A result already handed over is taken first; only otherwise is the XML file read.
    if (!HandedResults().Take(xmlPath, test))
        ReadResultXmlFile(xmlPath, test);
    // Keeps the last 8 characters of the test time.
    const QString time = test.testTime.right(8);
    QString temperature;
    // A temperature of 23.5 gives " 23.5ºC"; values outside 10 to 60 show nothing.
    if (test.temperature >= 10 && test.temperature <= 60)
        temperature = QStringLiteral(" %1\u00baC").arg(double(test.temperature), 0, 'g', 6);
    if (test.overspeed)
        return QStringLiteral("  %1 %2 %3").arg(time, temperature,
                                                  QCoreApplication::translate("DrawWidget", "Overspeed"));
    return QStringLiteral("  %1 %2").arg(time, temperature);
}

// Draw is made without a parent; the destructor deletes it.
DrawWidget::DrawWidget(QWidget* parent) : QWidget(parent), draw(new Draw(nullptr))
{
    setMinimumSize(100, 100);
    setMouseTracking(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(draw, &Draw::SendFileInfo, this, &DrawWidget::SetFileInfo);
    connect(draw, &Draw::SendLinesInfo, this, &DrawWidget::SetLinesInfo);
    connect(draw, &Draw::SendThickLineColor, this, &DrawWidget::SetThickLineColor);
    connect(draw, &Draw::SendThickLineFileName, this, &DrawWidget::ThickLineFileName);
}

DrawWidget::~DrawWidget()
{
    // The worker job paints into picture through a pointer, so it must end before the picture and
    // Draw go away.
    curvesPainting.waitForFinished();
    delete draw;
}

void DrawWidget::SetDrawType(int type, const int& menus, const int& detail)
{
    // Any non-zero value of menus turns the right-click menus on.
    menusEnabled = menus != 0;
    chartType = type;
    detailMode = detail;
    // A type outside 1 to 10 keeps the earlier plot settings but is still stored here and in Draw.
    if (type >= 1 && type <= 10) {
        static const short divisions[] = {24, 8, 12, 10, 10, 10, 10, 8, 10, 10};
        plotInfo.zoom = 1.0f;
        plotInfo.xOffset = 0;
        plotInfo.yOffset = 0;
        plotInfo.background = Qt::white;
        // The division count comes from the table by type: for example 24 for type 1 and 8 for
        // type 8.
        plotInfo.divisions = divisions[type - 1];
        // Only types 3 and 8 set a title; other types keep the title set before.
        if (type == 3)
            plotInfo.title = QStringLiteral("F-V");
        else if (type == 8)
            plotInfo.title = QStringLiteral("V-T");
        if (IsFlowVolume(type)) {
            plotInfo.xAxisTitle = AxisTitle(QT_TRANSLATE_NOOP("DrawWidget", "Volume"), "L");
            plotInfo.yAxisTitle = AxisTitle(QT_TRANSLATE_NOOP("DrawWidget", "Flow"), "L/s");
        } else {
            plotInfo.xAxisTitle = AxisTitle(QT_TRANSLATE_NOOP("DrawWidget", "Time"), "s");
            plotInfo.yAxisTitle = AxisTitle(QT_TRANSLATE_NOOP("DrawWidget", "Volume"), "L");
        }
    }
    // Goes through Chart(), so a pending curve paint is finished first.
    Chart()->SetChartType(type);
}

void DrawWidget::SetFilePath(const QString& newFolder)
{
    curveLabel.clear();
    folder = newFolder;
    Chart()->LoadTestFolder(folder);
    RedrawAndUpdate();
}

void DrawWidget::Redraw()
{
    // A job that is still running is finished, and its outlines emitted, before the picture is
    // touched again.
    FinishCurves();
    // The picture is rebuilt only when the size changes; otherwise it is just cleared.
    if (picture.size() != size()) {
        picture = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        picture.setDotsPerMeterX(PictureDotsPerMeter);
        picture.setDotsPerMeterY(PictureDotsPerMeter);
    }
    picture.fill(Qt::white);
    widgetRect = QRect(0, 0, width(), height());
    {
        QPainter painter(&picture);
        // DrawFrame fills the origin, scales and plot rectangle into plotInfo, so the pen and the
        // blow start are read after it.
        draw->DrawFrame(&painter, widgetRect, plotInfo);
        penPos = QPointF(plotInfo.originX, plotInfo.originY);
        blowStart = QPoint(int(plotInfo.originX), int(plotInfo.originY));
        // Predicted markers go in before the curves, so the curves lie over them.
        if (IsFlowVolume(chartType))
            draw->DrawPredictedFlowVolume(blowStart.x(), blowStart.y(), plotInfo, &painter);
        else if (chartType == 8)
            DrawPredictedVolumeTime(plotInfo, &painter);
    }
    // The GUI thread goes on meanwhile, with another view, say.
    curvesPainting = QtConcurrent::run([image = &picture, layer = draw->PrepareLines(plotInfo)]() mutable {
        QPainter painter(image);
        layer.paint(&painter);
        return layer;
    });
    // Marks the outlines as still owed to SendLinesInfo.
    curvesPending = true;
}

void DrawWidget::FinishCurves()
{
    if (!curvesPending)
        return;
    // The flag is cleared before result(), so a second call, even from a slot of the signal, does
    // nothing. result() blocks until the job ends.
    curvesPending = false;
    draw->FinishLines(curvesPainting.result());
}

Draw* DrawWidget::Chart()
{
    FinishCurves();
    return draw;
}

const QImage& DrawWidget::Picture() const
{
    // Waits for the job but leaves its outlines pending, since this const access cannot emit them.
    curvesPainting.waitForFinished();
    return picture;
}

const QList<LINE_INFO>& DrawWidget::LinesInfo()
{
    FinishCurves();
    return linesInfo;
}

void DrawWidget::SetHeightForWidth(double ratio)
{
    heightPerWidth = ratio;
    QSizePolicy policy = sizePolicy();
    // A ratio of 0.75 makes a 400-pixel-wide widget 300 pixels high; 0 or less turns the rule off.
    policy.setHeightForWidth(ratio > 0);
    setSizePolicy(policy);
    updateGeometry();
}

bool DrawWidget::hasHeightForWidth() const
{
    return heightPerWidth > 0;
}

int DrawWidget::heightForWidth(int width) const
{
    return heightPerWidth > 0 ? int(width * heightPerWidth) : QWidget::heightForWidth(width);
}

void DrawWidget::RedrawAndUpdate()
{
    Redraw();
    update();
}

void DrawWidget::AddFlowVolumePoint(const CURVE_POINT& sample)
{
    AddLivePoint(sample, true);
}

void DrawWidget::AddVolumeTimePoint(const CURVE_POINT& sample)
{
    AddLivePoint(sample, false);
}

void DrawWidget::AddLivePoint(const CURVE_POINT& sample, bool flowVolume)
{
    // The new segment is painted into the picture, so a curve job must be done first.
    FinishCurves();
    livePoints.append(sample);
    bool full = false;
    // On the live flow-volume chart, a positive flow after a non-positive one starts a new blow.
    // If its point is still below the picture's top edge (originY − flow × yScale > 0), the
    // predicted shape moves to start at the pen's x and the whole picture is repainted.
    if (flowVolume && chartType == 1 && sample.flow > 0 && lastFlowNonPositive
        && plotInfo.originY > sample.flow * plotInfo.yScale) {
        blowStart = QPoint(int(penPos.x()), int(plotInfo.originY));
        full = true;
    }
    // The offset before stepping, so that the blow start moves by exactly as much as the axes do.
    const float xOffset = plotInfo.xOffset;
    // StepAxes checks the pen position of the previous sample.
    if (StepAxes()) {
        if (flowVolume && chartType == 1)
            blowStart.setX(int(blowStart.x() + (plotInfo.xOffset - xOffset)));
        full = true;
    }
    if (full) {
        RepaintLive(flowVolume);
    } else if (!picture.isNull()) {
        QPainter painter(&picture);
        painter.setPen(LivePen());
        const int index = livePoints.size() - 1;
        penPos = flowVolume ? Draw::DrawSegmentFlowVolume(index, penPos, sample, plotInfo, &painter)
                            : Draw::DrawSegmentVolumeTime(index, penPos, sample, plotInfo, &painter);
    }
    if (flowVolume)
        lastFlowNonPositive = !(sample.flow > 0);
    update();
}

bool DrawWidget::StepAxes()
{
    const QRectF plot = plotInfo.plotRect;
    bool moved = false;
    // Each call moves each axis by at most one scale step. Past the right edge xOffset drops by
    // xScale, so with 40 pixels per unit the drawing shifts 40 pixels left.
    if (penPos.x() >= plot.x() + plot.width()) {
        plotInfo.xOffset -= plotInfo.xScale;
        moved = true;
    } else if (penPos.x() < plot.x()) {
        plotInfo.xOffset += plotInfo.xScale;
        moved = true;
    }
    // The bottom edge itself counts as beyond the plot, and so does the top edge.
    if (penPos.y() >= plot.y() + plot.height()) {
        plotInfo.yOffset -= plotInfo.yScale;
        moved = true;
    } else if (penPos.y() <= plot.y()) {
        plotInfo.yOffset += plotInfo.yScale;
        moved = true;
    }
    return moved;
}

void DrawWidget::RepaintLive(bool flowVolume)
{
    // Nothing is drawn until the first Redraw has made the picture.
    if (picture.isNull())
        return;
    picture.fill(Qt::white);
    QPainter painter(&picture);
    // DrawFrame recomputes the origin with the stepped offsets.
    Chart()->DrawFrame(&painter, widgetRect, plotInfo);
    if (flowVolume)
        Chart()->DrawPredictedFlowVolume(blowStart.x(), blowStart.y(), plotInfo, &painter);
    const CurveForm form = flowVolume ? CurveForm::FlowVolume : CurveForm::VolumeTime;
    painter.setPen(LivePen());
    PrepareCurvePainter(&painter, plotInfo);
    PaintCurve(&painter, VisibleCurve(form, livePoints, plotInfo, 2));
    // A last sample always exists here, since RepaintLive is called only from AddLivePoint after
    // it appends one. penPos is recomputed in the new scale so that the next segment joins the
    // repainted curve.
    const CURVE_POINT& last = livePoints.last();
    penPos = CurvePoint(form, last.time, last.volume, last.flow, plotInfo);
}

void DrawWidget::ResetRealTime()
{
    FinishCurves();
    livePoints.clear();
    lastFlowNonPositive = false;
    // penPos is left as it is: the next sample has index 0, whose segment starts at the origin.
    blowStart = QPoint(int(plotInfo.originX), int(plotInfo.originY));
    if (!picture.isNull()) {
        picture.fill(Qt::white);
        QPainter painter(&picture);
        Chart()->DrawFrame(&painter, widgetRect, plotInfo);
        // Only chart 1 shows the predicted shape; live volume-time charts show none.
        if (chartType == 1)
            Chart()->DrawPredictedFlowVolume(blowStart.x(), blowStart.y(), plotInfo, &painter);
    }
    update();
}

bool DrawWidget::HitTest(const QPoint& pos, QString& fileName)
{
    // Outlines come in ranking order, so where curves overlap the earlier-ranked one wins.
    // LinesInfo finishes a pending job first.
    for (const LINE_INFO& line : LinesInfo()) {
        if (line.outline.contains(QPointF(pos))) {
            fileName = line.fileName;
            return true;
        }
    }
    return false;
}

DrawWidget::MenuKind DrawWidget::ChooseMenu(const QPoint& pos)
{
    if (!menusEnabled)
        return MenuKind::None;
    QString hit;
    if (!HitTest(pos, hit))
        return MenuKind::View;
    // The name is kept for the curve menu's slots.
    selectedName = hit;
    return MenuKind::Curve;
}

std::unique_ptr<QMenu> DrawWidget::CreateMenu(MenuKind kind)
{
    struct Entry {
        const char* word;
        void (DrawWidget::*slot)();
    };
    static const Entry curveEntries[] = {
        {QT_TR_NOOP("Ignore"), &DrawWidget::IgnoreLine},
        {QT_TR_NOOP("Partake in test"), &DrawWidget::NoIgnoreLine},
        {QT_TR_NOOP("Delete"), static_cast<void (DrawWidget::*)()>(&DrawWidget::DeleteLine)},
        {QT_TR_NOOP("Set best"), &DrawWidget::SetBestLine},
        {QT_TR_NOOP("Hide other"), &DrawWidget::HideOther},
    };
    static const Entry viewEntries[] = {
        {QT_TR_NOOP("First 1 curve"), &DrawWidget::ShowLinetop1},
        {QT_TR_NOOP("First 3 curve"), &DrawWidget::ShowLinetop3},
        {QT_TR_NOOP("All"), &DrawWidget::ShowLinetopall},
    };
    if (kind == MenuKind::None)
        return nullptr;
    // The menu is parented to this widget, and the caller's unique_ptr deletes it after exec.
    auto menu = std::make_unique<QMenu>(this);
    auto add = [&](const Entry& entry) {
        // The leading "&" makes the entry's first letter its shortcut.
        QAction* action = menu->addAction(QStringLiteral("&%1").arg(tr(entry.word)));
        connect(action, &QAction::triggered, this, entry.slot);
    };
    if (kind == MenuKind::Curve)
        std::for_each(std::begin(curveEntries), std::end(curveEntries), add);
    else
        std::for_each(std::begin(viewEntries), std::end(viewEntries), add);
    return menu;
}

void DrawWidget::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->localPos().toPoint();
    if (event->button() == Qt::LeftButton) {
        // Kept as the start of a pan in mouseMoveEvent.
        lastMousePos = pos;
        QString hit;
        if (HitTest(pos, hit)) {
            selectedName = hit;
            // SetThickLine reloads the folder, and RedrawAndUpdate then shows the emphasis.
            Chart()->SetThickLine(selectedName);
            RedrawAndUpdate();
            emit SelectLine(selectedName);
        } else if (moreRect.contains(pos)) {
            emit ClickedDetail();
        }
    } else if (event->button() == Qt::RightButton) {
        if (const auto menu = CreateMenu(ChooseMenu(pos)))
            menu->exec(event->globalPos());
    }
}

void DrawWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->localPos().toPoint();
    // Outside the plot, the cursor, the emphasis and the pan all stay as they are.
    if (!plotInfo.plotRect.contains(QPointF(pos)))
        return;
    QString hit;
    if (moreRect.contains(pos)) {
        setCursor(Qt::PointingHandCursor);
    } else if (HitTest(pos, hit)) {
        setCursor(Qt::PointingHandCursor);
        selectedName = hit;
        // The emphasis is stored and the folder reloaded, but the picture shows it only after the
        // next Redraw.
        Chart()->SetThickLine(selectedName);
    } else {
        setCursor(Qt::ArrowCursor);
    }
    // Only the stored charts 3, 5, 7, 8 and 10 can be panned.
    const bool pannable = chartType == 3 || chartType == 5 || chartType == 7 || chartType == 8 || chartType == 10;
    if ((event->buttons() & Qt::LeftButton) && pannable) {
        setCursor(Qt::ClosedHandCursor);
        // The offsets move by the mouse step in pixels, so the chart follows the pointer.
        plotInfo.xOffset += pos.x() - lastMousePos.x();
        plotInfo.yOffset += pos.y() - lastMousePos.y();
        lastMousePos = pos;
        Redraw();
    }
    update();
}

void DrawWidget::wheelEvent(QWheelEvent* event)
{
    if (IsLive(chartType))
        return;
    // Each notch changes zoom by 0.05, for example from 1.0 to 1.05. Growing stops once zoom
    // reaches 20, and shrinking stops once it is 0.3 or less.
    if (event->angleDelta().y() > 0) {
        if (plotInfo.zoom < 20)
            plotInfo.zoom = float(double(plotInfo.zoom) + 0.05);
    } else if (plotInfo.zoom > 0.3) {
        plotInfo.zoom = float(double(plotInfo.zoom) - 0.05);
    }
    RedrawAndUpdate();
}

void DrawWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The job is finished before the picture is drawn, so the worker is done with it and the
    // outlines are current.
    FinishCurves();
    painter.drawImage(0, 0, picture);
    // The link is painted before the label, because PlaceLabel needs its rectangle.
    PaintLink(painter);
    if (ShowsLabel(chartType)) {
        QFont italic = font();
        italic.setItalic(true);
        italic.setPointSize(13);
        PlaceLabel(QFontMetrics(italic));
        painter.setFont(italic);
        painter.setPen(thickLineColor);
        painter.drawText(labelRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, curveLabel);
        painter.setPen(Qt::black);
    } else {
        // An empty label rectangle while no label shows.
        labelRect = QRect();
    }
}

void DrawWidget::PlaceLabel(const QFontMetrics& metrics)
{
    // At the plot's top left; below the link where the two would meet.
    const QRectF plot = plotInfo.plotRect;
    labelRect = QRect(int(plot.x()), int(plot.y()), metrics.horizontalAdvance(curveLabel), metrics.height());
    if (labelRect.intersects(moreRect))
        labelRect.moveTop(moreRect.bottom() + 1);
}

void DrawWidget::PaintLink(QPainter& painter)
{
    // With detailMode 0 or less the link rectangle is empty, so no click or hover matches it.
    if (detailMode <= 0) {
        moreRect = QRect();
        return;
    }
    const QString link = QStringLiteral(" %1-%2 ").arg(tr("More"), detailMode == 1 ? tr("pre") : tr("after"));
    QFont underlined = font();
    underlined.setUnderline(true);
    // A fifth of the plot's width, or the text's own on a narrow chart.
    const QRectF plot = plotInfo.plotRect;
    const double width = qMax(plot.width() / 5, double(QFontMetrics(underlined).horizontalAdvance(link)));
    // On a 500 by 450 plot the link is 100 pixels wide at the right edge, 15 pixels below the top
    // and 50 pixels high, unless its text is wider.
    moreRect = QRect(int(plot.x() + plot.width() - width), int(plot.y() + plot.height() / 30), int(width),
                     int(plot.height() / 9));
    painter.setFont(underlined);
    painter.drawText(moreRect, Qt::AlignCenter, link);
}

void DrawWidget::resizeEvent(QResizeEvent*)
{
    // Qt follows a resize with a paint event, so no update is asked for here.
    Redraw();
}

void DrawWidget::ThickLineFileName(QString name)
{
    // Called while PrepareLines picks the emphasised curve; an empty XML path gives an empty
    // label.
    const QString xmlPath = TestFilePath(folder, name, QStringLiteral("xml"));
    curveLabel = xmlPath.isEmpty() ? QString() : MakeCurveLabel(xmlPath);
}

void DrawWidget::SetFileInfo(QList<DATAORDERINFO> ranking)
{
    // The ranking that the menu edits work on and save.
    fileInfos = ranking;
}

void DrawWidget::SetThickLineColor(QColor color)
{
    thickLineColor = color;
    // Stored for the label's colour and passed on.
    emit ThickLineColor(color);
}

void DrawWidget::SetLinesInfo(QList<LINE_INFO> lines)
{
    linesInfo = lines;
}

void DrawWidget::IgnoreLine()
{
    // SetIgnored returns how many entries of that name it changed. One log line is written per
    // match, and the ranking is saved only when there was at least one.
    const int matches = SetIgnored(fileInfos, selectedName, true);
    for (int i = 0; i < matches; ++i)
        qDebug().noquote() << "__执行忽略" << selectedName;
    if (matches > 0)
        SaveRanking();
    // SetThickLine reloads the folder, so the new flags take effect; the signals are emitted even
    // when no entry matched.
    Chart()->SetThickLine(selectedName);
    RedrawAndUpdate();
    emit Ignore(selectedName);
    emit SelectLine(selectedName);
}

void DrawWidget::NoIgnoreLine()
{
    // Only a change re-sorts the ranking, but it is saved either way; un-ignoring emits Ignore as
    // well.
    if (SetIgnored(fileInfos, selectedName, false) > 0)
        SortOrderList(chartType, fileInfos);
    SaveRanking();
    Chart()->SetThickLine(selectedName);
    RedrawAndUpdate();
    emit Ignore(selectedName);
    emit SelectLine(selectedName);
}

void DrawWidget::SetBestLine()
{
    // After the move the curve is first in the ranking, so it takes the first colour when the
    // folder reloads.
    MoveToFront(fileInfos, selectedName);
    SaveRanking();
    Chart()->SetThickLine(selectedName);
    RedrawAndUpdate();
    emit SetBest(selectedName);
    emit SelectLine(selectedName);
}

void DrawWidget::DeleteLine()
{
    DeleteLine(selectedName);
}

void DrawWidget::DeleteLine(QString name)
{
    const auto found = std::find_if(fileInfos.begin(), fileInfos.end(),
                                     [&](const DATAORDERINFO& entry) { return entry.fileName == name; });
    // A name not in the ranking only causes a redraw.
    if (found == fileInfos.end()) {
        RedrawAndUpdate();
        return;
    }
    // The entry leaves the in-memory ranking even when its files cannot be deleted. Only a
    // successful delete saves the ranking, and Delete is emitted in either case.
    fileInfos.erase(found);
    if (DeleteTestFiles(folder, name))
        SaveRanking();
    else
        ShowMessage(tr("The test could not be deleted from %1.").arg(QDir::toNativeSeparators(folder)),
                    PromptIcon::Warning, this);
    emit Delete(name);
    RedrawAndUpdate();
}

void DrawWidget::SaveRanking()
{
    const QString path = ResultIniPath(folder);
    // A failed save only warns; the in-memory ranking keeps the change.
    if (!SaveResultIni(chartType, fileInfos, path))
        ShowMessage(tr("The ranking could not be saved to %1.").arg(QDir::toNativeSeparators(path)),
                    PromptIcon::Warning, this);
}

void DrawWidget::HideOther()
{
    // Selected-only lasts until another folder is loaded or the count is set.
    Chart()->ShowSelectedOnly();
    RedrawAndUpdate();
}

void DrawWidget::ShowCount(int count)
{
    Chart()->SetShowCount(count);
    RedrawAndUpdate();
}

void DrawWidget::ShowLinetop1()
{
    ShowCount(1);
}

void DrawWidget::ShowLinetop3()
{
    ShowCount(3);
}

void DrawWidget::ShowLinetopall()
{
    // With 9999 ignored tests are loaded too, as only counts 1 and 3 pass them over.
    ShowCount(9999);
}
