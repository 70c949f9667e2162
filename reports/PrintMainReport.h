#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

#include "app/CaseInfo.h"
#include "reports/MainReportLayout.h"
#include "reports/PagedReport.h"
#include "reports/ReportCurveSections.h"

// The main test report of the visit in focus: the title band, the patient
// block and the parameter table on page 1, then the conclusion and one curve
// section per test kind and phase of the visit, on up to four pages, each
// with its footer. It is never shown; it paints on the devices it is given.
// The settings and the case are taken when it is created; the print columns,
// the report values and the conclusion at every paint run.
class PrintMainReport : public PagedReport {
    Q_OBJECT
public:
    explicit PrintMainReport(QWidget* parent = nullptr);

    // The section list of the last paint run.
    const QList<int>& Sections() const { return sections; }

protected:
    void PaintPages(QPainter& painter, QPagedPaintDevice& device) override;

private:
    void PaintFirstPage(QPainter& painter, const MainReportPlan& plan, const QVector<QStringList>& table);
    void PaintLaterPage(QPainter& painter, const MainReportPlan& plan, const MainReportPage& page,
                        const QVector<QStringList>& table);
    void PaintSections(QPainter& painter, const MainReportPage& page);
    void PaintFooter(QPainter& painter, const MainReportPlan& plan, const MainReportPage& page);
    void DrawParamTable(QPainter& painter, const TableRows& rows, int rowHeight, const QVector<QStringList>& table);
    void DrawTableColumn(QPainter& painter, const TableRows& rows, int rowHeight, int x, int width,
                         const QStringList& cells);

    void DrawConclusionSection(const QRect& box, QPainter* painter);
    void DrawFvcPre(const QRect& box, QPainter* painter);
    void DrawFvcPost(const QRect& box, QPainter* painter);
    void DrawVcPre(const QRect& box, QPainter* painter);
    void DrawVcPost(const QRect& box, QPainter* painter);
    void DrawMvvPre(const QRect& box, QPainter* painter);
    void DrawMvvPost(const QRect& box, QPainter* painter);
    void DrawMvSection(const QRect& box, QPainter* painter);
    void DrawFvcSection(const QRect& box, QPainter* painter, bool after);
    void DrawChart(ReportChart chart, const QRect& rect, QPainter* painter, bool after);

    CASE_INFO visit;
    QString visitFolder;
    int basePointSize = 10;
    int basePixelSize = 0;
    QList<int> sections;
    // The charts' curves during a paint run.
    std::optional<VisitChartCurves> chartCurves;
};
