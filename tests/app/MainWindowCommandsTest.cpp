/*
 * Drives the main window's toolbar commands end to end against a real window, a fresh database, an
 * empty settings file and an empty case folder under the test app directory. Each CommandsTest
 * builds the window in SetUp, finds its central CaseManagerWidget, and records every Updating
 * signal as a Refresh. A Refresh holds the global CurrentCase and CaseDataChanged as they were at
 * that moment, and SendAddNewCase ids are kept in announced. Tests trigger actions by their text,
 * answer modal dialogs and message boxes through ScopedDialogResponder and ScopedPromptResponder,
 * then check which dialogs ran, what was asked and what each refresh saw.
 */
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "TestEnvironment.h"
#include "app/AutoDiagnosis.h"
#include "app/CaseInfo.h"
#include "app/Clock.h"
#include "app/DesktopOpener.h"
#include "app/DialogRunner.h"
#include "app/MainWindow.h"
#include "app/PatientDatabase.h"
#include "app/SystemSettingDlg.h"
#include "app/UserPrompts.h"
#include "device/GetDataDlg.h"
#include "device/RealTimeDlg.h"
#include "device/SetDeviceDlg.h"
#include "device/StagedTestWriter.h"
#include "patients/CaseManagerWidget.h"
#include "patients/ManageWidget.h"
#include "patients/PatientInfoDlg.h"
#include "patients/VisitDlg.h"
#include "reports/MainReportConclusionDlg.h"
#include "reports/PrintMainReport.h"
#include "reports/PrintTendChartDlg.h"
#include "reports/TendDlg.h"
#include "tests/support/CraftedIds.h"
#include "tests/support/DatabaseRows.h"
#include "tests/support/HeldDiskSteps.h"
#include "tests/support/NewPatientForm.h"
#include "tests/support/Screens.h"
#include "tests/support/Widgets.h"

namespace {

// Zero-padded to nine digits like the ids the New command produces, such as 000000010 after
// 000000009.
const QString PatientId = QStringLiteral("000000005");
// Equals the date SetUp fixes as now, so visit dates and day folders taken from the clock compare
// equal to this string.
const QString Today = QStringLiteral("2024-05-20");

void AddPatient(const QString& id)
{
    // No column list is given, so the eight values must match BASE_PATIENT_INFO's columns in count
    // and order.
    RunStatement("INSERT INTO BASE_PATIENT_INFO VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {id, "Li Lei", "1980-01-01", 0, 1, 1, QString(), QString()});
}

void AddVisit(const QString& id, const QString& date)
{
    // Positional insert of fifteen values; the 170 here is the height that
    // ATestRunsWithTodaysVisitInFocus expects while a test runs.
    RunStatement("INSERT INTO VISIT_INFO VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {id, "V1", date, 170, 65, 0, 0, QString(), QString(), QString(), QString(), QString(), QString(), QString(),
         QString()});
}

PATIENT_INFO Patient(const QString& id)
{
    // Only id and name are filled; the other fields keep PATIENT_INFO's defaults, so a test that
    // needs a birthday sets it afterwards.
    PATIENT_INFO patient;
    patient.BASE_ID = id;
    patient.NAME = "Li Lei";
    return patient;
}

QAction* Action(const MainWindow& window, const QString& text)
{
    // Looks only at actions owned directly by the window; when no text matches, the failure is
    // recorded before null is returned.
    for (QAction* action : window.findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (action->text() == text)
            return action;
    }
    ADD_FAILURE() << "no action " << text.toStdString();
    return nullptr;
}

// Saves the patient dialog's New form filled for "Wang Fang" as exec() runs
// it: shown, and over once the dialog closed.
int SaveNewPatient(QDialog& dialog)
{
    // Shown as exec() would show it, before the form is filled and OK is clicked.
    dialog.show();
    FillNewPatientForm(dialog, "Wang Fang");
    ButtonWithText(dialog, "OK")->click();
    // Saving closes the dialog asynchronously, so this polls for up to 20 s; 0 is then returned as
    // the dialog's result.
    EXPECT_TRUE(QTest::qWaitFor([&dialog] { return !dialog.isVisible(); }, 20000)) << "the dialog closes once saved";
    return 0;
}

// What happened on the case page: each refresh with its flag, and whether the
// report values and the refresh flag were there as it started, and the case
// in focus then.
struct Refresh {
    // The Updating argument: true when the page is to write the report values file.
    bool writePrintValues;
    bool caseDataChanged;
    // Whether PrintValues() existed when the refresh began, which shows whether the old report
    // values were removed before it.
    bool printValuesPresent;
    // A copy of CurrentCase at the signal, used to check which case the page refreshed with.
    CASE_INFO focus;
};

// CurrentCase, CaseDataChanged and the fixed clock are globals that outlive a test, so both SetUp
// and TearDown reset them.
class CommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Freezes the clock at Today 09:00 so visit and folder dates are predictable.
        SetFixedNow(QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
        // Cleared before the window is built, because constructing it creates Data.db and reads
        // the settings.
        QFile::remove(TestAppDir() + "/Data.db");
        QFile::remove(TestAppDir() + "/settings.ini");
        QDir(TestAppDir() + "/case").removeRecursively();
        RemoveShippedFiles();
        // Reset before the window exists, so it cannot read a case left by an earlier test.
        CurrentCase = CASE_INFO();
        CaseDataChanged = false;
        window = std::make_unique<MainWindow>();
        page = qobject_cast<CaseManagerWidget*>(window->centralWidget());
        ASSERT_NE(page, nullptr);
        // Connected before any command runs, so every refresh is recorded; the lambda samples the
        // globals when the signal fires, not after the command returns.
        QObject::connect(page, &CaseManagerWidget::Updating, [this](bool writePrintValues) {
            refreshes.append({writePrintValues, CaseDataChanged, QFile::exists(PrintValues()), CurrentCase});
        });
        QObject::connect(window.get(), &MainWindow::SendAddNewCase, [this](const QString& id) { announced << id; });
    }
    void TearDown() override
    {
        // The window is destroyed before the disk work is finished, so any work it queues while
        // closing is waited for too.
        window.reset();
        // What a window handed to the disk thread is done before the next test.
        FinishProgramStagedWrites();
        RemoveInstalledTranslators();
        RemoveShippedFiles();
        SetFixedNow(QDateTime());
        CurrentCase = CASE_INFO();
    }

    // Emits the page's own selection signal with a patient carrying only id and name, as a choice
    // in the list would.
    void ChoosePatient(const QString& id) { emit page->SendSelectCase(Patient(id)); }

    // Runs the New command with the dialog saved by SaveNewPatient: no box is
    // shown, the list reloads, and the patient the case page then chose is
    // returned.
    PATIENT_INFO ChosenAfterNew()
    {
        PATIENT_INFO chosen;
        // Captures the patient the page selects during the command; it is disconnected afterwards
        // so later selections cannot overwrite chosen.
        const QMetaObject::Connection choice = QObject::connect(
            page, &CaseManagerWidget::SendSelectCase, [&chosen](const PATIENT_INFO& p) { chosen = p; });
        // An idle prompt responder: any message box shown during the command is recorded and fails
        // the check below.
        ScopedPromptResponder prompts;
        ScopedDialogResponder dialogs(SaveNewPatient);
        // Made before the trigger, so a ListLoaded emitted during the command is not missed.
        QSignalSpy listed(page->PatientList(), &ManageWidget::ListLoaded);
        Action(*window, "&New")->trigger();
        EXPECT_TRUE(prompts.asked().isEmpty()) << prompts.askedTexts().join('|').toStdString();
        EXPECT_TRUE(listed.wait(5000)) << "the list reloads for the new patient";
        QObject::disconnect(choice);
        return chosen;
    }

    void SetCurrentVisit(const QString& id, const QString& date)
    {
        CurrentCase.baseId = id;
        CurrentCase.visitDate = date;
    }

    // Follows CurrentCase, so it changes after SetCurrentVisit; for a date that names no visit
    // folder it is empty.
    QString PrintValues() const { return PrintValuesFilePath(CurrentCase.baseId, CurrentCase.visitDate); }

    void WritePrintValues()
    {
        // The visit folder is made first, because opening a file in a missing directory fails.
        QDir().mkpath(QFileInfo(PrintValues()).absolutePath());
        QFile file(PrintValues());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A minimal ini with one value; the tests only look at whether the file exists when a
        // refresh starts.
        file.write("[Best]\nFVC=3.50\n");
    }

    std::unique_ptr<MainWindow> window;
    CaseManagerWidget* page = nullptr;
    QList<Refresh> refreshes;
    QStringList announced;
};

TEST_F(CommandsTest, TestsAndTrendAskForAPatientFirst)
{
    // With no patient chosen, each test command and the trend chart ask for a choice, open no
    // dialog and cause no refresh.
    for (const char* text : {"&FVC", "&VC", "&MVV", "&MV", "&Trend chart"}) {
        ScopedPromptResponder prompts;
        ScopedDialogResponder dialogs;
        Action(*window, text)->trigger();
        EXPECT_EQ(prompts.askedTexts(), QStringList({"Please choose item in list"})) << text;
        EXPECT_EQ(prompts.asked().value(0).title, "Diruvidari");
        EXPECT_TRUE(dialogs.ran().isEmpty()) << text;
    }
    EXPECT_TRUE(refreshes.isEmpty());
}

TEST_F(CommandsTest, ATestStartsFromTheVisitCardOnlyWhenTodayHasNoVisit)
{
    AddPatient(PatientId);
    ChoosePatient(PatientId);
    QList<QVariantMap> tests;
    QString cardTitle;
    // The visit card is given a height and weight and saved, which creates today's visit; each
    // test dialog is only inspected, then rejected.
    ScopedDialogResponder dialogs([&tests, &cardTitle, this](QDialog& dialog) {
        if (auto* card = qobject_cast<VisitDlg*>(&dialog)) {
            cardTitle = card->findChild<QGroupBox*>()->title();
            card->findChild<QLineEdit*>("height")->setText("170");
            card->findChild<QLineEdit*>("weight")->setText("65");
            ButtonWithText(*card, "Save")->click();
        } else if (auto* test = qobject_cast<RealTimeDlg*>(&dialog)) {
            tests.append({{"dayFolder", test->CaseDateFolder()},
                          {"kind", test->TestKind()},
                          {"medication", test->Medication()},
                          {"parentIsWindow", dialog.parentWidget() == window.get()}});
        }
        return int(QDialog::Rejected);
    });
    Action(*window, "&FVC")->trigger();
    Action(*window, "&MVV")->trigger();
    // Only the first command needs the card: once FVC's card has saved today's visit, MVV goes
    // straight to its test dialog.
    EXPECT_EQ(dialogs.ran(), QStringList({"VisitDlg", "RealTimeDlg", "RealTimeDlg"}));
    EXPECT_TRUE(cardTitle.startsWith(" " + Today + " [")) << "the window passes an empty name";
    EXPECT_TRUE(HasVisitToday(PatientId));
    ASSERT_EQ(tests.size(), 2);
    EXPECT_EQ(tests[0]["dayFolder"].toString(), TestAppDir() + "/case/" + PatientId + "/" + Today);
    // The kind follows the action: 1 for FVC and 3 for MVV.
    EXPECT_EQ(tests[0]["kind"].toInt(), 1);
    EXPECT_EQ(tests[1]["kind"].toInt(), 3);
    // The medication value given with FVC is 16, the same value checked for every kind in
    // EachTestActionPassesItsKindBeforeMedication.
    EXPECT_EQ(tests[0]["medication"].toInt(), 16);
    EXPECT_TRUE(tests[0]["parentIsWindow"].toBool());
    // Two refreshes follow the two commands, and the first does not ask to write the report
    // values.
    ASSERT_EQ(refreshes.size(), 2);
    EXPECT_FALSE(refreshes[0].writePrintValues);
}

// A test is of today's visit: while it runs the visit in focus is today's,
// with the age and height of today, whatever visit the case page showed; that
// one comes back afterwards.
TEST_F(CommandsTest, ATestRunsWithTodaysVisitInFocus)
{
    AddPatient(PatientId);
    AddVisit(PatientId, Today);  // 170 cm
    PATIENT_INFO patient = Patient(PatientId);
    // Born 1980-01-10 and tested on 2024-05-20 gives age 44 for today's visit, while the visit
    // shown says 43.
    patient.BIRTHDAY = QDate(1980, 1, 10);
    emit page->SendSelectCase(patient);
    // An older visit is shown with values that differ from today's, so both the switch to today
    // and the restore afterwards can be seen.
    CurrentCase.baseId = PatientId;
    CurrentCase.visitDate = "2023-06-01";
    CurrentCase.age = 43;
    CurrentCase.height = 160;
    const CASE_INFO shown = CurrentCase;
    CASE_INFO during;
    ScopedDialogResponder dialogs([&during](QDialog&) {
        during = CurrentCase;
        return int(QDialog::Rejected);
    });
    Action(*window, "&FVC")->trigger();
    ASSERT_EQ(dialogs.ran(), QStringList({"RealTimeDlg"}));
    EXPECT_EQ(during.visitDate, Today);
    EXPECT_EQ(during.age, 44);
    EXPECT_EQ(during.height, 170);
    EXPECT_EQ(CurrentCase.visitDate, shown.visitDate);
    EXPECT_EQ(CurrentCase.age, 43);
    EXPECT_EQ(CurrentCase.height, 160);
}

TEST_F(CommandsTest, EachTestActionPassesItsKindBeforeMedication)
{
    AddPatient(PatientId);
    AddVisit(PatientId, Today);
    ChoosePatient(PatientId);
    QList<int> kinds;
    // Every action's dialog must be a RealTimeDlg; kinds are recorded in trigger order, and the
    // medication is 16 each time.
    ScopedDialogResponder dialogs([&kinds](QDialog& dialog) {
        auto* test = qobject_cast<RealTimeDlg*>(&dialog);
        EXPECT_NE(test, nullptr);
        if (test) {
            kinds << test->TestKind();
            EXPECT_EQ(test->Medication(), 16);
        }
        return 0;
    });
    for (const char* text : {"&FVC", "&VC", "&MVV", "&MV"})
        Action(*window, text)->trigger();
    // FVC, VC, MVV and MV map to kinds 1 to 4 in that order.
    EXPECT_EQ(kinds, QList<int>({1, 2, 3, 4}));
    EXPECT_EQ(dialogs.ran(), QStringList({"RealTimeDlg", "RealTimeDlg", "RealTimeDlg", "RealTimeDlg"}));
}

TEST_F(CommandsTest, AVisitCardClosedWithoutAVisitEndsTheTestSilently)
{
    AddPatient(PatientId);
    // Only yesterday's visit exists, so VC needs a visit card; the default responder closes it
    // unsaved, and the command stops with no box and no refresh.
    AddVisit(PatientId, "2024-05-19");
    ChoosePatient(PatientId);
    ScopedPromptResponder prompts;
    ScopedDialogResponder dialogs;
    Action(*window, "&VC")->trigger();
    EXPECT_EQ(dialogs.ran(), QStringList({"VisitDlg"}));
    EXPECT_TRUE(prompts.asked().isEmpty());
    EXPECT_TRUE(refreshes.isEmpty());
}

TEST_F(CommandsTest, TrendOpensForTheChosenPatient)
{
    // Trend needs no visit: choosing the patient is enough, and the dialog receives that patient.
    ChoosePatient(PatientId);
    QString baseId;
    ScopedDialogResponder dialogs([&baseId](QDialog& dialog) {
        if (auto* trend = qobject_cast<TendDlg*>(&dialog))
            baseId = trend->Patient().BASE_ID;
        return 0;
    });
    Action(*window, "&Trend chart")->trigger();
    EXPECT_EQ(dialogs.ran(), QStringList({"TendDlg"}));
    EXPECT_EQ(baseId, PatientId);
    EXPECT_TRUE(refreshes.isEmpty());
}

TEST_F(CommandsTest, ANewPatientIsAnnouncedOnlyWhenTheLargestIdGrew)
{
    AddPatient("000000009");
    // Runs New once per case: closed unsaved, a smaller id added, or a larger one added. Only the
    // last raises the largest id above 000000009, and it is announced without its leading zeros as
    // "12".
    const struct {
        const char* added;  // by the dialog; empty: closed without saving
        QStringList announced;
    } cases[] = {{"", {}}, {"000000003", {}}, {"000000012", {"12"}}};
    for (const auto& c : cases) {
        announced.clear();
        ScopedDialogResponder dialogs([&c](QDialog& dialog) {
            EXPECT_NE(qobject_cast<PatientInfoDlg*>(&dialog), nullptr);
            EXPECT_EQ(dialog.windowTitle(), "New");
            if (*c.added)
                AddPatient(c.added);
            return 0;
        });
        Action(*window, "&New")->trigger();
        EXPECT_EQ(dialogs.ran(), QStringList({"PatientInfoDlg"}));
        EXPECT_EQ(announced, c.announced) << c.added;
    }
}

TEST_F(CommandsTest, APatientSavedInTheNewDialogBecomesTheChosenOne)
{
    AddPatient("000000009");
    const PATIENT_INFO chosen = ChosenAfterNew();
    // After 000000009 the new id is 000000010, announced as "10"; saving the form also gives the
    // patient a visit today.
    EXPECT_EQ(announced, QStringList({"10"}));
    EXPECT_EQ(chosen.BASE_ID, "000000010");
    EXPECT_EQ(chosen.NAME, "Wang Fang");
    EXPECT_TRUE(HasVisitToday("000000010"));
    // Shown unmaximised at 900x600, so the screenshot has a predictable size.
    window->showNormal();
    window->resize(900, 600);
    EXPECT_FALSE(SaveScreen(window.get(), "main-window-new-patient").isEmpty());
}

// The new patient's folders are made off the GUI thread, and the dialog
// closes once they are: the patient is announced with today's folder there.
TEST_F(CommandsTest, ANewPatientsFoldersAreMadeOffTheGuiThreadBeforeItIsAnnounced)
{
    const QString folder = TestAppDir() + "/case/000000001";
    bool madeWhenAnnounced = false;
    // Runs when the id is announced, so it sees the folders as they are at that moment rather than
    // after the command.
    QObject::connect(window.get(), &MainWindow::SendAddNewCase, [&folder, &madeWhenAnnounced] {
        madeWhenAnnounced = QDir(folder + "/" + Today).exists() && QDir(folder + "/photo").exists();
    });
    // Records folder syncs by thread for as long as syncs lives, which covers the whole New
    // command.
    FolderSyncs syncs;
    const PATIENT_INFO chosen = ChosenAfterNew();
    // With an empty database, the first id is 000000001.
    EXPECT_EQ(chosen.BASE_ID, "000000001");
    EXPECT_TRUE(madeWhenAnnounced);
    EXPECT_EQ(syncs.OnGuiThread(), QStringList());
    EXPECT_TRUE(syncs.OffGuiThread().contains(folder)) << syncs.OffGuiThread().join('|').toStdString();
}

// A case folder left without its patient (a deletion of an older build cut
// short) keeps its tests: the New command's patient passes over its id, is
// announced and chosen, and has no test date.
TEST_F(CommandsTest, ANewPatientPassesOverACaseFolderWithoutItsPatient)
{
    AddPatient("000000009");
    // Tests left for id 000000010 in a dated fvc/pre folder, with no database row for that id.
    const QString leftTests = TestAppDir() + "/case/000000010/2024-01-22/fvc/pre";
    ASSERT_TRUE(QDir().mkpath(leftTests));
    QFile test(leftTests + "/t1.dt");
    ASSERT_TRUE(test.open(QIODevice::WriteOnly));
    test.close();
    const PATIENT_INFO chosen = ChosenAfterNew();
    // After 000000009 the next id would be 10, but its folder is taken, so 11 is used.
    EXPECT_EQ(announced, QStringList({"11"}));
    EXPECT_EQ(chosen.BASE_ID, "000000011");
    EXPECT_EQ(CurrentCase.baseId, "000000011");
    // The 2024-01-22 folder belongs to the other id, so the new patient's visit date is the "--"
    // placeholder.
    EXPECT_EQ(CurrentCase.visitDate, "--") << "no test date of the folder left";
    // The leftover test file stays where it was.
    EXPECT_TRUE(QFile::exists(leftTests + "/t1.dt"));
}

// "Delete" on the patient the list chose, answered with OK, while the disk
// thread's folder syncs are held as on a slow disk: returns once the folder
// is moved and its sync waits.
void DeleteChosenPatientOnASlowDisk(MainWindow& window, CaseManagerWidget& page, FolderSyncs& syncs)
{
    // Shown so the list loads and selects the patient; the spy waits up to 5 s for that.
    QSignalSpy listed(page.PatientList(), &ManageWidget::ListLoaded);
    window.show();
    ASSERT_TRUE(listed.wait(5000));
    ASSERT_EQ(CurrentCase.baseId, PatientId);
    ScopedPromptResponder prompts;
    ButtonWithText(*page.PatientList(), "Delete")->click();
    // The confirmation is the only box asked, and the responder's answer lets the deletion go
    // ahead.
    ASSERT_EQ(prompts.askedTexts(), QStringList({"Are you sure delete the patient's info?"}));
    // Returns only once the disk thread is held in a sync, so the caller acts while the deletion
    // is still unfinished.
    ASSERT_TRUE(syncs.WaitUntilHolding()) << syncs.OnGuiThread().join('|').toStdString();
}

// The patient with today's visit and its test folder.
void AddPatientWithTodaysTestFolder()
{
    AddPatient(PatientId);
    AddVisit(PatientId, Today);
    // A test folder under today's visit, which the deletion is expected to move aside rather than
    // remove.
    ASSERT_TRUE(QDir().mkpath(TestAppDir() + "/case/" + PatientId + "/" + Today + "/fvc/pre"));
}

// Deleted whole: rows and folder gone, its tests aside.
void ExpectPatientDeletedWhole()
{
    EXPECT_TRUE(QueryPatients("SELECT * FROM BASE_PATIENT_INFO").isEmpty());
    EXPECT_FALSE(HasVisitToday(PatientId));
    EXPECT_FALSE(QFileInfo::exists(TestAppDir() + "/case/" + PatientId));
    // The folder is found again under the id with a _delete suffix, its test folder intact.
    EXPECT_TRUE(QDir(TestAppDir() + "/case/" + PatientId + "_delete/" + Today + "/fvc/pre").exists());
}

// While a deletion waits on the disk, nothing starts on its patient: the
// test commands ask for a patient, and no test lands in a folder that no
// patient names once the rows went.
TEST_F(CommandsTest, NothingStartsOnAPatientWhileItIsDeleted)
{
    AddPatientWithTodaysTestFolder();
    {
        // Scoped so the held syncs end before the checks on the finished deletion.
        FolderSyncs syncs(FolderSyncs::Others::Held);
        DeleteChosenPatientOnASlowDisk(*window, *page, syncs);
        for (const char* text : {"&FVC", "&VC", "&MVV", "&MV", "&Trend chart"}) {
            ScopedPromptResponder prompts;
            ScopedDialogResponder dialogs;
            Action(*window, text)->trigger();
            EXPECT_EQ(prompts.askedTexts(), QStringList({"Please choose item in list"})) << text;
            EXPECT_TRUE(dialogs.ran().isEmpty()) << text;
        }
        // Releasing the held syncs lets the deletion finish; ProgramDiskWorkDone then waits for
        // the disk thread.
        syncs.LetGo();
        ASSERT_TRUE(ProgramDiskWorkDone());
    }
    ExpectPatientDeletedWhole();
}

// The program ends (its window closed, the disk thread's work finished as
// RunProgram does) while a deletion waits on the disk: the patient is gone
// whole, rows and folder.
TEST_F(CommandsTest, AProgramEndedDuringADeletionLeavesThePatientGoneWhole)
{
    AddPatientWithTodaysTestFolder();
    {
        FolderSyncs syncs(FolderSyncs::Others::Held);
        DeleteChosenPatientOnASlowDisk(*window, *page, syncs);
        // The order matters: the window closes while the sync is held, then the sync is released,
        // and only then are the window destroyed and the staged writes finished.
        window->close();
        syncs.LetGo();
        window.reset();
        FinishProgramStagedWrites();
    }
    ExpectPatientDeletedWhole();
}

TEST_F(CommandsTest, SettingsThenARefreshAndTheLanguageChangeOnOk)
{
    // Installs the Chinese translation beside the program, so choosing the second language has a
    // file to load.
    ASSERT_TRUE(InstallShippedFile("Chinese.qm"));
    int pagesRetranslated = 0;
    QObject::connect(page, &CaseManagerWidget::SendLanguageChanged, [&pagesRetranslated] { ++pagesRetranslated; });

    // Cancelled settings still refresh the page with the case data flagged as changed, but keep
    // the title and send no language change.
    ScopedDialogResponder cancel([](QDialog& dialog) {
        EXPECT_NE(qobject_cast<SystemSettingDlg*>(&dialog), nullptr);
        dialog.reject();
        return int(QDialog::Rejected);
    });
    Action(*window, "&System setting")->trigger();
    EXPECT_EQ(cancel.ran(), QStringList({"SystemSettingDlg"}));
    EXPECT_EQ(window->windowTitle(), "Diruvidari(Zel)");
    EXPECT_EQ(pagesRetranslated, 0);
    ASSERT_EQ(refreshes.size(), 1);
    EXPECT_TRUE(refreshes[0].caseDataChanged);
    EXPECT_FALSE(refreshes[0].writePrintValues);

    // Choosing index 1 and clicking OK retitles the window, tells the page once, translates Qt's
    // own strings and causes a second refresh.
    ScopedDialogResponder chinese([](QDialog& dialog) {
        dialog.findChild<QComboBox*>("language")->setCurrentIndex(1);
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            if (button->text() == "OK")
                button->click();
        }
        return int(QDialog::Accepted);
    });
    Action(*window, "&System setting")->trigger();
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("肺功能"));
    EXPECT_EQ(pagesRetranslated, 1);
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Paste"), QString::fromUtf8("粘贴"));
    EXPECT_EQ(refreshes.size(), 2);
}

TEST_F(CommandsTest, SetDeviceOpensItsDialogAndNothingElse)
{
    ScopedDialogResponder dialogs([](QDialog& dialog) {
        EXPECT_NE(qobject_cast<SetDeviceDlg*>(&dialog), nullptr);
        return 0;
    });
    // Setting up the device neither refreshes the page nor changes the case.
    Action(*window, "&Set device")->trigger();
    EXPECT_EQ(dialogs.ran(), QStringList({"SetDeviceDlg"}));
    EXPECT_TRUE(refreshes.isEmpty());
}

TEST_F(CommandsTest, DownloadRestoresTheCurrentCaseAndRefreshes)
{
    // Every field is filled, so each one can be compared after the dialog replaces CurrentCase.
    CurrentCase.baseId = PatientId;
    CurrentCase.visitDate = "2024-05-01";
    CurrentCase.medication = 32;
    CurrentCase.height = 171;
    CurrentCase.weight = 66;
    CurrentCase.name = "Li Lei";
    CurrentCase.sex = 1;
    CurrentCase.standard = 3;
    CurrentCase.age = 44;
    const CASE_INFO before = CurrentCase;
    ScopedDialogResponder dialogs([](QDialog& dialog) {
        EXPECT_NE(qobject_cast<GetDataDlg*>(&dialog), nullptr);
        // The dialog replaces the global case, as a download can; the window must put the earlier
        // case back before it refreshes.
        CurrentCase = CASE_INFO();
        CurrentCase.baseId = "77";
        CurrentCase.visitDate = "2023-01-01";
        CurrentCase.medication = 16;
        return 0;
    });
    Action(*window, "&Get device data")->trigger();
    EXPECT_EQ(dialogs.ran(), QStringList({"GetDataDlg"}));
    // The page refreshes with the case as it was before the download.
    ASSERT_EQ(refreshes.size(), 1);
    const CASE_INFO& restored = refreshes[0].focus;
    EXPECT_EQ(restored.baseId, before.baseId);
    EXPECT_EQ(restored.visitDate, before.visitDate);
    EXPECT_EQ(restored.medication, before.medication);
    EXPECT_EQ(restored.height, before.height);
    EXPECT_EQ(restored.weight, before.weight);
    EXPECT_EQ(restored.name, before.name);
    EXPECT_EQ(restored.sex, before.sex);
    EXPECT_EQ(restored.standard, before.standard);
    EXPECT_EQ(restored.age, before.age);
    EXPECT_TRUE(refreshes[0].caseDataChanged);
    EXPECT_FALSE(refreshes[0].writePrintValues);
}

TEST_F(CommandsTest, PrintRewritesTheReportValuesThenOpensThePreview)
{
    ChoosePatient(PatientId);
    SetCurrentVisit(PatientId, "2024-05-01");
    WritePrintValues();
    QFile settings(TestAppDir() + "/settings.ini");
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    // Pictures of this test's folder, should the report look at them.
    const QString logo = TestAppDir() + "/pictures/logo.jpg";
    const QString sign = TestAppDir() + "/pictures/sign.bmp";
    // The title is stored as \x escapes in the ini, and the request is compared with the decoded
    // text, so the settings reader must turn the escapes into characters.
    settings.write(("[PRINT]\nTitle=\\x57ce\\x4e1c\nlogo=" + logo + "\ndoctorsign=" + sign + "\n").toUtf8());
    settings.close();

    REPORT_INFO request;
    bool mainReport = false;
    // Only the preview is inspected: the request it was given and whether its report object is a
    // PrintMainReport.
    ScopedDialogResponder dialogs([&](QDialog& dialog) {
        if (auto* preview = qobject_cast<PrintTendChartDlg*>(&dialog)) {
            request = preview->Request();
            mainReport = qobject_cast<PrintMainReport*>(preview->ReportObject()) != nullptr;
        }
        return 0;
    });
    Action(*window, "&Print")->trigger();
    EXPECT_EQ(dialogs.ran(), QStringList({"PrintTendChartDlg"}));
    ASSERT_EQ(refreshes.size(), 1);
    // The refresh asks for the report values to be written, and by the time it starts the old file
    // has already been removed.
    EXPECT_TRUE(refreshes[0].writePrintValues);
    EXPECT_FALSE(refreshes[0].printValuesPresent);
    // Kind 1 together with a PrintMainReport means the main report is being previewed.
    EXPECT_EQ(request.kind, 1);
    EXPECT_TRUE(mainReport);
    EXPECT_EQ(request.title, QString::fromUtf8("城东"));
    EXPECT_EQ(request.logoPath, logo);
    EXPECT_EQ(request.doctorSignPath, sign);
    EXPECT_EQ(request.patient.BASE_ID, PatientId);
}

TEST_F(CommandsTest, PrintWithoutACaseOpensThePreviewAllTheSame)
{
    ScopedDialogResponder dialogs;
    Action(*window, "&Print")->trigger();
    // With no patient or visit, Print still refreshes the page and shows the preview.
    EXPECT_EQ(dialogs.ran(), QStringList({"PrintTendChartDlg"}));
    ASSERT_EQ(refreshes.size(), 1);
    EXPECT_TRUE(refreshes[0].writePrintValues);
}

TEST_F(CommandsTest, ConclusionOfAVisitRewritesTheReportValuesFirst)
{
    SetCurrentVisit(PatientId, "2024-05-01");
    WritePrintValues();
    ScopedPromptResponder prompts;
    ScopedDialogResponder dialogs([](QDialog& dialog) {
        EXPECT_NE(qobject_cast<MainReportConclusionDlg*>(&dialog), nullptr);
        // The conclusion dialog is opened without a parent widget.
        EXPECT_EQ(dialog.parentWidget(), nullptr);
        return 0;
    });
    Action(*window, "&Conclusion")->trigger();
    EXPECT_EQ(dialogs.ran(), QStringList({"MainReportConclusionDlg"}));
    EXPECT_TRUE(prompts.asked().isEmpty());
    ASSERT_EQ(refreshes.size(), 1);
    // As with Print, the old report values are removed and a rewrite is requested before the
    // dialog opens.
    EXPECT_TRUE(refreshes[0].writePrintValues);
    EXPECT_FALSE(refreshes[0].printValuesPresent);
}

TEST_F(CommandsTest, ConclusionWithoutAVisitDateSaysThereIsNoTestData)
{
    // An empty date, the "--" placeholder and an impossible calendar date all name no visit
    // folder, so no box but "No test data" may appear.
    for (const char* date : {"", "--", "2024-02-30"}) {
        SetCurrentVisit(PatientId, date);
        EXPECT_TRUE(PrintValues().isEmpty()) << "a date that names no visit folder has no report values";
        ScopedPromptResponder prompts;
        ScopedDialogResponder dialogs;
        Action(*window, "&Conclusion")->trigger();
        EXPECT_EQ(prompts.askedTexts(), QStringList({"No test data"})) << date;
        EXPECT_TRUE(dialogs.ran().isEmpty());
    }
    EXPECT_TRUE(refreshes.isEmpty());
}

TEST_F(CommandsTest, APatientWhoseIdNamesNoFolderGetsNoCommand)
{
    // The exact text every command must show for a crafted id.
    const QString unusable = "This patient's record cannot be used: its id is not a valid folder name.";
    // Each crafted id is added with a visit today and selected directly through the page's slot,
    // then every command is tried on it.
    for (const QString& id : CraftedPatientIds()) {
        AddPatient(id);
        AddVisit(id, Today);
        page->ReciveSelectCase(Patient(id));
        // A snapshot of the entries around the data folder, compared afterwards to show that no
        // command created or removed a path.
        const QStringList before = EntriesAroundTheDataFolder();
        for (const char* text : {"&FVC", "&VC", "&MVV", "&MV", "&Trend chart", "&Conclusion", "&Print"}) {
            ScopedPromptResponder prompts;
            ScopedDialogResponder dialogs;
            Action(*window, text)->trigger();
            EXPECT_EQ(prompts.askedTexts(), QStringList({unusable})) << Printable(id) << " " << text;
            EXPECT_TRUE(dialogs.ran().isEmpty()) << Printable(id) << " " << text;
        }
        EXPECT_EQ(EntriesAroundTheDataFolder(), before) << Printable(id);
    }
    EXPECT_TRUE(refreshes.isEmpty());
}

// ---- Help ----------------------------------------------------------------------

class HelpTest : public CommandsTest {
protected:
    void TearDown() override
    {
        // Restores a default-constructed opener before the shared teardown, so later tests do not
        // inherit the recording one.
        SetFileOpener(FileOpener());
        CommandsTest::TearDown();
    }
    void WriteLanguage(int language)
    {
        QFile file(TestAppDir() + "/settings.ini");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Overwrites settings.ini with only the interface language, so each call replaces the
        // previous setting.
        file.write(QByteArray("[interface]\nlanguage=") + QByteArray::number(language) + "\n");
    }
};

TEST_F(HelpTest, HelpOpensThePageOfTheLanguageBesideTheProgram)
{
    ASSERT_TRUE(InstallShippedFile("help/English.html"));
    ASSERT_TRUE(InstallShippedFile("help/Chinese.html"));
    QStringList opened;
    // This opener only records paths and never calls its failure callback.
    SetFileOpener([&opened](const QString& path, const std::function<void()>&) { opened << path; });
    ScopedPromptResponder prompts;
    // 0 gives English, 1 gives Chinese, and 7, which names no language, falls back to English.
    for (const int language : {0, 1, 7}) {
        WriteLanguage(language);
        Action(*window, "&Help")->trigger();
    }
    EXPECT_EQ(opened, QStringList({TestProgramDir() + "/help/English.html", TestProgramDir() + "/help/Chinese.html",
                                   TestProgramDir() + "/help/English.html"}));
    EXPECT_TRUE(prompts.asked().isEmpty());
}

TEST_F(HelpTest, AMissingPageOrOneTheDesktopCannotOpenIsReported)
{
    ASSERT_TRUE(InstallShippedFile("help/English.html"));
    WriteLanguage(1);
    bool openerCalled = false;
    // This opener always reports failure through its callback.
    SetFileOpener([&openerCalled](const QString&, const std::function<void()>& failed) {
        openerCalled = true;
        failed();
    });
    ScopedPromptResponder prompts;
    Action(*window, "&Help")->trigger();
    // The Chinese page is not installed, so the missing file is reported before the opener is
    // reached.
    EXPECT_FALSE(openerCalled);
    EXPECT_EQ(prompts.askedTexts(), QStringList({"The help page " + TestProgramDir() + "/help/Chinese.html is missing."}));

    WriteLanguage(0);
    Action(*window, "&Help")->trigger();
    EXPECT_TRUE(openerCalled);
    // The English page exists but the opener fails, so the second message says it cannot be
    // opened.
    EXPECT_EQ(prompts.askedTexts().value(1), "The help page " + TestProgramDir() + "/help/English.html cannot be opened.");
}

TEST(HelpPageTest, ShippedPagesSayWhereTheDataLives)
{
    // Reads the help pages of the built program rather than test copies, and checks that they
    // declare UTF-8 and contain the data path and variable name checked below.
    for (const char* page : {"English.html", "Chinese.html"}) {
        QFile file(QString(BUILT_PROGRAM_DIR) + "/help/" + page);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page;
        const QString text = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(text.contains("<meta charset=\"utf-8\">")) << page;
        EXPECT_TRUE(text.contains("~/.local/share/Diruvidari")) << page;
        EXPECT_TRUE(text.contains("DIRUVIDARI_APP_DIR")) << page;
    }
}

// The desktop's opener, stood in for by a script of the same name on PATH.
class DesktopOpenerTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        // Kept so TearDown can put PATH back.
        path = qgetenv("PATH");
        const QString script = bin.filePath("xdg-open");
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray opened = QFile::encodeName(bin.filePath("opened"));
        // The script writes its first argument and its own process id to opened.part, then renames
        // that file to opened so a reader never sees half a file, and exits with the test
        // parameter as its status.
        file.write("#!/bin/sh\nprintf '%s\\n%s\\n' \"$1\" $$ > \"" + opened + ".part\"\nmv \"" + opened + ".part\" \""
                   + opened + "\"\nexit " + QByteArray::number(GetParam()) + "\n");
        file.close();
        // Owner-only read, write and execute, so the shell can run the script.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Prepended so this script is found before any system xdg-open.
        qputenv("PATH", QFile::encodeName(bin.path()) + ":" + path);
    }
    void TearDown() override { qputenv("PATH", path); }

    QTemporaryDir bin;
    QByteArray path;
};

TEST_P(DesktopOpenerTest, ReportsAFailureOfTheOpenerOnly)
{
    bool failed = false;
    // A path containing a space checks that the argument reaches the script as one word.
    OpenWithDesktop("/srv/help page.html", [&failed] { failed = true; });
    // The opener runs on its own: wait until it has written what it was given,
    // then until it is reaped, which is when its end is reported.
    QFile opened(bin.filePath("opened"));
    // Polls up to 500 × 20 ms, or 10 s, for the renamed file to appear with content.
    for (int i = 0; i < 500 && !(opened.exists() && opened.size() > 0); ++i)
        QTest::qWait(20);
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = opened.readAll().split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], "/srv/help page.html");
    // Under /proc, a directory named by the process id exists while the process does; its
    // disappearance marks the end of the process.
    const QString process = "/proc/" + QString::fromLatin1(lines[1]);
    for (int i = 0; i < 500 && QFile::exists(process); ++i)
        QTest::qWait(20);
    // One more wait lets the failure callback run after the process has been reaped.
    QTest::qWait(20);
    EXPECT_EQ(failed, GetParam() != 0);
}

// Exit status 0 must not report a failure, and status 3 must.
INSTANTIATE_TEST_SUITE_P(ExitCodes, DesktopOpenerTest, ::testing::Values(0, 3));

}  // namespace
