#pragma once

#include "app/FileVersion.h"

#include <QList>
#include <QString>

struct PARAM_VALUES;

// A test folder's ranking file "result.ini": one INI array per test kind
// ("FVCList", "VCList", "MVVList", "MVList"), entries best first, each with
// "filename", "ignore" and the kind's value keys. Writers rewrite only their
// own kind's array; entries above its size stay unread. An entry whose
// filename is not a plain file name (IsPlainFileName) is neither read nor
// written.

enum class RankingKind { None, Fvc, Vc, Mvv, Mv };

// Chart types 3 and 8 rank FVC tests, 5 VC, 7 MVV, 10 MV; others have no list.
RankingKind RankingKindOfChart(int chartType);
// Test kind codes 1 (FVC), 2 (VC), 4 (MVV), 8 (MV); others have no list.
RankingKind RankingKindOfTest(int testKind);

// One entry of a ranking.
struct DATAORDERINFO {
    QString fileName;  // the test's file stem
    bool ignore = false;
    QString FVC;
    QString FEV1;
    QString VC;
    QString MVV;
    QString MV;
};

// "<folder>/result.ini"; empty for an empty folder, so nothing is ever read
// from or written to the working directory.
QString ResultIniPath(const QString& folder);

// The kind's entries in file order; empty for a missing file, a kind without
// a list or an empty path. version, when given, receives the version of the
// file read (size -1 when none was); readError why a file that is there
// could not be read (it then reads as empty).
QList<DATAORDERINFO> ReadRanking(RankingKind kind, const QString& path, FileVersion* version = nullptr,
                                 QString* readError = nullptr);

// Replaces the kind's array with entries; other arrays stay. Writes nothing
// for a kind without a list or an empty path. False when the file could not
// be written.
bool WriteRanking(RankingKind kind, const QList<DATAORDERINFO>& entries, const QString& path);

// The value the kind ranks by, larger first: FVC + FEV1 summed in single
// precision, or VC, MVV, MV. Text that is not a number counts 0.
float RankingKey(RankingKind kind, const DATAORDERINFO& entry);

// Exchange sort into descending key order: for each i, every later j swaps
// with i when its key is larger. Equal keys never swap themselves, but the
// sort is not stable. A kind without a list leaves the order as it is.
void SortRanking(RankingKind kind, QList<DATAORDERINFO>& entries);

// An entry of a test with the ranking values taken from its parameter slots.
DATAORDERINFO RankingEntry(const QString& fileName, bool ignore, const PARAM_VALUES& values);

// A kind's list as read from a ranking file.
struct RankingRead {
    RankingKind kind = RankingKind::None;
    QList<DATAORDERINFO> entries;
};
// The ranking files a visit's parameter table read, by path, for its views.
HandedReads<RankingRead>& HandedRankings();

// The curve views' form: empties entries, then reads the chart type's list,
// or takes it from HandedRankings when it was handed over in the version on
// disk.
void ReadResultIni(int chartType, const QString& path, QList<DATAORDERINFO>& entries);
