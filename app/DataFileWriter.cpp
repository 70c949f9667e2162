/*
 * Replaces files whole through QSaveFile: a path below the data root that passes through a
 * symbolic link, or names something other than a regular file, is refused before anything is
 * written. The content is written unbuffered, each count is checked, and the temporary file is
 * data-synced before QSaveFile renames it over the old one; the folder is synced after the rename.
 * Two process-wide hooks, held in function-local statics, let tests act just before the rename and
 * just before each folder sync. RenameNoReplace falls back to a look-then-rename where renameat2
 * refuses the flag.
 */
#include "app/DataFileWriter.h"

#include "app/AppPaths.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Function-local static, so the hook exists on first use without depending on the order static
// objects are built in; WriteFileWhole reads it just before commit.
std::function<void(const QString&)>& BeforeReplaceHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

std::function<void(const QString&)>& FolderSyncHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

// lstat looks at the entry itself, not at what it points to; a missing path gives false.
bool IsLink(const QString& path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

// Appends to links the entries of folder that are symbolic links to folders.
// The entries' kinds come from the folder itself, so only links are looked at.
void AddLinkedFolders(const QString& folder, QStringList& links)
{
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        // DT_UNKNOWN comes from file systems that do not fill d_type, so such entries are checked
        // with fstatat below.
        if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
            continue;
        struct stat status;
        if (::fstatat(::dirfd(dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(status.st_mode))
            continue;
        // Follows the link: a dangling link, or one to a file, fails here and is not listed.
        if (::fstatat(::dirfd(dir), entry->d_name, &status, 0) == 0 && S_ISDIR(status.st_mode))
            links.append(folder + QLatin1Char('/') + QFile::decodeName(entry->d_name));
    }
    ::closedir(dir);
}

// Opens path with flags and syncs it with sync (fsync or fdatasync).
bool SyncPath(const QString& path, int flags, int (*sync)(int), QString* error)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    const bool synced = fd >= 0 && sync(fd) == 0;
    // errno is kept before close can overwrite it; when open failed, it is open's reason.
    const int failure = errno;
    if (fd >= 0)
        ::close(fd);
    if (synced)
        return true;
    const QString reason = QString::fromLocal8Bit(std::strerror(failure));
    qWarning().noquote() << "Not synced:" << path << '-' << reason;
    if (error)
        *error = reason;
    return false;
}

bool Fail(const QString& path, const QString& reason, QString* error)
{
    qWarning().noquote() << "Not written:" << path << '-' << reason;
    if (error)
        *error = reason;
    return false;
}

}  // namespace

bool IsLinkedBelowDataRoot(const QString& path)
{
    const QString root = GetAppPath();
    // cleanPath folds "." and ".." so the prefix test sees where the path really lies; the
    // separator after root keeps root "/d" from matching "/d2", and the root itself gives false.
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    if (!clean.startsWith(root + QLatin1Char('/')))
        return false;
    // Each folder from the root down, then the path itself.
    for (int slash = clean.indexOf(QLatin1Char('/'), root.size() + 1); slash > 0;
         slash = clean.indexOf(QLatin1Char('/'), slash + 1)) {
        if (IsLink(clean.left(slash)))
            return true;
    }
    return IsLink(clean);
}

QStringList LinkedDataFolders()
{
    QStringList links;
    AddLinkedFolders(GetAppPath(), links);
    // A case root that is itself a link is not scanned through.
    if (!IsLink(CaseRootPath()))
        AddLinkedFolders(CaseRootPath(), links);
    links.sort();
    return links;
}

void LogLinkedDataFolders()
{
    for (const QString& link : LinkedDataFolders())
        qWarning().noquote() << QStringLiteral("%1 is a symbolic link: nothing is saved below it. Only the data "
                                               "folder itself may be a link; move the data as the README's "
                                               "\"Moving the data\" says.")
                                    .arg(link);
}

bool WriteFileWhole(const QString& path, const QByteArray& bytes, QString* error)
{
    if (IsLinkedBelowDataRoot(path))
        return Fail(path, QStringLiteral("it or a folder on the way is a symbolic link"), error);
    const QFileInfo target(path);
    if (target.exists() && !target.isFile())
        return Fail(path, QStringLiteral("it is not a regular file"), error);
    QSaveFile file(path);
    // Unbuffered, so every count below is what reached the file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Fail(path, file.errorString(), error);
    qint64 written = file.write(bytes);
    // Only a non-negative short count is retried; a negative one goes straight to the error below.
    if (written >= 0 && written < bytes.size()) {
        // A short count tells no reason; writing the rest fails with the system's.
        const qint64 rest = file.write(bytes.constData() + written, bytes.size() - written);
        // A failing second write makes written -1, so the reason comes from errorString instead of
        // a byte count.
        written = rest < 0 ? -1 : written + rest;
    }
    if (written != bytes.size()) {
        const QString reason = written < 0 ? file.errorString()
                                           : QStringLiteral("%1 of %2 bytes written").arg(written).arg(bytes.size());
        file.cancelWriting();
        return Fail(path, reason, error);
    }
    // The data reach the disk before the rename, so a power loss cannot leave the new name on an
    // incomplete file; cancelWriting removes the temporary file and keeps the old one.
    if (::fdatasync(file.handle()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        file.cancelWriting();
        return Fail(path, reason, error);
    }
    if (BeforeReplaceHook())
        BeforeReplaceHook()(path);
    // On failure the old file stays in place.
    if (!file.commit())
        return Fail(path, file.errorString(), error);
    QString reason;
    // The new content is already in place here, yet false is returned, as the header states.
    if (!SyncFolder(target.absolutePath(), &reason))
        return Fail(path, QStringLiteral("its folder could not be synced, so it may not outlast a power loss (%1)")
                              .arg(reason), error);
    return true;
}

bool RenameNoReplace(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL: the file system does not take RENAME_NOREPLACE; any other failure returns with
    // renameat2's errno.
    if (errno != EINVAL)
        return false;
    struct stat status;
    if (::lstat(target.constData(), &status) == 0) {
        // Set to match the errno renameat2 gives for a taken target.
        errno = EEXIST;
        return false;
    }
    return std::rename(source.constData(), target.constData()) == 0;
}

bool SyncFolder(const QString& folder, QString* error)
{
    if (FolderSyncHook())
        FolderSyncHook()(folder);
    // The hook runs on the calling thread before the folder is opened.
    return SyncPath(folder, O_RDONLY | O_DIRECTORY, ::fsync, error);
}

bool SyncFile(const QString& path)
{
    // fdatasync writes the bytes and what is needed to read them back, not every attribute.
    return SyncPath(path, O_RDONLY, ::fdatasync, nullptr);
}

void SetBeforeReplaceHook(std::function<void(const QString& path)> hook)
{
    BeforeReplaceHook() = std::move(hook);
}

void SetFolderSyncHook(std::function<void(const QString& folder)> hook)
{
    FolderSyncHook() = std::move(hook);
}
