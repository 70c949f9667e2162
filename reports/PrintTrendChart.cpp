/*
 * Paints the trend report. At construction it reads the forced tests of the case in focus within
 * the request's dates. When the paged report asks for pages, it lays the trend charts over one
 * page inside the report margins.
 */
#include "reports/PrintTrendChart.h"

#include <QPainter>

#include "app/CaseInfo.h"
#include "reports/ReportOutput.h"
#include "reports/TrendDraw.h"
#include "reports/TrendTests.h"

PrintTrendChart::PrintTrendChart(const REPORT_INFO& report, QWidget* parent)
    : PagedReport(parent)
{
    CASE_INFO visit;
    GetCurrentCase(visit);
    tests = FilterByTestDate(ReadPatientFvcTests(visit.baseId), report.startDate, report.endDate);
}

void PrintTrendChart::PaintPages(QPainter& painter, QPagedPaintDevice& /*device*/)
{
    const QSize page = painter.viewport().size();
    painter.setClipRect(QRect(QPoint(0, 0), page));
    const QPoint margins = ReportPageMargins(page.width(), IsB5PageSetting(settings.pageSize));
    painter.translate(margins);
    // Only the left and top margins come off: the width loses both sides, the height only the top.
    PaintTrendPage(painter, QRect(0, 0, page.width() - 2 * margins.x(), page.height() - margins.y()));
}

void PrintTrendChart::PaintTrendPage(QPainter& painter, const QRect& area)
{
    TrendDraw draw;
    TREND_PLOT_INFO layout;
    layout.resolution = qint16(resolution);
    const double width = area.width() / 2.0;
    const double height = area.height() / 4.0;
    for (int number = 1; number <= TrendParameterCount; ++number) {
        const int cell = number - 1;
        // Cells fill row by row, two per row. For example, parameter 5 is cell 4, which is column
        // 0, row 2, so its top left is area.x() and area.y() + 2 * height.
        layout.rect = QRectF(area.x() + (cell % 2) * width, area.y() + (cell / 2) * height, width, height);
        draw.DrawAxes(&painter, layout);
        // Passes -1 where the screen charts pass the index of the point under the mouse.
        draw.DrawTrend(&painter, number, tests, -1);
    }
}
