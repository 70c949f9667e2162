#include "review/TrialRanking.h"

#include "app/AppPaths.h"
#include "app/ResultFileReader.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

constexpr int IgnoredColour = 8;

QSet<QString> RankedNames(RankingKind kind, const QString& path)
{
    QSet<QString> names;
    for (const DATAORDERINFO& entry : ReadRanking(kind, path))
        names.insert(entry.fileName);
    return names;
}

QSet<QString> CurveFileNames(const QString& folder)
{
    QStringList files;
    ListFilesRecursive(folder, QStringList{QStringLiteral("*.dt")}, files);
    QSet<QString> names;
    for (const QString& file : qAsConst(files))
        names.insert(QFileInfo(file).baseName());
    return names;
}

float RankKey(RankingKind kind, const TRIAL_INFO& trial)
{
    return RankingKey(kind, RankingEntry(trial.name, trial.ignore, trial.values));
}

}  // namespace

TrialList LoadTrials(const QString& folder, RankingKind kind)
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
    ReadIgnoreFlags(kind, ResultIniPath(folder), trials);
    return trials;
}

void ReadIgnoreFlags(RankingKind kind, const QString& path, TrialList& trials)
{
    for (const DATAORDERINFO& entry : ReadRanking(kind, path)) {
        const auto trial = std::find_if(trials.begin(), trials.end(),
                                        [&](const TRIAL_INFO& t) { return t.name == entry.fileName; });
        if (trial != trials.end())
            trial->ignore = entry.ignore;
    }
}

bool IsResultIniStale(const QString& folder, RankingKind kind)
{
    return RankedNames(kind, ResultIniPath(folder)) != CurveFileNames(folder);
}

bool WriteResultIni(RankingKind kind, const TrialList& trials, const QString& path)
{
    QList<DATAORDERINFO> entries;
    entries.reserve(trials.size());
    for (const TRIAL_INFO& trial : trials)
        entries.append(RankingEntry(trial.name, trial.ignore, trial.values));
    return WriteRanking(kind, entries, path);
}

TrialList OrderTrialsByResultIni(RankingKind kind, const QString& path, const TrialList& trials)
{
    TrialList ordered;
    for (const DATAORDERINFO& entry : ReadRanking(kind, path)) {
        const auto trial = std::find_if(trials.begin(), trials.end(),
                                        [&](const TRIAL_INFO& t) { return t.name == entry.fileName; });
        if (trial == trials.end())
            continue;
        ordered.append(*trial);
        ordered.last().ignore = entry.ignore;
    }
    return ordered;
}

void RankTrials(const QString& folder, RankingKind kind, TrialList& trials)
{
    const QString path = ResultIniPath(folder);
    if (!IsResultIniStale(folder, kind)) {
        trials = OrderTrialsByResultIni(kind, path, trials);
        return;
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
