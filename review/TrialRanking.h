#pragma once

#include "app/RankingFile.h"
#include "review/ParamTableInfo.h"

#include <QStringList>
#include <QVector>

// The trials of one test folder and their ranking through the folder's
// result.ini, which the curve views write when the user ignores, re-admits,
// deletes or promotes a curve.

// Every result file below folder, oldest first, with the ignore flags of the
// folder's ranking file for the kind. Columns run from ColFirstTrial in that
// order. A slot the result file does not carry holds "--".
TrialList LoadTrials(const QString& folder, RankingKind kind);

// Sets the ignore flag of the first trial named by each entry of the ranking
// file; entries without a trial and trials without an entry change nothing.
void ReadIgnoreFlags(RankingKind kind, const QString& path, TrialList& trials);

// True when the ranking file's list for the kind does not name exactly the
// folder's curve files (any depth; names compared case-sensitively, order and
// duplicates aside). A missing file is stale when there are curve files.
bool IsResultIniStale(const QString& folder, RankingKind kind);

// Writes the kind's list from trials, in their order, with their ignore flags
// and ranking values. False when the file could not be written.
bool WriteResultIni(RankingKind kind, const TrialList& trials, const QString& path);

// The trials in the ranking file's order with its ignore flags; trials the
// file does not list are left out.
TrialList OrderTrialsByResultIni(RankingKind kind, const QString& path, const TrialList& trials);

// Ranks the trials of folder: a stale ranking file is replaced by the trials
// sorted by the kind's key, largest first (equal keys keep their order);
// otherwise the file's order and ignore flags win.
void RankTrials(const QString& folder, RankingKind kind, TrialList& trials);

// The curve colour (index into CurveColors) of each ranked trial, in list
// order: accepted trials take 0 to 7 by rank, a ninth and later accepted
// trial and every ignored one take 8, the grey of ignored curves.
QVector<int> TrialColourIndices(const TrialList& ranked);
