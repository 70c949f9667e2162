#pragma once

#include "review/ParamTableInfo.h"

// The grading texts of a parameter table: the repeatability of a list of
// trials and the quality of one trial.

// "Less than 3 acceptable;" with fewer than three graded trials
// (IsGradedTrial), else "FVC%1;FEV1%1;PEF%1;" with " repeatable" or
// " not repeatable" each. A parameter is repeatable when its two largest
// graded values differ by at most its tolerance, compared in whole mL (mL/s
// for PEF): 100 for all three when the largest FVC is below 1 L, else the
// larger of 150 and 5 % of the parameter's largest value.
QString RepeatabilityText(const TrialList& trials);

// Start of the test from EVOL (mL) against max(150, 5 % of FVC in whole mL,
// from the single-precision FVC, 0 when missing): "Initiation of expiration
// is explosive;" below it, "...no explosive;" from it on; nothing without an
// EVOL value. A text that is no finite number is no value.
// Then the expiration time against 6 s (age above 10) or 3 s:
// "Expiration time less than 6s;" or "Expiration time is longer than 6s;".
QString QualityText(const TRIAL_INFO& trial, float expirationSeconds, int age);

// The curve file of a trial of the table: <caseFolder>/fvc/pre/<name>.dt for
// a before-medication table, fvc/after otherwise.
QString TrialCurvePath(const PARAM_TABLE_INFO& info, const QString& name);

// The expiration time in seconds stored in a curve file of either form; 0
// for a file that cannot be read.
float ReadExpirationTime(const QString& path);
