#include "curves/CurveFileCache.h"

#include "app/CurveFile.h"
#include "app/IndexMap.h"
#include "app/UserPrompts.h"

#include <QCoreApplication>
#include <QFile>

#include <sys/stat.h>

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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        read.openFailed = ReadFileHeaderString(path) == QLatin1String(DT_VERSION);
        return read;
    }
    CURVE_FILE curve;
    if (ReadCurveFile(file, curve))
        read.samples = BreathSamples(curve);
    return read;
}

void ReadDtFile(const QString& path, QVector<CURVE_POINT>& samples)
{
    const DtFileRead read = ReadDtSamples(path);
    ReportOpenFailure(read);
    samples += read.samples;
}

bool CurveFileCache::Identity::operator==(const Identity& other) const
{
    return inode == other.inode && size == other.size && modifiedNs == other.modifiedNs
           && changedNs == other.changedNs;
}

bool CurveFileCache::FileIdentity(const QString& path, Identity& identity)
{
    struct stat info;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    identity.inode = info.st_ino;
    identity.size = info.st_size;
    identity.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    identity.changedNs = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return true;
}

QVector<QVector<CURVE_POINT>> CurveFileCache::samples(const QStringList& paths)
{
    // What is not a plain file is read every time (to nothing, or to a
    // report); a changed file once.
    QStringList toRead;
    QVector<int> readAt(paths.size(), -1);
    QVector<bool> cached(paths.size(), false);
    for (int i = 0; i < paths.size(); ++i) {
        const QString& path = paths.at(i);
        Identity identity;
        if (!FileIdentity(path, identity)) {
            entries.remove(path);
            readAt[i] = toRead.size();
            toRead.append(path);
            continue;
        }
        Entry& entry = entries[path];
        cached[i] = true;
        if (!entry.used && !(entry.identity == identity)) {
            entry.identity = identity;
            readAt[i] = toRead.size();
            toRead.append(path);
        }
        entry.used = true;
    }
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
