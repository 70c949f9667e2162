/*
 * Prints a report through the caller's paint function into a PDF in the app folder. It returns how
 * device pixels map to page points, so tests can find drawn items in the file. PdfPaintArea gives
 * such a printer's paint area without painting.
 */
#include "ReportPrinting.h"

#include <QPrinter>

#include "app/AppPaths.h"

PrintedPdf PrintToPdf(const QString& name, int resolution, const std::function<void(QPrinter*)>& paint)
{
    PrintedPdf pdf;
    pdf.path = GetAppPath() + QLatin1Char('/') + name + QStringLiteral(".pdf");
    QPrinter printer(QPrinter::PrinterResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf.path);
    printer.setResolution(resolution);
    paint(&printer);
    // The page size the report chose, and the margins that come with it.
    pdf.paintOrigin = printer.pageLayout().paintRect(QPageLayout::Point).topLeft();
    // At 600 dpi one pixel is 0.12 points.
    pdf.pointsPerPixel = 72.0 / resolution;
    return pdf;
}

QSize PdfPaintArea(int resolution)
{
    QPrinter printer(QPrinter::PrinterResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(resolution);
    return printer.pageLayout().paintRectPixels(resolution).size();
}
