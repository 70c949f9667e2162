#pragma once

#include <QRect>
#include <QSize>
#include <QWidget>

#include "app/ReportInfo.h"

class QPainter;
class QPrinter;

// The blocks of the trend report page, in device pixels of a page of that
// size, after moving the origin by margin in both directions. Each block
// starts one pixel above the bottom of the one before.
struct TrendPageLayout {
    int margin = 0;
    QRect title;
    QRect patient;
    QRect chart;
    QRect conclusion;
    QRect footer;
};
TrendPageLayout LayOutTrendPage(const QSize& page);

// Where the conclusion box's parts go: the heading and the text (a hundredth
// of the width inside its sides), the "Doctor signature:" label and the
// signature picture's box.
struct TrendConclusionBoxes {
    QRect heading;
    QRect text;
    QRect label;
    QRect signature;
};
TrendConclusionBoxes LayOutTrendConclusion(const QRect& box);

// The one-page trend report of a plotted trend chart: title block, patient
// block of the case in focus, the chart picture of the request, the
// request's conclusion with the doctor's signature, and the footer. It fills
// whatever page it is given. It is never shown.
class PrintReport : public QWidget {
    Q_OBJECT
public:
    explicit PrintReport(QWidget* parent = nullptr);

    void SetReportInfo(const REPORT_INFO& report);
    const REPORT_INFO& ReportInfo() const { return request; }

public slots:
    void PrintTend(QPrinter* printer);
    // Saves the page as a PDF file the user names, at QPdfWriter's own page
    // size and resolution.
    void PrintERpt();
    void Paint(QPainter* painter);

private:
    void DrawChartPicture(const QRect& rect, QPainter* painter);
    void DrawConclusion(const QRect& rect, QPainter* painter);

    REPORT_INFO request;
};
