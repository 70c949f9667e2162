#pragma once

#include <QString>

#include <functional>

// Opens a local file with the desktop's opener (xdg-open) without waiting for
// it. failed runs later on the GUI thread when the opener cannot be started
// or reports that it could not open the file.
void OpenWithDesktop(const QString& path, const std::function<void()>& failed);

// Test hook: while set, it is called instead of the desktop's opener. An
// empty function restores the opener.
using FileOpener = std::function<void(const QString& path, const std::function<void()>& failed)>;
void SetFileOpener(FileOpener opener);
