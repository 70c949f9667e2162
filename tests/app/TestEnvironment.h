#pragma once

#include <QString>

// The temporary data folder of the test run (DIRUVIDARI_APP_DIR).
QString TestAppDir();

// The temporary folder of the shipped files of the test run, "program" beside
// the data folder; main() points ShippedFilesDir() at it.
QString TestProgramDir();

// Writes settings.ini in the data folder with the given interface language.
void WriteLanguageSetting(int language);

// Empties the platform settings store of the window geometry.
void ClearWindowGeometryStore();

// Removes every translator the tests made the program install.
void RemoveInstalledTranslators();
