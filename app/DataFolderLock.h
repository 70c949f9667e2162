#pragma once

#include <QLockFile>
#include <QString>

// One program at a time works on a data folder: it holds the lock file
// "Diruvidari.lock" in the folder while it runs. A lock left by a program
// that is gone (killed, or ended with a power loss) is taken over.
class DataFolderLock {
public:
    enum class Claim {
        Taken,          // this program holds the folder
        HeldByAnother,  // a running program holds it
        Unavailable     // no lock can be made or taken (see reason())
    };

    explicit DataFolderLock(const QString& dataFolder);
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // Tries once, without waiting. Unavailable when the lock file cannot be
    // written (a folder that cannot be written, a full disk) or a lock that
    // names no running program cannot be removed or read.
    Claim claim();
    // Why the last claim found the lock unavailable.
    QString reason() const { return why; }
    QString folder() const { return dataFolder; }
    QString filePath() const { return path; }

private:
    QString dataFolder;
    QString path;
    QLockFile lock;
    QString why;
};

// At start, before anything is written to the data folder: claims it.
// Refused when another running program holds it: the user is told, with the
// folder's path, and the result is false. A lock that cannot be made lets the
// program start as before, with the reason in the log.
bool ClaimDataFolder(DataFolderLock& lock);
