#include "app/DataFolderLock.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QSysInfo>

#include <cerrno>

#include <signal.h>

#include "app/AppSettings.h"
#include "app/InterfaceLanguage.h"
#include "app/UserPrompts.h"

namespace {

// A process of this machine that no longer exists.
bool IsGone(qint64 pid, const QString& hostName)
{
    return (hostName.isEmpty() || hostName == QSysInfo::machineHostName()) && pid > 0
        && ::kill(pid_t(pid), 0) == -1 && errno == ESRCH;
}

}  // namespace

DataFolderLock::DataFolderLock(const QString& dataFolder)
    : dataFolder(dataFolder)
    , path(dataFolder + QStringLiteral("/Diruvidari.lock"))
    , lock(path)
{
    // A running program's lock never grows stale, however long it runs.
    lock.setStaleLockTime(0);
}

DataFolderLock::Claim DataFolderLock::claim()
{
    why.clear();
    if (lock.tryLock(0))
        return Claim::Taken;
    switch (lock.error()) {
    case QLockFile::LockFailedError: {
        qint64 pid = 0;
        QString hostName;
        QString program;
        if (!lock.getLockInfo(&pid, &hostName, &program)) {
            why = QStringLiteral("%1 is not a lock file a program wrote").arg(path);
            return Claim::Unavailable;
        }
        // QLockFile takes over a lock whose program is gone; one that is still
        // here could not be removed.
        if (IsGone(pid, hostName)) {
            why = QStringLiteral("the lock %1 of a program that has ended cannot be removed").arg(path);
            return Claim::Unavailable;
        }
        return Claim::HeldByAnother;
    }
    default:
        why = QStringLiteral("the lock file %1 cannot be written (a folder that cannot be written, or a full disk)")
                  .arg(path);
        return Claim::Unavailable;
    }
}

bool ClaimDataFolder(DataFolderLock& lock)
{
    switch (lock.claim()) {
    case DataFolderLock::Claim::Taken:
        return true;
    case DataFolderLock::Claim::Unavailable:
        qWarning().noquote() << QStringLiteral("The data folder %1 cannot be locked: %2. The program starts without "
                                               "the lock, so a second program on this folder goes unnoticed.")
                                    .arg(lock.folder(), lock.reason());
        return true;
    case DataFolderLock::Claim::HeldByAnother:
        break;
    }
    // Told in the interface language; the settings are only read.
    SETTINGS_INFO settings;
    LoadAppSettings(settings);
    InstallInterfaceTranslation(settings.language);
    ShowMessage(QCoreApplication::translate("DataFolderLock",
                                            "Another Diruvidari is already working on the data folder %1. Only one "
                                            "program at a time may work on it: use the one that is open, or close it "
                                            "and start again.")
                    .arg(QDir::toNativeSeparators(lock.folder())),
                PromptIcon::Warning);
    return false;
}
