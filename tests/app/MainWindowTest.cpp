/*
 * Checks how MainWindow is assembled and what it does at start-up without running commands: title,
 * status, central case page, toolbar order, the thirteen actions and their details, and restored
 * geometry. It also covers style sheet and translation loading, the start-up repair of an
 * interrupted test move, and a key sequence that opens the About box. Each MainWindowTest starts
 * from language 0, no shipped files, no stored geometry and an empty application style sheet,
 * because a window changes the application-wide style sheet and translators. TearDown waits for
 * staged disk writes and removes the translators, so no test leaks state into the next.
 */
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QTableView>
#include <QThreadPool>
#include <QTimer>
#include <QToolBar>
#include <QtTest/QTest>

#include <mutex>

#include <gtest/gtest.h>

#include "TestEnvironment.h"
#include "app/About.h"
#include "app/AppPaths.h"
#include "app/MainWindow.h"
#include "device/MoveJournal.h"
#include "device/StagedTestWriter.h"
#include "device/StagingFolder.h"
#include "device/TestFileMove.h"
#include "patients/CaseManagerWidget.h"
#include "patients/ManageWidget.h"
#include "tests/support/DatabaseRows.h"

namespace {

QList<QAction*> WindowActions(const MainWindow& window)
{
    // Only the window's direct children, which leaves out actions owned by child widgets.
    return window.findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly);
}

QAction* ActionWithText(const MainWindow& window, const QString& text)
{
    QAction* found = nullptr;
    for (QAction* action : WindowActions(window)) {
        if (action->text() == text) {
            // A second match fails the test, because a duplicate text would make the lookup
            // ambiguous; when nothing matches, null is returned.
            EXPECT_EQ(found, nullptr) << "two actions named " << text.toStdString();
            found = action;
        }
    }
    return found;
}

void WriteSkin(const QString& folder, const QByteArray& content)
{
    // Writes skin/skin1.qss under the given folder; the tests pass either the program folder,
    // which is read, or the data folder, which must be ignored.
    QDir().mkpath(folder + "/skin");
    QFile file(folder + "/skin/skin1.qss");
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(content);
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // English, so titles and texts compare with the untranslated strings.
        WriteLanguageSetting(0);
        RemoveShippedFiles();
        // No stored position or size, so the window starts from its default geometry.
        ClearWindowGeometryStore();
        // The style sheet belongs to the application and outlives windows, so it is cleared before
        // each test.
        qApp->setStyleSheet(QString());
    }
    void TearDown() override
    {
        // What a window handed to the disk thread is done before the next test.
        FinishProgramStagedWrites();
        RemoveInstalledTranslators();
        RemoveShippedFiles();
    }
};

TEST_F(MainWindowTest, StartsMaximisedWithTitleCasePageAndStatus)
{
    MainWindow window;
    EXPECT_EQ(window.windowTitle(), "Diruvidari(Zel)");
    EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
    EXPECT_NE(qobject_cast<CaseManagerWidget*>(window.centralWidget()), nullptr);
    EXPECT_EQ(window.statusBar()->currentMessage(), "Ready");
    // Commands are reached only through the toolbar; the window has no menu bar.
    EXPECT_EQ(window.findChild<QMenuBar*>(), nullptr);
    EXPECT_EQ(window.focusPolicy(), Qt::StrongFocus);
    // Constructing the window creates the database file.
    EXPECT_TRUE(QFile::exists(TestAppDir() + "/Data.db"));

    window.show();
    EXPECT_TRUE(window.isMaximized());
    EXPECT_EQ(window.windowTitle(), "Diruvidari(Zel)");
}

// Start-up reads the patients once, for the case page's list: the window's
// list that is never shown reads nothing.
TEST_F(MainWindowTest, StartUpLoadsOnlyTheListItShows)
{
    // A fresh database with two patients, so a list that has loaded shows two rows.
    QFile::remove(TestAppDir() + "/Data.db");
    ASSERT_TRUE(CreatePatientTables());
    for (const char* id : {"000000001", "000000002"})
        RunStatement("INSERT INTO BASE_PATIENT_INFO (BASE_ID, NAME) VALUES (?, ?)", {id, "Li Lei"});
    MainWindow window;
    auto* page = qobject_cast<CaseManagerWidget*>(window.centralWidget());
    ASSERT_NE(page, nullptr);
    QStringList chosen;
    QObject::connect(page, &CaseManagerWidget::SendSelectCase,
                     [&chosen](const PATIENT_INFO& patient) { chosen << patient.BASE_ID; });
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&chosen] { return !chosen.isEmpty(); }, 5000));
    // Exactly one selection is made, of 000000002.
    EXPECT_EQ(chosen, QStringList({"000000002"}));
    EXPECT_EQ(page->PatientList()->findChild<QTableView*>("patients")->model()->rowCount(), 2);
    // Any top-level ManageWidget is a list the window never shows, and it must hold no rows.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* unseen = qobject_cast<ManageWidget*>(widget)) {
            EXPECT_EQ(unseen->findChild<QTableView*>("patients")->model()->rowCount(), 0);
        }
    }
    QFile::remove(TestAppDir() + "/Data.db");
}

// The case page announces the chosen patient to the window, and the window
// announces a new patient to the page. Disconnecting reports whether the
// connection was there; the window's slot is private, so the first is matched
// by sender, signal and receiver.
TEST_F(MainWindowTest, CasePageAndWindowAreConnectedBothWays)
{
    MainWindow window;
    auto* page = qobject_cast<CaseManagerWidget*>(window.centralWidget());
    ASSERT_NE(page, nullptr);
    // A nullptr slot matches any slot of the window, which is how a private slot can still be
    // named here.
    EXPECT_TRUE(QObject::disconnect(page, &CaseManagerWidget::SendSelectCase, &window, nullptr));
    EXPECT_TRUE(QObject::disconnect(&window, &MainWindow::SendAddNewCase, page, &CaseManagerWidget::AddNewCase));
    // Each was made once.
    EXPECT_FALSE(QObject::disconnect(page, &CaseManagerWidget::SendSelectCase, &window, nullptr));
    EXPECT_FALSE(QObject::disconnect(&window, &MainWindow::SendAddNewCase, page, nullptr));
}

TEST_F(MainWindowTest, ToolBarHoldsEightCommandsInOrder)
{
    MainWindow window;
    const QList<QToolBar*> toolBars = window.findChildren<QToolBar*>();
    ASSERT_EQ(toolBars.size(), 1);
    QToolBar* toolBar = toolBars.first();
    EXPECT_EQ(toolBar->windowTitle(), "Main menu");
    // The toolbar is titled "Main menu" and uses 45x45 icons.
    EXPECT_EQ(toolBar->iconSize(), QSize(45, 45));

    QStringList texts;
    for (QAction* action : toolBar->actions())
        texts << action->text();
    EXPECT_EQ(texts, QStringList({"&New", "&Set device", "&Get device data", "&Trend chart", "&Conclusion",
                                  "&Print", "&System setting", "&Help"}));
}

struct ActionRow {
    const char* text;
    const char* statusTip;
    bool hasIcon;
    QKeySequence::StandardKey shortcut;  // UnknownKey: none
};

TEST_F(MainWindowTest, ThirteenActionsWithTextsTipsIconsAndShortcuts)
{
    const ActionRow rows[] = {
        {"&New", "Create new patient", true, QKeySequence::New},
        {"Exit", "Exit the application", false, QKeySequence::Quit},
        {"&System setting", "System setting", true, QKeySequence::UnknownKey},
        {"&Set device", "Set device", true, QKeySequence::UnknownKey},
        {"&Help", "Help", true, QKeySequence::UnknownKey},
        {"&Get device data", "Get device data", true, QKeySequence::UnknownKey},
        {"&FVC", "FVC", true, QKeySequence::UnknownKey},
        {"&VC", "VC", true, QKeySequence::UnknownKey},
        {"&MVV", "MVV", true, QKeySequence::UnknownKey},
        {"&MV", "MV", true, QKeySequence::UnknownKey},
        {"&Trend chart", "Trend chart", true, QKeySequence::UnknownKey},
        {"&Conclusion", "Conclusion", true, QKeySequence::UnknownKey},
        {"&Print", "Print", true, QKeySequence::UnknownKey},
    };
    MainWindow window;
    // The count guards against an extra action that the table below would not catch.
    EXPECT_EQ(WindowActions(window).size(), 13);
    for (const ActionRow& row : rows) {
        SCOPED_TRACE(row.text);
        QAction* action = ActionWithText(window, row.text);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->statusTip(), row.statusTip);
        EXPECT_EQ(!action->icon().isNull(), row.hasIcon);
        // A standard key expands to the platform's bindings, which can be more than one sequence.
        const QList<QKeySequence> expected = row.shortcut == QKeySequence::UnknownKey
                                                 ? QList<QKeySequence>()
                                                 : QKeySequence::keyBindings(row.shortcut);
        EXPECT_EQ(action->shortcuts(), expected);
    }
}

struct StoredGeometry {
    const char* name;
    bool stored;
    QRect geometry;  // stored, or expected when nothing is stored
};

// Lets gtest print a failing parameter by its name.
void PrintTo(const StoredGeometry& param, std::ostream* os)
{
    *os << param.name;
}

class RestoredGeometryTest : public MainWindowTest, public ::testing::WithParamInterface<StoredGeometry> {};

TEST_P(RestoredGeometryTest, BecomesTheNormalGeometryOfTheMaximisedWindow)
{
    const StoredGeometry param = GetParam();
    // Writes the same keys under the same organisation and application names that the window uses
    // when it saves its geometry on exit.
    if (param.stored) {
        QSettings settings("QtProject", "Application Example");
        settings.setValue("pos", param.geometry.topLeft());
        settings.setValue("size", param.geometry.size());
    }
    MainWindow window;
    // A size below the case page's minimum grows to it.
    const QSize size = param.geometry.size().expandedTo(window.minimumSizeHint());
    window.show();
    EXPECT_TRUE(window.isMaximized());
    // The maximised window keeps the restored geometry as its normal geometry; with nothing
    // stored, that is 400x400 at 200,200.
    EXPECT_EQ(window.normalGeometry().size(), size);

    window.showNormal();
    EXPECT_EQ(window.size(), size);
    EXPECT_EQ(window.pos(), param.geometry.topLeft());
}

INSTANTIATE_TEST_SUITE_P(Store, RestoredGeometryTest,
                         ::testing::Values(StoredGeometry{"FirstStart", false, QRect(200, 200, 400, 400)},
                                           StoredGeometry{"Stored", true, QRect(300, 250, 640, 480)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, ExitClosesTheWindowAndStoresItsGeometry)
{
    MainWindow window;
    window.show();
    QAction* exit = ActionWithText(window, "Exit");
    ASSERT_NE(exit, nullptr);
    exit->trigger();
    EXPECT_FALSE(window.isVisible());

    // The same store the window writes to on Exit.
    QSettings settings("QtProject", "Application Example");
    EXPECT_EQ(settings.value("pos").toPoint(), window.pos());
    EXPECT_EQ(settings.value("size").toSize(), window.size());
}

TEST_F(MainWindowTest, StyleSheetIsReadAsUtf8UpToTheFirstNul)
{
    // 64 bytes with a NUL in the middle: only the part before it may be used, and the non-ASCII
    // comment in it must survive UTF-8 decoding.
    WriteSkin(TestProgramDir(), QByteArray("QToolBar { background: #eef; } /* 皮肤 */\0QWidget { color: red; }", 64));
    {
        MainWindow window;
        EXPECT_EQ(qApp->styleSheet(), QString::fromUtf8("QToolBar { background: #eef; } /* 皮肤 */"));
    }
    // With the file gone, a new window leaves the style sheet empty.
    QFile::remove(TestProgramDir() + "/skin/skin1.qss");
    MainWindow window;
    EXPECT_EQ(qApp->styleSheet(), QString());
}

struct LanguageCase {
    int language;
    const char* copy;       // QLineEdit "&Copy"
    const char* selectAll;  // QWidgetTextControl "Select All"
};

TEST_F(MainWindowTest, ContextMenuTranslationFollowsTheLanguageSetting)
{
    // Each window installs on top of the earlier ones; the newest prevails.
    const LanguageCase cases[] = {
        {1, "复制", "选择全部"},
        {0, "&Copy", "Select All"},
        {1, "复制", "选择全部"},
        {7, "&Copy", "Select All"},  // no such language: English
    };
    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(c.language);
        WriteLanguageSetting(c.language);
        MainWindow window;
        // Qt's own strings follow the language even when there is no interface translation file.
        EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Copy"), QString::fromUtf8(c.copy));
        EXPECT_EQ(QCoreApplication::translate("QWidgetTextControl", "Select All"), QString::fromUtf8(c.selectAll));
        EXPECT_EQ(window.windowTitle(), "Diruvidari(Zel)");  // no interface translation file
    }
}

TEST_F(MainWindowTest, InterfaceTranslationFromTheProgramFolder)
{
    // The interface translation sits beside the program, where it is shipped.
    ASSERT_TRUE(InstallShippedFile("Chinese.qm"));
    WriteLanguageSetting(1);
    MainWindow window;
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("肺功能(专业版)"));
    EXPECT_NE(ActionWithText(window, QString::fromUtf8("&新建")), nullptr);
    EXPECT_EQ(window.statusBar()->currentMessage(), QString::fromUtf8("就绪"));
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Paste"), QString::fromUtf8("粘贴"));
}

TEST_F(MainWindowTest, LanguageChangeRetitlesAndReinstallsContextMenus)
{
    MainWindow window;
    WriteLanguageSetting(1);
    // Invokes the slot through the meta-object after the language setting has changed.
    ASSERT_TRUE(QMetaObject::invokeMethod(&window, "LanguageChanged"));
    EXPECT_EQ(window.windowTitle(), "Diruvidari");
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Paste"), QString::fromUtf8("粘贴"));

    WriteLanguageSetting(0);
    ASSERT_TRUE(QMetaObject::invokeMethod(&window, "LanguageChanged"));
    // Switching back to English removes Qt's translation again.
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Paste"), "&Paste");
}

// What the program ships is never taken from the data folder.
TEST_F(MainWindowTest, ShippedFilesInTheDataFolderAreIgnored)
{
    // A skin and a translation are both placed in the data folder, and the window must use
    // neither.
    WriteSkin(TestAppDir(), "QWidget { color: red; }");
    ASSERT_TRUE(QFile::copy(QString(BUILT_PROGRAM_DIR) + "/Chinese.qm", TestAppDir() + "/Chinese.qm"));
    WriteLanguageSetting(1);
    MainWindow window;
    EXPECT_EQ(qApp->styleSheet(), QString());
    EXPECT_EQ(window.windowTitle(), "Diruvidari(Zel)");
}

// A test whose move to a patient was cut short by a kill is whole again
// once the program has started: here back in the staging folder, with the
// file it was replacing restored.
TEST_F(MainWindowTest, StartUpSettlesATestLeftHalfMoved)
{
    // The staging path and the patient path for the same visit date, under different ids.
    const QString staged = StagingVisitPath("3", "2024-03-01") + "/fvc/pre";
    const QString patient = VisitFolderPath("000000031", "2024-03-01") + "/fvc/pre";
    ASSERT_TRUE(QDir().mkpath(staged));
    ASSERT_TRUE(QDir().mkpath(patient));
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    ASSERT_TRUE(write(staged + "/t.dt", "new curve") && write(staged + "/t.xml", "new result"));
    ASSERT_TRUE(write(patient + "/t.dt", "old curve"));
    // Rebuilds the state left by a kill partway through a move: the journal is written, the old
    // patient file is renamed aside, and the first new file has been moved into place while the
    // second is still staged.
    ASSERT_TRUE(WriteMoveJournal(PlanTestMove({staged + "/t.dt", staged + "/t.xml"}, patient)));
    ASSERT_TRUE(QFile::rename(patient + "/t.dt", patient + "/t.dt.replaced"));
    ASSERT_TRUE(QFile::rename(staged + "/t.dt", patient + "/t.dt"));

    MainWindow window;
    // The removal of the journal marks the repair as done; it can finish after the constructor
    // returns, so this waits up to 30 s.
    ASSERT_TRUE(QTest::qWaitFor([] { return !QFileInfo::exists(MoveJournalPath()); }, 30000));
    EXPECT_EQ(QDir(staged).entryList(QDir::Files), QStringList({"t.dt", "t.xml"}));
    EXPECT_EQ(QDir(patient).entryList(QDir::Files), QStringList({"t.dt"}));
    QFile restored(patient + "/t.dt");
    ASSERT_TRUE(restored.open(QIODevice::ReadOnly));
    EXPECT_EQ(restored.readAll(), "old curve");
    // Removes the case root so later tests start without these folders.
    QDir(CaseRootPath()).removeRecursively();
}

// A case root linked elsewhere refuses every save below it; the start-up
// log says so once.
TEST_F(MainWindowTest, StartUpNamesALinkedCaseFolderOnce)
{
    // Static because the message handler is a plain function pointer and cannot capture anything.
    static QStringList logged;
    logged.clear();
    // What earlier windows started off the GUI thread is done.
    QThreadPool::globalInstance()->waitForDone();
    const QString elsewhere = QFileInfo(TestAppDir()).dir().filePath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    QDir(CaseRootPath()).removeRecursively();
    ASSERT_TRUE(QFile::link(elsewhere, CaseRootPath()));
    // Messages can be logged from pool threads, so each append is made under the lock.
    static std::mutex loggedLock;
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& line) {
        const std::lock_guard<std::mutex> lock(loggedLock);
        logged << line;
    });
    {
        MainWindow window;
        // The folders are looked through off the GUI thread.
        QThreadPool::globalInstance()->waitForDone();
    }
    // The previous handler is put back before any check, so failure output is printed normally.
    qInstallMessageHandler(previous);
    QFile::remove(CaseRootPath());
    QDir(elsewhere).removeRecursively();
    // Exactly one line names the linked case root.
    EXPECT_EQ(logged.filter(CaseRootPath() + " is a symbolic link").size(), 1) << logged.join('\n').toStdString();
}

// Closes every About box that opens modally and counts them.
class AboutCloser {
public:
    AboutCloser()
    {
        // A zero-interval timer fires each time the event loop runs, including inside the About
        // box's own modal loop, which is what lets it close the box.
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* about = qobject_cast<About*>(QApplication::activeModalWidget())) {
                ++openings;
                titles << about->windowTitle();
                about->reject();
            }
        });
        timer.start(0);
    }
    int openings = 0;
    QStringList titles;

private:
    QTimer timer;
};

struct TypedCase {
    const char* name;
    // Letters as typed; '\n' Return, '#' keypad Enter, '<' Left arrow, '^' Shift alone.
    const char* keys;
    // How many About boxes the keys should open.
    int openings;
};

void PrintTo(const TypedCase& param, std::ostream* os)
{
    *os << param.name;
}

class TypedWordTest : public MainWindowTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedWordTest, ReturnAfterTheHiddenWordOpensTheCompanyAbout)
{
    MainWindow window;
    window.show();
    AboutCloser closer;
    // Turns the case's notation into key clicks sent to the window itself.
    for (const char* key = GetParam().keys; *key; ++key) {
        switch (*key) {
        case '\n': QTest::keyClick(&window, Qt::Key_Return); break;
        case '#': QTest::keyClick(&window, Qt::Key_Enter, Qt::KeypadModifier); break;
        case '<': QTest::keyClick(&window, Qt::Key_Left); break;
        case '^': QTest::keyClick(&window, Qt::Key_Shift); break;
        default: QTest::keyClick(&window, *key); break;
        }
    }
    EXPECT_EQ(closer.openings, GetParam().openings);
    for (const QString& title : closer.titles)
        EXPECT_EQ(title, "Diruvidari");  // company mode
}

// The word's letters must come one after another with nothing in between; letter case is ignored,
// earlier letters do not matter, each Return opens one box, and keypad Enter does not count.
INSTANTIATE_TEST_SUITE_P(
    Keys, TypedWordTest,
    ::testing::Values(TypedCase{"Word", "varnok\n", 1}, TypedCase{"MixedCase", "VaRnOK\n", 1},
                      TypedCase{"ExtraLettersBefore", "kavarnok\n", 1}, TypedCase{"ReturnTwice", "varnok\n\n", 2},
                      TypedCase{"ArrowBetweenLetters", "var<nok\n", 0},
                      TypedCase{"ShiftAloneBetweenLetters", "varn^ok\n", 0},
                      TypedCase{"OtherLetterBetween", "varnxok\n", 0}, TypedCase{"WordCut", "varno\n", 0},
                      TypedCase{"KeypadEnter", "varnok#", 0}, TypedCase{"NoReturn", "varnok", 0},
                      TypedCase{"ArrowAfterWord", "varnok<\n", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CaseManagerWidgetTest, LanguageChangeIsPassedOnToTheReviewPanes)
{
    // A page built on its own, with no window around it.
    CaseManagerWidget page(nullptr);
    int passedOn = 0;
    QObject::connect(&page, &CaseManagerWidget::SendLanguageChanged, [&passedOn] { ++passedOn; });
    page.LanguageChanged();
    EXPECT_EQ(passedOn, 1);
}

}  // namespace

