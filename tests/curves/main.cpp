#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/AppPaths.h"
#include "app/DeviceEvents.h"
#include "tests/support/EmptyFolderGuard.h"

// Runs without a display, with the data folder in a temporary folder and the
// device-link library of the build for the predicted values.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir root;
    qputenv("DIRUVIDARI_APP_DIR", root.filePath("app").toUtf8());
    SetShippedFilesDir(QStringLiteral(FLOWGATE_DIR));
    QApplication app(argc, argv);
    RegisterCustomEventTypes();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new EmptyFolderGuard);
    return RUN_ALL_TESTS();
}
