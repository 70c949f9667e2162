/*
 * Builds the print preview dialog around one report painter, chosen by the request's kind. The
 * preview widget draws on the dialog's own printer. Whenever it needs pages it emits
 * paintRequested, which reaches the report's print slot. Print reruns that painting on the printer
 * the print dialog set up. The e-Report button emits PrintE, which the trend reports take for
 * their PDF export; the main report is wired to the button directly instead. CreateReport must run
 * before that wiring, since reportObject stays null until it does.
 */
#include "reports/PrintTendChartDlg.h"

#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/DialogRunner.h"
#include "reports/PrintMainReport.h"
#include "reports/PrintReport.h"
#include "reports/PrintTrendChart.h"
#include "reports/ReportOutput.h"

namespace {

// Each Zoom In or Zoom Out click multiplies or divides the preview's zoom by this factor.
constexpr qreal ZoomStep = 1.1;

}  // namespace

PrintTendChartDlg::PrintTendChartDlg(const REPORT_INFO& report, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
    , request(report)
    , printer(std::make_unique<QPrinter>(QPrinter::PrinterResolution))
{
    setWindowTitle(tr("Print preview"));
    setWindowState(Qt::WindowMaximized);
    // A printer that writes PDF is given DefaultReportResolution instead of keeping its own
    // default.
    if (printer->outputFormat() == QPrinter::PdfFormat)
        printer->setResolution(DefaultReportResolution);

    preview = new QPrintPreviewWidget(printer.get(), this);
    preview->setMinimumSize(780, 500);
    preview->setZoomFactor(1);

    auto* zoomIn = new QPushButton(tr("Zoom In"), this);
    auto* zoomOut = new QPushButton(tr("Zoom Out"), this);
    auto* print = new QPushButton(tr("Print"), this);
    auto* export_ = new QPushButton(tr("e-Report"), this);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {zoomIn, zoomOut, print, export_})
        buttons->addWidget(button);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(preview);

    connect(zoomIn, &QPushButton::clicked, this, &PrintTendChartDlg::ZoomIn);
    connect(zoomOut, &QPushButton::clicked, this, &PrintTendChartDlg::ZoomOut);
    connect(print, &QPushButton::clicked, this, &PrintTendChartDlg::PrintSet);
    connect(export_, &QPushButton::clicked, this, &PrintTendChartDlg::PrintERpt);
    CreateReport();
    // Only the main report gets no PrintE connection in CreateReport, so only it is connected to
    // the button here, once reportObject has been set.
    if (auto* mainReport = qobject_cast<PrintMainReport*>(reportObject))
        connect(export_, &QPushButton::clicked, mainReport, &PrintMainReport::PrintERpt);
}

PrintTendChartDlg::~PrintTendChartDlg() = default;

void PrintTendChartDlg::CreateReport()
{
    switch (request.kind) {
    case 0: {
        auto* page = new PrintReport(this);
        page->SetReportInfo(request);
        connect(preview, &QPrintPreviewWidget::paintRequested, page, &PrintReport::PrintTend);
        connect(this, &PrintTendChartDlg::PrintE, page, &PrintReport::PrintERpt);
        reportObject = page;
        break;
    }
    case 2: {
        auto* trend = new PrintTrendChart(request, this);
        connect(preview, &QPrintPreviewWidget::paintRequested, trend, &PrintTrendChart::OnPrint);
        connect(this, &PrintTendChartDlg::PrintE, trend, &PrintTrendChart::PrintERpt);
        reportObject = trend;
        break;
    }
    default: {
        auto* report = new PrintMainReport(this);
        connect(preview, &QPrintPreviewWidget::paintRequested, report, &PrintMainReport::OnPrint);
        reportObject = report;
        break;
    }
    }
    // The report widgets are children of the dialog but paint only on the preview's printer, so
    // they are kept from appearing on top of it.
    reportObject->hide();
}

void PrintTendChartDlg::ZoomIn()
{
    preview->zoomIn(ZoomStep);
}

void PrintTendChartDlg::ZoomOut()
{
    preview->zoomOut(ZoomStep);
}

void PrintTendChartDlg::PrintSet()
{
    QPrintDialog dialog(printer.get(), this);
    // print() makes the preview emit paintRequested with this printer, so the report paints again
    // with the settings the user picked. A cancelled dialog prints nothing.
    if (RunDialog(dialog) == QDialog::Accepted)
        preview->print();
}

void PrintTendChartDlg::PrintERpt()
{
    emit PrintE();
}
