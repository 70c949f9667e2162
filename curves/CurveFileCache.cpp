#include "curves/CurveFileCache.h"

#include "app/CurveFile.h"
#include "app/UserPrompts.h"

#include <QCoreApplication>
#include <QFile>

#include <sys/stat.h>

void ReadDtFile(const QString& path, QVector<CURVE_POINT>& samples)
{
    const QString version = ReadFileHeaderString(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        if (version == QLatin1String(DT_VERSION))
            ShowUntitledMessage(QCoreApplication::translate("Draw", "Open dt file error"));
        return;
    }
    CURVE_FILE curve;
    if (ReadCurveFile(file, curve))
        samples += BreathSamples(curve);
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

QVector<CURVE_POINT> CurveFileCache::samples(const QString& path)
{
    Identity identity;
    if (!FileIdentity(path, identity)) {
        entries.remove(path);
        QVector<CURVE_POINT> none;
        ReadDtFile(path, none);
        return none;
    }
    Entry& entry = entries[path];
    if (!entry.used && !(entry.identity == identity)) {
        entry.samples.clear();
        ReadDtFile(path, entry.samples);
        entry.identity = identity;
    }
    entry.used = true;
    return entry.samples;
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
