/*
 * Fills the case in focus from a chosen patient and visit date. SetCasePatient must run first,
 * because SetCaseVisit looks up the measures under focus.baseId. SetCaseVisit then writes the
 * date, the age and the measures, and returns the measures. MeasuresTitle turns those measures
 * into a title. The day's visit card is preferred to any result file.
 */
#include "patients/CaseFocus.h"

#include "app/AppPaths.h"
#include "app/ResultFileReader.h"
#include "patients/VisitRecords.h"

#include <QStringList>

#include <limits>

namespace {

// Saturates instead of wrapping: 40000 becomes 32767 and -40000 becomes -32768.
qint16 Measure(int value)
{
    return qint16(qBound<int>(std::numeric_limits<qint16>::min(), value, std::numeric_limits<qint16>::max()));
}

}  // namespace

VisitMeasures MeasuresOfVisit(const QString& baseId, const QString& date)
{
    if (baseId.isEmpty() || !VisitDateOf(date).isValid())
        return {};
    const QList<PatientVisit> cards = VisitsOfDay(baseId, date);
    // When the day has several cards, only the first one counts.
    if (!cards.isEmpty())
        return {Measure(cards.first().HEIGHT), Measure(cards.first().WEIGHT), VisitMeasures::Source::VisitCard};
    QStringList resultFiles;
    ListFilesRecursive(VisitFolderPath(baseId, date), {QStringLiteral("*.xml")}, resultFiles);
    // Files are tried in the order ListFilesRecursive lists them. An unreadable file is skipped,
    // and the first readable one ends the search.
    for (const QString& path : qAsConst(resultFiles)) {
        XML_INFO result;
        if (ReadResultXmlFile(path, result))
            return {result.height, result.weight, VisitMeasures::Source::TestFile};
    }
    return {};
}

QString MeasuresTitle(const VisitMeasures& measures)
{
    const QString title = QStringLiteral("%1cm %2kg").arg(measures.height).arg(measures.weight);
    switch (measures.source) {
    case VisitMeasures::Source::VisitCard: return title;
    case VisitMeasures::Source::TestFile: return QLatin1Char('[') + title + QLatin1Char(']');
    case VisitMeasures::Source::None: break;
    }
    // Only Source::None gets here, which gives an empty title.
    return QString();
}

void SetCasePatient(CASE_INFO& focus, const PATIENT_INFO& patient)
{
    focus.baseId = patient.BASE_ID;
    focus.name = patient.NAME;
    focus.sex = patient.GENDER;
    focus.standard = patient.STANDARD;
}

VisitMeasures SetCaseVisit(CASE_INFO& focus, const QDate& birthday, const QString& date)
{
    focus.visitDate = date;
    // When AgeOnVisit has no age, the case gets 0.
    focus.age = quint8(AgeOnVisit(birthday, VisitDateOf(date)).value_or(0));
    const VisitMeasures measures = MeasuresOfVisit(focus.baseId, date);
    focus.height = measures.height;
    focus.weight = measures.weight;
    return measures;
}
