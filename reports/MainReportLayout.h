#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVector>

// Where everything of the main test report goes, worked out before a pixel
// is painted. All coordinates are device pixels of the paint area, in the
// frame moved to the first page's margins, which stays for every page.

// The most pages a report is printed on; the rest is left out.
constexpr int MainReportMaxPages = 4;

// Point size of the report's text: 9 on B5 pages, else 10.
int MainReportPointSize(bool b5);

// resolution x pointSize / 72, whole pixels: the unit of the table.
int BasePixelSize(int resolution, int pointSize);

// Rows of the parameter table drawn on one page: [first, end), the first at
// top, across width from x 0; rows from end on did not fit.
struct TableRows {
    int first = 0;
    int end = 0;
    int top = 0;
    int width = 0;
};

struct SectionBox {
    int id = 0;
    QRect box;
};

struct MainReportPage {
    int number = 1;
    QRect clip;      // the whole page, before anything is drawn
    QRect content;   // the content rectangle, clipped to before the footer
    QRect footer;
    bool hasTable = false;
    TableRows table;
    QVector<SectionBox> sections;
};

struct MainReportPlan {
    QPoint origin;       // the first page's margins
    QRect title;         // page 1
    QRect patient;       // page 1
    int rowHeight = 0;
    int tableBottom = 0; // bottom edge of page 1's last table row
    QVector<MainReportPage> pages;
};

// Lays out a report on pages of paintArea pixels: the title band, the
// patient block and tableRows rows of the parameter table (header included)
// on page 1, then the sections in the order given, each in a box of a quarter
// of the content height, continued on up to four pages.
MainReportPlan PlanMainReport(const QSize& paintArea, bool b5, int basePixelSize, int tableRows,
                              const QList<int>& sections);

// The conclusion section of a box: the text rectangle (the left six tenths
// less a twentieth inset), the "Doctor signature:" label to its right over
// the text's lower half, and the signature's box from the label to the
// section's right edge.
struct ConclusionBoxes {
    QRect text;
    QRect label;
    QRect signature;
};
ConclusionBoxes ConclusionSectionLayout(const QRect& box);
