#pragma once

#include "app/RankingFile.h"
#include "review/ParamTableInfo.h"

#include <QSet>
#include <QStringList>
#include <QVector>

// The trials of one test folder and their ranking through the folder's
// result.ini, which the curve views write when the user ignores, re-admits,
// deletes or promotes a curve.

// The trials of a test folder and the stems of its curve files.
struct TestFolderTrials {
    TrialList trials;          // oldest first, none ignored yet
    QSet<QString> curveNames;  // the ".dt" files at any depth
    QStringList unreadable;    // paths of the test files that could not be read, sorted
    QList<DATAORDERINFO> ranking;  // the ranking file's list of the kind asked for
};

// A trial per result file below folder, oldest first; columns run from
// ColFirstTrial in that order. A slot the result file does not carry holds
// "--". A result file that cannot be read keeps its trial, not readable,
// with every value "--" and no test time (so it comes first). unreadable
// names such result files, the curve files that cannot be read, and the
// missing file of a test (the ".xml" and ".dt" of one stem in one folder)
// that has only the other, and the ranking file when it is there but cannot
// be read (it then counts as empty). Files are read through DataFile, which
// refuses what is not a regular file within its bound.
// The ranking is the list of rankingKind in the folder's ranking file.
TestFolderTrials LoadTrials(const QString& folder, RankingKind rankingKind = RankingKind::None);

// The same for several folders, in their order, each with the ranking of the
// kind at its place in rankingKinds; their files are read concurrently
// when there are enough of them.
QVector<TestFolderTrials> LoadTrials(const QStringList& folders, const QVector<RankingKind>& rankingKinds);

// The line that names the unreadable test files of a visit, relative to its
// folder: empty when there are none.
QString UnreadableFilesText(const QString& visitFolder, const QStringList& paths);

// True when the ranking file's list for the kind does not name exactly the
// folder's curve files (any depth; names compared case-sensitively, order and
// duplicates aside). A missing file is stale when there are curve files.
bool IsResultIniStale(const QString& folder, RankingKind kind);

// Writes the kind's list from trials, in their order, with their ignore flags
// and ranking values. False when the file could not be written.
bool WriteResultIni(RankingKind kind, const TrialList& trials, const QString& path);

// Ranks the trials of folder with the ignore flags of its ranking file's
// list, as LoadTrials read it, judged stale against the folder's curveNames as
// LoadTrials found them. A stale file is replaced by the trials sorted by the
// kind's key, largest first (equal keys keep their order), with the flags it
// held for them; otherwise the file's order and flags win, and trials it does
// not list are left out.
void RankTrials(const QString& folder, RankingKind kind, const QList<DATAORDERINFO>& ranking,
                const QSet<QString>& curveNames, TrialList& trials);

// Ranks the trials of folder as a parameter table showing them does
// (LoadTrials, then RankTrials), so that the ranking file is current then and
// the table writes nothing; what was read is not handed to the curve views.
// For a thread that may wait on the disk.
void RankFolder(const QString& folder, RankingKind kind);

// The curve colour (index into CurveColors) of each ranked trial, in list
// order: accepted trials take 0 to 7 by rank, a ninth and later accepted
// trial and every ignored one take 8, the grey of ignored curves.
QVector<int> TrialColourIndices(const TrialList& ranked);
