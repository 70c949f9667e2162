#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/support/EmptyFolderGuard.h"

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Everything the program writes goes to a folder of this run, which the
    // program creates itself.
    QTemporaryDir runDir;
    qputenv("DIRUVIDARI_APP_DIR", runDir.filePath(QStringLiteral("data/")).toLocal8Bit());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new EmptyFolderGuard);
    return RUN_ALL_TESTS();
}
