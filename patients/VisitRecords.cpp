/*
 * Reads and writes visit cards in VISIT_INFO, keyed by patient id and visit date, and holds the
 * measure helpers the visit dialogs use. Both queries extend one base SELECT and bind their values
 * as parameters. Every write goes through RunTransaction, either directly or through RunAlone for
 * single statements. CardValues fixes the order of the thirteen card columns that both INSERT and
 * UPDATE depend on. IsSameVisit compares a form with a stored card field by field.
 */
#include "patients/VisitRecords.h"

#include "app/Clock.h"

#include <QDebug>

namespace {

// Ends with an open WHERE clause so that callers can append either "ORDER BY" or "AND VISIT_DATE =
// ?".
const QString PatientVisits = QStringLiteral("SELECT * FROM VISIT_INFO WHERE BASE_ID = ?");

// The order must match the INSERT column list after BASE_ID and VISIT_DATE, and the UPDATE SET
// list. Reordering one without the others writes values into the wrong columns.
QVariantList CardValues(const PatientVisit& visit)
{
    return {visit.ID, visit.HEIGHT, visit.WEIGHT, visit.VISIT_CAUSE, visit.SMOKING,
            visit.DISEASE, visit.RISK, visit.PRESCRIPTION, visit.LUNG_DISEASE, visit.OTHER_DISEASE, visit.NOTE,
            visit.DEPARTMENT, visit.BED};
}

// Wraps one statement in a transaction of its own; on failure, error receives whatever
// RunTransaction reports.
bool RunAlone(const QString& statement, const QVariantList& values, QString* error)
{
    return RunTransaction([&](PatientDbTransaction& transaction) { return transaction.exec(statement, values); }, error);
}

}  // namespace

QList<PatientVisit> VisitsOfPatient(const QString& baseId)
{
    // Dates are stored as "yyyy-MM-dd" text, which sorts the same way as the dates themselves, so
    // DESC puts the newest first.
    return QueryVisits(PatientVisits + QStringLiteral(" ORDER BY VISIT_DATE DESC"), {baseId});
}

QList<PatientVisit> VisitsOfDay(const QString& baseId, const QString& date)
{
    return QueryVisits(PatientVisits + QStringLiteral(" AND VISIT_DATE = ?"), {baseId, date});
}

bool InsertVisitIn(PatientDbTransaction& transaction, PatientVisit& visit)
{
    // The date is set on the caller's record, so after the insert visit carries the key it was
    // stored under. Two inserts on one day use the same BASE_ID and VISIT_DATE.
    visit.VISIT_DATE = Today().toString(QStringLiteral("yyyy-MM-dd"));
    return transaction.exec(
        QStringLiteral("INSERT INTO VISIT_INFO (BASE_ID, VISIT_DATE, ID, HEIGHT, WEIGHT, VISIT_CAUSE, SMOKING, "
                       "DISEASE, RISK, PRESCRIPTION, LUNG_DISEASE, OTHER_DISEASE, NOTE, DEPARTMENT, BED) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        QVariantList{visit.BASE_ID, visit.VISIT_DATE} + CardValues(visit));
}

bool InsertVisit(PatientVisit& visit, QString* error)
{
    return RunTransaction([&visit](PatientDbTransaction& transaction) { return InsertVisitIn(transaction, visit); },
                          error);
}

bool UpdateVisit(const PatientVisit& visit, QString* error)
{
    return RunAlone(QStringLiteral("UPDATE VISIT_INFO SET ID = ?, HEIGHT = ?, WEIGHT = ?, VISIT_CAUSE = ?, "
                                   "SMOKING = ?, DISEASE = ?, RISK = ?, PRESCRIPTION = ?, LUNG_DISEASE = ?, "
                                   "OTHER_DISEASE = ?, NOTE = ?, DEPARTMENT = ?, BED = ? "
                                   "WHERE BASE_ID = ? AND VISIT_DATE = ?"),
                    CardValues(visit) + QVariantList{visit.BASE_ID, visit.VISIT_DATE}, error);
}

bool DeleteVisit(const QString& baseId, const QString& date, QString* error)
{
    if (!RunAlone(QStringLiteral("DELETE FROM VISIT_INFO WHERE BASE_ID = ? AND VISIT_DATE = ?"), {baseId, date}, error))
        return false;
    qDebug() << "deleted visit!";
    return true;
}

bool IsSameVisit(const PatientVisit& form, const PatientVisit& stored)
{
    // Every check runs, with no early return, so all differing fields are logged, not only the
    // first.
    bool same = true;
    const auto check = [&same](bool equal, const QString& line) {
        if (equal)
            return;
        if (!line.isEmpty())
            qDebug().noquote() << line;
        same = false;
    };
    check(form.HEIGHT == stored.HEIGHT, QStringLiteral("HEIGHT changed"));
    check(form.SMOKING == stored.SMOKING, QStringLiteral("SMOKING changed %1 %2").arg(form.SMOKING).arg(stored.SMOKING));
    check(form.DEPARTMENT == stored.DEPARTMENT, QStringLiteral("DEPARTMENT changed"));
    check(form.BED == stored.BED, QStringLiteral("BED changed"));
    check(form.VISIT_CAUSE == stored.VISIT_CAUSE, QStringLiteral("VISIT_CAUSE changed"));
    check(form.WEIGHT == stored.WEIGHT, QStringLiteral("WEIGHT changed"));
    check(form.DISEASE == stored.DISEASE, QString());
    check(form.LUNG_DISEASE == stored.LUNG_DISEASE, QStringLiteral("LUNG_DISEASE changed"));
    check(form.NOTE == stored.NOTE, QStringLiteral("NOTE changed"));
    check(form.OTHER_DISEASE == stored.OTHER_DISEASE, QStringLiteral("OTHER_DISEASE changed"));
    check(form.PRESCRIPTION == stored.PRESCRIPTION, QStringLiteral("PRESCRIPTION changed"));
    check(form.RISK == stored.RISK, QStringLiteral("RISK changed"));
    check(form.ID == stored.ID, QStringLiteral("ID changed"));
    return same;
}

QString HeightWeightProblem(const QString& height, const QString& weight, const MeasureTexts& texts)
{
    // With height "" and weight "", the result is heightMissing, "\r\n", then weightMissing. With
    // only the weight empty, it is weightMissing alone, with no leading line break.
    if (height.isEmpty() || weight.isEmpty()) {
        QString missing;
        if (height.isEmpty())
            missing = texts.heightMissing + QStringLiteral("\r\n");
        if (weight.isEmpty())
            missing += texts.weightMissing;
        return missing;
    }
    const auto inRange = [](const QString& text) {
        // A text with a unit, such as "175cm", or a decimal reads as 0 and so fails the range.
        // "10" and "300" both pass.
        const int value = text.toInt(nullptr, 10);
        return value >= 10 && value <= 300;
    };
    // Height is checked first, so when both are out of range only the height's message is
    // returned.
    if (!inRange(height))
        return texts.heightRange;
    if (!inRange(weight))
        return texts.weightRange;
    return QString();
}

BodyMeasures BodyMeasuresText(const QString& height, const QString& weight)
{
    if (height.isEmpty() || weight.isEmpty())
        return {};
    // Unlike the range check, toFloat accepts decimals; an unparsable text gives 0.
    const double h = height.toFloat();
    const double w = weight.toFloat();
    // For example, h = 170 and w = 65 give 1.0319 + 0.8255 − 0.0698 = 1.7876, shown as "1.79".
    const float bsa = float(0.00607 * h + 0.0127 * w - 0.0698);
    BodyMeasures measures{QString::number(bsa, 'f', 2), QString()};
    if (h > 0) {
        // With the same numbers, 65 / (1.7 × 1.7) = 65 / 2.89 ≈ 22.49. The h > 0 guard avoids
        // dividing by zero, and it also leaves the index empty for a negative height.
        const float bmi = float(w / ((h / 100) * (h / 100)));
        measures.bmi = QString::number(bmi, 'f', 2);
    }
    return measures;
}
