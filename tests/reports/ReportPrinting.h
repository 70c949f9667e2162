#pragma once

#include <QPointF>
#include <QSize>
#include <QString>

#include <functional>

class QPrinter;

// A report painted on a printer that writes a PDF file at a given resolution,
// as the preview's printer does where no printer is installed.
struct PrintedPdf {
    QString path;
    QPointF paintOrigin;  // top left of the paint area on the page, points
    double pointsPerPixel = 0;

    // A device pixel of the paint area as points on the page.
    double X(double pixel) const { return paintOrigin.x() + pixel * pointsPerPixel; }
    double Y(double pixel) const { return paintOrigin.y() + pixel * pointsPerPixel; }
};

PrintedPdf PrintToPdf(const QString& name, int resolution, const std::function<void(QPrinter*)>& paint);

// The paint area, in pixels, of such a printer's page (A4) at that resolution.
QSize PdfPaintArea(int resolution);
