#pragma once

#include <QList>
#include <QString>

#include "app/PatientDatabase.h"

// Visit cards: the rows of VISIT_INFO, one per patient and day.

// The visit cards of a patient, newest first.
QList<PatientVisit> VisitsOfPatient(const QString& baseId);
// The visit cards of a patient dated date.
QList<PatientVisit> VisitsOfDay(const QString& baseId, const QString& date);

// Inserts the card dated today (its VISIT_DATE is set) in the transaction.
bool InsertVisitIn(PatientDbTransaction& transaction, PatientVisit& visit);
// The same in a transaction of its own; false with the driver's reason in *error.
bool InsertVisit(PatientVisit& visit, QString* error);
// Writes every field but BASE_ID and VISIT_DATE over the card of that patient and day.
bool UpdateVisit(const PatientVisit& visit, QString* error);
// Deletes the patient's cards of the day; logs "deleted visit!" when done.
bool DeleteVisit(const QString& baseId, const QString& date, QString* error);

// True when the form would change nothing of the stored card (every field but
// BASE_ID and VISIT_DATE, texts exactly). Each differing item but DISEASE
// writes a debug line naming it.
bool IsSameVisit(const PatientVisit& form, const PatientVisit& stored);

// The translated messages of the height and weight check.
struct MeasureTexts {
    QString heightMissing;
    QString weightMissing;
    QString heightRange;
    QString weightRange;
};
// What is wrong with the typed height and weight (whole centimetres and
// kilograms, 10 to 300 each), or an empty text. Both missing give both
// messages on two lines.
QString HeightWeightProblem(const QString& height, const QString& weight, const MeasureTexts& texts);

// Body surface area (m²) and body-mass index of the typed height (cm) and
// weight (kg), two decimals each; both empty when either text is empty, the
// index empty when the height is 0.
struct BodyMeasures {
    QString bsa;
    QString bmi;
};
BodyMeasures BodyMeasuresText(const QString& height, const QString& weight);
