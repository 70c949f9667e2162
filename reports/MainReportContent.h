#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include "app/AppSettings.h"

class IniFile;

// What the main test report prints, read from the visit's files.

// The report's sections in printing order.
enum MainReportSection {
    SectionConclusion = 0,
    SectionFvcPre = 1,
    SectionFvcAfter = 2,
    SectionVcPre = 3,
    SectionVcAfter = 4,
    SectionMvvPre = 5,
    SectionMvvAfter = 6,
    SectionMv = 7,
};

// The sections of a visit: the conclusion, then each test kind and phase
// with a ".dt" file in or below its folder (fvc/pre, fvc/after, vc/pre,
// vc/after, mvv/pre, mvv/after, and anything under mv), in that order.
QList<int> CollectSections(const QString& visitFolder);

// The eight rows of the parameter table: FVC, FEV1, FEV1/FVC, PEF, FEF25,
// FEF50, FEF75, FEF2575 with their units.
QList<PRINT_PARAM> GetDefaultPrintParams();

// The "printcolumn" array of the settings (LoadAppSettings), read now.
QStringList ReadPrintColumnList();

// One column of report values: for each table row, the value of the group's
// key named like the parameter without "/" in the report-values file; empty
// where there is none.
QStringList ReadPrintValues(const IniFile& printValues, const QString& group);

// The header of a table column: the translation of a known column name
// ("Param", "Unit", "Pred.", "Best", ...), else the name itself.
QString PrintColumnHeader(const QString& column);

// The whole table, column by column, header first: "Param", "Unit", then
// one column per entry of columns.
QVector<QStringList> MainReportTable(const QString& printValuesPath, const QStringList& columns);
