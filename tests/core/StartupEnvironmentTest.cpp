// The program's folders and clock as a user's start-up sets them: no
// DIRUVIDARI_APP_DIR, the user's data home in a fresh folder of this run, the
// application named as main() names it, and the clock fixed through
// DIRUVIDARI_FIXED_NOW before anything reads it.

#include "app/AppPaths.h"
#include "app/AppSettings.h"
#include "app/Clock.h"
#include "app/PatientDatabase.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString DataHome;

TEST(StartupEnvironment, DataLivesInTheUsersDataFolderCreatedOnFirstUse)
{
    const QString expected = DataHome + QStringLiteral("/Diruvidari");
    ASSERT_FALSE(QFileInfo::exists(DataHome));
    EXPECT_EQ(GetAppPath(), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
    EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), expected);

    EXPECT_TRUE(CreatePatientTables());
    EXPECT_TRUE(QFileInfo::exists(expected + QStringLiteral("/Data.db")));
    EXPECT_EQ(SettingsFilePath(), expected + QStringLiteral("/settings.ini"));
    EXPECT_EQ(ShippedFilesDir(), QCoreApplication::applicationDirPath());
}

TEST(StartupEnvironment, FixedNowComesFromTheEnvironment)
{
    EXPECT_EQ(Now(), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58)));
    EXPECT_EQ(Today(), QDate(2024, 2, 29));
    EXPECT_EQ(AgeFromBirthday(QDate(1996, 2, 29)), 28);
}

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir runDir;
    DataHome = runDir.filePath(QStringLiteral("share"));
    qunsetenv("DIRUVIDARI_APP_DIR");
    qputenv("XDG_DATA_HOME", DataHome.toLocal8Bit());
    qputenv("DIRUVIDARI_FIXED_NOW", "2024-02-29T23:59:58");
    QCoreApplication app(argc, argv);
    SetApplicationNames();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
