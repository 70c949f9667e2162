/*
 * Paints the one-page trend report. LayOutTrendPage divides the page into title, patient, chart,
 * conclusion and footer bands. Paint draws them using the settings and the current case, read at
 * each call, and the picture, conclusion and signature from the REPORT_INFO set by SetReportInfo.
 * The same Paint serves both the printer and the PDF export.
 */
#include "reports/PrintReport.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include "app/AppSettings.h"
#include "app/CaseInfo.h"
#include "app/Clock.h"
#include "app/PageDrawing.h"
#include "app/ReportFont.h"
#include "reports/ReportOutput.h"

namespace {

// The patient block's texts: 11 points crowd an 18-digit ID card number into
// the next column on this page's narrower content.
constexpr int PatientPointSize = 10;

}  // namespace

TrendPageLayout LayOutTrendPage(const QSize& page)
{
    TrendPageLayout layout;
    // The margin, a twelfth of the width, is taken at the left, the right and the top only.
    layout.margin = page.width() / 12;
    const int CW = page.width() - 2 * layout.margin;
    const int CH = page.height() - layout.margin;
    const int B = CH / 10;
    const int H1 = 4 * CH / 10;
    const int H2 = 3 * CH / 10;
    layout.title = QRect(0, 0, CW, B);
    layout.patient = QRect(0, B - 1, CW, B);
    // Neighbouring bands overlap by one pixel: CH 1000 gives title 0..99, patient 99..198, chart
    // 198..597, conclusion 597..896 and footer 896..995.
    layout.chart = QRect(0, 2 * B - 2, CW - 1, H1);
    layout.conclusion = QRect(0, 2 * B - 3 + H1, CW - 1, H2);
    const int Y = 2 * B - 4 + H1 + H2;
    layout.footer = QRect(QPoint(0, Y), QPoint(CW - 2, Y + B - 1));
    return layout;
}

TrendConclusionBoxes LayOutTrendConclusion(const QRect& box)
{
    TrendConclusionBoxes boxes;
    const int x = box.x();
    const int y = box.y();
    const int w = box.width();
    const int h = box.height();
    // The texts keep a hundredth of the width off the box's sides.
    const int pad = w / 100;
    boxes.heading = QRect(x + pad, y, w - 2 * pad, h / 10);
    // With h 300 and w 1000, the heading is 30 high and the text 210 high from y + 30. The label
    // and the signature run from y + 239 to the bottom, split at x + 499.
    boxes.text = QRect(x + pad, y + h / 10, w - 2 * pad, h * 7 / 10);
    const int labelTop = boxes.text.bottom();
    boxes.label = QRect(QPoint(x, labelTop), QPoint(x + int(w * 0.5) - 1, box.bottom()));
    boxes.signature = QRect(QPoint(boxes.label.right(), labelTop), box.bottomRight());
    return boxes;
}

PrintReport::PrintReport(QWidget* parent)
    : QWidget(parent)
{
    // Until SetReportInfo is called, the range is today only.
    request.startDate = Today();
    request.endDate = request.startDate;
}

void PrintReport::SetReportInfo(const REPORT_INFO& report)
{
    request = report;
}

void PrintReport::PrintTend(QPrinter* printer)
{
    QPainter painter;
    // A painter that cannot begin paints nothing; once begun, it ends when it goes out of scope.
    if (painter.begin(printer))
        Paint(&painter);
}

void PrintReport::PrintERpt()
{
    // A default PdfSetup, unlike the main report, which uses the settings' page size and its last
    // resolution.
    ExportReportPdf(this, PdfSetup(), [this](QPdfWriter& writer) {
        QPainter painter;
        if (!painter.begin(&writer))
            return false;
        Paint(&painter);
        return painter.end();
    });
}

void PrintReport::Paint(QPainter* painter)
{
    const QRect viewport = painter->viewport();
    painter->setViewport(viewport);
    // The window equals the viewport, so one logical unit is one device pixel and the layout's
    // numbers are pixels.
    painter->setWindow(0, 0, viewport.width(), viewport.height());
    const TrendPageLayout layout = LayOutTrendPage(viewport.size());
    painter->translate(layout.margin, layout.margin);

    SETTINGS_INFO settings;
    LoadAppSettings(settings);
    CASE_INFO visit;
    GetCurrentCase(visit);
    // The subtitle is always the translated "Trend chart"; settings.subtitle is not used here.
    DrawReportTitle(settings.title, tr("Trend chart"), settings.logoPath, layout.title, *painter);
    DrawPatientInfo(*painter, layout.patient, PatientPointSize, visit.baseId, visit.visitDate);
    DrawChartPicture(layout.chart, painter);
    DrawConclusion(layout.conclusion, painter);
    painter->setPen(Qt::black);
    DrawPageFooter(*painter, 1, 1, layout.footer, settings.footer);
}

void PrintReport::DrawChartPicture(const QRect& rect, QPainter* painter)
{
    // Without a picture, the chart band stays empty.
    if (request.picture.isNull())
        return;
    QRect target(QPoint(0, 0), request.picture.size().scaled(rect.size(), Qt::KeepAspectRatio));
    // Scaled to fit with its aspect ratio kept, and centred in the band.
    target.moveCenter(rect.center());
    painter->drawPixmap(target, request.picture);
}

void PrintReport::DrawConclusion(const QRect& rect, QPainter* painter)
{
    QFont font{QString::fromLatin1(ReportFontFamily)};
    // A size of 0 or less keeps the font's default size.
    if (request.conclusionFontSize > 0)
        font.setPointSize(request.conclusionFontSize);
    painter->setFont(font);
    painter->setPen(Qt::black);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(rect);
    const TrendConclusionBoxes boxes = LayOutTrendConclusion(rect);
    painter->drawText(boxes.heading, Qt::AlignLeft, QStringLiteral("%1:").arg(tr("Conclusion")));
    painter->drawText(boxes.text, Qt::AlignLeft | Qt::TextWordWrap | Qt::TextWrapAnywhere, request.conclusion);
    painter->drawText(boxes.label, Qt::AlignRight | Qt::AlignBottom, QStringLiteral("%1:").arg(tr("Doctor signature")));
    const QPixmap signature = request.doctorSignPath.isEmpty() ? QPixmap() : QPixmap(request.doctorSignPath);
    if (!signature.isNull()) {
        const QSize size = signature.size().scaled(boxes.signature.size(), Qt::KeepAspectRatio);
        painter->drawPixmap(QRect(boxes.signature.topLeft(), size), signature);
    }
}
