/*
 * Builds the SQL statements and bound values for the patient list. PeriodQuery and SearchQuery
 * select whole BASE_PATIENT_INFO rows ordered by BASE_ID, and PatientIdQuery or PatientNameQuery
 * wrap such a statement to pick one column. Each text and date goes in as a ? placeholder, with
 * its value at the same position in values. The order in which conditions are appended must
 * therefore match the order of their values.
 */
#include "patients/PatientQueries.h"

#include <QStringList>

namespace {

const QString WholeRows = QStringLiteral("SELECT * FROM BASE_PATIENT_INFO");
const QString ById = QStringLiteral(" ORDER BY BASE_ID");

QString DateText(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// "%text%" for a LIKE with "/" as its escape character.
QString ContainsPattern(const QString& text)
{
    return QLatin1Char('%') + EscapeLikeText(text) + QLatin1Char('%');
}

QString ContainsCondition(const QString& column)
{
    return column + QStringLiteral(" LIKE ? ESCAPE '/'");
}

// Patients with at least one visit meeting the condition.
QString HasVisitCondition(const QString& visitCondition)
{
    return QStringLiteral("BASE_ID IN (SELECT BASE_ID FROM VISIT_INFO WHERE %1)").arg(visitCondition);
}

const QString VisitDateBetween = QStringLiteral("VISIT_DATE BETWEEN ? AND ?");

}  // namespace

DateRange PeriodRange(int period, const QDate& today)
{
    switch (period) {
    case PeriodDay:
        return {today, today};
    case PeriodWeek: {
        // dayOfWeek runs from 1 for Monday to 7 for Sunday, so % 7 steps back to the last Sunday.
        // A Wednesday (3) goes back 3 days, and a Sunday (7) stays put.
        const QDate sunday = today.addDays(-(today.dayOfWeek() % 7));
        return {sunday, sunday.addDays(6)};
    }
    case PeriodMonth: {
        const QDate first(today.year(), today.month(), 1);
        // One month on, minus a day, is the month's last day whatever its length, February
        // included.
        return {first, first.addMonths(1).addDays(-1)};
    }
    default:
        return {};
    }
}

PatientQuery PeriodQuery(int period, const QDate& today)
{
    if (period == PeriodAll)
        return {WholeRows + ById, {}};
    const DateRange range = PeriodRange(period, today);
    // An unknown period has invalid dates and yields the empty query, which selects nothing.
    if (!range.first.isValid())
        return {};
    return {WholeRows + QStringLiteral(" WHERE ") + HasVisitCondition(VisitDateBetween) + ById,
            {DateText(range.first), DateText(range.last)}};
}

PatientQuery SearchQuery(const SearchCriteria& criteria)
{
    // The list starts non-empty, so the AND join always forms a valid WHERE; rows without an id
    // are left out.
    QStringList conditions{QStringLiteral("BASE_ID IS NOT NULL")};
    QVariantList values;
    if (!criteria.visitId.isEmpty()) {
        conditions << HasVisitCondition(ContainsCondition(QStringLiteral("ID")));
        values << ContainsPattern(criteria.visitId);
    }
    if (!criteria.name.isEmpty()) {
        conditions << ContainsCondition(QStringLiteral("NAME"));
        values << ContainsPattern(criteria.name);
    }
    if (criteria.sex == 0 || criteria.sex == 1) {
        conditions << QStringLiteral("GENDER = ?");
        values << criteria.sex;
    }
    // Unlike the optional criteria, the birthday range is always applied.
    conditions << QStringLiteral("BIRTHDAY BETWEEN ? AND ?");
    values << DateText(criteria.birthday.first) << DateText(criteria.birthday.last);
    if (criteria.nation >= 0 && criteria.nation <= 8) {
        conditions << QStringLiteral("NATION = ?");
        values << criteria.nation;
    }
    // With an ID card text the visit date range is dropped entirely; without one, the patient
    // needs a visit dated in the range.
    if (!criteria.idCard.isEmpty()) {
        conditions << ContainsCondition(QStringLiteral("IDCARD"));
        values << ContainsPattern(criteria.idCard);
    } else {
        conditions << HasVisitCondition(VisitDateBetween);
        values << DateText(criteria.visits.first) << DateText(criteria.visits.last);
    }
    return {WholeRows + QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND ")) + ById, values};
}

QString EscapeLikeText(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() * 2);
    for (const QChar c : text) {
        // Worked: "50%_a/b" becomes "50/%/_a//b".
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('/'))
            escaped += QLatin1Char('/');
        escaped += c;
    }
    return escaped;
}

namespace {

// The columns of a whole-row query's rows, then order.
PatientQuery ColumnsQuery(const QString& columns, const PatientQuery& query, const QString& order)
{
    if (query.statement.isEmpty())
        return {};
    // The whole-row statement becomes a subquery, and its values stay unchanged because the
    // placeholders keep their order. The outer ORDER BY is needed because SQL does not promise
    // that a subquery's order carries through.
    return {QStringLiteral("SELECT %1 FROM (%2)").arg(columns, query.statement) + order, query.values};
}

}  // namespace

PatientQuery PatientIdQuery(const PatientQuery& query)
{
    return ColumnsQuery(QStringLiteral("BASE_ID"), query, ById);
}

PatientQuery PatientNameQuery(const PatientQuery& query)
{
    // With no outer ORDER BY, names come back in whatever order the database returns them.
    return ColumnsQuery(QStringLiteral("NAME"), query, QString());
}
