/*
 * Gathers the page size, margin and PDF export steps the reports share. Page settings map to A4 or
 * B5. An export asks for a path, paints into memory, then writes the file in one go.
 */
#include "reports/ReportOutput.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>

#include "app/Clock.h"
#include "app/DataFileWriter.h"
#include "app/UserPrompts.h"

bool IsB5PageSetting(int setting)
{
    return setting != 0;
}

QPageSize ReportPageSize(int setting)
{
    return QPageSize(IsB5PageSetting(setting) ? QPageSize::B5 : QPageSize::A4);
}

QPoint ReportPageMargins(int pageWidth, bool b5)
{
    // For example, an A4 page 4960 pixels wide gets margins of 165 and 49.
    return b5 ? QPoint(pageWidth / 80, pageWidth / 200) : QPoint(pageWidth / 30, pageWidth / 100);
}

QString ProposedReportName()
{
    return QStringLiteral("%1_Report").arg(Now().toString(QStringLiteral("yyyyMMddhhmmss")));
}

QString AskReportPdfPath(QWidget* parent)
{
    const QString answer =
        AskSaveFileName(parent, QObject::tr("Save"), ProposedReportName(), QStringLiteral("PDF (*.pdf)"));
    if (answer.isEmpty())
        return QString();
    // The extension is appended to whatever name came back, and the existence check is made on
    // that final path.
    const QString path = answer + QStringLiteral(".pdf");
    if (QFileInfo::exists(path)
        && !AskConfirmation(QObject::tr("%1 already exists.\nDo you want to replace it?").arg(path),
                            PromptIcon::Question, parent)) {
        return QString();
    }
    return path;
}

bool WriteReportPdf(const QString& path, const PdfSetup& setup, const PdfPainting& paint)
{
    // Painted in memory, so a page that fails leaves no file behind and the
    // file is written whole or not at all.
    QByteArray document;
    bool painted = false;
    {
        QBuffer buffer(&document);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        if (setup.pageSize)
            writer.setPageSize(*setup.pageSize);
        if (setup.resolution > 0)
            writer.setResolution(setup.resolution);
        painted = paint(writer);
    }
    // The writer and buffer are destroyed at the end of the block above, so the bytes are checked
    // only once the writer is gone. An empty document also counts as a failure, so one warning
    // covers failed painting, empty output and failed writing alike.
    const bool written = painted && !document.isEmpty() && WriteFileWhole(path, document);
    if (!written)
        ShowMessage(QObject::tr("The report could not be saved as %1.").arg(path), PromptIcon::Warning);
    return written;
}

void ExportReportPdf(QWidget* parent, const PdfSetup& setup, const PdfPainting& paint)
{
    const QString path = AskReportPdfPath(parent);
    if (!path.isEmpty())
        WriteReportPdf(path, setup, paint);
}
