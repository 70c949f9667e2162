/*
 * Draws the blocks shared by report pages with a QPainter owned by the caller: the title with its
 * logo, the patient block and the footer. DrawPatientInfo reads the patient and visit from the
 * database through PatientOfId, ReportVisit and VisitDateOf. PatientInfoLines turns them into text
 * lines, and line i is drawn in cell i of PatientInfoCells. Each draw call sets the painter's
 * font, and DrawPatientInfo also its pen, and leaves them changed for the caller.
 */
#include "app/PageDrawing.h"

#include <QCoreApplication>
#include <QDebug>
#include <QImage>
#include <QPainter>
#include <QPen>

#include "app/AppPaths.h"
#include "app/Clock.h"
#include "app/ReportFont.h"

namespace {

constexpr int TitleWeight = QFont::DemiBold;

constexpr int PatientRows = 5;
constexpr int PatientColumns = 3;

// Only codes 0 and 1 have a text; any other code leaves the value after the Sex label empty.
QString SexText(int gender)
{
    switch (gender) {
    case 0: return QObject::tr("Male");
    case 1: return QObject::tr("Female");
    default: return QString();
    }
}

QString SmokingText(int smoking)
{
    // QT_TRANSLATE_NOOP only marks the texts for extraction; they are translated at the call, in
    // the QObject context. Codes outside 0 to 2 give an empty text.
    static const char* const texts[] = {QT_TRANSLATE_NOOP("QObject", "No smoker"),
                                        QT_TRANSLATE_NOOP("QObject", "Smoker"),
                                        QT_TRANSLATE_NOOP("QObject", "Ex-smoker")};
    return smoking >= 0 && smoking < 3 ? QCoreApplication::translate("QObject", texts[smoking]) : QString();
}

}  // namespace

QRect TitleLogoBox(const QRectF& rect)
{
    // Example: a 700 by 100 title rectangle gives a box of 700/7+1 = 101 by 100*8/10+1 = 81 pixels
    // at its top left; each truncated size gains one pixel.
    const int width = int(rect.width()) / 7 + 1;
    const int height = int(rect.height()) * 8 / 10 + 1;
    return QRect(int(rect.x()), int(rect.y()), width, height);
}

void DrawReportTitle(const QString& title, const QString& subtitle, const QString& logoPath, const QRectF& rect,
                     QPainter& painter)
{
    const QRect logoBox = TitleLogoBox(rect);
    // An empty path, or a file that does not load as an image, skips the logo while the texts are
    // still drawn. KeepAspectRatio fits the image inside the box, so it can be narrower or shorter
    // than the box.
    const QImage logo = logoPath.isEmpty() ? QImage() : QImage(logoPath);
    if (!logo.isNull())
        painter.drawImage(logoBox.topLeft(), logo.scaled(logoBox.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));

    painter.setFont(QFont(QLatin1String(ReportFontFamily), ReportTitlePointSize, TitleWeight));
    // Title and subtitle are drawn in the same rectangle, the title centred vertically and the
    // subtitle at the bottom, so a tall title can overlap the subtitle.
    painter.drawText(rect, Qt::AlignCenter, title);

    painter.setFont(QFont(QLatin1String(ReportFontFamily), ReportSubtitlePointSize, QFont::Normal));
    painter.drawText(rect, Qt::AlignHCenter | Qt::AlignBottom,
                     subtitle.isEmpty() ? QObject::tr("Analysis Report") : subtitle);
}

PatientVisit ReportVisit(const QString& baseId, const QString& visitDate)
{
    const QString ofDate = QStringLiteral("SELECT * FROM VISIT_INFO WHERE BASE_ID = ? AND VISIT_DATE = ?");
    // The exact date is tried first. With no match, the patient's visits are fetched newest first
    // and value(0) takes the first. When there are none, value(0) gives a default-constructed
    // PatientVisit.
    QList<PatientVisit> visits = QueryVisits(ofDate, {baseId, visitDate});
    if (visits.isEmpty()) {
        const QString newest = QStringLiteral("SELECT * FROM VISIT_INFO WHERE BASE_ID = ? ORDER BY VISIT_DATE DESC");
        qDebug().noquote() << newest;
        visits = QueryVisits(newest, {baseId});
    }
    return visits.value(0);
}

QStringList PatientInfoLines(const PATIENT_INFO& patient, const PatientVisit& visit, const QDate& visitDay)
{
    const QString close = QStringLiteral("%1: %2");
    const QString wide = QStringLiteral("%1:   %2");
    // An age that AgeOnVisit cannot give leaves the value after the Age label empty.
    const std::optional<int> age = AgeOnVisit(patient.BIRTHDAY, visitDay);
    return {
        close.arg(QObject::tr("Name"), patient.NAME),
        wide.arg(QObject::tr("Sex"), SexText(patient.GENDER)),
        wide.arg(QObject::tr("Age"), age ? QString::number(*age) : QString()),
        QStringLiteral("%1:   %2 cm").arg(QObject::tr("Height")).arg(visit.HEIGHT),
        QStringLiteral("%1:   %2 kg").arg(QObject::tr("Weight")).arg(visit.WEIGHT),
        close.arg(QObject::tr("ID"), visit.ID),
        close.arg(QObject::tr("Department"), visit.DEPARTMENT),
        close.arg(QObject::tr("Bed No."), visit.BED),
        close.arg(QObject::tr("IDCard"), patient.IDCARD),
        close.arg(QObject::tr("Tel"), patient.PHONE),
        wide.arg(QObject::tr("Smoke state"), SmokingText(visit.SMOKING)),
    };
}

QVector<QRect> PatientInfoCells(const QRectF& rect)
{
    // Example: a 600 by 100 rectangle gives rows of 20 and columns of 200. Cell 0 is the
    // full-width row 0, cells 1 to 9 fill rows 1 to 3 three at a time, and cell 10 is column 0 of
    // row 4 at y 80. That makes eleven cells.
    const int rowHeight = int(rect.height()) / PatientRows;
    const int columnWidth = int(rect.width()) / PatientColumns;
    QVector<QRect> cells{QRect(int(rect.x()), int(rect.y()), int(rect.width()), rowHeight)};
    for (int row = 1; row < PatientRows; ++row) {
        const int columns = row == PatientRows - 1 ? 1 : PatientColumns;
        for (int column = 0; column < columns; ++column) {
            cells.append(QRect(int(column * columnWidth + rect.x()), int(row * rowHeight + rect.y()), columnWidth,
                               rowHeight));
        }
    }
    return cells;
}

void DrawPatientInfo(QPainter& painter, const QRectF& rect, int pointSize, const QString& baseId,
                     const QString& visitDate)
{
    painter.setFont(QFont(QLatin1String(ReportFontFamily), pointSize));
    const QStringList lines =
        PatientInfoLines(PatientOfId(baseId), ReportVisit(baseId, visitDate), VisitDateOf(visitDate));
    const QVector<QRect> cells = PatientInfoCells(rect);
    // PatientInfoLines gives eleven lines and PatientInfoCells eleven cells, so at(i) stays in
    // range.
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(cells.at(i), Qt::AlignLeft | Qt::AlignTop, lines.at(i));

    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    const qreal bottom = rect.y() + rect.height();
    painter.drawLine(QPointF(rect.x(), bottom), QPointF(rect.x() + rect.width(), bottom));
}

void DrawPageFooter(QPainter& painter, int page, int /*pageCount*/, const QRect& rect, const QString& footer)
{
    painter.setFont(QFont(QLatin1String(ReportFontFamily), ReportFooterPointSize));
    // Example: a rect with top 900 and bottom 949 gives middle 900 + 50/2 = 925. The line is drawn
    // there and both texts start below it, in the lower half.
    const int middle = rect.top() + (rect.bottom() - rect.top() + 1) / 2;
    painter.drawLine(rect.left(), middle, rect.right(), middle);
    const QRect textRect(QPoint(rect.left(), middle), rect.bottomRight());
    // The print time is taken on each call, in a fixed format rather than in the interface locale.
    const QString printTime = Now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop,
                     QStringLiteral("%1 %2 %3").arg(footer, QObject::tr("Print time"), printTime));
    // The page number shares textRect with the centred footer, so a long footer can reach under
    // it.
    painter.drawText(textRect, Qt::AlignRight | Qt::AlignTop, QStringLiteral("-%1-").arg(page));
}
