#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

#include "DeepDataFolder.h"
#include "ShortTimeouts.h"
#include "app/AppPaths.h"
#include "app/DeviceEvents.h"
#include "tests/support/EmptyFolderGuard.h"

// Runs without a display, with the data folder in a temporary folder (see
// DeepDataFolder.h) and the built Flowgate as the device library.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    UseTestTimeouts();
    QTemporaryDir root;
    const int length = AskedDataFolderLength(argc, argv);
    const QString appDir = DataFolderPath(root.path(), length);
    if (length > 0)
        std::cout << DataFolderLine << appDir.toStdString() << std::endl;
    QDir().mkpath(appDir);
    qputenv("DIRUVIDARI_APP_DIR", appDir.toUtf8());
    qputenv("XDG_CONFIG_HOME", root.filePath("config").toUtf8());
    SetShippedFilesDir(QStringLiteral(FLOWGATE_DIR));

    QApplication app(argc, argv);
    RegisterCustomEventTypes();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new EmptyFolderGuard);
    return RUN_ALL_TESTS();
}
