/*
 * Plans the main report's pages as plain rectangles. PlanMainReport fills page 1 with the title
 * band, the patient block and as many table rows as fit, then section boxes, but only if the whole
 * table fit there. Later pages take the rest of the table (on page 2 only) and the remaining
 * sections. FitTableRows and FitSections each start where the previous page stopped and report
 * where they ended, so the first/end row indices and the next section index carry from page to
 * page. ConclusionSectionLayout splits one section box for painting.
 */
#include "reports/MainReportLayout.h"

#include "reports/ReportOutput.h"

namespace {

// The table's rows from first on, the first at top, until one ends too close
// to limitBottom (within 4 base pixels); returns the bottom edge of the last
// row handled, the one that did not fit when the table stopped early.
int FitTableRows(TableRows& rows, int tableRows, int rowHeight, int limitBottom, int basePixelSize)
{
    // With no row left (first at or past tableRows), the result is the edge just above top.
    int bottom = rows.top - 1;
    rows.end = rows.first;
    while (rows.end < tableRows) {
        bottom = rows.top + (rows.end - rows.first) * rowHeight + rowHeight - 1;
        // A row is refused when 4 base pixels or less would remain below it. With top 100,
        // rowHeight 14, base 10 and limit 200, the rows ending at 113, 127, 141 and 155 are taken;
        // the one ending at 169 (31 left) is refused, and 169 is returned.
        if (limitBottom - bottom <= 4 * basePixelSize)
            break;
        ++rows.end;
    }
    return bottom;
}

// Puts sections from next on into boxes of height sectionHeight from y down,
// while a box fits above lowest; returns the index of the first section left
// over (sections.size() when all fit).
int FitSections(MainReportPage& page, const QList<int>& sections, int next, int y, int sectionHeight, int lowest,
                int width)
{
    for (; next < sections.size(); ++next) {
        if (sectionHeight > lowest - y)
            break;
        const QRect box(QPoint(0, y), QPoint(width - 1, y + sectionHeight - 1));
        page.sections.append({sections.at(next), box});
        // The next box starts on this box's bottom line, so neighbouring boxes share one pixel
        // row.
        y = box.bottom();
    }
    return next;
}

}  // namespace

int MainReportPointSize(bool b5)
{
    return b5 ? 9 : 10;
}

int BasePixelSize(int resolution, int pointSize)
{
    // Integer division: 600 dpi at 10 points gives 6000 / 72 = 83.
    return resolution * pointSize / 72;
}

MainReportPlan PlanMainReport(const QSize& paintArea, bool b5, int basePixelSize, int tableRows,
                              const QList<int>& sections)
{
    const int W = paintArea.width();
    const int H = paintArea.height();
    MainReportPlan plan;
    plan.origin = ReportPageMargins(W, b5);
    const int CW = W - 2 * plan.origin.x();
    const int CH = H - plan.origin.y();
    plan.title = QRect(0, 0, CW, CH / 12);
    plan.patient = QRect(0, CH / 12 - 1, CW, CH / 10);
    // Truncated: a base of 83 pixels gives rows of 116.
    plan.rowHeight = int(basePixelSize * 1.4);

    MainReportPage first;
    first.clip = QRect(-plan.origin, paintArea);
    first.content = QRect(0, 0, CW, CH);
    first.footer = QRect(QPoint(0, CH - 1 - CH / 20), QPoint(CW - 1, CH - 2));
    first.hasTable = true;
    first.table.top = int((CH / 12 + CH / 10 - 2) * 1.01);
    first.table.width = CW;
    const int limitBottom = first.content.bottom();
    // Page 1's table stops against the content's bottom, not the footer; this same limit is also
    // passed for page 2's rows.
    plan.tableBottom = FitTableRows(first.table, tableRows, plan.rowHeight, limitBottom, basePixelSize);
    const bool tableContinues = first.table.end < tableRows;
    int next = 0;
    // Sections start on page 1 only when the whole table fit there.
    if (!tableContinues) {
        const int sectionHeight = (CH - CH / 20) / 4;
        next = FitSections(first, sections, 0, plan.tableBottom, sectionHeight, CH - 1 - CH / 30, CW);
    }
    const bool morePages = tableContinues || next < sections.size();
    plan.pages.append(first);
    if (!morePages)
        return plan;

    for (int number = 2; number <= MainReportMaxPages; ++number) {
        MainReportPage page;
        page.number = number;
        page.clip = QRect(0, 0, W, H);
        const int left = number == 2 ? W / 30 : W / 20;
        page.content = QRect(QPoint(left, W / 30), QPoint(W - 1 - W / 30, H - 1));
        const int PH = page.content.height();
        page.footer = QRect(QPoint(0, page.content.bottom() - PH / 20),
                            QPoint(page.content.right() - page.content.left(), page.content.bottom() - 1));
        int y = page.content.top();
        if (number == 2 && tableContinues) {
            page.hasTable = true;
            page.table.first = first.table.end;
            page.table.top = page.content.top();
            page.table.width = page.content.width();
            y = FitTableRows(page.table, tableRows, plan.rowHeight, limitBottom, basePixelSize);
        }
        const int footerHeight = page.footer.height();
        const int sectionHeight = (PH - footerHeight) / 4;
        next = FitSections(page, sections, next, y, sectionHeight, page.content.bottom() - footerHeight,
                           page.content.width());
        plan.pages.append(page);
        // A page is kept even when no section fits on it, so the loop can produce all four pages;
        // sections still left after page 4 are dropped.
        if (next >= sections.size())
            break;
    }
    return plan;
}

ConclusionBoxes ConclusionSectionLayout(const QRect& box)
{
    ConclusionBoxes boxes;
    // Six tenths of the right coordinate, not of the width. Box 0..999 gives right 599 and inset
    // 30, so text x runs 30..569, the label 569..796 (569 + 227), and the signature 796..999, 204
    // wide.
    const int right = 6 * box.right() / 10;
    const int inset = (right - box.left() + 1) / 20;
    boxes.text = QRect(QPoint(box.left() + inset, box.top() + inset), QPoint(right - inset, box.bottom() - inset));
    const int textRight = boxes.text.right();
    const int textBottom = boxes.text.bottom();
    boxes.label = QRect(QPoint(textRight, textBottom - int(boxes.text.height() * 0.5)),
                        QPoint(textRight + 4 * textRight / 10, textBottom));
    boxes.signature = QRect(boxes.label.right(), boxes.label.top(), box.right() - boxes.label.right() + 1,
                            boxes.label.height());
    return boxes;
}
