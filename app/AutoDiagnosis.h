#pragma once

#include <QString>

#include "app/ParamValues.h"

// File name of a visit's report values, written by the parameter table.
constexpr char PrintValuesFileName[] = "~print.ini";

// The report-value file of the visit folder case/<baseId>/<visitDate>; empty
// when VisitFolderPath has no folder for them.
QString PrintValuesFilePath(const QString& baseId, const QString& visitDate);

// Text ReadPrintIniGroup gives a key the group does not have.
constexpr char NoPrintValue[] = "0";

// Reads the keys "FVC", "FEV1" and "FEV1FVC" of one group of a report-value
// file into slots 0, 1 and 2 of values; a missing key reads NoPrintValue.
// The group is found regardless of case.
void ReadPrintIniGroup(const QString& path, const QString& group, PARAM_VALUES& values);

// The interpretation of a forced test from its predicted values, best values
// and best values in percent of predicted (slots 0 FVC, 1 FEV1, 2 FEV1/FVC):
// "Normal lung volume test", or an obstructive line and a restrictive line
// joined by "\r\n". A value that is missing ("--", empty, NoPrintValue or not
// a number) leaves out what depends on it; without a predicted FVC and FEV1/FVC
// above 0 there is no text.
QString InterpretReportValues(const PARAM_VALUES& predicted, const PARAM_VALUES& best, const PARAM_VALUES& percent);

// The interpretation of the visit of CurrentCase from its report values before
// medication, or after medication when the visit has no best FVC before it.
// Empty without values.
QString AutoDiagnosis();
