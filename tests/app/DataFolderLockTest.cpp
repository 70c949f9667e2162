// One program at a time on a data folder. Other programs are this binary
// started again: as a plain holder of the lock, or as the program itself,
// which runs the start-up of main() on the data folder of the test run.

#include "app/AppPaths.h"
#include "app/DataFolderLock.h"
#include "app/DeviceEvents.h"
#include "app/MainWindow.h"
#include "app/PatientDatabase.h"
#include "app/UserPrompts.h"
#include "device/MoveJournal.h"
#include "device/StagingFolder.h"
#include "device/TestFileMove.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ReadOnlyFolder.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>

namespace {

const char HoldArgument[] = "--hold-lock";
const char StartArgument[] = "--start-as-program";
const char QuitWhenRunning[] = "--quit-when-running";
const char FullDisk[] = "--full-disk";
const QString Running = QStringLiteral("running");
const QString Refusal = QStringLiteral("Another Diruvidari is already working on the data folder %1. Only one program "
                                       "at a time may work on it: use the one that is open, or close it and start "
                                       "again.");
const QString NoLockLogged = QStringLiteral("cannot be locked");

// Another process of this binary, on the data folder of the test run.
class OtherProcess {
public:
    explicit OtherProcess(const QStringList& arguments, const QString& dataFolder = GetAppPath())
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DIRUVIDARI_APP_DIR"), dataFolder);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QFileInfo(GetAppPath()).path() + "/config");
        process.setProcessEnvironment(environment);
        process.start(QCoreApplication::applicationFilePath(), arguments);
    }
    ~OtherProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    // True once the process wrote the line.
    bool Says(const QString& line)
    {
        while (!Lines().contains(line)) {
            if (!process.waitForReadyRead(30000))
                return false;
            out += process.readAllStandardOutput();
        }
        return true;
    }
    // The exit code once it ended by itself; -1 when it did not.
    int Ended()
    {
        if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
            return -1;
        out += process.readAllStandardOutput();
        return process.exitCode();
    }
    void Kill()
    {
        process.kill();
        process.waitForFinished();
    }
    // Ends a holder of the lock as it ends by itself.
    void Release()
    {
        process.closeWriteChannel();
        process.waitForFinished();
    }
    qint64 Id() const { return process.processId(); }
    QStringList Lines() const { return QString::fromLocal8Bit(out).split('\n', Qt::SkipEmptyParts); }
    QString Log() { return QString::fromLocal8Bit(process.readAllStandardError()); }

private:
    QProcess process;
    QByteArray out;
};

// A program that holds the lock of the data folder.
std::unique_ptr<OtherProcess> HoldingProgram(const QString& dataFolder = GetAppPath())
{
    auto holder = std::make_unique<OtherProcess>(QStringList({HoldArgument}), dataFolder);
    EXPECT_TRUE(holder->Says(QStringLiteral("taken")));
    return holder;
}

QByteArray Content(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every file and folder of the data folder with its bytes.
QMap<QString, QByteArray> DataFolderContents()
{
    QMap<QString, QByteArray> contents;
    QDirIterator it(GetAppPath(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        contents.insert(path, it.fileInfo().isDir() ? QByteArray("folder") : Content(path));
    }
    return contents;
}

class DataFolderLockTest : public ::testing::Test {
protected:
    void SetUp() override { Empty(); }
    void TearDown() override { Empty(); }
    static void Empty()
    {
        for (const QFileInfo& entry :
             QDir(GetAppPath()).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            if (entry.isDir() && !entry.isSymLink())
                QDir(entry.filePath()).removeRecursively();
            else
                QFile::remove(entry.filePath());
        }
    }
    static QString LockPath() { return GetAppPath() + "/Diruvidari.lock"; }
};

TEST_F(DataFolderLockTest, ARunningProgramHoldsTheFolderUntilItEnds)
{
    auto other = HoldingProgram();
    const QByteArray held = Content(LockPath());
    DataFolderLock lock(GetAppPath());
    EXPECT_EQ(lock.claim(), DataFolderLock::Claim::HeldByAnother);
    EXPECT_EQ(Content(LockPath()), held);

    other->Release();
    EXPECT_FALSE(QFileInfo::exists(LockPath()));
    EXPECT_EQ(lock.claim(), DataFolderLock::Claim::Taken);
    EXPECT_TRUE(Content(LockPath()).startsWith(QByteArray::number(QCoreApplication::applicationPid()) + "\n"));
}

// Where the file system keeps no lock of its own, the lock file alone tells:
// a running program's stays its own however old it is.
TEST_F(DataFolderLockTest, AnOldLockOfARunningProgramIsNotTakenOver)
{
    const QString elsewhere = QFileInfo(GetAppPath()).path() + "/elsewhere";
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    auto other = HoldingProgram(elsewhere);
    QFile lockFile(LockPath());
    ASSERT_TRUE(lockFile.open(QIODevice::WriteOnly));
    lockFile.write(QByteArray::number(other->Id()) + '\n' + QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8()
                   + '\n' + QSysInfo::machineHostName().toUtf8() + '\n');
    ASSERT_TRUE(lockFile.flush());
    ASSERT_TRUE(lockFile.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    lockFile.close();
    DataFolderLock lock(GetAppPath());
    EXPECT_EQ(lock.claim(), DataFolderLock::Claim::HeldByAnother);
    other->Release();
    QDir(elsewhere).removeRecursively();
}

// A data folder shared over the network: the lock of a program on another
// machine holds, whatever its process number means here.
TEST_F(DataFolderLockTest, ALockOfAnotherMachineIsHeld)
{
    QFile lockFile(LockPath());
    ASSERT_TRUE(lockFile.open(QIODevice::WriteOnly));
    // A process number no process of this machine has.
    lockFile.write("2147483646\nDiruvidari\n" + QSysInfo::machineHostName().toUtf8() + "-other\n");
    lockFile.close();
    DataFolderLock lock(GetAppPath());
    EXPECT_EQ(lock.claim(), DataFolderLock::Claim::HeldByAnother) << lock.reason().toStdString();
}

TEST_F(DataFolderLockTest, TheLockOfAKilledProgramIsTakenOver)
{
    auto other = HoldingProgram();
    other->Kill();
    ASSERT_TRUE(QFileInfo::exists(LockPath()));
    DataFolderLock lock(GetAppPath());
    EXPECT_EQ(lock.claim(), DataFolderLock::Claim::Taken);
    EXPECT_TRUE(Content(LockPath()).startsWith(QByteArray::number(QCoreApplication::applicationPid()) + "\n"));
}

// Only a running program's lock refuses: a folder that cannot be written, a
// full disk, or the lock of a killed program that cannot be removed leave the
// folder to this one, without a lock.
TEST_F(DataFolderLockTest, ALockThatCannotBeMadeRefusesNothing)
{
    DataFolderLock lock(GetAppPath());
    {
        ReadOnlyFolder readOnly(GetAppPath());
        ASSERT_TRUE(readOnly.holds());
        EXPECT_EQ(lock.claim(), DataFolderLock::Claim::Unavailable);
        EXPECT_TRUE(lock.reason().contains(LockPath())) << lock.reason().toStdString();
    }
    {
        FileSizeLimit full(0);
        EXPECT_EQ(lock.claim(), DataFolderLock::Claim::Unavailable);
    }
    EXPECT_FALSE(QFileInfo::exists(LockPath()));

    HoldingProgram()->Kill();
    ReadOnlyFolder readOnly(GetAppPath());
    EXPECT_EQ(lock.claim(), DataFolderLock::Claim::Unavailable);
    EXPECT_TRUE(lock.reason().contains(LockPath())) << lock.reason().toStdString();
}

// A second program started while the first is in the middle of moving a
// test: it says so, naming the data folder, and ends with the data folder
// as it was. Once the first is killed, the next start takes the folder over.
TEST_F(DataFolderLockTest, ASecondProgramIsRefusedAndChangesNothing)
{
    OtherProcess first({StartArgument});
    ASSERT_TRUE(first.Says(Running));
    // A test half moved by the first program, and one more staged.
    const QString staged = StagingVisitPath("3", "2024-03-01") + "/fvc/pre";
    const QString patient = VisitFolderPath("000000031", "2024-03-01") + "/fvc/pre";
    ASSERT_TRUE(QDir().mkpath(staged) && QDir().mkpath(patient));
    for (const QString& file : {staged + "/t.dt", staged + "/t.xml", staged + "/u.dt", staged + "/u.xml"}) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly) && out.write(file.toUtf8()) > 0);
    }
    ASSERT_TRUE(WriteMoveJournal(PlanTestMove({staged + "/t.dt", staged + "/t.xml"}, patient)));
    ASSERT_TRUE(QFile::rename(staged + "/t.dt", patient + "/t.dt"));
    ASSERT_TRUE(QFileInfo::exists(GetAppPath() + "/Data.db"));
    const QMap<QString, QByteArray> before = DataFolderContents();

    OtherProcess second({StartArgument, QuitWhenRunning});
    EXPECT_EQ(second.Ended(), EXIT_FAILURE);
    EXPECT_EQ(second.Lines(), QStringList({"prompt: " + Refusal.arg(GetAppPath())}));
    EXPECT_EQ(DataFolderContents(), before);

    first.Kill();
    OtherProcess next({StartArgument, QuitWhenRunning});
    EXPECT_EQ(next.Ended(), 0);
    EXPECT_EQ(next.Lines(), QStringList({Running}));
    // Its start settled the move the killed program left.
    EXPECT_FALSE(MoveJournalExists());
    EXPECT_EQ(QDir(staged).entryList(QDir::Files), QStringList({"t.dt", "t.xml", "u.dt", "u.xml"}));
    EXPECT_FALSE(QFileInfo::exists(LockPath()));
}

// A data folder that cannot hold the lock still opens, so the clinic can read
// its data; the log says why, once.
TEST_F(DataFolderLockTest, AReadOnlyOrFullDataFolderStillOpens)
{
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only" : "full");
        std::unique_ptr<ReadOnlyFolder> closed;
        if (readOnly)
            closed = std::make_unique<ReadOnlyFolder>(GetAppPath());
        OtherProcess program(readOnly ? QStringList({StartArgument, QuitWhenRunning})
                                      : QStringList({StartArgument, QuitWhenRunning, FullDisk}));
        EXPECT_EQ(program.Ended(), 0);
        EXPECT_EQ(program.Lines(), QStringList({Running}));
        const QString log = program.Log();
        EXPECT_EQ(log.count(NoLockLogged), 1) << log.toStdString();
        EXPECT_TRUE(log.contains(GetAppPath())) << log.toStdString();
        EXPECT_FALSE(QFileInfo::exists(LockPath()));
    }
}

// Holds the lock of the data folder until its standard input closes.
int HoldLock(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    DataFolderLock lock(GetAppPath());
    if (lock.claim() != DataFolderLock::Claim::Taken)
        return EXIT_FAILURE;
    std::cout << "taken" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}

// Starts as main() does; says when the window runs and what it was asked.
int StartAsProgram(int argc, char** argv)
{
    const QStringList arguments = [&] {
        QStringList list;
        for (int i = 1; i < argc; ++i)
            list << argv[i];
        return list;
    }();
    std::unique_ptr<FileSizeLimit> full;
    if (arguments.contains(FullDisk))
        full = std::make_unique<FileSizeLimit>(0);
    QApplication app(argc, argv);
    SetApplicationNames();
    RegisterCustomEventTypes();
    SetShippedFilesDir(QFileInfo(GetAppPath()).path() + "/program");
    ScopedPromptResponder prompts;
    QTimer::singleShot(0, [&] {
        std::cout << Running.toStdString() << std::endl;
        if (arguments.contains(QuitWhenRunning))
            QCoreApplication::quit();
    });
    const int code = RunProgram();
    for (const QString& text : prompts.askedTexts())
        std::cout << "prompt: " << text.toStdString() << std::endl;
    return code;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && qstrcmp(argv[1], HoldArgument) == 0)
        return HoldLock(argc, argv);
    if (argc >= 2 && qstrcmp(argv[1], StartArgument) == 0)
        return StartAsProgram(argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir root;
    const QString data = root.filePath("data");
    QDir().mkpath(data);
    qputenv("DIRUVIDARI_APP_DIR", data.toUtf8());
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
