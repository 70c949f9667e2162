#pragma once

#include <QString>

// The interface translation of a language index beside the program:
// "<ShippedFilesDir>/English.qm" or "Chinese.qm" (an index outside the table
// names English).
QString InterfaceTranslationPath(int language);

// Installs the interface translation of the language. A file that loads
// replaces the translation in force; a missing or unreadable file keeps it.
// True when the language's file was installed.
bool InstallInterfaceTranslation(int language);

// Installs the context-menu translation of line and text edits for a language
// name ("Chinese" or "English", any case) in place of the one in force.
// Returns the resource installed, empty for another name.
QString InstallContextMenuTranslation(const QString& languageName);
