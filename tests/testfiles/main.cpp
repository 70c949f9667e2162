#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Nothing here may touch the user's folders: the data folder
    // is a fresh temporary folder for the whole run.
    QTemporaryDir appDir;
    qputenv("DIRUVIDARI_APP_DIR", appDir.path().toUtf8());
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
