#pragma once

#include <QDate>
#include <QString>

#include "app/CaseInfo.h"
#include "app/PatientDatabase.h"

// What the case in focus takes from a chosen patient and visit date.

// Height and weight of a patient on a visit date, and where they came from.
struct VisitMeasures {
    enum class Source {
        None,       // no visit card and no result file of that date: 0 and 0
        VisitCard,  // the date's VISIT_INFO row
        TestFile    // the first result file below the visit folder
    };
    qint16 height = 0;  // cm
    qint16 weight = 0;  // kg
    Source source = Source::None;
};

// The visit card of that date, else the first "*.xml" file below the visit
// folder that can be read, else nothing. A date that is not "yyyy-MM-dd" (the "--" of a
// patient without tests) or an empty id has nothing.
VisitMeasures MeasuresOfVisit(const QString& baseId, const QString& date);

// "%1cm %2kg", in square brackets when taken from a test file; empty without measures.
QString MeasuresTitle(const VisitMeasures& measures);

// Writes the patient's id, name, sex and standard into focus.
void SetCasePatient(CASE_INFO& focus, const PATIENT_INFO& patient);

// Makes the visit of date (its "yyyy-MM-dd", or "--" for a patient without
// tests) the one in focus: the date, the age on that day of the patient born
// on birthday (AgeOnVisit; 0 for an invalid birthday) and the measures of
// MeasuresOfVisit for the patient in focus, which it returns.
VisitMeasures SetCaseVisit(CASE_INFO& focus, const QDate& birthday, const QString& date);
