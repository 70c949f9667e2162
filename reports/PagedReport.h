#pragma once

#include <QWidget>

#include "app/AppSettings.h"

class QPagedPaintDevice;
class QPainter;
class QPrinter;

// A report printed on pages of the size the settings choose (A4, or B5 for
// any other "print/pagesize"): painted on the preview's printer, and saved
// as a PDF file at the printer's resolution of the last paint run
// (DefaultReportResolution before any). It is never shown.
class PagedReport : public QWidget {
    Q_OBJECT
public:
    int Resolution() const { return resolution; }

public slots:
    // Sets the printer's page size and paints every page on it.
    void OnPrint(QPrinter* printer);
    // Saves the same pages as a PDF file the user names.
    void PrintERpt();

protected:
    explicit PagedReport(QWidget* parent);

    // Paints every page on the device the painter is active on.
    virtual void PaintPages(QPainter& painter, QPagedPaintDevice& device) = 0;

    SETTINGS_INFO settings;
    int resolution;

private:
    bool PaintRun(QPagedPaintDevice& device);
};
