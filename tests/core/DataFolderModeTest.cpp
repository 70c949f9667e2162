// The data folder as a start of the program finds or makes it. The data root
// is fixed at its first use in a process, so each case starts this binary
// again, as the program, on a folder prepared for it.

#include "app/AppPaths.h"
#include "app/PatientDatabase.h"
#include "tests/core/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

const char StartArgument[] = "--start-as-program";
const QString OpenFolderWarning = QStringLiteral("is open to other accounts");

// What one start left behind.
struct Start {
    mode_t folderMode = 0;
    mode_t databaseMode = 0;
    QString log;
};

Start StartOn(const QString& folder)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DIRUVIDARI_APP_DIR"), folder);
    program.setProcessEnvironment(environment);
    program.start(QCoreApplication::applicationFilePath(), {QLatin1String(StartArgument)});
    EXPECT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 0);
    return {FileMode(folder), FileMode(folder + QStringLiteral("/Data.db")),
            QString::fromLocal8Bit(program.readAllStandardError())};
}

class DataFolderMode : public ::testing::Test {
protected:
    const ScopedUmask usual{022};
    QTemporaryDir dir;
};

TEST_F(DataFolderMode, ANewFolderAndDatabaseArePrivateToTheUser)
{
    const QString folder = dir.filePath(QStringLiteral("new/data"));
    const Start start = StartOn(folder);
    EXPECT_EQ(start.folderMode, 0700);
    EXPECT_EQ(start.databaseMode, 0600);
    EXPECT_FALSE(start.log.contains(OpenFolderWarning)) << start.log.toStdString();
}

TEST_F(DataFolderMode, AnExistingFolderKeepsItsModeAndAnOpenOneIsLoggedOnce)
{
    for (const mode_t mode : {0755, 0750, 0705, 0711, 0700}) {
        const QString folder = dir.filePath(QString::number(mode, 8));
        ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), mode), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), mode), 0);
        const Start start = StartOn(folder);
        EXPECT_EQ(start.folderMode, mode);
        EXPECT_EQ(start.databaseMode, 0600) << "a new database in an old folder";
        const bool open = mode != 0700;
        EXPECT_EQ(start.log.count(OpenFolderWarning), open ? 1 : 0) << std::oct << mode << start.log.toStdString();
        if (open) {
            EXPECT_TRUE(start.log.contains(folder)) << start.log.toStdString();
            EXPECT_TRUE(start.log.contains(QStringLiteral("chmod 700"))) << start.log.toStdString();
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 2 && qstrcmp(argv[1], StartArgument) == 0) {
        // What start-up asks of the data folder, more than once.
        GetAppPath();
        CreatePatientTables();
        GetAppPath();
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
