#pragma once

#include <QPageSize>
#include <QPoint>
#include <QString>

#include <functional>
#include <optional>

class QPdfWriter;
class QWidget;

// What the reports share on their way to paper and to PDF files.

// Resolution of a report before it has painted on a printer, and of the
// preview's printer when no printer is installed and it writes PDF.
constexpr int DefaultReportResolution = 600;

// "print/pagesize": 0 A4, anything else B5.
bool IsB5PageSetting(int setting);
QPageSize ReportPageSize(int setting);

// Left and top margin of a report page of width pageWidth, in its pixels:
// A4 width/30 and width/100, B5 width/80 and width/200.
QPoint ReportPageMargins(int pageWidth, bool b5);

// The name a PDF export proposes: "<yyyyMMddhhmmss>_Report" of Now().
QString ProposedReportName();

// Asks where a report is saved: the answer plus ".pdf". When that file exists
// the user is asked before it is replaced. Empty when the user cancels.
QString AskReportPdfPath(QWidget* parent);

// How the writer of an export is set up; an unset field keeps QPdfWriter's
// own default.
struct PdfSetup {
    std::optional<QPageSize> pageSize;
    int resolution = 0;
};

// Paints on a writer: false when no painter could begin on it.
using PdfPainting = std::function<bool(QPdfWriter&)>;

// Writes the PDF that paint produces into path, whole or not at all: a file
// that cannot be written is reported and nothing is left behind. True when
// the file was written.
bool WriteReportPdf(const QString& path, const PdfSetup& setup, const PdfPainting& paint);

// AskReportPdfPath, then WriteReportPdf unless the user cancelled.
void ExportReportPdf(QWidget* parent, const PdfSetup& setup, const PdfPainting& paint);
