#pragma once

#include "app/CaseInfo.h"
#include "review/ParamTableInfo.h"

// The CSV export of a parameter table: the patient's header, the reference
// rows (predicted, best, percent of predicted and, after medication, the
// change) and one row per trial. Every cell is followed by ","; lines end in
// "\r\n". The name cell is always quoted, any other cell when it holds ",",
// a quote or a line break; a text a spreadsheet would evaluate as a formula
// starts with "'".

// What one export writes, taken from the table.
struct CsvTable {
    CASE_INFO patient;        // name, sex, age, height, weight, standard
    QString visitDate;        // the table's own visit
    qint16 medication = MedicationBefore;
    PARAM_VALUES predicted;
    PARAM_VALUES bestPre;
    PARAM_VALUES bestAfter;
    PARAM_VALUES percentPre;
    PARAM_VALUES percentAfter;
    PARAM_VALUES changePercent;
    TrialList trials;         // the trials of the table's medication, in table order
};

// True when a table of the kind and medication has an export: FVC before or
// after medication, the other kinds before medication only.
bool HasCsvExport(TableKind kind, qint16 medication);

// The block of one export; empty when there is none for the kind and medication.
QString CsvBlock(TableKind kind, const CsvTable& table);

// Appends the block in UTF-8 to the file, which starts with the byte-order
// mark when it is new or empty. The file is rewritten whole, so a failure
// leaves it as it was. False when it could not be read or written.
bool AppendCsvFile(const QString& path, const QString& block);
