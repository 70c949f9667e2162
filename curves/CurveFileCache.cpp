/*
 * Reads curve files into breath samples and keeps them by path with the file version they were
 * read at, so a repeated request reads only files that changed. ReadDtSamples asks nothing of the
 * user, so the reads in samples can run together. Failures to open are reported afterwards on the
 * calling thread, in the order of paths. samples marks each entry as used; dropUnused clears the
 * marks and removes entries that were not marked. So calling dropUnused between loads forgets the
 * paths that were not asked for.
 */
#include "curves/CurveFileCache.h"

#include "app/CurveFile.h"
#include "app/IndexMap.h"
#include "app/UserPrompts.h"

#include <QCoreApplication>

namespace {

// Fewer curve files are read in turn on the calling thread.
constexpr int FewestFilesTogether = 4;

void ReportOpenFailure(const DtFileRead& read)
{
    if (read.openFailed)
        ShowUntitledMessage(QCoreApplication::translate("Draw", "Open dt file error"));
}

}  // namespace

DtFileRead ReadDtSamples(const QString& path)
{
    DtFileRead read;
    CURVE_FILE curve;
    read.read = ReadCurveFile(path, curve, nullptr, &read.version);
    if (read.read)
        read.samples = BreathSamples(curve);
    else if (read.version.size < 0)
        read.openFailed = ReadFileHeaderString(path) == QLatin1String(DT_VERSION);
    return read;
}

void ReadDtFile(const QString& path, QVector<CURVE_POINT>& samples)
{
    const DtFileRead read = ReadDtSamples(path);
    ReportOpenFailure(read);
    samples += read.samples;
}

HandedReads<QVector<CURVE_POINT>>& HandedCurveSamples()
{
    static HandedReads<QVector<CURVE_POINT>> handed;
    return handed;
}

QVector<QVector<CURVE_POINT>> CurveFileCache::samples(const QStringList& paths)
{
    // What is not a plain file is read every time (to nothing, or to a
    // report); a changed file once, unless it was handed over as it is.
    QStringList toRead;
    // readAt holds the index into toRead, or -1 where the samples come from the cache; cached
    // holds whether the path has an entry that should take the fresh read.
    QVector<int> readAt(paths.size(), -1);
    QVector<bool> cached(paths.size(), false);
    for (int i = 0; i < paths.size(); ++i) {
        const QString& path = paths.at(i);
        FileVersion version;
        if (!FileVersion::OfPath(path, version)) {
            // A path with no version keeps no entry, so it is read again on every call.
            entries.remove(path);
            readAt[i] = toRead.size();
            toRead.append(path);
            continue;
        }
        Entry& entry = entries[path];
        cached[i] = true;
        // Once an entry is marked used, its version is not checked again until dropUnused clears
        // the mark; a second copy of a path in the same call is also served from the cache.
        if (!entry.used && entry.version != version) {
            entry.version = version;
            if (!HandedCurveSamples().Take(path, version, entry.samples)) {
                readAt[i] = toRead.size();
                toRead.append(path);
            }
        }
        entry.used = true;
    }
    // Reports wait for the loop below, so messages never come from reader threads and appear in
    // path order.
    const QVector<DtFileRead> reads =
        MapIndexes<DtFileRead>(toRead.size(), [&](int i) { return ReadDtSamples(toRead.at(i)); }, FewestFilesTogether);
    QVector<QVector<CURVE_POINT>> samples(paths.size());
    for (int i = 0; i < paths.size(); ++i) {
        if (readAt[i] >= 0) {
            const DtFileRead& read = reads.at(readAt[i]);
            ReportOpenFailure(read);
            samples[i] = read.samples;
            if (cached[i])
                entries[paths.at(i)].samples = read.samples;
        } else {
            // A later duplicate of a path read in this call gets the samples its first occurrence
            // stored, because that lower index ran first.
            samples[i] = entries.value(paths.at(i)).samples;
        }
    }
    return samples;
}

void CurveFileCache::dropUnused()
{
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->used) {
            it->used = false;
            ++it;
        } else {
            it = entries.erase(it);
        }
    }
}
