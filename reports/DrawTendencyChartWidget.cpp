/*
 * Plots one QCustomPlot graph per entry of the Plotted table from the tests' time strings and
 * parameter slots, and lets check boxes in a button group show or hide them, each box's id being
 * its graph's index. A click on a point emits DifferentDate, which is wired directly to
 * GetCurrentAgePredict, so the predicted values are filled before ClickLine goes on to place the
 * label, the tracer and the stacked 60 %/80 % bands. The pointers pointLabel and tracer must be
 * nulled whenever the plot's items are cleared, and InitPlot must run before EdgeMarks is created,
 * because EdgeMarks lives on a layer that InitPlot adds. PrintChart renders the plot into request
 * and opens the print preview.
 */
#include "reports/DrawTendencyChartWidget.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDebug>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>


#include <qcustomplot.h>

#include "app/AppPaths.h"
#include "app/AppSettings.h"
#include "app/CaseInfo.h"
#include "app/Clock.h"
#include "app/DialogRunner.h"
#include "app/FlowLayout.h"
#include "app/InterfaceLanguage.h"
#include "app/ReportFont.h"
#include "reports/ConclusionDlg.h"
#include "reports/PrintTendChartDlg.h"
#include "reports/ConclusionFile.h"
#include "reports/TrendDraw.h"

namespace {

// Row order is the graph index, the button id and the index into points; slot picks the entry of a
// test's params, the member pointer picks the matching predicted value, and predictedText is
// filled with the box name and that value. FVC must stay at index 1 for FvcIndex.
const PlottedParameter Plotted[PlottedParameterCount] = {
    {"PEF", "PEF(L/s)", 4, &MY_PREDIENTPARAM::pef, qRgb(255, 0, 0), QCPScatterStyle::ssCross, "%1[%2L/s]"},
    {"FVC", "FVC(L)", 0, &MY_PREDIENTPARAM::fvc, qRgb(0, 255, 0), QCPScatterStyle::ssPlus, "%1[%2L]"},
    {"FEV1", "FEV1(L)", 1, &MY_PREDIENTPARAM::fev1, qRgb(0, 0, 255), QCPScatterStyle::ssCircle, "%1[%2L]"},
    {"FEF25", "FEF25(L/s)", 8, &MY_PREDIENTPARAM::fef25, qRgb(255, 120, 0), QCPScatterStyle::ssSquare, "%1[%2L/s]"},
    {"FEF75", "FEF75(L/s)", 10, &MY_PREDIENTPARAM::fef75, qRgb(255, 0, 255), QCPScatterStyle::ssDiamond,
     "%1[%2L/s]"},
    {"FEF2575", "FEF2575(L/s)", 5, &MY_PREDIENTPARAM::fef2575, qRgb(0, 255, 255), QCPScatterStyle::ssPeace,
     "%1[%2L/s]"},
};

// Test times that do not parse in this format are skipped both by GetParamPoints and by
// SetTimeRangeOfTests, so the axis range and the points agree.
const QString TimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
// Names of the layers InitPlot adds around "main": graphs, grids and arrowheads go above it, bands
// below it.
const QString AboveMain = QStringLiteral("abovemain");
const QString BelowMain = QStringLiteral("belowmain");
constexpr int FvcIndex = 1;
// Added on each side of the tests' span: a single test at 10:00:00 gives an axis from 09:59:00 to
// 10:01:00.
constexpr int MarginSeconds = 60;
// Logical size for toPixmap; with PictureScale 3 the pixmap is 1950 × 1200 pixels.
constexpr QSize PictureSize(650, 400);
// The chart picture is rendered this many times finer than its layout, for paper.
constexpr double PictureScale = 3;

// Linear search by graph name; any other name, such as the FEV1/FVC ratio or a band's name, gives
// -1, which makes ClickLine ignore clicks on bars.
int GraphIndex(const QString& name)
{
    for (int i = 0; i < PlottedParameterCount; ++i) {
        if (name == QLatin1String(Plotted[i].graphName))
            return i;
    }
    return -1;
}

QFont PlotFont(int pointSize)
{
    return QFont(QLatin1String(ReportFontFamily), pointSize);
}

// Arrowheads on the plot's top or bottom edge, in the graph's colour, for
// the points of the shown graphs that lie beyond the value range.
class EdgeMarks : public QCPLayerable {
public:
    // The AboveMain layer must already exist, so this is created only after InitPlot.
    explicit EdgeMarks(QCustomPlot* plot)
        : QCPLayerable(plot, AboveMain)
    {
    }

protected:
    void applyDefaultAntialiasingHint(QCPPainter* painter) const override
    {
        applyAntialiasingHint(painter, mAntialiased, QCP::aePlottables);
    }

    // Clipped to the axis rect, so arrowheads stay inside the plotting area.
    QRect clipRect() const override { return mParentPlot->axisRect()->rect(); }

    // For each visible graph, each data value is compared with its value axis range: above the
    // upper bound draws an arrow at the top edge, below the lower bound at the bottom edge, at the
    // point's key pixel. With a range of 0 to 10, a value of 12.3 gives a top arrow.
    void draw(QCPPainter* painter) override
    {
        const QRect area = mParentPlot->axisRect()->rect();
        // The arrow size is computed for the fixed ScreenResolution rather than for the painter's
        // device.
        const double unit = TrendTextUnit(ScreenResolution);
        painter->setPen(Qt::NoPen);
        for (int i = 0; i < mParentPlot->graphCount(); ++i) {
            const QCPGraph* graph = mParentPlot->graph(i);
            if (!graph->realVisibility())
                continue;
            const QCPRange range = graph->valueAxis()->range();
            painter->setBrush(graph->pen().color());
            for (const QCPGraphData& point : *graph->data()) {
                const TrendEdge edge = point.value > range.upper
                                           ? TrendEdge::Top
                                           : (point.value < range.lower ? TrendEdge::Bottom : TrendEdge::None);
                if (edge == TrendEdge::None)
                    continue;
                const QPointF tip(graph->keyAxis()->coordToPixel(point.key),
                                  edge == TrendEdge::Top ? area.top() : area.bottom());
                painter->drawPolygon(TrendEdgeArrow(tip, edge, unit));
            }
        }
    }

private:
    static constexpr int ScreenResolution = 96;
};

}  // namespace

// No bounds check: index must be 0 to PlottedParameterCount - 1.
const PlottedParameter& PlottedParameterAt(int index)
{
    return Plotted[index];
}

// The ratio name uses slot 2 and any other unknown name gets slot -1, which yields the value 0.
// Each point keeps the index i of its test, so ClickLine can find the XML_INFO even when earlier
// tests were skipped: if test 0 has an invalid time, the first point carries test 1.
QVector<TrendPoint> GetParamPoints(const QString& graphName, const QVector<XML_INFO>& tests)
{
    const int index = GraphIndex(graphName);
    const bool ratio = graphName == QLatin1String("FEV1/FVC(L/s)");
    const int slot = index >= 0 ? Plotted[index].slot : (ratio ? 2 : -1);
    QVector<TrendPoint> points;
    for (int i = 0; i < tests.size(); ++i) {
        const QDateTime time = QDateTime::fromString(tests.at(i).testTime, TimeFormat);
        if (!time.isValid())
            continue;
        // A parameter text that does not parse as a number becomes 0.
        const float value = slot >= 0 ? tests.at(i).params[slot].toFloat() : 0;
        points.append({value, time, i});
    }
    return points;
}

YearSpan YearOf(const QDate& date)
{
    // Both bounds are local midnights, and the width is their difference, so a leap year gives 366
    // × 86400 = 31622400 seconds.
    const QDateTime start(QDate(date.year(), 1, 1), QTime(0, 0), Qt::LocalTime);
    const QDateTime next(QDate(date.year() + 1, 1, 1), QTime(0, 0), Qt::LocalTime);
    return {double(start.toSecsSinceEpoch()), double(next.toSecsSinceEpoch() - start.toSecsSinceEpoch())};
}

DrawTendencyChartWidget::DrawTendencyChartWidget(QWidget* parent)
    : QWidget(parent)
    , plot(new QCustomPlot(this))
    , header(new QLabel(this))
    , group(new QButtonGroup(this))
    , bandsBox(new QCheckBox(tr("Show predicted percent area"), this))
    , originalButton(new QPushButton(tr("Original"), this))
    , conclusionButton(new QPushButton(tr("Conclusion"), this))
    , printButton(new QPushButton(tr("Print"), this))
{
    // The report request's date range starts as today.
    request.startDate = Today();
    request.endDate = request.startDate;
    header->setText(QStringLiteral("%1[%2]").arg(tr("Param"), tr("Predicted")));
    auto* panel = new QVBoxLayout;
    panel->addWidget(header);
    // Non-exclusive, so several parameters can be shown at once; each id is the table index, which
    // ShowLine uses as the graph index.
    group->setExclusive(false);
    for (int i = 0; i < PlottedParameterCount; ++i) {
        auto* box = new QCheckBox(QStringLiteral("%1[--]").arg(QLatin1String(Plotted[i].boxName)), this);
        // ShowLine compares this object name with clickedName to decide whether to hide the bands.
        box->setObjectName(QLatin1String(Plotted[i].graphName));
        box->setChecked(i == FvcIndex);
        group->addButton(box, i);
        panel->addWidget(box);
    }
    bandsBox->setChecked(true);
    panel->addWidget(bandsBox);
    auto* panelRow = new QHBoxLayout;
    panelRow->addLayout(panel);
    panelRow->addStretch();

    plot->setFont(PlotFont(11));
    InitPlot();
    new EdgeMarks(plot);
    const QDateTime now = QDateTime::currentDateTime();
    // Until SetData arrives, the axis shows the last day.
    SetTimeRange(now.addDays(-1), now);

    auto* buttons = new FlowLayout(-1, -1, -1);
    for (QPushButton* button : {originalButton, conclusionButton, printButton})
        buttons->addWidget(button);
    auto* side = new QGroupBox(this);
    side->setMaximumWidth(320);
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->addLayout(panelRow);
    sideLayout->addStretch();
    sideLayout->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(plot, 0);
    layout->addWidget(side, 0);

    connect(group, QOverload<QAbstractButton*, bool>::of(&QButtonGroup::buttonToggled), this,
            &DrawTendencyChartWidget::ShowLine);
    connect(printButton, &QPushButton::clicked, this, &DrawTendencyChartWidget::PrintChart);
    connect(conclusionButton, &QPushButton::clicked, this, &DrawTendencyChartWidget::WriteConclusion);
    // A direct connection makes the emit return only after predicted is filled, and ClickLine
    // reads it on the very next lines.
    connect(this, &DrawTendencyChartWidget::DifferentDate, this, &DrawTendencyChartWidget::GetCurrentAgePredict,
            Qt::DirectConnection);
    // clicked, not toggled, so only the user's clicks reach IsShowWarnningArea; it only hides
    // bands and does nothing on checking.
    connect(bandsBox, &QCheckBox::clicked, this, &DrawTendencyChartWidget::IsShowWarnningArea);
    connect(originalButton, &QPushButton::clicked, this, &DrawTendencyChartWidget::OriginalPicture);
}

// Resets graphs, sets drag, zoom and selection, adds the two layers and routes plottable clicks to
// ClickLine. The constructor calls it once.
void DrawTendencyChartWidget::InitPlot()
{
    plot->clearGraphs();
    plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom | QCP::iSelectPlottables);
    plot->addLayer(AboveMain, plot->layer(QStringLiteral("main")), QCustomPlot::limAbove);
    plot->addLayer(BelowMain, plot->layer(QStringLiteral("main")), QCustomPlot::limBelow);
    plot->legend->setVisible(true);
    plot->legend->setBrush(QBrush(QColor(255, 255, 255, 150)));
    plot->setSelectionTolerance(5);
    connect(plot, &QCustomPlot::plottableClick, this, &DrawTendencyChartWidget::ClickLine);
}

// A fresh ticker is installed on each call and the value axis is reset to 0–10, which is how
// OriginalPicture restores the value range.
void DrawTendencyChartWidget::SetTimeRange(const QDateTime& start, const QDateTime& end)
{
    QSharedPointer<QCPAxisTickerDateTime> ticker(new QCPAxisTickerDateTime);
    ticker->setDateTimeSpec(Qt::LocalTime);
    ticker->setDateTimeFormat(ShownDateTimeFormat(QStringLiteral("\r\n")));
    plot->xAxis->setTicker(ticker);
    plot->xAxis->setRange(double(start.toSecsSinceEpoch()), double(end.toSecsSinceEpoch()));
    plot->xAxis->setTickLabelFont(PlotFont(11));
    plot->yAxis->setTickLabelFont(PlotFont(11));
    plot->legend->setFont(PlotFont(9));
    plot->setAntialiasedElement(QCP::aeAll, true);
    plot->xAxis2->setVisible(true);
    plot->xAxis2->setTicks(false);
    plot->xAxis2->setTickLabels(false);
    plot->yAxis2->setVisible(true);
    plot->yAxis2->setTicks(false);
    plot->yAxis2->setTickLabels(true);
    plot->yAxis->setRange(0, 10);
}

// Takes the earliest and latest valid test times; with no valid time at all, neither axis is
// changed.
void DrawTendencyChartWidget::SetTimeRangeOfTests()
{
    QDateTime first;
    QDateTime last;
    for (const XML_INFO& test : tests) {
        const QDateTime time = QDateTime::fromString(test.testTime, TimeFormat);
        if (!time.isValid())
            continue;
        if (!first.isValid() || time < first)
            first = time;
        if (!last.isValid() || time > last)
            last = time;
    }
    if (first.isValid())
        SetTimeRange(first.addSecs(-MarginSeconds), last.addSecs(MarginSeconds));
}

// clearItems deletes every item, so both pointers are nulled together when anything was removed;
// markedName is left for the caller to clear.
void DrawTendencyChartWidget::ForgetItems()
{
    if (plot->clearItems() > 0) {
        pointLabel = nullptr;
        tracer = nullptr;
    }
}

// Bands are hidden but kept for reuse. Clearing markedName makes the next click on any graph show
// its label.
void DrawTendencyChartWidget::SetData(QVector<XML_INFO> newTests, PATIENT_INFO newPatient)
{
    tests = newTests;
    patient = newPatient;
    ForgetItems();
    if (band60) {
        band60->setVisible(false);
        qDebug() << "__bar1 != NULL";
    } else {
        qDebug() << "__bar1 = NULL";
    }
    if (band80)
        band80->setVisible(false);
    SetTimeRangeOfTests();
    DrawLines();
    markedName.clear();
    plot->replot();
}

// Reuses graph i when it already exists, so graph i always belongs to Plotted[i] and points[i].
// Keys are test times in seconds since the epoch.
void DrawTendencyChartWidget::DrawLines()
{
    plot->xAxis->grid()->setLayer(AboveMain);
    plot->yAxis->grid()->setLayer(AboveMain);
    for (int i = 0; i < PlottedParameterCount; ++i) {
        const PlottedParameter& parameter = Plotted[i];
        QCPGraph* graph = i < plot->graphCount() ? plot->graph(i) : plot->addGraph();
        points[i] = GetParamPoints(QLatin1String(parameter.graphName), tests);
        graph->setPen(QPen(QColor(parameter.color)));
        graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ScatterShape(parameter.shape), 6));
        graph->setName(QLatin1String(parameter.graphName));
        QVector<double> keys;
        QVector<double> values;
        for (const TrendPoint& point : points[i]) {
            keys.append(double(point.time.toSecsSinceEpoch()));
            values.append(point.value);
        }
        graph->setData(keys, values);
        graph->setLayer(AboveMain);
        // Only hides graphs of unchecked boxes; checked graphs keep the visibility ShowLine gave
        // them.
        if (!group->button(i)->isChecked())
            graph->setVisible(false);
    }
}

// bandVisible follows the box toggled last and sets the visibility of bands that Band draws later.
void DrawTendencyChartWidget::ShowLine(QAbstractButton* button, bool checked)
{
    bandVisible = checked;
    // Unchecking the parameter whose point produced the bands hides them.
    if (!checked && button->objectName() == clickedName)
        IsShowWarnningArea(false);
    // Without tests there may be no graphs yet, so the rest is skipped.
    if (tests.isEmpty())
        return;
    const int index = group->id(button);
    if (index >= 0 && index < plot->graphCount())
        plot->graph(index)->setVisible(checked);
    // Any toggle removes the point label and the tracer.
    if (plot->clearItems() > 0) {
        pointLabel = nullptr;
        tracer = nullptr;
        markedName.clear();
    }
    plot->replot();
}

void DrawTendencyChartWidget::ClickLine(QCPAbstractPlottable* plottable, int dataIndex, QMouseEvent* /*event*/)
{
    const int k = plottable ? GraphIndex(plottable->name()) : -1;
    // Guards the lookups below: a known graph name and a data index inside that graph's points.
    if (k < 0 || k >= plot->graphCount() || dataIndex < 0 || dataIndex >= points[k].size())
        return;
    emit ClickPointofLine(dataIndex);
    const PlottedParameter& parameter = Plotted[k];
    const TrendPoint point = points[k].at(dataIndex);
    const QString graphName = QLatin1String(parameter.graphName);
    // Name, full-width colon and value on the first line, then the shown time.
    const QString text = QStringLiteral("%1\uFF1A%2\r\n%3")
                             .arg(graphName)
                             .arg(double(point.value))
                             .arg(ShownDateTime(point.time));
    MY_PREDIENTPARAM predicted;
    // Through the direct connection, predicted holds the values for the patient's age on the
    // point's day once this returns.
    emit DifferentDate(point.time.date(), predicted, tests.at(point.test));
    const double x = double(point.time.toSecsSinceEpoch());
    clickedName = graphName;
    // For a predicted FVC of 4.0 the lower band reaches 2.4 and the stacked band adds 0.8, so its
    // top is at 3.2, which is 80 %. With no prediction the bands are left as they are.
    const float value = predicted.*parameter.predicted;
    if (value > 0)
        DrawWarningArea(point.time.date(), float(0.6 * double(value)), float((0.8 - 0.6) * double(value)));

    // A new graph always shows the mark; a second click on the same point toggles it; another
    // point of the same graph shows it.
    if (graphName != markedName) {
        markVisible = true;
        markedIndex = -1;
    } else if (dataIndex == markedIndex) {
        markVisible = !markVisible;
    } else {
        markVisible = true;
    }
    // The label and the tracer are created once and then moved, until items are cleared.
    if (!pointLabel)
        pointLabel = new QCPItemText(plot);
    pointLabel->position->setType(QCPItemPosition::ptPlotCoords);
    pointLabel->position->setCoords(x, point.value);
    pointLabel->setText(text);
    pointLabel->setTextAlignment(Qt::AlignLeft);
    pointLabel->setFont(PlotFont(11));
    pointLabel->setPadding(QMargins(8, 0, 0, 0));
    pointLabel->setVisible(markVisible);
    if (!tracer)
        tracer = new QCPItemTracer(plot);
    // The tracer sits on graph k at the point's key, interpolating between data points.
    tracer->setGraph(plot->graph(k));
    tracer->setGraphKey(x);
    tracer->setInterpolating(true);
    tracer->setStyle(QCPItemTracer::tsCircle);
    tracer->setPen(QPen(Qt::red));
    tracer->setBrush(QBrush(Qt::red));
    tracer->setSize(10);
    tracer->setVisible(markVisible);
    markedName = graphName;
    markedIndex = dataIndex;
    plot->replot();
}

// A single bar centred on the middle of the year and one year wide, so it spans from the start of
// 1 January to the start of the next year.
QCPBars* DrawTendencyChartWidget::Band(QCPBars*& band, const QColor& color, const QString& name,
                                      const YearSpan& year, float value)
{
    if (!band)
        band = new QCPBars(plot->xAxis, plot->yAxis);
    band->setVisible(bandVisible);
    band->setWidth(year.width);
    band->setData({year.start + year.width * 0.5}, {double(value)});
    band->setPen(Qt::NoPen);
    band->setBrush(QBrush(color));
    band->setName(name);
    band->setLayer(BelowMain);
    return band;
}

void DrawTendencyChartWidget::DrawWarningArea(const QDate& date, float bottom, float stacked)
{
    // With the box unchecked, no bands are created or updated.
    if (!bandsBox->isChecked())
        return;
    const YearSpan year = YearOf(date);
    const QString predict = tr("Predict");
    QCPBars* low = Band(band60, QColor(255, 0, 0, 20), QStringLiteral("< %1*60%").arg(predict), year, bottom);
    QCPBars* high = Band(band80, QColor(255, 255, 0, 20), QStringLiteral("< %1*80%").arg(predict), year, stacked);
    // Stacking puts the 80 % band on top of the 60 % band, so its value is only the difference.
    high->moveAbove(low);
}

// The case in focus supplies every field except the age, which becomes the age on the given day
// when AgeOnVisit gives one.
void DrawTendencyChartWidget::GetCurrentAgePredict(const QDate& date, MY_PREDIENTPARAM& predicted,
                                                   const XML_INFO& /*test*/)
{
    // The point's visit: the patient's age on its day; without a birthday the case's.
    CASE_INFO visit;
    GetCurrentCase(visit);
    visit.age = quint8(AgeOnVisit(patient.BIRTHDAY, date).value_or(visit.age));
    GetPredictedValues(PredictionPatient(visit), predicted);
    // Also writes the values into the check box texts.
    ShowPredictedValues(predicted);
}

// Only positive predictions replace a box's text; the others keep what they had, initially "[--]".
void DrawTendencyChartWidget::ShowPredictedValues(const MY_PREDIENTPARAM& predicted)
{
    for (int i = 0; i < PlottedParameterCount; ++i) {
        const float value = predicted.*Plotted[i].predicted;
        if (value > 0) {
            group->button(i)->setText(QString::fromLatin1(Plotted[i].predictedText)
                                          .arg(QLatin1String(Plotted[i].boxName), QString::number(value, 'f', 2)));
        }
    }
}

// Checking does nothing; bands come back on the next point click.
void DrawTendencyChartWidget::IsShowWarnningArea(bool checked)
{
    if (checked)
        return;
    if (band60)
        band60->setVisible(false);
    if (band80)
        band80->setVisible(false);
    plot->replot();
}

// Restores the axes through SetTimeRangeOfTests and redraws the graphs; the label and the tracer
// remain.
void DrawTendencyChartWidget::OriginalPicture()
{
    SetTimeRangeOfTests();
    DrawLines();
    markedName.clear();
    plot->replot();
}

// Unlike SetData, the axis range is left as it is, and the label and the tracer are hidden rather
// than deleted, so their pointers stay valid.
void DrawTendencyChartWidget::UpdateDrawLine(QVector<XML_INFO> newTests)
{
    tests = newTests;
    if (tracer)
        tracer->setVisible(false);
    if (pointLabel)
        pointLabel->setVisible(false);
    DrawLines();
    plot->replot();
}

// Retranslates the buttons, the header and the legend names of any existing bands.
void DrawTendencyChartWidget::LanguageChanged()
{
    originalButton->setText(tr("Original"));
    conclusionButton->setText(tr("Conclusion"));
    printButton->setText(tr("Print"));
    bandsBox->setText(tr("Show predicted percent area"));
    header->setText(QStringLiteral("%1[%2]").arg(tr("Param"), tr("Predict")));
    const QString predict = tr("Predict");
    if (band60)
        band60->setName(QStringLiteral("< %1*60%").arg(predict));
    if (band80)
        band80->setName(QStringLiteral("< %1*80%").arg(predict));
    plot->replot();
}

void DrawTendencyChartWidget::WriteConclusion()
{
    // A modal dialog on the stack; while it runs, GetConclusionInfo receives its text and font
    // size.
    ConclusionDlg dialog(patient.BASE_ID, nullptr);
    connect(&dialog, &ConclusionDlg::SendConclusionInfo, this, &DrawTendencyChartWidget::GetConclusionInfo);
    RunDialog(dialog);
}

void DrawTendencyChartWidget::GetConclusionInfo(QString text, qint8 fontSize)
{
    request.conclusion = text;
    request.conclusionFontSize = fontSize;
}

void DrawTendencyChartWidget::PrintChart()
{
    // Renders the plot as it is shown now, zoom and visibility included.
    request.picture = plot->toPixmap(PictureSize.width(), PictureSize.height(), PictureScale);
    SETTINGS_INFO settings;
    LoadAppSettings(settings);
    request.title = settings.title;
    request.logoPath = settings.logoPath;
    request.doctorSignPath = settings.doctorSignPath;
    request.patient = patient;
    request.kind = 0;
    CASE_INFO visit;
    GetCurrentCase(visit);
    // The conclusion text is taken from the stored trend conclusion of the case in focus,
    // replacing any text GetConclusionInfo put there; the font size is kept.
    request.conclusion = ReadTrendConclusion(visit.baseId, visit.visitDate).text;
    // Ordered by descending visit date, so the first row is the latest visit.
    const QList<PatientVisit> visits = QueryVisits(
        QStringLiteral("SELECT * FROM VISIT_INFO WHERE BASE_ID = ? ORDER BY VISIT_DATE DESC"), {patient.BASE_ID});
    if (!visits.isEmpty())
        request.visit = visits.first();
    PrintTendChartDlg preview(request, nullptr);
    RunDialog(preview);
}
