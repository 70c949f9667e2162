#pragma once

#include <QDialog>

#include <memory>

#include "app/ReportInfo.h"

class QPrinter;
class QPrintPreviewWidget;

// The print preview of every report: it creates the report painter of the
// request's kind (0 the trend report page, 2 the trend report, any other the
// main test report), lets the preview ask it for its pages, and offers zoom,
// printing and the PDF export ("e-Report"). It paints nothing itself.
// Where no printer is installed the printer writes PDF at
// DefaultReportResolution.
class PrintTendChartDlg : public QDialog {
    Q_OBJECT
public:
    explicit PrintTendChartDlg(const REPORT_INFO& report, QWidget* parent = nullptr);
    ~PrintTendChartDlg() override;

    const REPORT_INFO& Request() const { return request; }
    QWidget* ReportObject() const { return reportObject; }
    QPrinter* Printer() const { return printer.get(); }
    QPrintPreviewWidget* Preview() const { return preview; }

signals:
    void PrintE();

public slots:
    void ZoomIn();
    void ZoomOut();
    // The print dialog on the printer; when accepted the report paints again onto it.
    void PrintSet();
    void PrintERpt();

private:
    void CreateReport();

    REPORT_INFO request;
    std::unique_ptr<QPrinter> printer;
    QPrintPreviewWidget* preview = nullptr;
    QWidget* reportObject = nullptr;
};
