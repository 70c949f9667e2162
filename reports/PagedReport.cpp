/*
 * Gives printing and PDF export one paint path. OnPrint applies the settings' page size, keeps the
 * printer's resolution for later exports and paints. PrintERpt hands the same PaintRun to
 * ExportReportPdf. PaintRun lets the subclass paint all pages and reports whether the painter
 * began and ended.
 */
#include "reports/PagedReport.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include "reports/ReportOutput.h"

PagedReport::PagedReport(QWidget* parent)
    : QWidget(parent)
    , resolution(DefaultReportResolution)
{
    LoadAppSettings(settings);
}

void PagedReport::OnPrint(QPrinter* printer)
{
    printer->setPageSize(ReportPageSize(settings.pageSize));
    resolution = printer->resolution();
    PaintRun(*printer);
}

void PagedReport::PrintERpt()
{
    const PdfSetup setup{ReportPageSize(settings.pageSize), resolution};
    ExportReportPdf(this, setup, [this](QPdfWriter& writer) { return PaintRun(writer); });
}

bool PagedReport::PaintRun(QPagedPaintDevice& device)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    PaintPages(painter, device);
    return painter.end();
}
