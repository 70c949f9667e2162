#pragma once

#include <QString>

#include <functional>
#include <optional>

struct FileVersion;

// One program at a time works on a data folder: it holds the lock file
// "Diruvidari.lock" in the folder while it runs, locked against removal and
// naming the process, the program, the computer and its machine and boot ids,
// a line each (as Qt's lock files do). A lock found in the folder is looked at
// before it is read and read with a bound: one that is no small regular file
// is never read. A lock no running program holds is taken over: one whose
// program is gone (killed, or ended with a power loss), one naming this
// process (a sandbox starts its program under the same id each time), and one
// that names no program (cut short by a power loss) once it is a few seconds
// old. A lock is removed only while no program holds it locked, so of
// programs under one id in sandboxes on one folder only one runs.
class DataFolderLock {
public:
    enum class Claim {
        Taken,                  // this program holds the folder
        HeldByAnother,          // a running program of this computer holds it, or one is starting
        HeldOnAnotherComputer,  // the lock names another computer: see holderComputer()
        Unavailable             // no lock can be made or taken (see reason())
    };

    explicit DataFolderLock(const QString& dataFolder);
    // Removes the lock this program holds.
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // Tries once; it waits for nothing but the moment another program takes
    // to check a lock it may remove. Unavailable when the lock file cannot be
    // written (a folder that cannot be written, a full disk), is not read (no
    // small regular file), or names no running program and cannot be removed.
    Claim claim();
    // Why the last claim found the lock unavailable.
    QString reason() const { return why; }
    QString folder() const { return dataFolder; }
    QString filePath() const { return path; }
    // The computer and the process id the lock of another computer names.
    QString holderComputer() const { return computer; }
    qint64 holderProcess() const { return process; }

private:
    enum class Made { Made, Exists, Failed };
    // Changed: another program removed, replaced or wrote the lock, or is
    // removing it.
    enum class Removal { Removed, Changed, Failed };

    Made make();
    // Removes the lock file when it is still the version read and no one
    // holds it.
    Removal removeStale(const FileVersion& read);

    QString dataFolder;
    QString path;
    int fd = -1;  // the lock file this program holds
    QString why;
    QString computer;
    qint64 process = 0;
};

// At start, before anything is written to the data folder: claims it.
// Refused when another program holds it: the user is told, with the folder's
// path (and, for another computer's lock, the lock file, the computer and the
// process it names), and the result is false. A lock that cannot be made lets
// the program start as before, with the reason in the log.
bool ClaimDataFolder(DataFolderLock& lock);

// For tests: called at the moments another program may act in between: once
// the lock file is made (before it is locked), and once a stale lock is opened
// for removal (before it is locked). An empty function removes the hook.
enum class LockMoment { Made, StaleOpened };
void SetDataFolderLockHook(std::function<void(LockMoment)> hook);

// This process as its lock names it. A computer is told by its machine id; one
// without (a minimal install, a container) by its host name, and then its
// starts are not told apart.
struct LockIdentity {
    qint64 pid = 0;
    QString hostName;
    QByteArray machineId;  // empty: the computer has none
    QByteArray bootId;
};

// For tests: stands in for this process, its computer and its start; an empty
// optional returns to the real ones.
void SetDataFolderLockIdentity(std::optional<LockIdentity> identity);
