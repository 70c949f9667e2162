#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>

// A statement selecting whole BASE_PATIENT_INFO rows (every column in table
// order, as QueryPatients reads them), ordered by BASE_ID, with the values of
// its placeholders in order. An empty statement selects nothing.
struct PatientQuery {
    QString statement;
    QVariantList values;
};

// The visit periods of the patient list, by their button ids.
enum VisitPeriod { PeriodDay = 0, PeriodWeek = 1, PeriodMonth = 2, PeriodAll = 3 };

// First and last day of a period around today: the day itself, its week from
// Sunday to Saturday, or its calendar month. Invalid dates for All or an
// unknown period.
struct DateRange {
    QDate first;
    QDate last;
};
DateRange PeriodRange(int period, const QDate& today);

// The patients with a visit dated in the period (both ends included), every
// patient for All; an empty query for an id outside 0 to 3.
PatientQuery PeriodQuery(int period, const QDate& today);

// The criteria of the search dialog.
struct SearchCriteria {
    QString visitId;  // contained in one of the patient's visit IDs
    QString name;     // contained in NAME
    int sex = -1;     // 0 or 1; anything else: either
    DateRange birthday;
    int nation = 9;   // 0 to 8; anything else: any
    QString idCard;   // contained in IDCARD; when given, the visit dates do not count
    DateRange visits; // a visit dated in it
};

// The search as one query, conditions joined with AND in the order of the
// criteria; contained texts are matched literally (see EscapeLikeText).
PatientQuery SearchQuery(const SearchCriteria& criteria);

// The text with "/" put before every "%", "_" and "/", for a LIKE that names
// "/" as its escape character.
QString EscapeLikeText(const QString& text);

// The BASE_ID column of a whole-row query's rows, in the same order.
PatientQuery PatientIdQuery(const PatientQuery& query);
// The NAME column of a whole-row query's rows, in no particular order.
PatientQuery PatientNameQuery(const PatientQuery& query);
