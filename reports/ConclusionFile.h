#pragma once

#include <QString>

// "conclusion.ini" in a visit folder: "mainreport/conclusion" holds the main
// report's conclusion, "tend/conclusion" and "tend/conclusionfontsize" the
// trend chart's. A missing file reads as empty.

constexpr char ConclusionFileName[] = "conclusion.ini";
constexpr char MainConclusionKey[] = "mainreport/conclusion";

QString ConclusionFilePath(const QString& baseId, const QString& visitDate);

// The main report's conclusion of the visit; empty when none is stored.
QString ReadMainConclusion(const QString& baseId, const QString& visitDate);

enum class ConclusionSave {
    Saved,
    NoVisit,    // no patient id, or a date that is not "yyyy-MM-dd": nothing written
    NotWritten  // the file could not be written (the visit folder is never created)
};

// Stores text as the visit's main report conclusion; the file's other keys stay.
ConclusionSave SaveMainConclusion(const QString& baseId, const QString& visitDate, const QString& text);
