#pragma once

#include <QString>

#include "app/PatientDatabase.h"

// The rows of a patient in BASE_PATIENT_INFO and DETAIL_PATIENT_INFO, and the
// patient's case folder.

// Which part of a new patient's save failed: the patient (a row, the
// database or the final commit) or the first visit card. Either way nothing
// is stored.
enum class NewPatientFailure { None, Patient, Visit };

// Stores the base and detail rows and the first visit card, dated today, in
// one transaction under the next free id, which it takes inside that
// transaction: patient.BASE_ID and the visit's BASE_ID and VISIT_DATE are set
// to what is stored. On failure nothing is stored and *error holds the reason.
NewPatientFailure InsertNewPatient(PATIENT_INFO& patient, PatientVisit& visit, QString* error);

// Updates both rows of the patient in one transaction (MEDICALCARD stays as
// stored); a missing detail row is inserted. False for a patient without a
// base row.
bool UpdatePatient(const PATIENT_INFO& patient, QString* error);

// True when a modification changes nothing: every field but BASE_ID and
// MEDICALCARD is equal, texts exactly.
bool IsSamePatientInfo(const PATIENT_INFO& a, const PATIENT_INFO& b);

// Deletes the patient's base, detail and visit rows in one transaction; logs
// "deleted visit!" when done.
bool DeletePatientRows(const QString& baseId, QString* error);

// Moves case/<baseId> aside to DeletedCaseFolderPath. True when the patient
// has no folder or it was moved; *target is where it goes.
bool MoveCaseFolderAside(const QString& baseId, QString* target);
