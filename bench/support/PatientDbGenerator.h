#pragma once

#include <QDate>
#include <QString>

// A patient database of the given size in a Data.db, written straight through
// the SQLite C API: patient i has the id PatientIdText(i), the name
// "Patient <i>", the birthday 1970-06-15 and, when i is even, a detail row.
struct GeneratedPatients {
    int patientCount = 100000;
    // Visit cards per patient, dated over the three years that end on lastVisitDay,
    // each patient's on different days.
    int visitsPerPatient = 0;
    QDate lastVisitDay;
};

// Creates the tables of the program (CreatePatientTables) and fills them.
void GeneratePatientDatabase(const QString& databasePath, const GeneratedPatients& data);
