#pragma once

#include "tests/support/QtPrinters.h"

#include <QString>

#include <ostream>

// The temporary data folder of the test run (DIRUVIDARI_APP_DIR).
QString TestAppDir();

// The temporary folder of the shipped files of the test run, "program" beside
// the data folder; main() points ShippedFilesDir() at it.
QString TestProgramDir();

// Writes settings.ini in the data folder with the given interface language.
void WriteLanguageSetting(int language);

// Empties the platform settings store of the window geometry.
void ClearWindowGeometryStore();

// Removes every translator the tests made the program install and gives the
// English interface's locale back.
void RemoveInstalledTranslators();

// Copies a file the build puts beside the program ("Chinese.qm",
// "help/English.html") into the test's program folder; true when it is there.
bool InstallShippedFile(const QString& name);

// Removes the translations, help pages and style sheet from the test's program
// folder and from the data folder.
void RemoveShippedFiles();

