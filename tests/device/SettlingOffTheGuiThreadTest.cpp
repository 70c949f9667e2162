// A move of tests cut short is settled, and the staging folder emptied, on
// the writer's thread: the main window and the download window answer
// meanwhile, and a download window closed meanwhile asks nothing more of the
// device while the work it began is done.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QtTest/QTest>

#include <functional>
#include <memory>

#include "JournalFixture.h"
#include "app/AppPaths.h"
#include "app/MainWindow.h"
#include "app/UserPrompts.h"
#include "device/GetDataProgressDlg.h"
#include "device/MoveJournal.h"
#include "device/StagedTestWriter.h"
#include "device/StagingFolder.h"
#include "device/TestFileMove.h"
#include "tests/support/HeldDiskSteps.h"

using namespace spirosim;

namespace {

// Counts the codes of the library's runs the window is sent.
class RunCodes : public QObject
{
public:
    explicit RunCodes(QObject& window) { window.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == StatusEventType;
        return false;
    }
};

const QString Date = QStringLiteral("2024-03-01");

QString StagedFolder()
{
    return StagingVisitPath("3", Date) + "/fvc/pre";
}

QStringList StagedFiles()
{
    return QDir(StagedFolder()).entryList(QDir::Files);
}

bool Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A forced test whose move to patient 000000031 was cut short once its
// curve had moved: settling it puts the curve back into the staging folder.
void CutAMoveShort()
{
    const QString patient = VisitFolderPath("000000031", Date) + "/fvc/pre";
    ASSERT_TRUE(QDir().mkpath(patient));
    ASSERT_TRUE(Write(StagedFolder() + "/t.dt", "curve") && Write(StagedFolder() + "/t.xml", "result"));
    ASSERT_TRUE(WriteMoveJournal(PlanTestMove({StagedFolder() + "/t.dt", StagedFolder() + "/t.xml"}, patient)));
    ASSERT_TRUE(QFile::rename(StagedFolder() + "/t.dt", patient + "/t.dt"));
}

// A journal the program did not write: it is set aside, and a box says so.
void WriteForeignJournal()
{
    ASSERT_TRUE(Write(MoveJournalPath(), "not a journal"));
}

class SettlingOffTheGuiThread : public JournalTest {
protected:
    static QString Status(const QDialog& dialog) { return Child<QLabel>(dialog, "statusLabel")->text(); }
};

// The main window is shown while the move its start settles is held on the
// disk; the box of a journal set aside comes once the move is settled.
TEST_F(SettlingOffTheGuiThread, TheMainWindowIsShownWhileItsStartSettlesAMove)
{
    const struct {
        const char* name;
        void (*plant)();
        int boxes;
        QStringList staged; // once settled
    } cases[] = {
        {"settled", CutAMoveShort, 0, {"t.dt", "t.xml"}},
        {"set aside", WriteForeignJournal, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        c.plant();
        HeldDiskSteps recovery(SetRecoveryHook, HeldDiskSteps::Others::Held);
        ScopedPromptResponder prompts;
        MainWindow window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(WaitUntil([&] { return recovery.Holding(); })) << "settled on the GUI thread";
        EXPECT_EQ(recovery.OnGuiThread(), QStringList());
        QCoreApplication::processEvents();
        EXPECT_TRUE(MoveJournalExists());
        EXPECT_EQ(prompts.asked().size(), 0);

        recovery.LetGo();
        ASSERT_TRUE(WaitUntil([&] { return !ProgramStagedTestWriter().Pending(); }, 30000));
        EXPECT_FALSE(MoveJournalExists());
        EXPECT_EQ(prompts.asked().size(), c.boxes) << prompts.askedTexts().join("\n").toStdString();
        EXPECT_EQ(StagedFiles(), c.staged);
    }
}

// "Get data" settles a move cut short before it asks the device for the
// tests: the window answers meanwhile, refusing a second start. Closed
// meanwhile, it closes once the move is settled and never asks the device.
TEST_F(SettlingOffTheGuiThread, TheDownloadAsksForTheTestsOnceItsStartSettledAMove)
{
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed meanwhile" : "left open");
        Clear();
        CutAMoveShort();
        SimSpirometer& device = PlugEmptyDevice();
        HeldDiskSteps recovery(SetRecoveryHook, HeldDiskSteps::Others::Held);
        auto progress = std::make_unique<GetDataProgressDlg>();
        const RunCodes codes(*progress);
        progress->show();
        ASSERT_TRUE(WaitUntil([&] { return recovery.Holding(); })) << "settled on the GUI thread";
        EXPECT_EQ(recovery.OnGuiThread(), QStringList());
        EXPECT_FALSE(progress->StartGetData()) << "a start waits";
        if (closed) {
            progress->close();
            QCoreApplication::processEvents();
            EXPECT_TRUE(progress->isVisible());
            EXPECT_TRUE(SavePicture(progress.get(), "download_progress_closed_while_settling"));
        } else {
            EXPECT_TRUE(SavePicture(progress.get(), "download_progress_settling"));
        }
        EXPECT_EQ(device.requests().size(), 0u);
        EXPECT_TRUE(MoveJournalExists());

        recovery.LetGo();
        if (closed) {
            ASSERT_TRUE(WaitUntil([&] { return !progress->isVisible(); }, 30000));
            ASSERT_TRUE(WaitUntil([&] { return !ProgramStagedTestWriter().Pending(); }, 30000));
            // A run asked for would have held the close until its last code.
            EXPECT_EQ(codes.count, 0) << "a download was asked for after the window closed";
            EXPECT_EQ(StagedFiles(), QStringList({"t.dt", "t.xml"}));
        } else {
            ASSERT_TRUE(WaitUntil([&] { return Status(*progress) == "No test data in device"; }, 30000))
                << Status(*progress).toStdString();
            EXPECT_FALSE(QFileInfo::exists(StagingRootPath()));
        }
        EXPECT_FALSE(MoveJournalExists());
        progress.reset();
        CloseLink();
        onDevice.reset();
    }
}

// The staging folder is emptied once the device answered, on the writer's
// thread: the window shows the device connected meanwhile. Closed
// meanwhile, it closes once the folder is emptied.
TEST_F(SettlingOffTheGuiThread, TheDownloadEmptiesTheStagingFolderOffTheGuiThread)
{
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed meanwhile" : "left open");
        Clear();
        const QString earlier = StagedFolder() + "/earlier.dt";
        ASSERT_TRUE(Write(earlier, "earlier download"));
        PlugEmptyDevice();
        HeldDiskSteps emptying(SetBeforeEmptyingHook, HeldDiskSteps::Others::Held);
        auto progress = std::make_unique<GetDataProgressDlg>();
        progress->show();
        ASSERT_TRUE(WaitUntil([&] { return emptying.Holding(); })) << "emptied on the GUI thread";
        EXPECT_EQ(emptying.OnGuiThread(), QStringList());
        ASSERT_TRUE(WaitUntil([&] { return Status(*progress) == "Device connected"; }));
        if (closed) {
            progress->close();
            QCoreApplication::processEvents();
            EXPECT_TRUE(progress->isVisible());
            EXPECT_TRUE(SavePicture(progress.get(), "download_progress_closed_while_emptying"));
        }
        EXPECT_TRUE(QFileInfo::exists(earlier));

        emptying.LetGo();
        if (closed) {
            ASSERT_TRUE(WaitUntil([&] { return !progress->isVisible(); }, 30000));
        } else {
            ASSERT_TRUE(WaitUntil([&] { return Status(*progress) == "No test data in device"; }, 30000))
                << Status(*progress).toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(earlier));
        progress.reset();
        CloseLink();
        onDevice.reset();
    }
}

} // namespace
