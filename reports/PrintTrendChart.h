#pragma once

#include <QRect>
#include <QVector>

#include "app/ReportInfo.h"
#include "app/ResultFileReader.h"
#include "reports/PagedReport.h"

// The trend report: the seven trend charts of the patient in focus over the
// request's period on one page, two columns by four rows.
class PrintTrendChart : public PagedReport {
    Q_OBJECT
public:
    // Reads the forced tests of CurrentCase's patient dated from the
    // request's start date to its end date.
    explicit PrintTrendChart(const REPORT_INFO& report, QWidget* parent = nullptr);

    const QVector<XML_INFO>& Tests() const { return tests; }

protected:
    void PaintPages(QPainter& painter, QPagedPaintDevice& device) override;

private:
    void PaintTrendPage(QPainter& painter, const QRect& area);

    QVector<XML_INFO> tests;
};
