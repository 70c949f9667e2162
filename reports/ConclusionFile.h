#pragma once

#include <QString>

// "conclusion.ini" in a visit folder: "mainreport/conclusion" holds the main
// report's conclusion, "tend/conclusion" and "tend/conclusionfontsize" the
// trend chart's. A missing file reads as empty.

constexpr char ConclusionFileName[] = "conclusion.ini";
constexpr char MainConclusionKey[] = "mainreport/conclusion";

// Empty when VisitFolderPath has no folder for the id and date.
QString ConclusionFilePath(const QString& baseId, const QString& visitDate);

// True when the id and date name a visit whose conclusions can be kept: a
// patient id that names a case folder and a valid "yyyy-MM-dd" date.
bool HasConclusionFile(const QString& baseId, const QString& visitDate);

// The main report's conclusion of the visit; empty when none is stored.
QString ReadMainConclusion(const QString& baseId, const QString& visitDate);

enum class ConclusionSave {
    Saved,
    NoVisit,    // no usable patient id, or a date that is not "yyyy-MM-dd": nothing written
    NotWritten  // the file could not be written (the visit folder is never created)
};

// Stores text as the visit's main report conclusion; the file's other keys stay.
ConclusionSave SaveMainConclusion(const QString& baseId, const QString& visitDate, const QString& text);

// What the main report prints for the visit in focus: the stored conclusion,
// or else the automatic interpretation, which is then stored for next time.
// Empty, and nothing touched, when the case names no visit.
QString MainReportConclusion();

// The point size a trend conclusion has when none in 1..127 is stored.
constexpr qint8 DefaultTrendConclusionFontSize = 12;

struct TrendConclusion {
    QString text;
    qint8 fontSize = DefaultTrendConclusionFontSize;
};

// The visit's trend conclusion; a missing file or key gives the defaults, a
// point size outside 1..127 the default size.
TrendConclusion ReadTrendConclusion(const QString& baseId, const QString& visitDate);

// Stores the visit's trend conclusion and its point size; the other keys stay.
ConclusionSave SaveTrendConclusion(const QString& baseId, const QString& visitDate,
                                   const TrendConclusion& conclusion);
