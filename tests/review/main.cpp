#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/support/EmptyFolderGuard.h"

// Runs without a display, with the data folder (settings.ini, visits) in a
// temporary folder, where also what escapes it would land.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir runDir;
    qputenv("DIRUVIDARI_APP_DIR", runDir.filePath(QStringLiteral("data")).toUtf8());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new EmptyFolderGuard);
    return RUN_ALL_TESTS();
}
