#pragma once

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QString>

struct stat;

// What tells one version of a file from another: its inode, size and
// nanosecond modified and changed times.
struct FileVersion {
    quint64 inode = 0;
    qint64 size = -1;  // -1: no file
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    bool operator==(const FileVersion& other) const;
    bool operator!=(const FileVersion& other) const { return !(*this == other); }

    // The version of the plain file at path; false for anything else.
    static bool OfPath(const QString& path, FileVersion& version);
    // The version of what a stat call described; DataFile takes it from the
    // open file before reading, so that a file changed while it is read never
    // passes for the version read.
    static bool OfStat(const struct stat& info, FileVersion& version);
};

// Reads of files that one reader hands to the next, by path: each is taken
// once, and only while the file is still the version that was read. Handing
// replaces all that was handed before, so one batch is held at most. Any
// thread may hand and take.
template <typename Read>
class HandedReads
{
public:
    struct Entry {
        FileVersion version;
        Read read;
    };

    void Hand(QHash<QString, Entry> entries)
    {
        QMutexLocker lock(&mutex);
        handed = std::move(entries);
    }

    // The read of path when current is the version read; what was handed
    // for path is gone either way.
    bool Take(const QString& path, const FileVersion& current, Read& read)
    {
        QMutexLocker lock(&mutex);
        const auto found = handed.find(path);
        if (found == handed.end())
            return false;
        Entry entry = std::move(found.value());
        handed.erase(found);
        if (entry.version != current)
            return false;
        read = std::move(entry.read);
        return true;
    }

    // The same for the file at path as it is now.
    bool Take(const QString& path, Read& read)
    {
        {
            QMutexLocker lock(&mutex);
            if (!handed.contains(path))
                return false;
        }
        FileVersion current;  // no file: matches no read
        FileVersion::OfPath(path, current);
        return Take(path, current, read);
    }

    // How many reads are waiting to be taken.
    int Held()
    {
        QMutexLocker lock(&mutex);
        return handed.size();
    }

private:
    QMutex mutex;
    QHash<QString, Entry> handed;
};
