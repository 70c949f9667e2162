#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/support/EmptyFolderGuard.h"

// Runs without a display, with the data folder and the window geometry store
// in a folder of this run; Flowgate is found beside the executable.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runDir;
    qputenv("DIRUVIDARI_APP_DIR", runDir.filePath(QStringLiteral("data")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", runDir.filePath(QStringLiteral("config")).toLocal8Bit());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new EmptyFolderGuard);
    return RUN_ALL_TESTS();
}
