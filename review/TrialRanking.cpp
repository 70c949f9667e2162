#include "review/TrialRanking.h"

#include "app/AppPaths.h"
#include "app/IndexMap.h"
#include "app/ResultFileReader.h"
#include "curves/CurveFileCache.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <vector>

namespace {

constexpr int IgnoredColour = 8;
// Below these counts the work is done in turn on the calling thread.
constexpr int FewestFoldersTogether = 2;
constexpr int FewestFilesTogether = 16;

// The folder and stem of a test file: its path up to the first dot of its
// name (QFileInfo's path and base name).
QString TestKey(const QString& path)
{
    const int dot = path.indexOf(QLatin1Char('.'), path.lastIndexOf(QLatin1Char('/')) + 1);
    return dot < 0 ? path : path.left(dot);
}

// The stem of a test file (QFileInfo::baseName).
QString Stem(const QString& path)
{
    const QString key = TestKey(path);
    return key.mid(key.lastIndexOf(QLatin1Char('/')) + 1);
}

// The stems of curve files among paths.
QSet<QString> CurveNames(const QStringList& paths)
{
    QSet<QString> names;
    for (const QString& path : paths)
        names.insert(Stem(path));
    return names;
}

bool HasSuffix(const QString& path, const QString& suffix)
{
    return path.endsWith(suffix, Qt::CaseInsensitive);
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
        const QString key = TestKey(path);
        curves.insert(key);
        if (!results.contains(key))
            missing.append(key + QLatin1String(".xml"));
    }
    for (const QString& path : resultFiles) {
        const QString key = TestKey(path);
        if (!curves.contains(key))
            missing.append(key + QLatin1String(".dt"));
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
    QString unreadRanking;  // the ranking file when it is there but could not be read
};

FolderFiles ListTestFiles(const QString& folder, RankingKind rankingKind)
{
    QVector<QStringList> paths = ListFilesWithSuffixes(folder, {QStringLiteral(".xml"), QStringLiteral(".dt")});
    FolderFiles files;
    files.resultFiles = std::move(paths[0]);
    files.curveFiles = std::move(paths[1]);
    const QString rankingPath = ResultIniPath(folder);
    QString rankingError;
    files.ranking = ReadRanking(rankingKind, rankingPath, &files.rankingVersion, &rankingError);
    if (!rankingError.isEmpty())
        files.unreadRanking = rankingPath;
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
    QVector<int> order(files.resultFiles.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [reads](int a, int b) { return LessByTestTime(reads[a].result, reads[b].result); });
    loaded.trials.reserve(order.size());
    for (int i = 0; i < order.size(); ++i) {
        const TestFileRead& read = reads[order.at(i)];
        TRIAL_INFO trial;
        trial.name = Stem(read.result.filePath);
        trial.values = read.result.params;
        for (QString& text : trial.values.value) {
            if (text.isEmpty())
                text = QStringLiteral("--");
        }
        trial.column = short(ColFirstTrial + i);
        trial.testTime = read.result.testTime;
        trial.readable = read.read;
        loaded.trials.append(std::move(trial));
    }
    for (int i = 0; i < files.resultFiles.size(); ++i) {
        if (!reads[i].read)
            loaded.unreadable.append(files.resultFiles.at(i));
    }
    const TestFileRead* curveReads = reads + files.resultFiles.size();
    for (int i = 0; i < files.curveFiles.size(); ++i) {
        if (!curveReads[i].read)
            loaded.unreadable.append(files.curveFiles.at(i));
    }
    loaded.unreadable += MissingFiles(files.resultFiles, files.curveFiles);
    if (!files.unreadRanking.isEmpty())
        loaded.unreadable.append(files.unreadRanking);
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

namespace {

// What reading the test files of folders gave: each folder's files, every
// path read and its read, and each folder's trials.
struct FoldersRead {
    QVector<FolderFiles> listed;
    QStringList paths;
    QVector<TestFileRead> reads;
    QVector<TestFolderTrials> trials;
};

FoldersRead ReadFolders(const QStringList& folders, const QVector<RankingKind>& rankingKinds)
{
    // The folders are listed together, then every file of every folder is
    // read at once, each on its own (a few files in turn); the last file read
    // of a folder puts the folder's trials together on its thread.
    FoldersRead done;
    done.listed = MapIndexes<FolderFiles>(
        folders.size(),
        [&](int i) { return ListTestFiles(folders.at(i), rankingKinds.value(i, RankingKind::None)); },
        FewestFoldersTogether);
    const QVector<FolderFiles>& listed = done.listed;
    QStringList& paths = done.paths;
    QVector<int> folderOfPath;
    QVector<int> firstPath;
    std::vector<std::atomic<int>> unreadPaths(std::size_t(listed.size()));
    for (int f = 0; f < listed.size(); ++f) {
        const int count = listed.at(f).resultFiles.size() + listed.at(f).curveFiles.size();
        firstPath.append(paths.size());
        paths << listed.at(f).resultFiles << listed.at(f).curveFiles;
        folderOfPath.insert(folderOfPath.size(), count, f);
        unreadPaths[std::size_t(f)] = count;
    }
    done.reads.resize(paths.size());
    TestFileRead* read = done.reads.data();
    done.trials.resize(listed.size());
    TestFolderTrials* trials = done.trials.data();
    const auto assemble = [&](int f) { trials[f] = FolderTrials(listed.at(f), read + firstPath.at(f)); };
    ForEachIndex(
        paths.size(),
        [&](int i) {
            read[i] = ReadTestFile(paths.at(i));
            const int f = folderOfPath.at(i);
            if (unreadPaths[std::size_t(f)].fetch_sub(1, std::memory_order_acq_rel) == 1)
                assemble(f);
        },
        FewestFilesTogether);
    // A folder without test files has no last file.
    for (int f = 0; f < listed.size(); ++f) {
        if (listed.at(f).resultFiles.isEmpty() && listed.at(f).curveFiles.isEmpty())
            assemble(f);
    }
    return done;
}

}  // namespace

QVector<TestFolderTrials> LoadTrials(const QStringList& folders, const QVector<RankingKind>& rankingKinds)
{
    FoldersRead done = ReadFolders(folders, rankingKinds);
    HandToViews(folders, rankingKinds, done.listed, done.paths, done.reads);
    return done.trials;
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
    const QStringList curves = ListFilesWithSuffixes(folder, {QStringLiteral(".dt")}).first();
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

void RankFolder(const QString& folder, RankingKind kind)
{
    FoldersRead done = ReadFolders({folder}, {kind});
    TestFolderTrials& loaded = done.trials.first();
    RankTrials(folder, kind, loaded.ranking, loaded.curveNames, loaded.trials);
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
