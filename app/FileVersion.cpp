/*
 * Builds a FileVersion from stat data, either given or fetched by path, and compares two versions
 * by all four fields.
 */
#include "FileVersion.h"

#include <QFile>

#include <sys/stat.h>

bool FileVersion::OfStat(const struct stat& info, FileVersion& version)
{
    if (!S_ISREG(info.st_mode))
        return false;
    version.inode = info.st_ino;
    version.size = info.st_size;
    // Times become whole nanoseconds: 2 s and 5 ns give 2000000005.
    version.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    version.changedNs = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return true;
}

bool FileVersion::operator==(const FileVersion& other) const
{
    return inode == other.inode && size == other.size && modifiedNs == other.modifiedNs
           && changedNs == other.changedNs;
}

bool FileVersion::OfPath(const QString& path, FileVersion& version)
{
    struct stat info;
    // An empty path, a failed stat or a non-regular file all return false and leave version
    // unchanged.
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &info) == 0 && OfStat(info, version);
}
