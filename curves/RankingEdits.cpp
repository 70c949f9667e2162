/*
 * Free functions that edit a test folder's ranking in memory or in result.ini, and build the paths
 * of a test's .dt and .xml files. Chart types are mapped to a ranking kind before the ranking file
 * helpers read, sort or write. Deletion goes through TestFilePath, so an empty folder or a name
 * that is not plain touches no file.
 */
#include "curves/RankingEdits.h"

#include "app/AppPaths.h"

#include <QFile>

#include <algorithm>

QString TestFilePath(const QString& folder, const QString& name, const QString& suffix)
{
    // A rejected name yields the empty path, which DeleteTestFiles skips.
    if (!IsPlainFileName(name))
        return QString();
    return PathBelow(folder, name + QLatin1Char('.') + suffix);
}

bool SaveResultIni(int chartType, const QList<DATAORDERINFO>& list, const QString& path)
{
    return WriteRanking(RankingKindOfChart(chartType), list, path);
}

void SortOrderList(int chartType, QList<DATAORDERINFO>& list)
{
    SortRanking(RankingKindOfChart(chartType), list);
}

int SetIgnored(QList<DATAORDERINFO>& list, const QString& name, bool ignore)
{
    int count = 0;
    for (DATAORDERINFO& entry : list) {
        if (entry.fileName == name) {
            entry.ignore = ignore;
            ++count;
        }
    }
    return count;
}

int MoveToFront(QList<DATAORDERINFO>& list, const QString& name)
{
    int count = 0;
    // Taking entry i and prepending it leaves the later entries at their indices, so the scan goes
    // on at i + 1. With matches at 1 and 3, [x, b, y, b'] becomes [b', b, x, y]: later matches end
    // up ahead of earlier ones.
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).fileName == name) {
            DATAORDERINFO entry = list.takeAt(i);
            entry.ignore = false;
            list.prepend(entry);
            ++count;
        }
    }
    return count;
}

bool DeleteTestFiles(const QString& folder, const QString& name)
{
    bool deleted = true;
    for (const char* suffix : {"dt", "xml"}) {
        const QString path = TestFilePath(folder, name, QLatin1String(suffix));
        // An empty path or an absent file counts as deleted; only a removal that fails makes the
        // result false.
        if (!path.isEmpty() && QFile::exists(path) && !QFile::remove(path))
            deleted = false;
    }
    return deleted;
}

bool DeleteRankedTest(RankingKind kind, const QString& folder, const QString& name)
{
    // Without a folder nothing is touched, and the call counts as done.
    if (folder.isEmpty())
        return true;
    if (!DeleteTestFiles(folder, name))
        return false;
    const QString path = ResultIniPath(folder);
    QList<DATAORDERINFO> ranking = ReadRanking(kind, path);
    const int before = ranking.size();
    ranking.erase(std::remove_if(ranking.begin(), ranking.end(),
                                 [&](const DATAORDERINFO& entry) { return entry.fileName == name; }),
                  ranking.end());
    // When no entry matched, the file is not rewritten.
    return ranking.size() == before || WriteRanking(kind, ranking, path);
}
