#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// The one way files are written under the data folder (and the exports the
// user saves elsewhere): a file is replaced whole or not at all.

// True when path lies below the data root and the path itself, or a folder
// between the root and it, is a symbolic link. The root itself may be a link.
bool IsLinkedBelowDataRoot(const QString& path);

// The symbolic links to folders among the entries of the data root and of
// the case root, sorted: nothing is saved below them.
QStringList LinkedDataFolders();

// Logs each of LinkedDataFolders() once, with how to move the data instead;
// for start-up.
void LogLinkedDataFolders();

// Writes bytes as the new content of path. They go to a temporary file beside
// it, every count written is checked, and only a complete file is renamed over
// the old one; on any failure the temporary file is removed and the old file
// stays as it was. The file is synced before it is renamed, and its folder
// after, so that its name too lasts a power loss. Below the data root a path
// that passes through a symbolic link is refused, and so is a path that names
// something other than a regular file. False, with the reason logged and in
// *error, when the file was not written, and also when its folder could not
// be synced: then the new content is in place but may not outlast a loss.
bool WriteFileWhole(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Syncs the folder: the names made in it and taken from it so far last a
// power loss, which a file system need not keep before (a new name lives in
// its folder). False, with the reason logged and in *error, when it could not
// be synced.
bool SyncFolder(const QString& folder, QString* error = nullptr);

// Renames from to to, never over an entry at to (on a file system that
// cannot rename so, to is looked at first). False, with errno telling why
// (EEXIST: to is taken; EXDEV: another file system), when nothing was
// renamed. The folders are not synced.
bool RenameNoReplace(const QString& from, const QString& to);

// Syncs the bytes of the file at path to the disk. False, with the reason
// logged, when they could not be synced.
bool SyncFile(const QString& path);

// For tests: called with the path once the new content is complete and on
// disk beside it, just before it replaces the old file; an empty function
// removes the hook.
void SetBeforeReplaceHook(std::function<void(const QString& path)> hook);

// For tests: called with the folder on the thread that syncs it, just before
// SyncFolder syncs it; an empty function removes the hook.
void SetFolderSyncHook(std::function<void(const QString& folder)> hook);
