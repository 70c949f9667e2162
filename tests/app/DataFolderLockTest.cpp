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
#include "tests/support/BoundedWait.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ReadOnlyFolder.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

namespace {

const char HoldArgument[] = "--hold-lock";
const char AfterArgument[] = "--after";
const char StartArgument[] = "--start-as-program";
const char QuitWhenRunning[] = "--quit-when-running";
const char FullDisk[] = "--full-disk";
const QString Running = QStringLiteral("running");
const QString Refusal = QStringLiteral("Another Diruvidari is already working on the data folder %1. Only one program "
                                       "at a time may work on it: use the one that is open, or close it and start "
                                       "again.");
const QString AnotherComputer = QStringLiteral(
    "The data folder %1 is locked from another computer: its lock file %2 names the computer %3 and the process %4. "
    "Only one program at a time may work on the folder. Once no program works on it on any computer (that computer "
    "may have stopped with the program open, or been renamed), the lock file may be removed; then start again.");
const QString NoLockLogged = QStringLiteral("cannot be locked");
constexpr qint64 Day = 24 * 3600;

// Another process of this binary, on the data folder of the test run.
class OtherProcess {
public:
    // A launcher, when given, starts the binary (its command and arguments).
    explicit OtherProcess(const QStringList& arguments, const QString& dataFolder = GetAppPath(),
                          const QStringList& launcher = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DIRUVIDARI_APP_DIR"), dataFolder);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QFileInfo(GetAppPath()).path() + "/config");
        process.setProcessEnvironment(environment);
        if (launcher.isEmpty())
            process.start(QCoreApplication::applicationFilePath(), arguments);
        else
            process.start(launcher.first(), launcher.mid(1) + QStringList(QCoreApplication::applicationFilePath())
                                                + arguments);
    }
    ~OtherProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    // True once the process wrote the line.
    bool Says(const QString& line) { return SaysOneOf({line}) == line; }
    // The first of the lines the process wrote; empty when it wrote none.
    QString SaysOneOf(const QStringList& lines)
    {
        for (;;) {
            for (const QString& line : Lines()) {
                if (lines.contains(line))
                    return line;
            }
            if (!process.waitForReadyRead(30000))
                return QString();
            out += process.readAllStandardOutput();
        }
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

// This process stands for another, or on another computer or start, while
// it lives.
class IdentityStandIn {
public:
    explicit IdentityStandIn(const LockIdentity& identity) { SetDataFolderLockIdentity(identity); }
    ~IdentityStandIn() { SetDataFolderLockIdentity(std::nullopt); }
    IdentityStandIn(const IdentityStandIn&) = delete;
    IdentityStandIn& operator=(const IdentityStandIn&) = delete;
};

LockIdentity RealIdentity()
{
    return {QCoreApplication::applicationPid(), QSysInfo::machineHostName(), QSysInfo::machineUniqueId(),
            QSysInfo::bootUniqueId()};
}

// A lock as a program of this binary writes it.
QByteArray LockNaming(qint64 pid, const QString& hostName, const QByteArray& machineId, const QByteArray& bootId)
{
    return QByteArray::number(pid) + '\n' + QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8()
        + '\n' + hostName.toUtf8() + '\n' + machineId + '\n' + bootId + '\n';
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
    // A lock file of these bytes, last written age seconds ago (a negative
    // age: ahead of the clock).
    static void PlantLock(const QByteArray& bytes, qint64 age)
    {
        QFile lockFile(LockPath());
        ASSERT_TRUE(lockFile.open(QIODevice::WriteOnly) && lockFile.write(bytes) == bytes.size() && lockFile.flush());
        ASSERT_TRUE(
            lockFile.setFileTime(QDateTime::currentDateTime().addSecs(-age), QFileDevice::FileModificationTime));
    }
};

// Returns once a process waits to lock the file of the inode (/proc/locks
// lists the waiters); a deadlock guard ends the wait, failing.
void WaitUntilLockIsWaitedFor(quint64 inode)
{
    const QByteArray file = ':' + QByteArray::number(inode) + ' ';
    const auto waitedFor = [&file] {
        QFile locks(QStringLiteral("/proc/locks"));
        if (!locks.open(QIODevice::ReadOnly))
            return false;
        const QList<QByteArray> lines = locks.readAll().split('\n');
        return std::any_of(lines.begin(), lines.end(),
                           [&file](const QByteArray& line) { return line.contains("->") && line.contains(file); });
    };
    EXPECT_TRUE(QTest::qWaitFor(waitedFor, 30000)) << "nothing waits to lock the lock file";
}

// Returns once no process holds the file at path locked (a killed program's
// locks go once it is gone), or there is none; a deadlock guard ends the
// wait, failing.
void WaitUntilUnlocked(const QString& path)
{
    const auto unlocked = [&path] {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return true;
        const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::close(fd);
        return free;
    };
    EXPECT_TRUE(QTest::qWaitFor(unlocked, 30000)) << "the lock file stays locked";
}

// A command that starts a program as process 1 of its own process ids, as
// a container does; empty where no such sandbox may be made here.
QStringList SandboxLauncher()
{
    const QStringList sandbox = {"--pid", "--fork", "--kill-child", "--mount-proc"};
    for (const QStringList& launcher : {QStringList({"unshare"}) + sandbox,
                                        QStringList({"unshare", "--user", "--map-root-user"}) + sandbox}) {
        QProcess probe;
        probe.start(launcher.first(), launcher.mid(1) + QStringList({"sh", "-c", "echo $$"}));
        if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0
            && probe.readAllStandardOutput() == "1\n")
            return launcher;
        probe.kill();
        probe.waitForFinished();
    }
    return {};
}

// What is at a path, not following a link: kind, size and inode.
QString Entry(const QString& path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("none");
    return QStringLiteral("%1 %2 %3").arg(info.st_mode & S_IFMT).arg(info.st_size).arg(info.st_ino);
}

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

// A lock that is no small regular file is looked at, never read: the claim
// returns at once (a FIFO without a writer would hold a reader that opens it,
// a link to a sparse file of gigabytes or the file itself one that reads it
// whole),
// and the program starts without the lock, with the reason in the log.
TEST_F(DataFolderLockTest, ALockThatIsNoSmallRegularFileIsNotRead)
{
    struct Case {
        const char* name;
        std::function<bool()> plant;
        QString why;
    };
    const std::vector<Case> cases = {
        {"a FIFO", [] { return MakeFifo(LockPath()); }, "not a regular file"},
        {"a link to a FIFO", [] { return MakeLinkToFifo(LockPath()); }, "a symbolic link"},
        {"a link to a sparse file of 3 GiB",
         [] {
             const QString sparse = LockPath() + ".sparse";
             return MakeSparseFile(sparse, "1\n", qint64(3) << 30) && QFile::link(sparse, LockPath());
         },
         "a symbolic link"},
        {"a sparse file of 3 GiB", [] { return MakeSparseFile(LockPath(), "1\n", qint64(3) << 30); },
         "larger than 4096 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Empty();
        ASSERT_TRUE(c.plant());
        const QString planted = Entry(LockPath());
        const QString folder = GetAppPath();
        const auto claimed = ResultWithin<std::pair<DataFolderLock::Claim, QString>>(
            std::chrono::duration_cast<std::chrono::milliseconds>(ReadLimit),
            [folder] {
                DataFolderLock lock(folder);
                const DataFolderLock::Claim claim = lock.claim();
                return std::make_pair(claim, lock.reason());
            },
            [] { OpenFifoWriter(LockPath()); });
        ASSERT_TRUE(claimed.has_value()) << "the claim waits on the lock";
        EXPECT_EQ(claimed->first, DataFolderLock::Claim::Unavailable);
        EXPECT_TRUE(claimed->second.contains(LockPath()) && claimed->second.contains(c.why))
            << claimed->second.toStdString();

        OtherProcess program({StartArgument, QuitWhenRunning});
        EXPECT_EQ(program.Ended(), 0);
        EXPECT_EQ(program.Lines(), QStringList({Running}));
        const QString log = program.Log();
        EXPECT_EQ(log.count(NoLockLogged), 1) << log.toStdString();
        EXPECT_TRUE(log.contains(c.why)) << log.toStdString();
        EXPECT_EQ(Entry(LockPath()), planted);
    }
}

// A lock that names no program (left empty or cut short by a power loss, or
// garbage) is taken over once it is a few seconds old, whichever way the
// clock went since; a young one may be one a program is writing this moment.
TEST_F(DataFolderLockTest, ALockNamingNoProgramIsTakenOverOnceOld)
{
    const QByteArray garbage("\x7f" "ELF\0\xff\xfe\nnot a lock\n", 17);
    const struct {
        const char* name;
        QByteArray bytes;
        qint64 age;
        DataFolderLock::Claim claim;
    } cases[] = {
        {"empty, old", "", Day, DataFolderLock::Claim::Taken},
        {"empty, ahead of the clock", "", -Day, DataFolderLock::Claim::Taken},
        {"empty, young", "", 0, DataFolderLock::Claim::HeldByAnother},
        {"garbage, old", garbage, Day, DataFolderLock::Claim::Taken},
        {"garbage, young", garbage, 0, DataFolderLock::Claim::HeldByAnother},
        {"no process id, old", "0\nDiruvidari\n", Day, DataFolderLock::Claim::Taken},
    };
    const QByteArray ownLock = QByteArray::number(QCoreApplication::applicationPid()) + "\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Empty();
        PlantLock(c.bytes, c.age);
        {
            DataFolderLock lock(GetAppPath());
            EXPECT_EQ(lock.claim(), c.claim) << lock.reason().toStdString();
            if (c.claim == DataFolderLock::Claim::Taken) {
                EXPECT_TRUE(Content(LockPath()).startsWith(ownLock)) << Content(LockPath()).toStdString();
                DataFolderLock second(GetAppPath());
                EXPECT_EQ(second.claim(), DataFolderLock::Claim::HeldByAnother) << second.reason().toStdString();
            } else {
                EXPECT_EQ(Content(LockPath()), c.bytes);
            }
        }
        EXPECT_EQ(QFileInfo::exists(LockPath()), c.claim != DataFolderLock::Claim::Taken);
    }
}

// Programs starting at one moment on an old empty lock: exactly one takes it
// over, however their removals and claims interleave; the others, and the
// program started next, are refused.
TEST_F(DataFolderLockTest, OfProgramsStartingTogetherOnAStaleLockOneRuns)
{
    PlantLock("", Day);
    // The programs wait to open this FIFO; opening its other end lets them all go.
    const QString go = GetAppPath() + "/go";
    ASSERT_TRUE(MakeFifo(go));
    std::vector<std::unique_ptr<OtherProcess>> programs;
    for (int i = 0; i < 8; ++i)
        programs.push_back(std::make_unique<OtherProcess>(QStringList({HoldArgument, AfterArgument, go})));
    for (const auto& program : programs)
        ASSERT_TRUE(program->Says("waiting"));
    const int start = ::open(QFile::encodeName(go).constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(start, 0);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closeStart{start};

    QList<qint64> taken;
    for (const auto& program : programs) {
        const QString said = program->SaysOneOf({"taken", "refused"});
        ASSERT_FALSE(said.isEmpty());
        if (said == "taken")
            taken << program->Id();
        else
            EXPECT_EQ(program->Ended(), EXIT_FAILURE);
    }
    ASSERT_EQ(taken.size(), 1);
    EXPECT_TRUE(Content(LockPath()).startsWith(QByteArray::number(taken.first()) + "\n"));

    OtherProcess next({StartArgument, QuitWhenRunning});
    EXPECT_EQ(next.Ended(), EXIT_FAILURE);
    EXPECT_EQ(next.Lines(), QStringList({"prompt: " + Refusal.arg(GetAppPath())}));
}

QString MovedFolder()
{
    return QFileInfo(GetAppPath()).path() + "/moved";
}

// What another program may do in the moments between the steps of a claim
// is never undone: a stale lock is removed only while it is still the file
// read, unlocked, at its name; a lock just made counts only once it is locked
// and still at its name. Each row acts once, at the moment named.
TEST_F(DataFolderLockTest, WhatAnotherProgramDoesInBetweenIsNeverUndone)
{
    std::unique_ptr<DataFolderLock> other;
    int otherLock = -1;
    const auto takeOver = [&other] {
        other = std::make_unique<DataFolderLock>(GetAppPath());
        EXPECT_EQ(other->claim(), DataFolderLock::Claim::Taken);
    };
    // As a program does that removes the lock: holds it locked.
    const auto lockAsRemover = [&otherLock] {
        otherLock = ::open(QFile::encodeName(LockPath()).constData(), O_WRONLY | O_CLOEXEC);
        ASSERT_EQ(::flock(otherLock, LOCK_EX | LOCK_NB), 0);
    };
    // A program that took the lock for stale locks it, and removes it once
    // the claim waits to lock it.
    std::thread remover;
    const auto removeWhenWaitedFor = [&remover] {
        std::promise<void> locked;
        std::future<void> isLocked = locked.get_future();
        remover = std::thread([locked = std::move(locked)]() mutable {
            const QByteArray name = QFile::encodeName(LockPath());
            const int held = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
            struct stat info = {};
            ::fstat(held, &info);
            ::flock(held, LOCK_EX | LOCK_NB);
            locked.set_value();
            WaitUntilLockIsWaitedFor(info.st_ino);
            ::unlink(name.constData());
            ::close(held);
        });
        isLocked.wait();
    };
    const struct {
        const char* name;
        LockMoment moment;
        std::function<void()> act;
        DataFolderLock::Claim claim;
    } cases[] = {
        {"the stale lock taken over", LockMoment::StaleOpened, takeOver, DataFolderLock::Claim::HeldByAnother},
        // A program that removes the stale lock within one tick of the file
        // clock of the claim's read leaves its times as read: here the lock
        // keeps them for certain, moved with its folder.
        {"the stale lock left unchanged at another name, taken over at its own",
         LockMoment::StaleOpened,
         [&takeOver] {
             ASSERT_TRUE(QDir().rename(GetAppPath(), MovedFolder()) && QDir().mkpath(GetAppPath()));
             takeOver();
         },
         DataFolderLock::Claim::HeldByAnother},
        {"the stale lock moved aside, a new one made",
         LockMoment::StaleOpened,
         [] {
             ASSERT_TRUE(QFile::rename(LockPath(), GetAppPath() + "/aside"));
             PlantLock("", 0);
         },
         DataFolderLock::Claim::HeldByAnother},
        {"the stale lock written",
         LockMoment::StaleOpened,
         [] {
             QFile lockFile(LockPath());
             ASSERT_TRUE(lockFile.open(QIODevice::Append) && lockFile.write("\n") == 1);
         },
         DataFolderLock::Claim::HeldByAnother},
        {"the stale lock locked by its remover",
         LockMoment::StaleOpened,
         lockAsRemover,
         DataFolderLock::Claim::HeldByAnother},
        {"the new lock removed as stale while it is being locked",
         LockMoment::Made,
         removeWhenWaitedFor,
         DataFolderLock::Claim::Taken},
        {"the new lock removed as stale before it is locked",
         LockMoment::Made,
         [] { ASSERT_TRUE(QFile::remove(LockPath())); },
         DataFolderLock::Claim::Taken},
        {"the new lock removed as stale and taken over",
         LockMoment::Made,
         [&takeOver] {
             ASSERT_TRUE(QFile::remove(LockPath()));
             takeOver();
         },
         DataFolderLock::Claim::HeldByAnother},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Empty();
        PlantLock("", Day);
        QString afterAct;
        bool acted = false;
        SetDataFolderLockHook([&](LockMoment moment) {
            if (moment == c.moment && !acted) {
                acted = true;
                c.act();
                afterAct = Entry(LockPath());
            }
        });
        DataFolderLock lock(GetAppPath());
        const DataFolderLock::Claim claim = lock.claim();
        SetDataFolderLockHook({});
        ASSERT_TRUE(acted);
        EXPECT_EQ(claim, c.claim) << lock.reason().toStdString();
        if (claim == DataFolderLock::Claim::Taken)
            EXPECT_TRUE(Content(LockPath()).startsWith(QByteArray::number(QCoreApplication::applicationPid()) + "\n"));
        else
            EXPECT_EQ(Entry(LockPath()), afterAct);
        if (remover.joinable())
            remover.join();
        other.reset();
        if (otherLock >= 0)
            ::close(otherLock);
        otherLock = -1;
        QDir(MovedFolder()).removeRecursively();
    }
}

// A lock naming a process of this computer is another program's only while
// that process runs the program it names, is not this process (whose id the
// lock's program had before it) and, where the computer has a machine id, has
// run since the computer started; the computer is told by its machine id,
// whatever its name is now. A computer without one (a minimal install, a
// container) is told by its name, and its starts are not told apart.
TEST_F(DataFolderLockTest, ALockOfThisComputerHoldsOnlyWhileItsProgramRuns)
{
    const QString elsewhere = QFileInfo(GetAppPath()).path() + "/elsewhere";
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const auto running = HoldingProgram(elsewhere);
    QProcess other;
    other.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(other.waitForStarted());
    const qint64 ended = 2147483646;
    const qint64 self = QCoreApplication::applicationPid();
    const QString name = QStringLiteral("clinic-pc");
    const QByteArray start = "this-start";
    using Claim = DataFolderLock::Claim;
    const struct {
        const char* name;
        qint64 pid;
        QString hostName;
        QByteArray bootId;
        Claim withMachineId;
        Claim withoutMachineId;
    } cases[] = {
        {"running", running->Id(), name, start, Claim::HeldByAnother, Claim::HeldByAnother},
        {"running, under a former name", running->Id(), "former-name", start, Claim::HeldByAnother,
         Claim::HeldOnAnotherComputer},
        {"ended, under a former name", ended, "former-name", start, Claim::Taken, Claim::HeldOnAnotherComputer},
        {"running, from before the start", running->Id(), name, "another-start", Claim::Taken,
         Claim::HeldByAnother},
        {"ended", ended, name, start, Claim::Taken, Claim::Taken},
        {"its process id now another program's", other.processId(), name, start, Claim::Taken, Claim::Taken},
        {"its process id now this process's", self, name, start, Claim::Taken, Claim::Taken},
    };
    for (const QByteArray& machineId : {QByteArray("0123456789abcdef0123456789abcdef"), QByteArray()}) {
        SCOPED_TRACE(machineId.isEmpty() ? "a computer without a machine id" : "a computer with a machine id");
        const IdentityStandIn computer({self, name, machineId, start});
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            Empty();
            PlantLock(LockNaming(c.pid, c.hostName, machineId, c.bootId), Day);
            DataFolderLock lock(GetAppPath());
            EXPECT_EQ(lock.claim(), machineId.isEmpty() ? c.withoutMachineId : c.withMachineId)
                << lock.reason().toStdString();
        }
    }
    other.kill();
    other.waitForFinished();
    running->Release();
    QDir(elsewhere).removeRecursively();
}

// Programs in sandboxes start under one process id each time. Of two on one
// folder, the second takes the first's lock for one its own id left, yet the
// first holds it locked: the second is refused and the lock stays the
// first's until it ends.
TEST_F(DataFolderLockTest, OfTwoProgramsUnderOneProcessIdOneRuns)
{
    auto first = HoldingProgram();
    const QByteArray held = Content(LockPath());
    LockIdentity sameId = RealIdentity();
    sameId.pid = first->Id();
    const IdentityStandIn second(sameId);
    DataFolderLock lock(GetAppPath());
    EXPECT_EQ(lock.claim(), DataFolderLock::Claim::HeldByAnother) << lock.reason().toStdString();
    EXPECT_EQ(Content(LockPath()), held);

    first->Release();
    EXPECT_EQ(lock.claim(), DataFolderLock::Claim::Taken) << lock.reason().toStdString();
    EXPECT_EQ(Content(LockPath()), LockNaming(sameId.pid, sameId.hostName, sameId.machineId, sameId.bootId));
}

// The same in sandboxes, each program process 1 of its own process ids: the
// second program is refused while the first runs; once the first is killed,
// the next takes over the lock that names its own id.
TEST_F(DataFolderLockTest, ProgramsOfSandboxesUnderOneProcessId)
{
    const QStringList sandbox = SandboxLauncher();
    if (sandbox.isEmpty())
        GTEST_SKIP() << "no process id sandbox may be made here; OfTwoProgramsUnderOneProcessIdOneRuns and "
                        "ALockOfThisComputerHoldsOnlyWhileItsProgramRuns test the rule through a stand-in";
    OtherProcess first({HoldArgument}, GetAppPath(), sandbox);
    ASSERT_TRUE(first.Says(QStringLiteral("taken")));
    const QByteArray held = Content(LockPath());
    ASSERT_TRUE(held.startsWith("1\n")) << held.toStdString();

    OtherProcess second({StartArgument, QuitWhenRunning}, GetAppPath(), sandbox);
    EXPECT_EQ(second.Ended(), EXIT_FAILURE);
    EXPECT_EQ(second.Lines(), QStringList({"prompt: " + Refusal.arg(GetAppPath())}));
    EXPECT_EQ(Content(LockPath()), held);

    first.Kill();
    WaitUntilUnlocked(LockPath());
    ASSERT_EQ(Content(LockPath()), held);
    OtherProcess next({StartArgument, QuitWhenRunning}, GetAppPath(), sandbox);
    EXPECT_EQ(next.Ended(), 0);
    EXPECT_EQ(next.Lines(), QStringList({Running}));
    EXPECT_FALSE(QFileInfo::exists(LockPath()));
}

// A data folder shared over the network, or carried over from a computer
// that stopped with the program open: another computer's lock is never taken
// over, however old, and the message names the lock file, the computer and
// the process, and says when the file may be removed.
TEST_F(DataFolderLockTest, ALockOfAnotherComputerIsNamedAndNeverTakenOver)
{
    const struct {
        const char* name;
        QByteArray bytes;
        QString process;
    } cases[] = {
        {"another computer's name", "2147483646\nDiruvidari\nward-pc\n", "2147483646"},
        {"another machine id", "4242\nDiruvidari\nward-pc\n0123456789abcdef\nboot\n", "4242"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Empty();
        PlantLock(c.bytes, 30 * Day);
        ScopedPromptResponder prompts;
        DataFolderLock lock(GetAppPath());
        EXPECT_FALSE(ClaimDataFolder(lock));
        EXPECT_EQ(prompts.askedTexts(),
                  QStringList({AnotherComputer.arg(GetAppPath(), LockPath(), "ward-pc", c.process)}));
        EXPECT_EQ(Content(LockPath()), c.bytes);
    }
}

// Holds the lock of the data folder until its standard input closes. With
// "--after <FIFO>" it says "waiting" and claims once the FIFO is opened for
// writing.
int HoldLock(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc >= 4 && qstrcmp(argv[2], AfterArgument) == 0) {
        std::cout << "waiting" << std::endl;
        const int go = ::open(argv[3], O_RDONLY | O_CLOEXEC);
        if (go < 0)
            return EXIT_FAILURE;
        ::close(go);
    }
    DataFolderLock lock(GetAppPath());
    if (lock.claim() != DataFolderLock::Claim::Taken) {
        std::cout << "refused" << std::endl;
        return EXIT_FAILURE;
    }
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
