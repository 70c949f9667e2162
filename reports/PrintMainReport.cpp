/*
 * Paints the main report from a MainReportPlan. PaintPages reads the sections and the table anew
 * and plans the pages at the painter's viewport size. It builds the visit's chart curves for the
 * run, paints page 1, starts a new device page for each later one, then drops the curves. Page 1
 * sets the translation to the margins once, and later pages keep it. Sections are painted through
 * a table of member functions indexed by section id, each inside save/restore, and the footer
 * comes last under a clip to the content rectangle.
 */
#include "reports/PrintMainReport.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPixmap>

#include "app/AppPaths.h"
#include "app/AutoDiagnosis.h"
#include "app/PageDrawing.h"
#include "app/ReportFont.h"
#include "curves/CurvePainters.h"
#include "curves/Draw.h"
#include "reports/ConclusionFile.h"
#include "reports/MainReportContent.h"
#include "reports/ReportOutput.h"

namespace {

using SectionPainter = void (PrintMainReport::*)(const QRect&, QPainter*);

}  // namespace

PrintMainReport::PrintMainReport(QWidget* parent)
    : PagedReport(parent)
{
    // The case is read once, here; every paint run uses this visit's folder.
    GetCurrentCase(visit);
    visitFolder = VisitFolderPath(visit.baseId, visit.visitDate);
}

void PrintMainReport::PaintPages(QPainter& painter, QPagedPaintDevice& device)
{
    const bool b5 = IsB5PageSetting(settings.pageSize);
    basePointSize = MainReportPointSize(b5);
    // Uses the resolution of the last OnPrint, or the default before any: 600 dpi at 10 points
    // gives 83 pixels.
    basePixelSize = BasePixelSize(resolution, basePointSize);
    sections = CollectSections(visitFolder);
    const QVector<QStringList> table =
        MainReportTable(PrintValuesFilePath(visit.baseId, visit.visitDate), ReadPrintColumnList());
    const MainReportPlan plan =
        PlanMainReport(painter.viewport().size(), b5, basePixelSize, table.value(0).size(), sections);
    // chartCurves exists only while the pages are painted, and every DrawChart dereferences it.
    chartCurves.emplace(visitFolder, CurvesPerChart(settings.printLineNum));
    PaintFirstPage(painter, plan, table);
    for (int i = 1; i < plan.pages.size(); ++i) {
        // The painter stays active across newPage, so the translation set on page 1 still holds.
        device.newPage();
        PaintLaterPage(painter, plan, plan.pages.at(i), table);
    }
    chartCurves.reset();
}

void PrintMainReport::PaintFirstPage(QPainter& painter, const MainReportPlan& plan,
                                     const QVector<QStringList>& table)
{
    const MainReportPage& page = plan.pages.first();
    painter.translate(plan.origin);
    painter.setClipRect(page.clip, Qt::ReplaceClip);
    DrawReportTitle(settings.title, settings.subtitle, settings.logoPath, plan.title, painter);
    DrawPatientInfo(painter, plan.patient, basePointSize, visit.baseId, visit.visitDate);
    DrawParamTable(painter, page.table, plan.rowHeight, table);
    PaintSections(painter, page);
    PaintFooter(painter, plan, page);
}

void PrintMainReport::PaintLaterPage(QPainter& painter, const MainReportPlan& plan, const MainReportPage& page,
                                     const QVector<QStringList>& table)
{
    // ReplaceClip drops the content clip left by the previous page's footer.
    painter.setClipRect(page.clip, Qt::ReplaceClip);
    if (page.hasTable)
        DrawParamTable(painter, page.table, plan.rowHeight, table);
    PaintSections(painter, page);
    PaintFooter(painter, plan, page);
}

void PrintMainReport::PaintSections(QPainter& painter, const MainReportPage& page)
{
    // The entries follow MainReportSection's values 0..7, and a section id indexes this array
    // directly. So ids must stay in that range, and the order must match the enum.
    static const SectionPainter painters[] = {
        &PrintMainReport::DrawConclusionSection, &PrintMainReport::DrawFvcPre,  &PrintMainReport::DrawFvcPost,
        &PrintMainReport::DrawVcPre,             &PrintMainReport::DrawVcPost,  &PrintMainReport::DrawMvvPre,
        &PrintMainReport::DrawMvvPost,           &PrintMainReport::DrawMvSection,
    };
    for (const SectionBox& section : page.sections) {
        // Save and restore keep each section's font, pen and clip from reaching the next section.
        painter.save();
        (this->*painters[section.id])(section.box, &painter);
        painter.restore();
    }
}

void PrintMainReport::PaintFooter(QPainter& painter, const MainReportPlan& plan, const MainReportPage& page)
{
    painter.setClipRect(page.content, Qt::ReplaceClip);
    painter.setPen(Qt::black);
    DrawPageFooter(painter, page.number, plan.pages.size(), page.footer, settings.footer);
}

void PrintMainReport::DrawParamTable(QPainter& painter, const TableRows& rows, int rowHeight,
                                     const QVector<QStringList>& table)
{
    if (table.isEmpty())
        return;
    // Integer width: 1800 pixels over 7 columns gives 257 each, leaving one pixel at the right.
    const int width = rows.width / table.size();
    for (int column = 0; column < table.size(); ++column)
        DrawTableColumn(painter, rows, rowHeight, column * width, width, table.at(column));
}

void PrintMainReport::DrawTableColumn(QPainter& painter, const TableRows& rows, int rowHeight, int x, int width,
                                      const QStringList& cells)
{
    painter.setPen(Qt::black);
    for (int row = rows.first; row < rows.end; ++row) {
        // Only global row 0, the header, is bold, so rows continued on page 2 are all in normal
        // weight.
        painter.setFont(QFont(QLatin1String(ReportFontFamily), basePointSize, row == 0 ? QFont::Bold : QFont::Normal));
        const QRect cell(x, rows.top + (row - rows.first) * rowHeight, width, rowHeight);
        // A column shorter than the table draws empty cells.
        painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, cells.value(row));
    }
}

void PrintMainReport::DrawConclusionSection(const QRect& box, QPainter* painter)
{
    painter->setFont(QFont(QLatin1String(ReportFontFamily), basePointSize, QFont::Normal));
    painter->setPen(Qt::black);
    painter->drawLine(box.topLeft(), box.topRight());
    const ConclusionBoxes boxes = ConclusionSectionLayout(box);
    // Long words are broken anywhere, so no word runs past the rectangle's right edge.
    painter->drawText(boxes.text, Qt::AlignLeft | Qt::TextWordWrap | Qt::TextWrapAnywhere, MainReportConclusion());
    painter->drawText(boxes.label, Qt::AlignCenter, QStringLiteral("%1:").arg(tr("Doctor signature")));
    // An empty path skips loading. A file that cannot be loaded also gives a null pixmap, and then
    // no signature is drawn.
    const QPixmap signature = settings.doctorSignPath.isEmpty() ? QPixmap() : QPixmap(settings.doctorSignPath);
    if (!signature.isNull()) {
        // Scaled to fit the signature box with its aspect ratio kept, anchored at the box's
        // top-left.
        const QSize size = signature.size().scaled(boxes.signature.size(), Qt::KeepAspectRatio);
        painter->drawPixmap(QRect(boxes.signature.topLeft(), size), signature);
    }
}

void PrintMainReport::DrawFvcPre(const QRect& box, QPainter* painter)
{
    DrawFvcSection(box, painter, false);
}

void PrintMainReport::DrawFvcPost(const QRect& box, QPainter* painter)
{
    DrawFvcSection(box, painter, true);
}

void PrintMainReport::DrawVcPre(const QRect& box, QPainter* painter)
{
    DrawChart(ReportChart::Vc, box, painter, false);
}

void PrintMainReport::DrawVcPost(const QRect& box, QPainter* painter)
{
    DrawChart(ReportChart::Vc, box, painter, true);
}

void PrintMainReport::DrawMvvPre(const QRect& box, QPainter* painter)
{
    DrawChart(ReportChart::Mvv, box, painter, false);
}

void PrintMainReport::DrawMvvPost(const QRect& box, QPainter* painter)
{
    DrawChart(ReportChart::Mvv, box, painter, true);
}

void PrintMainReport::DrawMvSection(const QRect& box, QPainter* painter)
{
    DrawChart(ReportChart::Mv, box, painter, false);
}

void PrintMainReport::DrawFvcSection(const QRect& box, QPainter* painter, bool after)
{
    // Both halves of an FVC section show the same phase.
    DrawChart(ReportChart::FlowVolume, FlowVolumeBox(box), painter, after);
    DrawChart(ReportChart::VolumeTime, VolumeTimeBox(box), painter, after);
}

void PrintMainReport::DrawChart(ReportChart chart, const QRect& rect, QPainter* painter, bool after)
{
    PLOT_INFO plot;
    plot.divisions = chartCurves->Divisions(chart);
    plot.background = Qt::white;
    plot.title = ChartTitle(chart, after);
    // Chart text is 9 points on every page size.
    plot.fontPointSize = 9;
    plot.onScreen = false;
    plot.dpi = short(resolution);

    Draw& draw = chartCurves->Curves(chart, after);
    if (chart == ReportChart::FlowVolume) {
        // Both phases share the volume axis, grown when their curves need it.
        const Draw& otherPhase = chartCurves->Curves(chart, !after);
        plot.divisions = FlowVolumeDivisions(rect, plot, ReachOf(draw.Curves() + otherPhase.Curves()));
    }
    // Frame, then the predicted curve, then the measured lines, so the measurements are painted
    // over the rest. Charts other than flow-volume and volume-time get no predicted curve.
    draw.DrawFrame(painter, rect, plot);
    if (chart == ReportChart::FlowVolume)
        draw.DrawPredictedFlowVolume(int(plot.originX), int(plot.originY), plot, painter);
    else if (chart == ReportChart::VolumeTime)
        DrawPredictedVolumeTime(plot, painter);
    draw.DrawLines(painter, plot);
}
