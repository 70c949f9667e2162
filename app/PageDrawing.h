#pragma once

#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

#include "app/PatientDatabase.h"

class QPainter;

// The blocks every printed report page shares, drawn in ReportFontFamily.
// Every text is cut off at the edges of its rectangle.

// Point sizes of the texts the settings dialog lets the user write.
constexpr int ReportTitlePointSize = 19;
constexpr int ReportSubtitlePointSize = 17;
constexpr int ReportFooterPointSize = 8;

// The title block: the logo in the upper left, the title centred in 19-point
// demi-bold, the subtitle (or "Analysis Report" when empty) centred at the
// bottom in 17 points.
void DrawReportTitle(const QString& title, const QString& subtitle, const QString& logoPath, const QRectF& rect,
                     QPainter& painter);

// The patient block of a patient and visit date (the patient's newest visit
// card when that day has none; the age on that day), at pointSize, with a line
// along its bottom edge.
void DrawPatientInfo(QPainter& painter, const QRectF& rect, int pointSize, const QString& baseId,
                     const QString& visitDate);

// The footer: a line across the middle of rect and below it the footer text
// with the print time centred and "-<page>-" on the right. The page count is
// not shown.
void DrawPageFooter(QPainter& painter, int page, int pageCount, const QRect& rect, const QString& footer);

// The box the logo is fitted into: the left seventh of the title rectangle and
// its upper eight tenths, whole pixels.
QRect TitleLogoBox(const QRectF& rect);

// The visit a patient block shows: the patient's visit of that date, else the
// newest, else an empty record.
PatientVisit ReportVisit(const QString& baseId, const QString& visitDate);

// The eleven lines of the patient block, in drawing order: name; sex, age
// (AgeOnVisit on the visit's day), height; weight, visit id, department; bed,
// ID card, telephone; smoking.
QStringList PatientInfoLines(const PATIENT_INFO& patient, const PatientVisit& visit, const QDate& visitDay);

// The cells the eleven lines are drawn in, in the same order: the block is
// five rows; the first line spans row 0, the others fill three columns.
QVector<QRect> PatientInfoCells(const QRectF& rect);
