#include "reports/TendDlg.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Clock.h"
#include "app/DialogRunner.h"
#include "app/ReportInfo.h"
#include "reports/PeakParamListWidget.h"
#include "reports/PrintTendChartDlg.h"
#include "reports/TrendCharts.h"
#include "reports/TrendTests.h"

namespace {

constexpr int LegendSpacing = 50;

QLabel* LegendLabel(const QString& text, Qt::GlobalColor color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

}  // namespace

TendDlg::TendDlg(const PATIENT_INFO& chosen, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
    , testList(std::make_unique<PeakParamListWidget>())
    , charts(new MyTrendWidget(this))
    , patient(chosen)
    , reader(new FvcTestsReader(this))
{
    setWindowTitle(tr("Trend chart"));
    setWindowState(Qt::WindowMaximized);
    testList->setMaximumHeight(300);
    testList->hide();

    const QDate today = Today();
    startDate = today.addMonths(-12);
    endDate = today;
    auto* bar = new QGroupBox(this);
    bar->setFixedHeight(60);
    startEdit = new QDateEdit(startDate, bar);
    endEdit = new QDateEdit(endDate, bar);
    auto* print = new QPushButton(tr("Print"), bar);
    const QString pred = tr("Pred.");
    auto* row = new QHBoxLayout(bar);
    row->addSpacing(LegendSpacing);
    row->addWidget(new QLabel(tr("Test time"), bar));
    row->addWidget(startEdit);
    row->addWidget(new QLabel(QStringLiteral("~"), bar));
    row->addWidget(endEdit);
    row->addSpacing(LegendSpacing);
    row->addWidget(LegendLabel(QStringLiteral("------ %1").arg(pred), Qt::darkGreen, bar));
    row->addSpacing(LegendSpacing);
    row->addWidget(LegendLabel(QStringLiteral("------ %1*80%").arg(pred), Qt::darkYellow, bar));
    row->addSpacing(LegendSpacing);
    row->addWidget(LegendLabel(QStringLiteral("------ %1*60%").arg(pred), Qt::darkRed, bar));
    row->addStretch();
    row->addWidget(print);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(charts);

    connect(startEdit, &QDateEdit::dateChanged, this, &TendDlg::GetStartVist);
    connect(endEdit, &QDateEdit::dateChanged, this, &TendDlg::GetEndVist);
    connect(print, &QPushButton::clicked, this, &TendDlg::PrintReport);
    connect(this, &TendDlg::SendDrawTend, charts, &MyTrendWidget::SetData);
    connect(this, &TendDlg::SendInsertParamList, testList.get(), &PeakParamListWidget::SetData);
    connect(testList.get(), &PeakParamListWidget::ListItemChanged, this, &TendDlg::UpdateTendencyChart);
    connect(reader, &FvcTestsReader::Read, this, &TendDlg::ShowTests);
    UpdateItems();
}

TendDlg::~TendDlg() = default;

void TendDlg::UpdateItems()
{
    if (patient.BASE_ID.isEmpty())
        return;
    reader->Start(patient.BASE_ID);
}

void TendDlg::ShowTests(const QVector<XML_INFO>& tests)
{
    allTests = tests;
    rangeTests = FilterByTestDate(allTests, startDate, endDate);
    emit SendInsertParamList(rangeTests);
    if (periodTaken)
        DrawPeriod();
    else
        emit SendDrawTend(allTests, patient);
}

void TendDlg::UpdateTendencyChart()
{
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
        startEdit->setDate(startDate);
        return;
    }
    startDate = date;
    periodTaken = true;
    DrawPeriod();
}

void TendDlg::GetEndVist(QDate date)
{
    if (date < startDate) {
        endEdit->setDate(endDate);
        return;
    }
    endDate = date;
    periodTaken = true;
    DrawPeriod();
}

void TendDlg::PrintReport()
{
    REPORT_INFO report;
    report.kind = 2;
    report.startDate = startDate;
    report.endDate = endDate;
    report.conclusionFontSize = 11;
    PrintTendChartDlg preview(report, nullptr);
    RunDialog(preview);
}
