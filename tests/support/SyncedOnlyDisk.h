#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// A disk that keeps through a power loss only what was synced, as a file
// system keeping no more than the POSIX rule does: a folder's entries as its
// last fsync saw them (a new name lasts only once its folder is synced) and a
// file's bytes as its last fsync or fdatasync saw them (none for a file never
// synced). While one lives, the test program's fsync and fdatasync record
// what each sync saw before they sync; what lay below the data folder when it
// began counts as synced. Only folders and regular files are kept; a file
// stands for itself by its inode and its birth time.
class SyncedOnlyDisk {
public:
    SyncedOnlyDisk();
    ~SyncedOnlyDisk();
    SyncedOnlyDisk(const SyncedOnlyDisk&) = delete;
    SyncedOnlyDisk& operator=(const SyncedOnlyDisk&) = delete;

    // The syncs recorded so far.
    int Syncs() const;

    // Makes the data folder what a power loss after the first syncs recorded
    // would leave of it (after every one when syncs is negative), and ends
    // the recording.
    void LosePower(int syncs = -1);
};

// While one lives, a rename between a folder below the staging folder and
// one outside it fails as one to another file system does (EXDEV).
class StagingOnAnotherFileSystem {
public:
    StagingOnAnotherFileSystem();
    ~StagingOnAnotherFileSystem();
    StagingOnAnotherFileSystem(const StagingOnAnotherFileSystem&) = delete;
    StagingOnAnotherFileSystem& operator=(const StagingOnAnotherFileSystem&) = delete;
};

// While one lives, every fsync of the folder fails as on a failing disk (EIO).
class FailingFolderSync {
public:
    explicit FailingFolderSync(const QString& folder);
    ~FailingFolderSync();
    FailingFolderSync(const FailingFolderSync&) = delete;
    FailingFolderSync& operator=(const FailingFolderSync&) = delete;
};

// What lies below folder, by paths relative to it: a file with its bytes, a
// folder as "folder".
QMap<QString, QByteArray> Contents(const QString& folder);

// The paths of the contents that differ from before to after, each with
// " gone", " changed" or " new"; sorted.
QStringList Differences(const QMap<QString, QByteArray>& before, const QMap<QString, QByteArray>& after);
