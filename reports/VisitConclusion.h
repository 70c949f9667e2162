#pragma once

#include <QString>

#include "app/CaseInfo.h"

// The conclusions the reports print, kept in the visit's "conclusion.ini".

// "<visit folder>/conclusion.ini".
QString VisitConclusionPath(const QString& baseId, const QString& visitDate);

// True when the case names a visit whose conclusions can be kept: a patient
// id and a valid "yyyy-MM-dd" visit date.
bool HasConclusionFile(const CASE_INFO& visit);

// The conclusion of the visit of CurrentCase: the stored
// "mainreport/conclusion", or else the automatic interpretation, which is
// then stored there. Empty, and nothing touched, without a conclusion file.
QString MainReportConclusion();

// The point size a trend conclusion has when none in 1..127 is stored.
constexpr qint8 DefaultTrendConclusionFontSize = 12;

// The trend conclusion of a visit: "tend/conclusion" and its point size
// "tend/conclusionfontsize".
struct TrendConclusion {
    QString text;
    qint8 fontSize = DefaultTrendConclusionFontSize;
};

// Reads the visit's trend conclusion; a missing file or key gives the
// defaults, a point size outside 1..127 the default size.
TrendConclusion ReadTrendConclusion(const CASE_INFO& visit);

// Stores the visit's trend conclusion; false when the visit has no
// conclusion file or it could not be written.
bool WriteTrendConclusion(const CASE_INFO& visit, const TrendConclusion& conclusion);
