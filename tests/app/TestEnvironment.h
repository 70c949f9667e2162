#pragma once

#include <QString>

// The temporary program folder of the test run (DIRUVIDARI_APP_DIR).
QString TestAppDir();

// Writes settings.ini in the program folder with the given interface language.
void WriteLanguageSetting(int language);

// Empties the platform settings store of the window geometry.
void ClearWindowGeometryStore();

// Removes every translator the tests made the program install.
void RemoveInstalledTranslators();
