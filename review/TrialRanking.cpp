#include "review/TrialRanking.h"

#include "app/AppPaths.h"
#include "app/ResultFileReader.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

constexpr int IgnoredColour = 8;

// True unless the ranking names exactly the curve files below folder.
bool IsStale(const QList<DATAORDERINFO>& ranking, const QString& folder)
{
    QSet<QString> ranked;
    for (const DATAORDERINFO& entry : ranking)
        ranked.insert(entry.fileName);
    QStringList files;
    ListFilesRecursive(folder, QStringList{QStringLiteral("*.dt")}, files);
    QSet<QString> curves;
    for (const QString& file : qAsConst(files))
        curves.insert(QFileInfo(file).baseName());
    return ranked != curves;
}

template <typename List>
auto FindTrial(List& trials, const QString& name)
{
    return std::find_if(trials.begin(), trials.end(), [&](const TRIAL_INFO& t) { return t.name == name; });
}

float RankKey(RankingKind kind, const TRIAL_INFO& trial)
{
    return RankingKey(kind, RankingEntry(trial.name, trial.ignore, trial.values));
}

// The trials in the ranking's order with its ignore flags; trials it does not
// list are left out.
TrialList OrderedBy(const QList<DATAORDERINFO>& ranking, const TrialList& trials)
{
    TrialList ordered;
    for (const DATAORDERINFO& entry : ranking) {
        const auto trial = FindTrial(trials, entry.fileName);
        if (trial == trials.end())
            continue;
        ordered.append(*trial);
        ordered.last().ignore = entry.ignore;
    }
    return ordered;
}

}  // namespace

TrialList LoadTrials(const QString& folder)
{
    QVector<XML_INFO> results;
    ReadResultXmlFolder(folder, results, QString());
    TrialList trials;
    trials.reserve(results.size());
    for (int i = 0; i < results.size(); ++i) {
        TRIAL_INFO trial;
        trial.name = QFileInfo(results.at(i).filePath).baseName();
        trial.values = results.at(i).params;
        for (QString& text : trial.values.value) {
            if (text.isEmpty())
                text = QStringLiteral("--");
        }
        trial.column = short(ColFirstTrial + i);
        trial.testTime = results.at(i).testTime;
        trials.append(trial);
    }
    return trials;
}

bool IsResultIniStale(const QString& folder, RankingKind kind)
{
    return IsStale(ReadRanking(kind, ResultIniPath(folder)), folder);
}

bool WriteResultIni(RankingKind kind, const TrialList& trials, const QString& path)
{
    QList<DATAORDERINFO> entries;
    entries.reserve(trials.size());
    for (const TRIAL_INFO& trial : trials)
        entries.append(RankingEntry(trial.name, trial.ignore, trial.values));
    return WriteRanking(kind, entries, path);
}

void RankTrials(const QString& folder, RankingKind kind, TrialList& trials)
{
    // One read of the ranking serves the staleness test and the order.
    const QString path = ResultIniPath(folder);
    const QList<DATAORDERINFO> ranking = ReadRanking(kind, path);
    if (!IsStale(ranking, folder)) {
        trials = OrderedBy(ranking, trials);
        return;
    }
    // The flags of the trials the file lists are kept; new trials are accepted.
    for (const DATAORDERINFO& entry : ranking) {
        const auto trial = FindTrial(trials, entry.fileName);
        if (trial != trials.end())
            trial->ignore = entry.ignore;
    }
    std::stable_sort(trials.begin(), trials.end(), [kind](const TRIAL_INFO& a, const TRIAL_INFO& b) {
        return RankKey(kind, a) > RankKey(kind, b);
    });
    WriteResultIni(kind, trials, path);
}

QVector<int> TrialColourIndices(const TrialList& ranked)
{
    QVector<int> colours;
    colours.reserve(ranked.size());
    int accepted = 0;
    for (const TRIAL_INFO& trial : ranked)
        colours.append(trial.ignore ? IgnoredColour : std::min(accepted++, IgnoredColour));
    return colours;
}
