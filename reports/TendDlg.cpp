/*
 * Runs the trend dialog of one patient. A bar holds the test period and the legend colours of the
 * predicted lines, above the trend charts in a scroll area and a hidden test list. The patient's
 * forced tests are read at construction. The charts first get all of them, then only those inside
 * the period after a date edit or a change in the list. Print hands the period to a print preview
 * of the trend report.
 */
#include "reports/TendDlg.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/Clock.h"
#include "app/DialogRunner.h"
#include "app/FlowLayout.h"
#include "app/ReportInfo.h"
#include "reports/PeakParamListWidget.h"
#include "reports/PrintTendChartDlg.h"
#include "reports/TrendCharts.h"
#include "reports/TrendTests.h"

namespace {

constexpr int LegendSpacing = 50;
constexpr int ChartsMargin = 9;

// A legend label of the line's height, set off from what stands before it.
QLabel* LegendLabel(const QString& text, Qt::GlobalColor color, int height, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // The left margin is the same spacing the period row uses, so each legend entry stands that
    // far from what comes before it.
    label->setContentsMargins(LegendSpacing, 0, 0, 0);
    // Given the period row's height, so the entries line up with it when the flow layout puts them
    // on one line.
    label->setMinimumHeight(height);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

}  // namespace

TendDlg::TendDlg(const PATIENT_INFO& chosen, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
    , testList(std::make_unique<PeakParamListWidget>())
    , charts(new MyTrendWidget)
    , patient(chosen)
{
    setWindowTitle(tr("Trend chart"));
    setWindowState(Qt::WindowMaximized);
    // The list is hidden and has no parent; the unique_ptr owns it. It still receives the period's
    // tests and reports its changes.
    testList->setMaximumHeight(300);
    testList->hide();

    const QDate today = Today();
    // The period starts as the twelve months up to today.
    startDate = today.addMonths(-12);
    endDate = today;
    auto* bar = new QGroupBox(this);
    // At least the usual height; a narrow screen wraps the legend onto a second line.
    bar->setMinimumHeight(60);
    startEdit = new QDateEdit(startDate, bar);
    endEdit = new QDateEdit(endDate, bar);
    auto* print = new QPushButton(tr("Print"), bar);
    const QString pred = tr("Pred.");
    auto* period = new QWidget(bar);
    auto* periodRow = new QHBoxLayout(period);
    periodRow->setContentsMargins(LegendSpacing, 0, 0, 0);
    periodRow->addWidget(new QLabel(tr("Test time"), period));
    periodRow->addWidget(startEdit);
    periodRow->addWidget(new QLabel(QStringLiteral("~"), period));
    periodRow->addWidget(endEdit);
    auto* criteria = new FlowLayout(0, -1, -1);
    criteria->addWidget(period);
    const int lineHeight = period->sizeHint().height();
    criteria->addWidget(LegendLabel(QStringLiteral("------ %1").arg(pred), Qt::darkGreen, lineHeight, bar));
    criteria->addWidget(LegendLabel(QStringLiteral("------ %1*80%").arg(pred), Qt::darkYellow, lineHeight, bar));
    criteria->addWidget(LegendLabel(QStringLiteral("------ %1*60%").arg(pred), Qt::darkRed, lineHeight, bar));
    auto* row = new QHBoxLayout(bar);
    row->addLayout(criteria, 1);
    // Aligned to the top, so the button stays on the first line when the legend wraps.
    row->addWidget(print, 0, Qt::AlignTop);

    // The charts wrap to the width and scroll when they are taller than the room.
    auto* chartArea = new QScrollArea(this);
    chartArea->setFrameShape(QFrame::NoFrame);
    chartArea->setWidgetResizable(true);
    chartArea->setWidget(charts);

    // Margins as narrow as the charts' own: three rows of charts fit a laptop's screen.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(ChartsMargin, ChartsMargin / 2, ChartsMargin, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(chartArea, 1);

    connect(startEdit, &QDateEdit::dateChanged, this, &TendDlg::GetStartVist);
    connect(endEdit, &QDateEdit::dateChanged, this, &TendDlg::GetEndVist);
    connect(print, &QPushButton::clicked, this, &TendDlg::PrintReport);
    connect(this, &TendDlg::SendDrawTend, charts, &MyTrendWidget::SetData);
    connect(this, &TendDlg::SendInsertParamList, testList.get(), &PeakParamListWidget::SetData);
    connect(testList.get(), &PeakParamListWidget::ListItemChanged, this, &TendDlg::UpdateTendencyChart);
    UpdateItems();
}

TendDlg::~TendDlg() = default;

void TendDlg::UpdateItems()
{
    // Without a base id nothing is read, and the charts and list stay empty.
    if (patient.BASE_ID.isEmpty())
        return;
    allTests = ReadPatientFvcTests(patient.BASE_ID);
    rangeTests = FilterByTestDate(allTests, startDate, endDate);
    emit SendInsertParamList(rangeTests);
    // The charts get every test here, not only the period's.
    emit SendDrawTend(allTests, patient);
}

void TendDlg::UpdateTendencyChart()
{
    // Rereads the tests from disk, so tests the list removed are left out of the charts.
    allTests = ReadPatientFvcTests(patient.BASE_ID);
    DrawPeriod();
}

void TendDlg::DrawPeriod()
{
    emit SendDrawTend(FilterByTestDate(allTests, startDate, endDate), patient);
}

void TendDlg::GetStartVist(QDate date)
{
    if (date > endDate) {
        // A start after the end is refused by putting the old start back. That setDate fires
        // dateChanged again with the old date, which passes and redraws the same period. Equal
        // dates are accepted.
        startEdit->setDate(startDate);
        return;
    }
    startDate = date;
    DrawPeriod();
}

void TendDlg::GetEndVist(QDate date)
{
    if (date < startDate) {
        // The same refusal as for the start: an end before the start puts the old end back, which
        // then redraws unchanged.
        endEdit->setDate(endDate);
        return;
    }
    endDate = date;
    DrawPeriod();
}

void TendDlg::PrintReport()
{
    REPORT_INFO report;
    report.kind = 2;
    report.startDate = startDate;
    report.endDate = endDate;
    report.conclusionFontSize = 11;
    // Kind 2 makes the preview build the trend report, which reads its tests again itself from
    // these dates. The preview runs modally, with no parent.
    PrintTendChartDlg preview(report, nullptr);
    RunDialog(preview);
}
