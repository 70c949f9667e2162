#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Runs without a display, with the data folder (settings.ini, Data.db, the
// case tree) in a temporary folder.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir appDir;
    qputenv("DIRUVIDARI_APP_DIR", appDir.path().toUtf8());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
