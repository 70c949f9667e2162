#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/support/EmptyFolderGuard.h"

int main(int argc, char** argv)
{
    // Nothing here may touch the user's folders: the data folder is a fresh
    // folder inside a temporary folder of the run, where also what escapes
    // it would land.
    QTemporaryDir runDir;
    qputenv("DIRUVIDARI_APP_DIR", runDir.filePath(QStringLiteral("data")).toUtf8());
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new EmptyFolderGuard);
    return RUN_ALL_TESTS();
}
