#pragma once

#include "app/ParamValues.h"

#include <QList>
#include <QString>

// What a parameter table shows.
struct PARAM_TABLE_INFO {
    quint16 kinds = 0;       // test kinds, a mask of TableKind bits
    QString caseFolder;      // the visit folder holding fvc/pre, fvc/after, vc/pre, mvv/pre, mv/pre
    quint32 columnFlags = 0; // ColumnFlag bits
    qint16 medication = 16;  // MedicationBefore, MedicationAfter, or 0 for both (no trial columns)
};

// Test kinds of a table; also the kind codes of the ranking lists.
enum TableKind : quint16 { KindFvc = 1, KindVc = 2, KindMvv = 4, KindMv = 8 };

constexpr qint16 MedicationBefore = 16;
constexpr qint16 MedicationAfter = 32;

// Bits of the column-flag word. Param, Unit and Predict always show; the six
// top-trial columns always hide; other bits have no effect.
enum ColumnFlag : quint32 {
    FlagBest = 0x08,
    FlagPercent = 0x10,
    FlagBestAfter = 0x20,
    FlagPercentAfter = 0x40,
    FlagChange = 0x80,
    FlagTrialColumns = 0x4000
};

// The flag words the callers pass.
constexpr quint32 FlagsResultBefore = 0x401F;  // result windows, before medication
constexpr quint32 FlagsResultAfter = 0x40FF;   // FVC result window, after medication
constexpr quint32 FlagsCasePage = 255;         // case page: the value columns, no trials
constexpr quint32 FlagsDownload = 0x4007;      // download dialog: trials only

// Model columns of the table.
enum ParamColumn : int {
    ColParam = 0,
    ColUnit = 1,
    ColPredict = 2,
    ColBest = 3,
    ColPercent = 4,
    ColBestAfter = 5,
    ColPercentAfter = 6,
    ColChange = 7,
    ColBest1 = 8,        // Best1 to Best3: 8, 9, 10
    ColBest1After = 11,  // Best1* to Best3*: 11, 12, 13
    ColFirstTrial = 14,
    TopTrialCount = 3
};

// One trial of a parameter table.
struct TRIAL_INFO {
    QString name;          // file stem of its .xml and .dt files
    PARAM_VALUES values;
    short column = 0;      // ColFirstTrial + its place in test-time order
    bool ignore = false;   // as the ranking file marks it
    QString testTime;      // "yyyy-MM-dd hh:mm:ss"
    bool readable = true;  // its result file was read; otherwise every value is "--"
};

// A trial that the best values, the top trials and the repeatability count:
// not ignored, and its result file was read.
inline bool IsGradedTrial(const TRIAL_INFO& trial)
{
    return !trial.ignore && trial.readable;
}

using TrialList = QList<TRIAL_INFO>;
