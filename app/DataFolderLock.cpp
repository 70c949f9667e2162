#include "app/DataFolderLock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <climits>
#include <functional>
#include <limits>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/AppSettings.h"
#include "app/DataFileReader.h"
#include "app/FileVersion.h"
#include "app/InterfaceLanguage.h"
#include "app/UserPrompts.h"

namespace {

// A lock that names no program may be one a program is writing this moment;
// older than this it is left over.
constexpr qint64 UnnamedLockStaleAfterMs = 5000;

// What a lock file says, a line each.
struct LockInfo {
    qint64 pid = 0;  // 0: the lock names no program
    QString program;
    QString computer;
    QByteArray machineId;
    QByteArray bootId;
};

LockInfo ParseLock(const QByteArray& bytes)
{
    const QList<QByteArray> lines = bytes.split('\n');
    LockInfo info;
    bool number = false;
    const qint64 pid = lines.value(0).toLongLong(&number);
    if (!number || pid <= 0)
        return info;
    info.pid = pid;
    info.program = QString::fromUtf8(lines.value(1));
    info.computer = QString::fromUtf8(lines.value(2));
    info.machineId = lines.value(3);
    info.bootId = lines.value(4);
    return info;
}

// The file name of the program a process of this computer runs; empty when
// it cannot be told.
QString ProgramOf(qint64 pid)
{
    char target[PATH_MAX];
    const ssize_t size =
        ::readlink(QFile::encodeName(QStringLiteral("/proc/%1/exe").arg(pid)).constData(), target, sizeof target);
    if (size <= 0 || size == ssize_t(sizeof target))
        return QString();
    QByteArray link(target, int(size));
    // A program file replaced since it started.
    const QByteArray deleted(" (deleted)");
    if (link.endsWith(deleted))
        link.chop(deleted.size());
    return QFileInfo(QFile::decodeName(link)).fileName();
}

bool IsRunning(qint64 pid)
{
    return pid <= std::numeric_limits<pid_t>::max() && (::kill(pid_t(pid), 0) == 0 || errno != ESRCH);
}

std::optional<LockIdentity>& StandIn()
{
    static std::optional<LockIdentity> standIn;
    return standIn;
}

LockIdentity ThisProcess()
{
    if (StandIn())
        return *StandIn();
    return {QCoreApplication::applicationPid(), QSysInfo::machineHostName(), QSysInfo::machineUniqueId(),
            QSysInfo::bootUniqueId()};
}

bool OnThisComputer(const LockInfo& info, const LockIdentity& self)
{
    if (!info.machineId.isEmpty())
        return info.machineId == self.machineId;
    return info.computer.isEmpty() || info.computer == self.hostName;
}

enum class Verdict { Held, HeldOnAnotherComputer, Stale };

Verdict Judge(const LockInfo& info, const FileVersion& version, const LockIdentity& self)
{
    if (info.pid == 0) {
        // Old either way: a clock set back since makes the age negative.
        const qint64 age = QDateTime::currentMSecsSinceEpoch() - version.modifiedNs / 1000000;
        return qAbs(age) > UnnamedLockStaleAfterMs ? Verdict::Stale : Verdict::Held;
    }
    if (!OnThisComputer(info, self))
        return Verdict::HeldOnAnotherComputer;
    // Written before this computer last started.
    if (!info.machineId.isEmpty() && !info.bootId.isEmpty() && info.bootId != self.bootId)
        return Verdict::Stale;
    // Its program is gone, or ran under this process's id before it (a
    // sandbox's programs all start under one id). A program of another
    // sandbox under this id holds it locked, and its removal is refused.
    if (info.pid == self.pid || !IsRunning(info.pid))
        return Verdict::Stale;
    // The process id now belongs to another program.
    const QString running = ProgramOf(info.pid);
    if (!running.isEmpty() && running != QFileInfo(info.program).fileName())
        return Verdict::Stale;
    return Verdict::Held;
}

QByteArray LockContents(const LockIdentity& self)
{
    // Named as ProgramOf tells it, so that no program takes this one for
    // another that took its process id.
    QString program = ProgramOf(QCoreApplication::applicationPid());
    if (program.isEmpty())
        program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return QByteArray::number(self.pid) + '\n' + program.toUtf8() + '\n' + self.hostName.toUtf8() + '\n'
        + self.machineId + '\n' + self.bootId + '\n';
}

// Locks the lock file this program made against removal, as a program that
// removes a stale lock first locks it; both ways, as file systems shared over
// a network may keep only one. Such a program may hold it this moment, having
// opened this file where the stale one was: that lasts only its checks, and
// is waited for. A file system without locks leaves it unlocked.
void LockAgainstRemoval(int fd)
{
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    ::fcntl(fd, F_SETLK, &whole);
}

bool WriteAll(int fd, const QByteArray& bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        done += written;
    }
    return true;
}

// The file open at fd is still the one at name.
bool StillAt(int fd, const QByteArray& name)
{
    struct stat open = {};
    struct stat named = {};
    return ::fstat(fd, &open) == 0 && open.st_nlink > 0 && ::lstat(name.constData(), &named) == 0
        && open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// Removes the file at name when it is still the one open at fd.
void RemoveIfStill(int fd, const QByteArray& name)
{
    if (StillAt(fd, name))
        ::unlink(name.constData());
}

std::function<void(LockMoment)>& Hook()
{
    static std::function<void(LockMoment)> hook;
    return hook;
}

void CallHook(LockMoment moment)
{
    if (Hook())
        Hook()(moment);
}

QString CannotBeWritten(const QString& path, int error)
{
    return QStringLiteral("the lock file %1 cannot be written (%2)").arg(path, qt_error_string(error));
}

QString CannotBeRemoved(const QString& path, int error)
{
    return QStringLiteral("the stale lock %1 cannot be removed (%2)").arg(path, qt_error_string(error));
}

int OpenRetrying(const QByteArray& name, int flags, mode_t mode = 0)
{
    int fd = -1;
    do {
        fd = ::open(name.constData(), flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

DataFolderLock::DataFolderLock(const QString& dataFolder)
    : dataFolder(dataFolder)
    , path(dataFolder + QStringLiteral("/Diruvidari.lock"))
{
}

DataFolderLock::~DataFolderLock()
{
    if (fd < 0)
        return;
    RemoveIfStill(fd, QFile::encodeName(path));
    ::close(fd);
}

DataFolderLock::Made DataFolderLock::make()
{
    const QByteArray name = QFile::encodeName(path);
    const int made = OpenRetrying(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (made < 0) {
        const int error = errno;
        if (error == EEXIST)
            return Made::Exists;
        why = CannotBeWritten(path, error);
        return Made::Failed;
    }
    CallHook(LockMoment::Made);
    // Locked before it names this program. A program that took it for stale
    // (an empty lock with a clock far off) may have removed it before: once
    // locked, it must still be the file at its name.
    LockAgainstRemoval(made);
    if (!StillAt(made, name)) {
        ::close(made);
        return Made::Exists;
    }
    if (!WriteAll(made, LockContents(ThisProcess()))) {
        why = CannotBeWritten(path, errno);
        RemoveIfStill(made, name);
        ::close(made);
        return Made::Failed;
    }
    ::fdatasync(made);
    fd = made;
    return Made::Made;
}

DataFolderLock::Removal DataFolderLock::removeStale(const FileVersion& read)
{
    const QByteArray name = QFile::encodeName(path);
    // For writing, as a lock over a network needs; without waiting, and never
    // through a link.
    const int stale = OpenRetrying(name, O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (stale < 0) {
        const int error = errno;
        if (error == ENOENT || error == ELOOP || error == ENXIO)
            return Removal::Changed;
        why = CannotBeRemoved(path, error);
        return Removal::Failed;
    }
    CallHook(LockMoment::StaleOpened);
    Removal result = Removal::Removed;
    if (::flock(stale, LOCK_EX | LOCK_NB) != 0) {
        // Held by the program that is removing it.
        const int error = errno;
        if (error == EWOULDBLOCK) {
            result = Removal::Changed;
        } else {
            why = CannotBeRemoved(path, error);
            result = Removal::Failed;
        }
    } else {
        // Held now, so no other program removes or writes it: act only when it
        // is still at its name and the version read.
        struct stat open = {};
        FileVersion now;
        if (!StillAt(stale, name) || ::fstat(stale, &open) != 0 || !FileVersion::OfStat(open, now) || now != read) {
            result = Removal::Changed;
        } else if (::unlink(name.constData()) != 0) {
            why = CannotBeRemoved(path, errno);
            result = Removal::Failed;
        }
    }
    ::close(stale);
    return result;
}

DataFolderLock::Claim DataFolderLock::claim()
{
    why.clear();
    computer.clear();
    process = 0;
    if (fd >= 0)
        return Claim::Taken;
    // Each turn ends when another program made, removed or changed the lock
    // in between; a few turns settle what programs starting together do.
    for (int attempt = 0; attempt < 3; ++attempt) {
        switch (make()) {
        case Made::Made: return Claim::Taken;
        case Made::Failed: return Claim::Unavailable;
        case Made::Exists: break;
        }
        const DataFileRead found = ReadDataFile(path, DataFileKind::LockFile);
        if (found.status == DataFile::Status::Missing)
            continue;  // released this moment
        if (!found.ok()) {
            why = QStringLiteral("the lock file %1 is not read: %2").arg(path, found.error);
            return Claim::Unavailable;
        }
        const LockInfo info = ParseLock(found.bytes);
        switch (Judge(info, found.version, ThisProcess())) {
        case Verdict::Held: return Claim::HeldByAnother;
        case Verdict::HeldOnAnotherComputer:
            computer = info.computer;
            process = info.pid;
            return Claim::HeldOnAnotherComputer;
        case Verdict::Stale: break;
        }
        switch (removeStale(found.version)) {
        case Removal::Removed:
            qInfo().noquote()
                << QStringLiteral("The lock %1, which no running program held, was taken over.").arg(path);
            break;
        case Removal::Changed: break;
        case Removal::Failed: return Claim::Unavailable;
        }
    }
    return Claim::HeldByAnother;
}

bool ClaimDataFolder(DataFolderLock& lock)
{
    const DataFolderLock::Claim claim = lock.claim();
    switch (claim) {
    case DataFolderLock::Claim::Taken:
        return true;
    case DataFolderLock::Claim::Unavailable:
        qWarning().noquote() << QStringLiteral("The data folder %1 cannot be locked: %2. The program starts without "
                                               "the lock, so a second program on this folder goes unnoticed.")
                                    .arg(lock.folder(), lock.reason());
        return true;
    case DataFolderLock::Claim::HeldByAnother:
    case DataFolderLock::Claim::HeldOnAnotherComputer:
        break;
    }
    // Told in the interface language; the settings are only read.
    SETTINGS_INFO settings;
    LoadAppSettings(settings);
    InstallInterfaceTranslation(settings.language);
    const QString folder = QDir::toNativeSeparators(lock.folder());
    if (claim == DataFolderLock::Claim::HeldByAnother) {
        ShowMessage(QCoreApplication::translate("DataFolderLock",
                                                "Another Diruvidari is already working on the data folder %1. Only "
                                                "one program at a time may work on it: use the one that is open, or "
                                                "close it and start again.")
                        .arg(folder),
                    PromptIcon::Warning);
    } else {
        ShowMessage(QCoreApplication::translate("DataFolderLock",
                                                "The data folder %1 is locked from another computer: its lock file %2 "
                                                "names the computer %3 and the process %4. Only one program at a time "
                                                "may work on the folder. Once no program works on it on any computer "
                                                "(that computer may have stopped with the program open, or been "
                                                "renamed), the lock file may be removed; then start again.")
                        .arg(folder, QDir::toNativeSeparators(lock.filePath()), lock.holderComputer(),
                             QString::number(lock.holderProcess())),
                    PromptIcon::Warning);
    }
    return false;
}

void SetDataFolderLockHook(std::function<void(LockMoment)> hook)
{
    Hook() = std::move(hook);
}

void SetDataFolderLockIdentity(std::optional<LockIdentity> identity)
{
    StandIn() = std::move(identity);
}
