#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "TestEnvironment.h"
#include "app/AppPaths.h"
#include "tests/support/EmptyFolderGuard.h"

// Runs without a display, with the data folder, the folder of the shipped
// files and the platform settings store in a temporary folder.
int main(int argc, char** argv)
{
    // A German system, before anything reads its locale: English date fields show its dates.
    qunsetenv("LC_ALL");
    qunsetenv("LC_TIME");
    qputenv("LANG", "de_DE.UTF-8");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir root;
    const QString appDir = root.filePath("app");
    const QString configDir = root.filePath("config");
    QDir().mkpath(appDir);
    QDir().mkpath(configDir);
    qputenv("DIRUVIDARI_APP_DIR", appDir.toUtf8());
    QDir().mkpath(TestProgramDir());
    SetShippedFilesDir(TestProgramDir());
    qputenv("XDG_CONFIG_HOME", configDir.toUtf8());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, configDir);

    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new EmptyFolderGuard);
    return RUN_ALL_TESTS();
}
