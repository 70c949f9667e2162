#pragma once

#include <QString>

// Commands that make or read a patient's files first make sure the patient's
// id can name its case folder (PatientFolderPath). A patient whose id cannot
// is still listed, but such commands make nothing for it.

// True when the record names a patient: its id or its name is set. The empty
// record the patient list reports names none.
bool NamesPatient(const QString& baseId, const QString& name);

// True when the id names a case folder. Otherwise tells the user "This
// patient's record cannot be used: its id is not a valid folder name." and
// returns false.
bool CheckPatientId(const QString& baseId);

// For commands that also run without a patient: true when the record names no
// patient or its id names a case folder; otherwise as CheckPatientId.
bool CheckNamedPatientId(const QString& baseId, const QString& name);
