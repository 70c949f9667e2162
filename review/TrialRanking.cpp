#include "review/TrialRanking.h"

#include "app/AppPaths.h"
#include "app/IndexMap.h"
#include "app/ResultFileReader.h"
#include "curves/CurveFileCache.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

constexpr int IgnoredColour = 8;
// Below these counts the work is done in turn on the calling thread.
constexpr int FewestFoldersTogether = 2;
constexpr int FewestFilesTogether = 16;

// The stems of curve files among paths.
QSet<QString> CurveNames(const QStringList& paths)
{
    QSet<QString> names;
    for (const QString& path : paths) {
        if (path.endsWith(QLatin1String(".dt"), Qt::CaseInsensitive))
            names.insert(QFileInfo(path).baseName());
    }
    return names;
}

bool HasSuffix(const QString& path, const QString& suffix)
{
    return path.endsWith(suffix, Qt::CaseInsensitive);
}

// The folder and stem of a test file.
QString TestKey(const QString& path)
{
    const QFileInfo info(path);
    return info.path() + QLatin1Char('/') + info.baseName();
}

// One test file of a folder as read: a result file's record or a curve
// file's breath, whether it could be read, and the version of the file opened.
struct TestFileRead {
    XML_INFO result;
    QVector<CURVE_POINT> samples;
    FileVersion version;
    bool read = false;
};

TestFileRead ReadTestFile(const QString& path)
{
    TestFileRead file;
    if (HasSuffix(path, QStringLiteral(".xml"))) {
        file.read = ReadResultXmlFile(path, file.result, nullptr, &file.version);
    } else {
        DtFileRead curve = ReadDtSamples(path);
        file.read = curve.read;
        file.samples = std::move(curve.samples);
        file.version = curve.version;
    }
    return file;
}

// The missing files of the tests that have only one of their two files.
QStringList MissingFiles(const QStringList& resultFiles, const QStringList& curveFiles)
{
    QSet<QString> results;
    for (const QString& path : resultFiles)
        results.insert(TestKey(path));
    QSet<QString> curves;
    QStringList missing;
    for (const QString& path : curveFiles) {
        curves.insert(TestKey(path));
        if (!results.contains(TestKey(path)))
            missing.append(TestKey(path) + QLatin1String(".xml"));
    }
    for (const QString& path : resultFiles) {
        if (!curves.contains(TestKey(path)))
            missing.append(TestKey(path) + QLatin1String(".dt"));
    }
    return missing;
}

// The test files of one folder: its result files, then its curve files; and
// its ranking.
struct FolderFiles {
    QStringList resultFiles;
    QStringList curveFiles;
    QList<DATAORDERINFO> ranking;
    FileVersion rankingVersion;
};

FolderFiles ListTestFiles(const QString& folder, RankingKind rankingKind)
{
    // One listing of every file serves the result files and the curve names.
    QStringList paths;
    ListFilesRecursive(folder, QStringList{QStringLiteral("*")}, paths);
    FolderFiles files;
    for (const QString& path : qAsConst(paths)) {
        if (HasSuffix(path, QStringLiteral(".xml")))
            files.resultFiles.append(path);
        else if (HasSuffix(path, QStringLiteral(".dt")))
            files.curveFiles.append(path);
    }
    files.ranking = ReadRanking(rankingKind, ResultIniPath(folder), &files.rankingVersion);
    return files;
}

// The trials of a folder from its files and what reading them gave, in the
// files' order.
TestFolderTrials FolderTrials(const FolderFiles& files, const TestFileRead* reads)
{
    TestFolderTrials loaded;
    loaded.ranking = files.ranking;
    loaded.curveNames = CurveNames(files.curveFiles);
    // A file that cannot be read keeps its record (the defaults), so that the
    // trials stay those of the curves.
    QVector<XML_INFO> results;
    results.reserve(files.resultFiles.size());
    QSet<QString> unread;
    for (int i = 0; i < files.resultFiles.size(); ++i) {
        const TestFileRead& read = reads[i];
        if (!read.read) {
            unread.insert(files.resultFiles.at(i));
            loaded.unreadable.append(files.resultFiles.at(i));
        }
        results.append(read.result);
    }
    SortByTestTime(results);
    loaded.trials.reserve(results.size());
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
        trial.readable = !unread.contains(results.at(i).filePath);
        loaded.trials.append(trial);
    }
    const TestFileRead* curveReads = reads + files.resultFiles.size();
    for (int i = 0; i < files.curveFiles.size(); ++i) {
        if (!curveReads[i].read)
            loaded.unreadable.append(files.curveFiles.at(i));
    }
    loaded.unreadable += MissingFiles(files.resultFiles, files.curveFiles);
    SortStringList(loaded.unreadable);
    return loaded;
}

// True unless the ranking names exactly the curve files.
bool IsStale(const QList<DATAORDERINFO>& ranking, const QSet<QString>& curveNames)
{
    QSet<QString> ranked;
    for (const DATAORDERINFO& entry : ranking)
        ranked.insert(entry.fileName);
    return ranked != curveNames;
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

// Hands what the files opened gave to the curve views of the folders, in
// place of what was handed before.
void HandToViews(const QStringList& folders, const QVector<RankingKind>& rankingKinds,
                 const QVector<FolderFiles>& listed, const QStringList& paths, QVector<TestFileRead>& reads)
{
    QHash<QString, HandedReads<RankingRead>::Entry> rankings;
    for (int i = 0; i < listed.size(); ++i) {
        if (listed.at(i).rankingVersion.size >= 0) {
            rankings.insert(ResultIniPath(folders.at(i)),
                            {listed.at(i).rankingVersion, {rankingKinds.value(i), listed.at(i).ranking}});
        }
    }
    QHash<QString, HandedReads<XML_INFO>::Entry> results;
    QHash<QString, HandedReads<QVector<CURVE_POINT>>::Entry> curves;
    for (int i = 0; i < paths.size(); ++i) {
        TestFileRead& read = reads[i];
        if (read.version.size < 0)
            continue;
        if (HasSuffix(paths.at(i), QStringLiteral(".xml")))
            results.insert(paths.at(i), {read.version, read.result});
        else
            curves.insert(paths.at(i), {read.version, std::move(read.samples)});
    }
    HandedRankings().Hand(std::move(rankings));
    HandedResults().Hand(std::move(results));
    HandedCurveSamples().Hand(std::move(curves));
}

}  // namespace

TestFolderTrials LoadTrials(const QString& folder, RankingKind rankingKind)
{
    return LoadTrials(QStringList{folder}, {rankingKind}).first();
}

QVector<TestFolderTrials> LoadTrials(const QStringList& folders, const QVector<RankingKind>& rankingKinds)
{
    // The folders are listed together, then every file of every folder is
    // read at once, each on its own; a few files are read in turn.
    const QVector<FolderFiles> listed = MapIndexes<FolderFiles>(
        folders.size(),
        [&](int i) { return ListTestFiles(folders.at(i), rankingKinds.value(i, RankingKind::None)); },
        FewestFoldersTogether);
    QStringList paths;
    for (const FolderFiles& files : listed)
        paths << files.resultFiles << files.curveFiles;
    QVector<TestFileRead> reads =
        MapIndexes<TestFileRead>(paths.size(), [&](int i) { return ReadTestFile(paths.at(i)); }, FewestFilesTogether);
    HandToViews(folders, rankingKinds, listed, paths, reads);
    QVector<TestFolderTrials> loaded;
    loaded.reserve(listed.size());
    const TestFileRead* next = reads.constData();
    for (const FolderFiles& files : listed) {
        loaded.append(FolderTrials(files, next));
        next += files.resultFiles.size() + files.curveFiles.size();
    }
    return loaded;
}

QString UnreadableFilesText(const QString& visitFolder, const QStringList& paths)
{
    if (paths.isEmpty())
        return QString();
    const QDir visit(visitFolder);
    QStringList names;
    for (const QString& path : paths)
        names.append(QDir::toNativeSeparators(visit.relativeFilePath(path)));
    return QCoreApplication::translate("ParamList", "Test files that could not be read: %1")
        .arg(names.join(QLatin1String(", ")));
}

bool IsResultIniStale(const QString& folder, RankingKind kind)
{
    QStringList curves;
    ListFilesRecursive(folder, QStringList{QStringLiteral("*.dt")}, curves);
    return IsStale(ReadRanking(kind, ResultIniPath(folder)), CurveNames(curves));
}

bool WriteResultIni(RankingKind kind, const TrialList& trials, const QString& path)
{
    QList<DATAORDERINFO> entries;
    entries.reserve(trials.size());
    for (const TRIAL_INFO& trial : trials)
        entries.append(RankingEntry(trial.name, trial.ignore, trial.values));
    return WriteRanking(kind, entries, path);
}

void RankTrials(const QString& folder, RankingKind kind, const QList<DATAORDERINFO>& ranking,
                const QSet<QString>& curveNames, TrialList& trials)
{
    if (!IsStale(ranking, curveNames)) {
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
    WriteResultIni(kind, trials, ResultIniPath(folder));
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
