/*
 * Defines the test program's own fsync, fdatasync and renameat2, which take the place of the C
 * library's. Each sync first copies what the descriptor holds (a folder's entries or a file's
 * bytes) into one shared recording guarded by a mutex, then makes the real system call.
 * SyncedOnlyDisk's constructor snapshots everything below the data folder as already synced and
 * turns recording on. LosePower turns it off, keeps the last snapshot of each identity, and
 * rewrites the data folder from its root to match. StagingOnAnotherFileSystem and
 * FailingFolderSync set process-wide state that the renameat2 and fsync wrappers read.
 */
#include "tests/support/SyncedOnlyDisk.h"

#include <QDirIterator>
#include <QFile>
#include <QSet>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "app/AppPaths.h"
#include "device/StagingFolder.h"

namespace {

// A folder or file as it stands for itself: an inode freed and taken again
// is told apart by its birth time, where the file system keeps one.
struct Identity {
    ino_t inode = 0;
    qint64 bornNs = 0;

    // Orders by inode, then birth time, so that Identity can key a std::map; where no birth time
    // was given, bornNs stays 0 and only the inode tells entries apart.
    bool operator<(const Identity& other) const
    {
        return std::tie(inode, bornNs) < std::tie(other.inode, other.bornNs);
    }
};

struct Entry {
    Identity identity;
    bool folder = false;
};
using Entries = std::map<std::string, Entry>;

// What a sync saw: a folder's entries or a file's bytes.
struct Seen {
    Entry what;
    Entries entries;
    QByteArray bytes;
};

// The folder or regular file at path below folderFd (itself with
// AT_EMPTY_PATH); nothing for anything else.
std::optional<Entry> Look(int folderFd, const char* path, int flags)
{
    struct statx status;
    // With AT_SYMLINK_NOFOLLOW a symlink is described as itself, and it is dropped as neither
    // folder nor file; STATX_BTIME is only asked for, so stx_mask is checked before it is used.
    if (::statx(folderFd, path, flags | AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_BTIME, &status) != 0
        || !(S_ISDIR(status.stx_mode) || S_ISREG(status.stx_mode)))
        return std::nullopt;
    Entry entry;
    entry.identity.inode = status.stx_ino;
    if (status.stx_mask & STATX_BTIME)
        entry.identity.bornNs = qint64(status.stx_btime.tv_sec) * 1000000000 + status.stx_btime.tv_nsec;
    entry.folder = S_ISDIR(status.stx_mode);
    return entry;
}

Entries ReadEntries(int folderFd)
{
    Entries entries;
    // Reopens "." so that closedir, which closes the descriptor it was given, leaves the caller's
    // folderFd open.
    const int fd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        if (fd >= 0)
            ::close(fd);
        return entries;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        // Resolves the name against the listing's own descriptor; names that vanished since
        // readdir, or that are neither folder nor file, are skipped.
        if (const std::optional<Entry> found = Look(::dirfd(dir), entry->d_name, 0))
            entries[name] = *found;
    }
    ::closedir(dir);
    return entries;
}

// The bytes of the open file, read through a descriptor of its own: the
// program's may be open for writing only. /proc/self/fd reopens the file it
// holds, which lies in the test's data folder.
QByteArray ReadBytes(int fd)
{
    QFile file(QStringLiteral("/proc/self/fd/%1").arg(fd));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::optional<Seen> SeeOpen(int fd)
{
    // An empty path with AT_EMPTY_PATH makes statx describe fd itself.
    const std::optional<Entry> what = Look(fd, "", AT_EMPTY_PATH);
    if (!what)
        return std::nullopt;
    Seen seen{*what, {}, {}};
    if (what->folder)
        seen.entries = ReadEntries(fd);
    else
        seen.bytes = ReadBytes(fd);
    return seen;
}

// What lies at path and below it.
void SeeBelow(const std::string& path, std::vector<Seen>& seen)
{
    // O_NOFOLLOW makes the open fail on a symlink, so the symlink is skipped; O_NONBLOCK keeps the
    // open from waiting on a FIFO.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    if (std::optional<Seen> here = SeeOpen(fd)) {
        for (const auto& [name, entry] : here->entries)
            SeeBelow(path + "/" + name, seen);
        seen.push_back(std::move(*here));
    }
    ::close(fd);
}

struct Recording {
    std::mutex mutex;
    bool on = false;
    Entry root;
    std::vector<Seen> start; // what lay below the data folder at the start
    std::vector<Seen> syncs;
};

Recording& TheRecording()
{
    static Recording recording;
    return recording;
}

void Record(int fd)
{
    Recording& recording = TheRecording();
    const std::lock_guard<std::mutex> lock(recording.mutex);
    // Syncs made while no SyncedOnlyDisk is recording pass through unrecorded.
    if (!recording.on)
        return;
    if (std::optional<Seen> seen = SeeOpen(fd))
        recording.syncs.push_back(std::move(*seen));
}

std::string DataRoot()
{
    return QFile::encodeName(GetAppPath()).toStdString();
}

using Kept = std::map<Identity, const Seen*>;

// Makes the folder at path hold what the loss kept of the folder it was.
void Restore(const std::string& path, const Identity& folder, const Kept& kept)
{
    const auto last = kept.find(folder);
    // A folder with no snapshot, or last seen as a file, is restored empty.
    const Entries wanted = last != kept.end() && last->second->what.folder ? last->second->entries : Entries();
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const Entries live = fd >= 0 ? ReadEntries(fd) : Entries();
    if (fd >= 0)
        ::close(fd);
    for (const auto& [name, entry] : live) {
        const auto keptEntry = wanted.find(name);
        // Names the kept folder lacks, or whose kind changed between folder and file, are removed
        // with everything below them.
        if (keptEntry == wanted.end() || keptEntry->second.folder != entry.folder)
            std::filesystem::remove_all(path + "/" + name);
    }
    for (const auto& [name, entry] : wanted) {
        const std::string child = path + "/" + name;
        if (entry.folder) {
            ::mkdir(child.c_str(), 0700);
            Restore(child, entry.identity, kept);
            continue;
        }
        const auto file = kept.find(entry.identity);
        // A file never synced gets no bytes, so it is left empty.
        const QByteArray bytes = file != kept.end() && !file->second->what.folder ? file->second->bytes : QByteArray();
        QFile restored(QFile::decodeName(child.c_str()));
        // Rewritten only when its bytes differ, so files that match are not opened for writing.
        if (!restored.open(QIODevice::ReadOnly) || restored.readAll() != bytes) {
            restored.close();
            if (restored.open(QIODevice::WriteOnly | QIODevice::Truncate))
                restored.write(bytes);
        }
    }
}

// Atomic because renameat2 reads it without a lock, from any thread.
std::atomic<bool> stagingApart{false};

bool BelowStaging(const char* path)
{
    static const std::string staging = QFile::encodeName(StagingRootPath() + QLatin1Char('/')).toStdString();
    // rfind(prefix, 0) == 0 tests for a prefix; the trailing slash keeps a sibling folder whose
    // name only begins with the staging folder's name from matching.
    return std::string(path).rfind(staging, 0) == 0;
}

std::mutex failingMutex;
std::optional<std::pair<dev_t, ino_t>> failingFolder; // under failingMutex

bool Fails(int fd)
{
    const std::lock_guard<std::mutex> lock(failingMutex);
    struct stat status;
    // Matches by device and inode, so the folder is caught whatever path or descriptor it was
    // opened by.
    return failingFolder && ::fstat(fd, &status) == 0
        && std::make_pair(status.st_dev, status.st_ino) == *failingFolder;
}

} // namespace

// The test program's own: each records what it syncs, then syncs it.
extern "C" int fsync(int fd)
{
    // The failure returns before Record, so a failed sync leaves nothing in the recording.
    if (Fails(fd)) {
        errno = EIO;
        return -1;
    }
    Record(fd);
    // The raw system call reaches the kernel; calling fsync by name here would call this
    // definition again.
    return int(::syscall(SYS_fsync, fd));
}

extern "C" int fdatasync(int fd)
{
    Record(fd);
    return int(::syscall(SYS_fdatasync, fd));
}

extern "C" int renameat2(int oldFolder, const char* oldPath, int newFolder, const char* newPath,
                         unsigned int flags) noexcept
{
    if (stagingApart && BelowStaging(oldPath) != BelowStaging(newPath)) {
        errno = EXDEV;
        return -1;
    }
    return int(::syscall(SYS_renameat2, oldFolder, oldPath, newFolder, newPath, flags));
}

SyncedOnlyDisk::SyncedOnlyDisk()
{
    Recording& recording = TheRecording();
    const std::lock_guard<std::mutex> lock(recording.mutex);
    recording.start.clear();
    recording.syncs.clear();
    // The snapshot is taken under the lock before recording turns on, so no sync is recorded
    // against an older start.
    SeeBelow(DataRoot(), recording.start);
    // With no data folder the snapshot is empty and the root keeps a default identity, which
    // Restore finds in nothing kept.
    recording.root = recording.start.empty() ? Entry() : recording.start.back().what;
    recording.on = true;
}

SyncedOnlyDisk::~SyncedOnlyDisk()
{
    Recording& recording = TheRecording();
    const std::lock_guard<std::mutex> lock(recording.mutex);
    recording.on = false;
}

int SyncedOnlyDisk::Syncs() const
{
    Recording& recording = TheRecording();
    const std::lock_guard<std::mutex> lock(recording.mutex);
    return int(recording.syncs.size());
}

void SyncedOnlyDisk::LosePower(int syncs)
{
    Recording& recording = TheRecording();
    const std::lock_guard<std::mutex> lock(recording.mutex);
    recording.on = false;
    // Example: with 5 syncs recorded, syncs 3 keeps the first 3, -1 keeps all 5, and 10 is clamped
    // to 5.
    const std::size_t done = syncs < 0 ? recording.syncs.size() : std::min<std::size_t>(syncs, recording.syncs.size());
    // The last sync of each folder and file counts.
    Kept kept;
    for (const Seen& seen : recording.start)
        kept[seen.what.identity] = &seen;
    // The start goes in first and the syncs overwrite it in order, so the latest snapshot of an
    // identity wins.
    for (std::size_t i = 0; i < done; ++i)
        kept[recording.syncs[i].what.identity] = &recording.syncs[i];
    Restore(DataRoot(), recording.root.identity, kept);
}

StagingOnAnotherFileSystem::StagingOnAnotherFileSystem()
{
    stagingApart = true;
}

StagingOnAnotherFileSystem::~StagingOnAnotherFileSystem()
{
    stagingApart = false;
}

FailingFolderSync::FailingFolderSync(const QString& folder)
{
    struct stat status;
    EXPECT_EQ(::stat(QFile::encodeName(folder).constData(), &status), 0) << folder.toStdString();
    const std::lock_guard<std::mutex> lock(failingMutex);
    failingFolder = std::make_pair(status.st_dev, status.st_ino);
}

FailingFolderSync::~FailingFolderSync()
{
    const std::lock_guard<std::mutex> lock(failingMutex);
    failingFolder.reset();
}

QMap<QString, QByteArray> Contents(const QString& folder)
{
    QMap<QString, QByteArray> contents;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // mid drops the folder and its slash: "/d/a/b" below "/d" becomes "a/b"; folders map to
        // "folder" and files that cannot be opened to "unreadable".
        contents.insert(path.mid(folder.size() + 1),
                        it.fileInfo().isDir() ? QByteArray("folder")
                                              : (file.open(QIODevice::ReadOnly) ? file.readAll() : "unreadable"));
    }
    return contents;
}

QStringList Differences(const QMap<QString, QByteArray>& before, const QMap<QString, QByteArray>& after)
{
    QStringList differences;
    const QList<QString> paths = before.keys() + after.keys();
    // The set merges the two key lists so that each path is reported once.
    for (const QString& path : QSet<QString>(paths.cbegin(), paths.cend())) {
        if (!after.contains(path))
            differences << path + " gone";
        else if (!before.contains(path))
            differences << path + " new";
        else if (before.value(path) != after.value(path))
            differences << path + " changed";
    }
    // Sorted because the set's order is unspecified.
    differences.sort();
    return differences;
}
