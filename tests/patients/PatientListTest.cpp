/*
 * Tests the patient list widget (ManageWidget), its PatientListModel and ReadPatientIds against
 * the test patient database and case folders, using GoogleTest with QtTest. PatientListFixture
 * builds a widget, sets the model's block size, records every SendSelectCase emission in
 * `emitted`, and wraps each step in AndLoad, which waits for ListLoaded so the assertions see a
 * finished load. PatientListTest runs the widget cases once with the default block size and once
 * with blocks of two. PatientDeletionCutTest breaks a deletion off at each step,
 * PatientListInBlocksTest and PatientListNamesTest cover long lists and name-column widths,
 * PatientListModelTest drives the model without a widget, and ChineseWindowsTest repeats windows
 * under a loaded translator. Modal dialogs and message boxes are answered by ScopedDialogResponder
 * and ScopedPromptResponder callbacks.
 */
#include "app/AppPaths.h"
#include "app/AppSettings.h"
#include "app/DialogRunner.h"
#include "app/IniFile.h"
#include "app/InterfaceLanguage.h"
#include "app/UserPrompts.h"
#include "patients/FormFields.h"
#include "patients/ManageWidget.h"
#include "patients/PatientIdLoader.h"
#include "patients/PatientInfoDlg.h"
#include "patients/PatientListModel.h"
#include "patients/PatientRecords.h"
#include "patients/SearchCaseDlg.h"
#include "patients/VisitDlg.h"
#include "tests/patients/PatientsTestSupport.h"
#include "tests/support/CraftedIds.h"
#include "tests/support/HeldDiskSteps.h"
#include "tests/support/LaptopScreen.h"
#include "tests/support/NewPatientForm.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/ScopedLocale.h"
#include "tests/support/Screens.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>
#include <QApplication>
#include <QTranslator>
#include <QtTest/QTest>

#include <functional>
#include <memory>

namespace {

// Shared helpers for the widget tests: building and showing a list, waiting for its loads, and
// reading its table, selection and period radio buttons.
class PatientListFixture : public PatientsTest {
protected:
    // The widget is destroyed first, so it and its connection to `emitted` are gone before
    // PatientsTest::TearDown runs.
    void TearDown() override
    {
        list.reset();
        PatientsTest::TearDown();
    }

    // Three patients; the second has a visit today, the third one last week.
    void AddThreePatients()
    {
        AddPatient("000000001", "Li Lei", "1980-01-01", 0, 2);
        AddDetail("000000001", "Town one");
        AddPatient("000000002", "Han Meimei", "1990-05-23", 1, 9);
        AddDetail("000000002", "Town two");
        // A birthday that is not a date, together with codes the table does not name, makes this
        // row's Age, Sex and Nation cells come out empty.
        AddPatient("000000003", "Zhang San", "not a date", 5, 12);
        // The first patient has no visit, so any period other than All leaves him out.
        AddVisit("000000002", "2024-05-22");
        AddVisit("000000003", "2024-05-14");
    }

    // Builds the list and waits for its first load, its names gauged too.
    void Open(bool full)
    {
        // `full` picks the form: the full one shows every button and chooses a patient on load,
        // the reduced one shows only Search. Assigning to `list` destroys a widget left by an
        // earlier Open, so a test can reopen to check what was saved.
        list = std::make_unique<ManageWidget>(full, nullptr);
        // Set before the widget is shown, so the first load already uses this test's block size.
        Model()->SetBlockSize(blockSize);
        // Connected before show() because the first load already emits a choice.
        QObject::connect(list.get(), &ManageWidget::SendSelectCase,
                         [this](const PATIENT_INFO& patient) { emitted << patient; });
        // A fixed size gives the width checks and the saved pictures the same geometry in every
        // run.
        list->resize(420, 500);
        // Showing the widget starts its first load, so this is the step AndLoad waits on.
        AndLoad([this] { list->show(); });
    }

    // Runs step and waits until the list shows the rows it then asked for.
    void AndLoad(const std::function<void()>& step)
    {
        // QSignalSpy::wait counts only emissions that come after it starts, so AndLoad needs
        // ListLoaded to arrive from the event loop after `step` returns. Where a load might end
        // inside the call, the tests check isEmpty() before waiting.
        QSignalSpy loaded(list.get(), &ManageWidget::ListLoaded);
        step();
        // An ASSERT inside a helper or lambda returns only from that function, not from the test
        // that called it.
        ASSERT_TRUE(loaded.wait(5000));
    }
    void ClickPeriod(const QString& text)
    {
        // Only for period buttons whose click reloads the list; a click that loads nothing would
        // fail the five-second wait.
        AndLoad([this, &text] { QTest::mouseClick(Period(text), Qt::LeftButton); });
    }
    void Click(const QString& button)
    {
        // Uses click() rather than a mouse event and waits for a load, so it fits only buttons
        // whose action ends in a reload, such as Search, More and a confirmed Delete.
        AndLoad([this, &button] { ButtonWithText(*list, button)->click(); });
    }

    // Found by object name; every helper below goes through this table.
    QTableView* Table() const { return list->findChild<QTableView*>("patients"); }
    // qobject_cast yields null if the table's model is not a PatientListModel.
    PatientListModel* Model() const { return qobject_cast<PatientListModel*>(Table()->model()); }
    QLabel* LoadError() const { return list->findChild<QLabel*>("loadError"); }
    // Reads the display role; column 0 holds the patient id.
    QString Cell(int row, int column) const { return Table()->model()->index(row, column).data().toString(); }
    int Rows() const { return Table()->model()->rowCount(); }
    // Only the rows already handed to the table count, so while blocks are still arriving this is
    // a prefix of the full list.
    QStringList ListedIds() const
    {
        QStringList ids;
        for (int row = 0; row < Rows(); ++row)
            ids << Cell(row, 0);
        return ids;
    }
    // -1 when nothing is selected; with several selected rows only the first is reported.
    int SelectedRow() const
    {
        const QModelIndexList rows = Table()->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    }
    // Clicks the middle of the row's name cell. visualRect is relative to the viewport, so the row
    // has to be scrolled into view for the click to land on it.
    void ClickRow(int row)
    {
        const QRect cell = Table()->visualRect(Table()->model()->index(row, 1));
        QTest::mouseClick(Table()->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Matches the exact (translated) text. If none matches, a non-fatal failure is recorded and
    // null is returned.
    QRadioButton* Period(const QString& text) const
    {
        for (QRadioButton* button : list->findChildren<QRadioButton*>()) {
            if (button->text() == text)
                return button;
        }
        ADD_FAILURE() << "no period " << text.toStdString();
        return nullptr;
    }
    // An empty result means no period is checked, as after a search; more than one would mean the
    // buttons are no longer exclusive.
    QStringList CheckedPeriods() const
    {
        QStringList checked;
        for (QRadioButton* button : list->findChildren<QRadioButton*>()) {
            if (button->isChecked())
                checked << button->text();
        }
        return checked;
    }

    std::unique_ptr<ManageWidget> list;
    // Each patient the list chose, in order; an entry with an empty BASE_ID stands for "nobody
    // chosen".
    QList<PATIENT_INFO> emitted;
    // The rows the list's table is handed at a time.
    int blockSize = PatientListModel::DefaultBlockSize;
};

// Each case runs twice: with every row handed to the table at once, and in
// blocks of two rows, which the event loop hands over one after the other.
class PatientListTest : public PatientListFixture, public ::testing::WithParamInterface<int> {
protected:
    // The base SetUp runs first, and the block size is taken from the parameter before any test
    // calls Open.
    void SetUp() override
    {
        PatientListFixture::SetUp();
        blockSize = GetParam();
    }
};

// The empty prefix leaves the suite name bare; the generator names the two runs AtOnce and
// InBlocksOfTwo. With blocks of two, three patients arrive as two rows and then one.
INSTANTIATE_TEST_SUITE_P(, PatientListTest, ::testing::Values(PatientListModel::DefaultBlockSize, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 2 ? std::string("InBlocksOfTwo") : std::string("AtOnce");
                         });

// The full form chooses the last row on load. A mouse click chooses a row with its whole record,
// but moving the selection with the keyboard does not choose.
TEST_P(PatientListTest, TheFullFormChoosesTheLastPatientWithItsWholeRecord)
{
    AddThreePatients();
    Open(true);
    ASSERT_EQ(emitted.size(), 1);
    EXPECT_EQ(emitted.last().BASE_ID, "000000003");
    EXPECT_EQ(SelectedRow(), 2);
    // In the full form every push button is shown.
    for (QPushButton* button : list->findChildren<QPushButton*>())
        EXPECT_TRUE(button->isVisible()) << button->text().toStdString();

    ClickRow(0);
    ASSERT_EQ(emitted.size(), 2);
    EXPECT_EQ(emitted.last().NAME, "Li Lei");
    // CITY comes only from AddDetail, so a full record means the details were read along with the
    // base row.
    EXPECT_EQ(emitted.last().CITY, "Town one") << "the details come with the record";
    EXPECT_EQ(emitted.last().BIRTHDAY, QDate(1980, 1, 1));

    QTest::keyClick(Table(), Qt::Key_Down);
    EXPECT_EQ(SelectedRow(), 1);
    EXPECT_EQ(emitted.size(), 2) << "moving the selection by keyboard chooses nobody";
}

// The age is in whole years up to today: the second patient's birthday falls one day after today's
// visit date in the month, so that row shows one year fewer than the difference of the years.
TEST_P(PatientListTest, CellsShowIdNameAgeSexAndNation)
{
    AddThreePatients();
    Open(true);
    const QStringList headers{"NO.", "Name", "Age", "Sex", "Nation"};
    for (int column = 0; column < 5; ++column)
        EXPECT_EQ(Table()->model()->headerData(column, Qt::Horizontal).toString(), headers.at(column));
    const QStringList rows[] = {{"000000001", "Li Lei", "44", "Male", "Chinese"},
                                {"000000002", "Han Meimei", "33", "Female", "--"},
                                {"000000003", "Zhang San", "", "", ""}};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 5; ++column)
            EXPECT_EQ(Cell(row, column), rows[row].at(column)) << row << "," << column;
    }
    // Cells are read-only, and the vertical header is hidden.
    EXPECT_FALSE(Table()->model()->flags(Table()->model()->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(Table()->verticalHeader()->isVisible());
    // The name column must stay at least 100 pixels wide.
    EXPECT_GE(Table()->columnWidth(1), 100);
    EXPECT_FALSE(SaveScreen(list.get(), "patient-list").isEmpty());
}

// A list reads the patients when it is first shown or asked to: the main
// window's list that is never shown reads nothing.
TEST_P(PatientListTest, AListLoadsWhenItIsFirstShownOrAskedFor)
{
    AddThreePatients();
    ManageWidget hidden(true, nullptr);
    QSignalSpy hiddenChose(&hidden, &ManageWidget::SendSelectCase);
    Open(true);
    EXPECT_TRUE(hiddenChose.isEmpty()) << "a list never shown chooses nobody";
    auto* hiddenRows = hidden.findChild<QTableView*>("patients")->model();
    EXPECT_EQ(hiddenRows->rowCount(), 0);

    hidden.UpdatePatientList();
    // The emission may already have happened inside UpdatePatientList, so the spy is checked
    // before waiting.
    ASSERT_TRUE(!hiddenChose.isEmpty() || hiddenChose.wait(5000)) << "asked for, it loads";
    EXPECT_EQ(hiddenRows->rowCount(), 3);
}

// The reduced form emits an empty patient on load and selects nothing. A click chooses a patient,
// and any later reload goes back to choosing nobody.
TEST_P(PatientListTest, TheReducedFormChoosesOnlyOnAClick)
{
    AddThreePatients();
    Open(false);
    ASSERT_EQ(emitted.size(), 1);
    // An empty choice has an empty id and an invalid birthday.
    EXPECT_TRUE(emitted.last().BASE_ID.isEmpty());
    EXPECT_FALSE(emitted.last().BIRTHDAY.isValid());
    EXPECT_EQ(SelectedRow(), -1);
    QStringList visible;
    for (QPushButton* button : list->findChildren<QPushButton*>()) {
        if (button->isVisible())
            visible << button->text();
    }
    EXPECT_EQ(visible, QStringList({"Search"}));

    ClickRow(1);
    EXPECT_EQ(emitted.last().BASE_ID, "000000002");
    EXPECT_EQ(emitted.last().CITY, "Town two");
    ClickPeriod("Current day");
    EXPECT_TRUE(emitted.last().BASE_ID.isEmpty()) << "a reload chooses nobody";
    // Current day keeps only the patient whose visit is today.
    EXPECT_EQ(ListedIds(), QStringList({"000000002"}));
}

// With no patients the load still emits one choice, an empty one, and the table stays on show
// rather than the load error label.
TEST_P(PatientListTest, AnEmptyDatabaseChoosesNobody)
{
    Open(true);
    EXPECT_EQ(Rows(), 0);
    ASSERT_EQ(emitted.size(), 1);
    EXPECT_TRUE(emitted.last().BASE_ID.isEmpty());
    EXPECT_TRUE(Table()->isVisible());
    EXPECT_FALSE(LoadError()->isVisible());
}

// With row 1 current, Current week lists only patient 2. The current row 1 is clamped to the last
// row, 0, which is patient 2 again. The period's position, 1, is saved under record/index, and
// reopening the widget restores the stored period.
TEST_P(PatientListTest, APeriodClickFiltersKeepsTheRowAndIsRemembered)
{
    AddThreePatients();
    Open(true);
    EXPECT_EQ(CheckedPeriods(), QStringList({"All"}));
    ClickRow(1);
    ClickPeriod("Current week");
    EXPECT_EQ(ListedIds(), QStringList({"000000002"})) << "last week's visit is not this week's";
    EXPECT_EQ(emitted.last().BASE_ID, "000000002") << "the current row, clamped";
    EXPECT_EQ(IniFile(SettingsFilePath()).readInt("record/index", -1), 1);
    EXPECT_EQ(CheckedPeriods(), QStringList({"Current week"}));

    ClickPeriod("Current month");
    // A month also covers the third patient's visit, which is a week old; row 0 is still patient
    // 2.
    EXPECT_EQ(ListedIds(), QStringList({"000000002", "000000003"}));
    EXPECT_EQ(emitted.last().BASE_ID, "000000002");

    emitted.clear();
    // The reopened list starts over and chooses its last row, patient 3.
    Open(true);
    EXPECT_EQ(CheckedPeriods(), QStringList({"Current month"}));
    EXPECT_EQ(ListedIds(), QStringList({"000000002", "000000003"}));
    EXPECT_EQ(emitted.last().BASE_ID, "000000003");
}

// An index with no matching radio button checks none and lists nothing, without an error. Clicking
// All brings the rows back.
TEST_P(PatientListTest, AStoredPeriodOutsideTheRangeListsNothing)
{
    AddThreePatients();
    IniFile(SettingsFilePath()).setValue("record/index", 7);
    Open(true);
    EXPECT_TRUE(CheckedPeriods().isEmpty());
    EXPECT_EQ(Rows(), 0);
    EXPECT_TRUE(emitted.last().BASE_ID.isEmpty());
    ClickPeriod("All");
    EXPECT_EQ(Rows(), 3);
}

// The responder runs while the search dialog is open, so the list can be checked during the
// search. Closing the dialog keeps the result, unchecks every period, and the next period click
// checks exactly one again.
TEST_P(PatientListTest, ASearchFollowsTheDialogAndLeavesNoPeriodChecked)
{
    AddThreePatients();
    Open(true);
    ScopedDialogResponder dialogs([this](QDialog& dialog) {
        EXPECT_NE(qobject_cast<SearchCaseDlg*>(&dialog), nullptr);
        // Typing into the dialog's name field starts a search load, which AndLoad waits for.
        AndLoad([&dialog] { dialog.findChild<QLineEdit*>("name")->setText("Han"); });
        EXPECT_EQ(ListedIds(), QStringList({"000000002"})) << "the list follows while the dialog is open";
        EXPECT_EQ(emitted.last().BASE_ID, "000000002");
        ButtonWithText(dialog, "Close")->click();
        // Clicking Close ends the dialog, and the callback reports Rejected as its result.
        return int(QDialog::Rejected);
    });
    ButtonWithText(*list, "Search")->click();
    EXPECT_EQ(dialogs.ran(), QStringList({"SearchCaseDlg"}));
    EXPECT_EQ(ListedIds(), QStringList({"000000002"})) << "the result stays";
    EXPECT_TRUE(CheckedPeriods().isEmpty());

    ClickPeriod("Current month");
    EXPECT_EQ(CheckedPeriods(), QStringList({"Current month"}));
    EXPECT_EQ(ListedIds(), QStringList({"000000002", "000000003"}));
    ClickPeriod("All");
    EXPECT_EQ(CheckedPeriods(), QStringList({"All"})) << "exclusive again";
}

// Keys typed into the search return at once: the list is read on another
// thread, and of keys typed while a search is read only the last one's list
// is shown, the one the query of the whole text gives.
TEST_P(PatientListTest, TypedKeysReturnBeforeTheirSearchAndOnlyTheLastListIsShown)
{
    AddThreePatients();
    AddPatient("000000004", "Hannah Zhang", "1985-02-03", 1, 2);
    AddVisit("000000004", "2024-05-20");
    Open(true);
    emitted.clear();
    ScopedDialogResponder dialogs([this](QDialog& dialog) {
        QLineEdit* name = dialog.findChild<QLineEdit*>("name");
        QSignalSpy chosen(list.get(), &ManageWidget::SendSelectCase);
        // All four texts are set inside one event-loop turn, so none of their searches can finish
        // in between.
        for (const char* text : {"H", "Ha", "Han", "Han "})
            name->setText(text);
        // Still four rows: setting the text read no search on the GUI thread.
        EXPECT_EQ(ListedIds().size(), 4) << "no search was read on the GUI thread";
        EXPECT_TRUE(chosen.isEmpty());
        // The single choice comes once the last search's rows are shown.
        EXPECT_TRUE(chosen.wait(5000));
        return 0;
    });
    ButtonWithText(*list, "Search")->click();
    // The query is rebuilt here from the typed text and the date ranges given, and its ids must be
    // exactly what the list shows.
    SearchCriteria criteria;
    criteria.name = "Han ";
    criteria.birthday = {Wednesday.addYears(-100), Wednesday};
    criteria.visits = {Wednesday.addMonths(-3), Wednesday};
    const PatientQuery search = SearchQuery(criteria);
    ASSERT_EQ(IdsOf(search.statement, search.values), QStringList({"000000002"}));
    EXPECT_EQ(ListedIds(), IdsOf(search.statement, search.values));
    ASSERT_EQ(emitted.size(), 1) << "the lists of the earlier keys are not shown";
    EXPECT_EQ(emitted.last().BASE_ID, "000000002");
}

// A search narrows the list to patient 2. More then opens the patient dialog in its Modify form,
// and afterwards the list returns to the checked period.
TEST_P(PatientListTest, MoreAfterASearchShowsThePeriodAgain)
{
    AddThreePatients();
    Open(true);
    {
        ScopedDialogResponder search([](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("name")->setText("Meimei");
            return 0;
        });
        Click("Search");
    }
    ASSERT_EQ(ListedIds(), QStringList({"000000002"}));
    PATIENT_INFO given;
    ScopedDialogResponder more([&given](QDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Modify");
        // The form is filled from the event loop.
        QLineEdit* serial = dialog.findChild<QLineEdit*>("serial");
        // The fields are empty until the event loop fills them, so the callback waits for the
        // serial before reading the name and city.
        EXPECT_TRUE(QTest::qWaitFor([serial] { return !serial->text().isEmpty(); }, 5000));
        given.NAME = dialog.findChild<QLineEdit*>("name")->text();
        given.CITY = dialog.findChild<QLineEdit*>("city")->text();
        return 0;
    });
    Click("More");
    EXPECT_EQ(more.ran(), QStringList({"PatientInfoDlg"}));
    EXPECT_EQ(given.NAME, "Han Meimei");
    EXPECT_EQ(given.CITY, "Town two");
    EXPECT_EQ(ListedIds().size(), 3) << "the period again, not the search result";
    EXPECT_EQ(CheckedPeriods(), QStringList({"All"}));
    EXPECT_EQ(SelectedRow(), 0) << "the row of the dialog's patient in the search result";
}

// Visit opens the visit card of the selected patient. After the card closes, that row is chosen
// once more.
TEST_P(PatientListTest, VisitOpensTheSelectedPatientsCardAndChoosesTheRowAgain)
{
    AddThreePatients();
    Open(true);
    ClickRow(1);
    emitted.clear();
    QString title;
    ScopedDialogResponder dialogs([&title](QDialog& dialog) {
        title = dialog.findChild<QGroupBox*>()->title();
        return 0;
    });
    ButtonWithText(*list, "Visit")->click();
    EXPECT_EQ(dialogs.ran(), QStringList({"VisitDlg"}));
    // The group box title begins with the name and today's visit date; the rest of the title is
    // not checked.
    EXPECT_TRUE(title.startsWith("Han Meimei 2024-05-22 [")) << title.toStdString();
    ASSERT_EQ(emitted.size(), 1);
    EXPECT_EQ(emitted.last().BASE_ID, "000000002");
}

// With no selection, each of the three buttons shows the same prompt, opens no dialog and leaves
// the rows alone.
TEST_P(PatientListTest, ButtonsWithoutASelectionAskForOne)
{
    AddThreePatients();
    Open(true);
    Table()->clearSelection();
    ScopedPromptResponder prompts;
    ScopedDialogResponder dialogs;
    for (const char* text : {"More", "Visit", "Delete"})
        ButtonWithText(*list, text)->click();
    EXPECT_EQ(prompts.askedTexts(),
              QStringList({"Please choose item in list", "Please choose item in list", "Please choose item in list"}));
    EXPECT_TRUE(dialogs.ran().isEmpty());
    EXPECT_EQ(Rows(), 3);
}

// An older aside folder already exists for patient 3, so this deletion moves the folder to the
// name with suffix 1 instead. Cancelling the question deletes nothing. Confirming removes the
// rows, emits an empty choice and then the new last patient.
TEST_P(PatientListTest, DeleteRemovesThePatientAndSetsItsFolderAside)
{
    AddThreePatients();
    WriteBytes(CaseRootPath() + "/000000003/2024-05-14/fvc/pre/t1.dt", "curve");
    WriteBytes(CaseRootPath() + "/000000003_delete/older.dt", "older");
    Open(true);
    {
        ScopedPromptResponder cancel;
        // A queued answer of false is the cancel button of the confirmation.
        cancel.queue({false, QString()});
        ButtonWithText(*list, "Delete")->click();
        EXPECT_EQ(cancel.askedTexts(), QStringList({"Are you sure delete the patient's info?"}));
    }
    EXPECT_EQ(Rows(), 3);
    emitted.clear();
    ScopedPromptResponder prompts;
    // This responder has nothing queued, so its default answer lets the deletion go ahead, as the
    // checks after it show.
    Click("Delete");
    EXPECT_EQ(prompts.askedTexts(), QStringList({"Are you sure delete the patient's info?"}));
    EXPECT_EQ(ListedIds(), QStringList({"000000001", "000000002"}));
    ASSERT_EQ(emitted.size(), 2);
    EXPECT_TRUE(emitted.first().BASE_ID.isEmpty());
    EXPECT_EQ(emitted.last().BASE_ID, "000000002") << "the new last patient";
    EXPECT_EQ(CountRows("VISIT_INFO", "000000003"), 0);
    EXPECT_FALSE(QFile::exists(CaseRootPath() + "/000000003"));
    EXPECT_EQ(ReadBytes(CaseRootPath() + "/000000003_delete1/2024-05-14/fvc/pre/t1.dt"), "curve");

    // Patient 1 has no case folder, so his deletion asks only the confirmation question.
    ClickRow(0);
    Click("Delete");
    EXPECT_EQ(prompts.askedTexts().size(), 2) << "a patient without a folder is no error";
    EXPECT_EQ(ListedIds(), QStringList({"000000002"}));
}

// While a deletion moves the folder, the buttons that act on the chosen
// patient are off; the search and the periods stay on.
TEST_P(PatientListTest, TheButtonsOnThePatientWaitForADeletion)
{
    AddThreePatients();
    WriteBytes(CaseRootPath() + "/000000003/2024-05-14/fvc/pre/t1.dt", "curve");
    Open(true);
    ScopedPromptResponder prompts;
    FolderSyncs syncs(FolderSyncs::Others::Held);
    AndLoad([this, &syncs] {
        ButtonWithText(*list, "Delete")->click();
        ASSERT_TRUE(syncs.WaitUntilHolding()) << syncs.OnGuiThread().join('|').toStdString();
        for (const char* text : {"More", "Delete", "Visit"})
            EXPECT_FALSE(ButtonWithText(*list, text)->isEnabled()) << text;
        EXPECT_TRUE(ButtonWithText(*list, "Search")->isEnabled());
        EXPECT_TRUE(Period("All")->isEnabled());
        EXPECT_FALSE(SaveScreen(list.get(), "patient-list-deleting").isEmpty());
        syncs.LetGo();
    });
    for (const char* text : {"More", "Delete", "Visit"})
        EXPECT_TRUE(ButtonWithText(*list, text)->isEnabled()) << text;
    EXPECT_EQ(ListedIds(), QStringList({"000000001", "000000002"}));
    // The list FolderSyncs keeps for the GUI thread must end up empty.
    EXPECT_EQ(syncs.OnGuiThread(), QStringList());
}

// Placed in a window, as on the case page, the list is no window to close:
// Escape during a deletion leaves it shown.
TEST_P(PatientListTest, EscapeDuringADeletionLeavesTheListInItsWindow)
{
    AddThreePatients();
    WriteBytes(CaseRootPath() + "/000000003/2024-05-14/fvc/pre/t1.dt", "curve");
    Open(true);
    QWidget page;
    (new QVBoxLayout(&page))->addWidget(list.get());
    page.show();
    ScopedPromptResponder prompts;
    FolderSyncs syncs(FolderSyncs::Others::Held);
    AndLoad([this, &syncs, &prompts] {
        ButtonWithText(*list, "Delete")->click();
        ASSERT_TRUE(syncs.WaitUntilHolding()) << prompts.askedTexts().join('|').toStdString();
        QTest::keyClick(list.get(), Qt::Key_Escape);
        syncs.LetGo();
    });
    EXPECT_TRUE(list->isVisible());
    // Detached before `page` goes out of scope. Otherwise `page` would delete the widget as its
    // child and `list` would delete it again in TearDown.
    list->setParent(nullptr);
}

// While a deletion runs no list chooses the patient: not the list that
// deletes it, by a click or a reload, nor a list opened meanwhile (as the
// download's assignment is); other patients are chosen as before. Once it
// ended, no list that was read lists the patient.
TEST_P(PatientListTest, NoListChoosesAPatientWhileItIsDeleted)
{
    AddThreePatients();
    WriteBytes(CaseRootPath() + "/000000003/2024-05-14/fvc/pre/t1.dt", "curve");
    Open(true);
    ScopedPromptResponder prompts;
    // The reduced form plays the second list, opened while the deletion runs.
    ManageWidget assignment(false, nullptr);
    QTableView* assignmentTable = assignment.findChild<QTableView*>("patients");
    QList<PATIENT_INFO> assigned;
    QObject::connect(&assignment, &ManageWidget::SendSelectCase,
                     [&assigned](const PATIENT_INFO& patient) { assigned << patient; });
    const auto clickAssignmentRow = [assignmentTable](int row) {
        const QRect cell = assignmentTable->visualRect(assignmentTable->model()->index(row, 1));
        QTest::mouseClick(assignmentTable->viewport(), Qt::LeftButton, {}, cell.center());
    };
    {
        FolderSyncs syncs(FolderSyncs::Others::Held);
        emitted.clear();
        ButtonWithText(*list, "Delete")->click();
        ASSERT_TRUE(syncs.WaitUntilHolding()) << syncs.OnGuiThread().join('|').toStdString();
        ASSERT_FALSE(emitted.isEmpty());
        EXPECT_TRUE(emitted.last().BASE_ID.isEmpty()) << "chosen no longer";
        EXPECT_EQ(SelectedRow(), -1);
        ClickRow(2);
        EXPECT_TRUE(emitted.last().BASE_ID.isEmpty()) << "a click";
        EXPECT_EQ(SelectedRow(), -1);
        // Id "4" names patient 000000004, who does not exist here, so the reload falls back to the
        // last row, patient 3, and chooses nobody.
        AndLoad([this] { list->UpdatePatientList("4"); });
        EXPECT_TRUE(emitted.last().BASE_ID.isEmpty()) << "a reload choosing the last row";
        ClickRow(0);
        EXPECT_EQ(emitted.last().BASE_ID, "000000001");

        QSignalSpy assignmentLoaded(&assignment, &ManageWidget::ListLoaded);
        assignment.show();
        ASSERT_TRUE(assignmentLoaded.wait(5000));
        // The second list reads its rows before the deleted rows go, so patient 3 is still listed
        // in it.
        ASSERT_EQ(assignmentTable->model()->rowCount(), 3) << "read before the rows went";
        clickAssignmentRow(2);
        ASSERT_FALSE(assigned.isEmpty());
        EXPECT_TRUE(assigned.last().BASE_ID.isEmpty());
        clickAssignmentRow(1);
        EXPECT_EQ(assigned.last().BASE_ID, "000000002");

        QSignalSpy assignmentReloaded(&assignment, &ManageWidget::ListLoaded);
        // Letting the deletion go reloads this list; the second list's reload may end first, hence
        // the count check before waiting.
        AndLoad([&syncs] { syncs.LetGo(); });
        EXPECT_TRUE(assignmentReloaded.count() > 0 || assignmentReloaded.wait(5000));
    }
    EXPECT_EQ(ListedIds(), QStringList({"000000001", "000000002"}));
    EXPECT_EQ(assignmentTable->model()->rowCount(), 2);
    // The choice made during the deletion survives the reload that follows it.
    EXPECT_EQ(emitted.last().BASE_ID, "000000001") << "the row chosen during the deletion";
    EXPECT_EQ(CountRows("BASE_PATIENT_INFO", "000000003"), 0);
}

// Ids that cannot be a folder name are listed and can be chosen. Visit refuses them with a prompt,
// and Delete removes their rows. The entries around the data folder are the same afterwards, so
// nothing was created or moved outside it.
TEST_P(PatientListTest, APatientWhoseIdNamesNoFolderIsListedGetsNoVisitCardAndCanBeDeleted)
{
    const QStringList crafted = CraftedPatientIds();
    for (const QString& id : crafted)
        AddPatient(id, "Crafted");
    AddPatient("000000009", "Plain");
    Open(true);
    QStringList listed = ListedIds();
    listed.sort();
    QStringList expected = crafted + QStringList({"000000009"});
    expected.sort();
    EXPECT_EQ(listed, expected);

    const QStringList before = EntriesAroundTheDataFolder();
    for (const QString& id : crafted) {
        // indexOf is taken afresh each time, because every deletion reloads the list and changes
        // the rows.
        ClickRow(ListedIds().indexOf(id));
        ASSERT_EQ(emitted.last().BASE_ID, id);
        ScopedPromptResponder prompts;
        ScopedDialogResponder dialogs;
        ButtonWithText(*list, "Visit")->click();
        EXPECT_EQ(prompts.askedTexts(),
                  QStringList({"This patient's record cannot be used: its id is not a valid folder name."}))
            << Printable(id);
        EXPECT_TRUE(dialogs.ran().isEmpty()) << Printable(id);
    }
    for (const QString& id : crafted) {
        ClickRow(ListedIds().indexOf(id));
        ScopedPromptResponder prompts;
        Click("Delete");
        EXPECT_EQ(prompts.askedTexts(), QStringList({"Are you sure delete the patient's info?"})) << Printable(id);
        EXPECT_EQ(CountRows("BASE_PATIENT_INFO", id), 0) << Printable(id);
    }
    EXPECT_EQ(ListedIds(), QStringList({"000000009"}));
    EXPECT_EQ(EntriesAroundTheDataFolder(), before);
}

// With deletes from VISIT_INFO refused, the confirmation is followed by a failure prompt naming
// the reason. The rows stay, and the folder is still under its own name.
TEST_P(PatientListTest, AFailedDeletionMovesNothing)
{
    AddThreePatients();
    WriteBytes(CaseRootPath() + "/000000003/photo/photo.bmp", "photo");
    RefuseStatements("DELETE", "VISIT_INFO");
    Open(true);
    ScopedPromptResponder prompts;
    ButtonWithText(*list, "Delete")->click();
    // Waits for the deletion's disk work, which runs off the GUI thread, before the prompts are
    // read.
    ASSERT_TRUE(ProgramDiskWorkDone());
    ASSERT_EQ(prompts.askedTexts().size(), 2);
    EXPECT_TRUE(prompts.askedTexts().at(1).startsWith("Failed to delete the patient's info"));
    EXPECT_TRUE(prompts.askedTexts().at(1).contains("refused"));
    EXPECT_EQ(Rows(), 3);
    EXPECT_EQ(CountRows("BASE_PATIENT_INFO", "000000003"), 1);
    EXPECT_TRUE(QFile::exists(CaseRootPath() + "/000000003/photo/photo.bmp"));
}

// An id given to UpdatePatientList makes that patient the chosen row. An empty id keeps the
// clicked row: patient 1 at row 0.
TEST_P(PatientListTest, ANewPatientBecomesTheChosenOneOnlyWhenItsIdIsGiven)
{
    const struct {
        const char* id;
        const char* chosen;
        int row;
    } cases[] = {{"4", "000000004", 3}, {"", "000000001", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // SetUp runs again before each case, because each case adds its own patients and opens its
        // own list.
        SetUp();
        AddThreePatients();
        Open(true);
        ClickRow(0);
        AddPatient("000000004", "New One");
        AndLoad([this, &c] { list->UpdatePatientList(c.id); });
        EXPECT_EQ(Rows(), 4);
        EXPECT_EQ(emitted.last().BASE_ID, c.chosen);
        EXPECT_EQ(SelectedRow(), c.row);
        list.reset();
    }
}

// selectRow moves the selection, and More opens the dialog for the selected patient 1. The reload
// after it emits the current row, still the last one, patient 3.
TEST_P(PatientListTest, MoreSelectsAgainTheRowItWasOpenedFor)
{
    AddThreePatients();
    Open(true);
    Table()->selectRow(0);  // as the arrow keys do: the current row stays the last
    emitted.clear();
    QString name;
    ScopedDialogResponder more([&name](QDialog& dialog) {
        QLineEdit* serial = dialog.findChild<QLineEdit*>("serial");
        EXPECT_TRUE(QTest::qWaitFor([serial] { return !serial->text().isEmpty(); }, 5000));
        name = dialog.findChild<QLineEdit*>("name")->text();
        return 0;
    });
    Click("More");
    EXPECT_EQ(name, "Li Lei");
    EXPECT_EQ(SelectedRow(), 0);
    ASSERT_FALSE(emitted.isEmpty());
    EXPECT_EQ(emitted.last().BASE_ID, "000000003") << "the reload emits the current row";
}

// For a file of 4096 'x' bytes SQLite answers "file is not a database"; for a folder in the
// database's place it answers "unable to open database file". The error label replaces the table
// and shows the path and the reason, and the reason is also logged.
TEST_P(PatientListTest, ADatabaseThatCannotBeReadIsSaidWhereTheListWouldBe)
{
    const struct {
        const char* what;
        std::function<void()> spoil;
        const char* reason;
    } cases[] = {
        {"corrupt", [] { WriteBytes(PatientDatabasePath(), QByteArray(4096, 'x')); }, "file is not a database"},
        {"a folder", [] { QDir().mkpath(PatientDatabasePath() + "/blocked"); }, "unable to open database file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        AddThreePatients();
        // The database file is removed first, so the folder case can create a directory at its
        // path.
        QFile::remove(PatientDatabasePath());
        c.spoil();
        MessageLog log;
        Open(true);
        EXPECT_TRUE(LoadError()->isVisible());
        EXPECT_FALSE(Table()->isVisible());
        EXPECT_TRUE(LoadError()->text().contains(PatientDatabasePath())) << LoadError()->text().toStdString();
        EXPECT_TRUE(LoadError()->text().contains(c.reason)) << LoadError()->text().toStdString();
        EXPECT_TRUE(MessageLog::lines().join('|').contains(c.reason)) << MessageLog::lines().join('|').toStdString();
        EXPECT_TRUE(emitted.last().BASE_ID.isEmpty());
        // The picture name is chosen by the first letter of the case description.
        EXPECT_FALSE(SaveScreen(list.get(), QString("patient-list-unreadable-") + (c.what[0] == 'c' ? "corrupt" : "folder")).isEmpty());
        list.reset();
        QDir(PatientDatabasePath()).removeRecursively();
    }
}

// A second connection holds an exclusive transaction, so the reload fails with "database is
// locked". Once the lock is released, the next reload shows the rows again.
TEST_P(PatientListTest, ALockedDatabaseIsSaidAndTheListComesBackAfterwards)
{
    AddThreePatients();
    Open(true);
    {
        QSqlDatabase locker = QSqlDatabase::addDatabase("QSQLITE", "locker");
        locker.setDatabaseName(PatientDatabasePath());
        ASSERT_TRUE(locker.open());
        QSqlQuery lock(locker);
        ASSERT_TRUE(lock.exec("BEGIN EXCLUSIVE")) << lock.lastError().text().toStdString();
        AndLoad([this] { list->UpdatePatientList(); });
        EXPECT_TRUE(LoadError()->isVisible());
        EXPECT_TRUE(LoadError()->text().contains("database is locked")) << LoadError()->text().toStdString();
        EXPECT_TRUE(emitted.last().BASE_ID.isEmpty());
        lock.exec("ROLLBACK");
        locker.close();
    }
    // Called after the scope ends, because QSqlDatabase::removeDatabase expects every QSqlDatabase
    // and QSqlQuery on that connection to be gone.
    QSqlDatabase::removeDatabase("locker");
    AndLoad([this] { list->UpdatePatientList(); });
    EXPECT_FALSE(LoadError()->isVisible());
    EXPECT_EQ(Rows(), 3);
}

// A deletion of patient 3, whose tests lie in case/000000003, cut short.
class PatientDeletionCutTest : public PatientListFixture {
protected:
    void SetUp() override
    {
        PatientListFixture::SetUp();
        AddThreePatients();
        WriteBytes(CaseRootPath() + "/000000003" + TestFile, "curve");
    }
    void TearDown() override
    {
        // Clears the hook so that no later test's deletion calls it.
        SetFolderAsideHook({});
        PatientListFixture::TearDown();
    }

    // "Delete" on the last patient, who the list chooses, answered with OK;
    // the texts of the boxes shown once the deletion ended. A deletion that
    // went through (only the question was asked) reloads the list, which it
    // waits for.
    QStringList DeleteLastPatient()
    {
        Open(true);
        ScopedPromptResponder prompts;
        QSignalSpy loaded(list.get(), &ManageWidget::ListLoaded);
        ButtonWithText(*list, "Delete")->click();
        EXPECT_TRUE(ProgramDiskWorkDone());
        // A single prompt means only the question was asked and the deletion succeeded, which also
        // reloads the list; a failure adds a second prompt and no reload is awaited.
        if (prompts.askedTexts().size() == 1) {
            EXPECT_TRUE(QTest::qWaitFor([&loaded] { return !loaded.isEmpty(); }, 5000));
        }
        return prompts.askedTexts();
    }

    // The patient dialog's New form saved for "Second Person": his id, as
    // proposed and as stored, is id, and he has today's visit and no test.
    void ExpectNewPatientWithoutTests(const QString& id)
    {
        list.reset();
        PatientInfoDlg dialog(true, nullptr);
        dialog.show();
        EXPECT_EQ(dialog.findChild<QLineEdit*>("serial")->text(), id) << "proposed";
        FillNewPatientForm(dialog, "Second Person");
        ScopedPromptResponder prompts;
        ButtonWithText(dialog, "OK")->click();
        EXPECT_TRUE(ProgramDiskWorkDone());
        EXPECT_TRUE(prompts.asked().isEmpty()) << prompts.askedTexts().join('|').toStdString();
        const QStringList stored = IdsOf("SELECT * FROM BASE_PATIENT_INFO WHERE NAME = ?", {"Second Person"});
        ASSERT_EQ(stored.size(), 1);
        EXPECT_EQ(stored.first(), id);
        QStringList visits;
        for (const PatientVisit& visit : QueryVisits("SELECT * FROM VISIT_INFO WHERE BASE_ID = ?", {stored.first()}))
            visits << visit.VISIT_DATE;
        EXPECT_EQ(visits, QStringList({"2024-05-22"}));
        QComboBox testDates;
        // "--" as the only entry means no test was found in the new patient's folder.
        FillTestDateCombo(MaskAll, true, PatientFolderPath(stored.first()), &testDates);
        ASSERT_EQ(testDates.count(), 1);
        EXPECT_EQ(testDates.itemText(0), "--") << "the case page lists no test date";
    }

    static constexpr const char* TestFile = "/2024-05-14/fvc/pre/t1.dt";
};

// In every cut case patient 3's folder, or its aside copy, keeps existing, and the next id skips
// it. With rows only for patients 1 and 2, the proposal is still 000000004 because the folder
// 000000003 exists. Only the uncut deletion, which moves the folder aside, frees 000000003 for
// reuse.
TEST_F(PatientDeletionCutTest, ACutAtAnyStepGivesNoTestToTheNextNewPatient)
{
    const QString root = CaseRootPath();
    const struct {
        const char* cut;
        std::function<void()> make;
        const char* testsIn;  // where patient 3's tests are after the cut
        const char* newId;
    } cases[] = {
        {"the program killed once the folder is aside, before the rows go",
         [this, &root] {
             QByteArray database;
             // The hook runs once the folder is aside. Copying the database at that moment and
             // writing it back later stands for a program killed before the rows were deleted.
             SetFolderAsideHook([&database, &root](const QString& id) {
                 EXPECT_EQ(CountRows("BASE_PATIENT_INFO", id), 1) << "the patient is listed until the folder is aside";
                 EXPECT_FALSE(QFileInfo::exists(root + "/" + id));
                 database = ReadBytes(PatientDatabasePath());
             });
             DeleteLastPatient();
             SetFolderAsideHook({});
             list.reset();
             ASSERT_FALSE(database.isEmpty());
             WriteBytes(PatientDatabasePath(), database);
             EXPECT_EQ(CountRows("BASE_PATIENT_INFO", "000000003"), 1);
         },
         "000000003_delete", "000000004"},
        {"the folder cannot be moved",
         [this, &root] {
             QStringList asked;
             {
                 // A read-only case root makes the move to the aside name fail before any row is
                 // deleted.
                 const ReadOnlyFolder shut(root);
                 ASSERT_TRUE(shut.holds());
                 asked = DeleteLastPatient();
             }
             ASSERT_EQ(asked.size(), 2);
             const QStringList lines = asked.at(1).split('\n');
             // Three lines: the heading, the move that failed, and the system's reason.
             ASSERT_EQ(lines.size(), 3) << asked.at(1).toStdString();
             EXPECT_EQ(lines.at(0), "Failed to delete the patient's info");
             EXPECT_EQ(lines.at(1), QString("Failed to move %1/000000003 to %1/000000003_delete").arg(root));
             EXPECT_FALSE(lines.at(2).isEmpty()) << "the reason";
             EXPECT_EQ(Rows(), 3) << "nothing deleted";
             EXPECT_EQ(CountRows("VISIT_INFO", "000000003"), 1);
         },
         "000000003", "000000004"},
        {"the rows deleted by an older build, the folder left",
         [] { ASSERT_TRUE(DeletePatientRows("000000003", nullptr)); }, "000000003", "000000004"},
        {"the database brought back from a copy older than patients 2 and 3",
         [&root] {
             // Patient 2 also gets a folder with tests, so after both rows are gone the proposal
             // has to skip 000000002 as well as 000000003.
             WriteBytes(root + "/000000002" + TestFile, "curve of 2");
             for (const char* id : {"000000002", "000000003"})
                 ASSERT_TRUE(DeletePatientRows(id, nullptr));
         },
         "000000003", "000000004"},
        {"no cut", [this] { DeleteLastPatient(); }, "000000003_delete", "000000003"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cut);
        SetUp();
        c.make();
        ExpectNewPatientWithoutTests(c.newId);
        EXPECT_EQ(ReadBytes(root + "/" + c.testsIn + TestFile), "curve") << "the deleted patient's tests stay";
    }
}

// Rows that cannot be deleted bring the folder back; when even that fails,
// the message says where the tests are.
TEST_F(PatientDeletionCutTest, RowsThatStayWhileTheFolderCannotComeBackSayWhereItIs)
{
    const QString root = CaseRootPath();
    RefuseStatements("DELETE", "VISIT_INFO");
    std::unique_ptr<ReadOnlyFolder> shut;
    SetFolderAsideHook([&shut, &root](const QString&) { shut = std::make_unique<ReadOnlyFolder>(root); });
    const QStringList asked = DeleteLastPatient();
    ASSERT_TRUE(shut && shut->holds());
    shut.reset();
    ASSERT_EQ(asked.size(), 2);
    const QStringList lines = asked.at(1).split('\n');
    ASSERT_EQ(lines.size(), 4) << asked.at(1).toStdString();
    EXPECT_EQ(lines.at(0), "Failed to delete the patient's info");
    EXPECT_TRUE(lines.at(1).contains("refused")) << lines.at(1).toStdString();
    EXPECT_EQ(lines.at(2), QString("Failed to move %1/000000003_delete to %1/000000003").arg(root));
    EXPECT_FALSE(lines.at(3).isEmpty()) << "the reason";
    EXPECT_EQ(CountRows("BASE_PATIENT_INFO", "000000003"), 1);
    EXPECT_EQ(ReadBytes(root + "/000000003_delete" + TestFile), "curve");
}

// Lists longer than a block of rows, which reach the table one block an
// event-loop turn.
class PatientListInBlocksTest : public PatientListFixture {
protected:
    void SetUp() override
    {
        PatientListFixture::SetUp();
        blockSize = 4;
    }
    // Both bounds are inclusive, and names are "Patient N".
    void AddPatients(int first, int last)
    {
        for (int number = first; number <= last; ++number)
            AddPatient(PatientIdText(number), QStringLiteral("Patient %1").arg(number));
    }
    static QStringList IdsFrom(int first, int last)
    {
        QStringList ids;
        for (int number = first; number <= last; ++number)
            ids << PatientIdText(number);
        return ids;
    }
};

// 25 rows in blocks of four arrive as six blocks of four and one of one. The list chooses only
// once all 25 are in, and keeps the chosen last row in view.
TEST_F(PatientListInBlocksTest, EveryRowIsReachableAndTheLastPatientIsChosenOnceAllAreIn)
{
    AddPatients(1, 25);
    Open(true);
    EXPECT_EQ(ListedIds(), IdsFrom(1, 25)) << "every row, in order, when the patient is chosen";
    ASSERT_EQ(emitted.size(), 1);
    EXPECT_EQ(emitted.last().BASE_ID, PatientIdText(25));
    EXPECT_EQ(SelectedRow(), 24);
    EXPECT_TRUE(Table()->viewport()->rect().contains(Table()->visualRect(Model()->index(24, 0))));
    EXPECT_FALSE(SaveScreen(list.get(), "patient-list-long").isEmpty());

    QScrollBar* scroll = Table()->verticalScrollBar();
    scroll->setValue(scroll->minimum());
    EXPECT_EQ(Table()->rowAt(0), 0);
    scroll->setValue(scroll->maximum());
    EXPECT_EQ(Table()->rowAt(Table()->viewport()->height() - 1), 24) << "dragged to the end, the last patient";
    // Ctrl+Home and Ctrl+End reach the first and last rows, so every block was handed to the
    // table.
    QTest::keyClick(Table(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(SelectedRow(), 0);
    QTest::keyClick(Table(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(SelectedRow(), 24);

    ClickRow(10);
    EXPECT_EQ(emitted.last().NAME, "Patient 11");
    ClickPeriod("All");
    EXPECT_EQ(Rows(), 25);
    EXPECT_EQ(SelectedRow(), 10) << "a reload keeps the row";
    EXPECT_EQ(emitted.last().BASE_ID, PatientIdText(11));
    // The new patient lands in a block after the first, yet the given id still selects him.
    AddPatients(26, 26);
    AndLoad([this] { list->UpdatePatientList(PatientIdText(26)); });
    EXPECT_EQ(ListedIds(), IdsFrom(1, 26));
    EXPECT_EQ(SelectedRow(), 25) << "the new patient, in the last block";
    EXPECT_EQ(emitted.last().BASE_ID, PatientIdText(26));
}

// A row clicked while the rows still arrive is the user's choice: the load
// does not choose another once they are in.
TEST_F(PatientListInBlocksTest, ARowClickedWhileTheRowsArriveStaysChosen)
{
    AddPatients(1, 40);
    for (bool full : {true, false}) {
        SCOPED_TRACE(full);
        Open(full);
        ClickRow(2);
        QSignalSpy reset(Model(), &QAbstractItemModel::modelReset);
        QSignalSpy loaded(list.get(), &ManageWidget::ListLoaded);
        list->UpdatePatientList(PatientIdText(40));
        // A model reset means the new list's first block is in, so the click goes into a load that
        // is still running.
        ASSERT_TRUE(reset.wait(5000));
        ASSERT_LT(Rows(), 40) << "clicked before every row is in";
        emitted.clear();
        ClickRow(0);
        ASSERT_TRUE(loaded.wait(5000));
        EXPECT_EQ(Rows(), 40);
        ASSERT_EQ(emitted.size(), 1);
        EXPECT_EQ(emitted.last().NAME, "Patient 1");
        EXPECT_EQ(SelectedRow(), 0);

        AndLoad([this] { list->UpdatePatientList(PatientIdText(40)); });
        EXPECT_EQ(emitted.last().BASE_ID, full ? PatientIdText(40) : QString()) << "the next load chooses again";
    }
}

// Every name the patient dialog takes shows whole, whatever brings it into
// view: a block of rows arriving, another list, a scroll or a resize;
// otherwise the names take the room the other columns leave. A longer name,
// from an older database, is elided with the whole name as its tip; the list
// keeps its width as rows scroll in and out of view.
TEST_F(PatientListInBlocksTest, TheNamesInViewShowWholeAsTheListChanges)
{
    const QString longName = QStringLiteral("Bartholomew Fitzgerald");
    const QString longerName = QStringLiteral("Bartholomew Fitzgerald-Montgomery");
    const QString widestName = QString(NameWidthLetters, QLatin1Char('A'));
    for (const QString& name : {longName, longerName, widestName})
        ASSERT_FALSE(TextExceedsWidth(name, 10, NameWidthLetters)) << "the dialog takes " << name.toStdString();
    // Only the name column is checked here; all columns are checked once the list is at
    // WholeRowsWidth.
    const auto namesWhole = [this] { return laptop::ColumnsWhole(*Table(), {PatientListModel::ColumnName}); };
    AddPatients(1, 5);
    AddPatient(PatientIdText(6), longName);
    Open(false);
    ASSERT_EQ(Rows(), 6);
    // With blocks of four, patient 6's long name arrives in the second block.
    EXPECT_TRUE(namesWhole()) << "a name of a later block";

    RunStatement("UPDATE BASE_PATIENT_INFO SET NAME = ? WHERE BASE_ID = ?", {longerName, PatientIdText(2)});
    Model()->SetBlockSize(PatientListModel::DefaultBlockSize);
    AndLoad([this] { list->UpdatePatientList(); });
    EXPECT_TRUE(namesWhole()) << "a name of another list";

    AddPatients(7, 40);
    AddPatient(PatientIdText(41), widestName);
    AndLoad([this] { list->UpdatePatientList(); });
    list->resize(430, 500);
    QApplication::processEvents();
    EXPECT_TRUE(namesWhole());
    const int listWidth = Table()->minimumWidth();
    QScrollBar* scroll = Table()->verticalScrollBar();
    scroll->setValue(scroll->maximum());
    ASSERT_EQ(Table()->rowAt(Table()->viewport()->height() - 1), 40);
    EXPECT_TRUE(namesWhole()) << "a name scrolled into view";
    EXPECT_EQ(Table()->minimumWidth(), listWidth) << "the same list, the same width";

    list->resize(1000, 500);
    QApplication::processEvents();
    EXPECT_TRUE(namesWhole());
    // In a wide list the name column takes the spare room, so the header spans the whole viewport.
    EXPECT_EQ(Table()->horizontalHeader()->length(), Table()->viewport()->width()) << "the names take the room";

    // The width the rows ask for (the chooser of a download widens to it):
    // every column whole, and no more.
    const int wanted = list->WholeRowsWidth();
    EXPECT_LT(wanted, list->width());
    list->resize(wanted, 500);
    QApplication::processEvents();
    EXPECT_TRUE(laptop::ColumnsWhole(*Table()));
    EXPECT_EQ(list->WholeRowsWidth(), wanted);

    const QString olderName = QStringLiteral("Bartholomew Alexander Fitzgerald-Montgomery the Younger of "
                                             "Llanfairpwllgwyngyll and of Somewhere Else");
    AddPatient(PatientIdText(42), olderName);
    AndLoad([this] { list->UpdatePatientList(); });
    QApplication::processEvents();
    // The dialog measures its bound as thirty times one letter "A".
    const QFontMetrics metrics(Table()->font());
    // `widestName` is NameWidthLetters letters 'A', so boundLeft is only the gap between measuring
    // the letters one by one and measuring the string whole. It is zero when the two advances
    // agree, and the over-long name then leaves the width exactly at the bound.
    const int boundLeft = NameWidthLetters * metrics.horizontalAdvance(QLatin1Char('A')) - metrics.horizontalAdvance(widestName);
    EXPECT_EQ(list->WholeRowsWidth(), wanted + boundLeft) << "as wide as the widest name the dialog takes";
    const int olderListWidth = Table()->minimumWidth();
    EXPECT_EQ(olderListWidth, listWidth + boundLeft);
    for (const int at : {scroll->maximum(), scroll->minimum()}) {
        scroll->setValue(at);
        QApplication::processEvents();
        EXPECT_EQ(Table()->minimumWidth(), olderListWidth) << at;
    }
    // Patient 42 is row 41; its name is narrower in the column than in text, with the whole name
    // in the tooltip.
    const QModelIndex older = Model()->index(41, PatientListModel::ColumnName);
    EXPECT_EQ(older.data(Qt::ToolTipRole).toString(), olderName);
    EXPECT_LT(Table()->columnWidth(PatientListModel::ColumnName), Table()->fontMetrics().horizontalAdvance(olderName))
        << "elided";
    EXPECT_EQ(Model()->index(0, PatientListModel::ColumnName).data(Qt::ToolTipRole).toString(), "Patient 1");
}

// The names are gauged after the rows' ids are read, and the list is said
// loaded once they are: the older names of many rows, long and gauged after
// the rows are in, widen the name column to the bound, and a list asked for
// next, of short names, narrows it again whenever the long names' gauge ends.
using PatientListNamesTest = PatientListFixture;

TEST_F(PatientListNamesTest, TheNamesGaugedAfterTheRowsFitTheColumn)
{
    // hex(zeroblob(10000)) is 20000 zeros, so replacing each "00" appends 10000 copies of " Wa"
    // (30000 characters) to each of the 100 names.
    RunStatement("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100) "
                 "INSERT INTO BASE_PATIENT_INFO (BASE_ID, NAME) "
                 "SELECT printf('%09d', i), 'Patient ' || i || replace(hex(zeroblob(10000)), '00', ' Wa') FROM n");
    AddPatient(PatientIdText(101), "Li Lei");
    AddVisit(PatientIdText(101), "2024-05-22");
    Open(true);
    ASSERT_EQ(Rows(), 101);
    const QFontMetrics metrics(Table()->font());
    // The long names widen the column to at least the bound of NameWidthLetters letters 'A'.
    EXPECT_GE(Table()->columnWidth(PatientListModel::ColumnName),
              NameWidthLetters * metrics.horizontalAdvance(QLatin1Char('A')));
    const int longNamesWidth = Table()->minimumWidth();

    ClickPeriod("Current day");
    ASSERT_EQ(ListedIds(), QStringList({PatientIdText(101)}));
    const int shortNamesWidth = Table()->minimumWidth();
    EXPECT_LT(shortNamesWidth, longNamesWidth);

    const PatientQuery all = PeriodQuery(PeriodAll, Wednesday);
    // The search list with the long names and the short Current day list are asked for in one
    // step. The width must end at the short list's, even if the long names' gauge finishes later.
    AndLoad([&] {
        list->SearchSql(all.statement, all.values);
        QTest::mouseClick(Period("Current day"), Qt::LeftButton);
    });
    EXPECT_EQ(ListedIds(), QStringList({PatientIdText(101)}));
    EXPECT_EQ(Table()->minimumWidth(), shortNamesWidth);
}

// Drives PatientListModel and ReadPatientIds directly, without a widget.
class PatientListModelTest : public PatientsTest {
protected:
    // Fails the test if reading the ids fails, and returns them either way.
    static PatientIdList ReadIds(const PatientQuery& query)
    {
        const PatientIdLoad load = ReadPatientIds(query);
        EXPECT_TRUE(load.ok) << load.error.toStdString();
        return load.ids;
    }
};

// A load keeps only ids; records are read a page of 100 rows at a time, on first use. Row 0 brings
// rows 0 to 99, so row 99 shows the name from before the second update, while row 100 reads a new
// page. A patient deleted after the load keeps its id but has an empty record, and rows outside
// the list answer empty.
TEST_F(PatientListModelTest, RecordsAreFetchedAPageAtATimeWhenAsked)
{
    RunStatement("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 250) "
                 "INSERT INTO BASE_PATIENT_INFO (BASE_ID, NAME) SELECT printf('%09d', i), 'stored' FROM n");
    PatientListModel model;
    model.SetIds(ReadIds(PeriodQuery(PeriodAll, Wednesday)));
    EXPECT_EQ(model.rowCount(), 250);
    RunStatement("UPDATE BASE_PATIENT_INFO SET NAME = 'after the load'");
    EXPECT_EQ(model.Patient(0).NAME, "after the load") << "a load fetches the ids only";
    RunStatement("UPDATE BASE_PATIENT_INFO SET NAME = 'later'");
    EXPECT_EQ(model.Patient(99).NAME, "after the load") << "one page came with row 0";
    EXPECT_EQ(model.index(100, 1).data().toString(), "later") << "the next page when it is shown";
    RunStatement("DELETE FROM BASE_PATIENT_INFO WHERE BASE_ID = ?", {PatientIdText(201)});
    const PATIENT_INFO gone = model.Patient(200);
    EXPECT_EQ(gone.BASE_ID, PatientIdText(201));
    EXPECT_TRUE(gone.NAME.isEmpty()) << "deleted since the load";
    EXPECT_EQ(model.Patient(201).NAME, "later");
    EXPECT_EQ(model.Patient(249).BASE_ID, PatientIdText(250));
    EXPECT_TRUE(model.Patient(250).BASE_ID.isEmpty());
    EXPECT_TRUE(model.Patient(-1).BASE_ID.isEmpty());
}

// Rows reach the views a block at a time, from the event loop or when a view
// fetches more; every patient of the list is answered from the start.
TEST_F(PatientListModelTest, RowsReachTheViewsABlockAtATime)
{
    RunStatement("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10) "
                 "INSERT INTO BASE_PATIENT_INFO (BASE_ID, NAME) SELECT printf('%09d', i), 'stored' FROM n");
    PatientListModel model;
    model.SetBlockSize(4);
    QTableView table;
    table.setModel(&model);
    table.resize(400, 600);
    table.show();
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy listed(&model, &PatientListModel::AllRowsListed);
    model.SetIds(ReadIds(PeriodQuery(PeriodAll, Wednesday)));
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_TRUE(model.IsListing());
    EXPECT_TRUE(model.canFetchMore(QModelIndex()));
    // Row 4 is not in the table yet, so it has no valid index.
    EXPECT_FALSE(model.index(4, 0).isValid());
    EXPECT_EQ(model.Patient(9).BASE_ID, PatientIdText(10)) << "a row still to come is answered";
    EXPECT_EQ(model.Patient(9).NAME, "stored");
    EXPECT_TRUE(listed.isEmpty());

    ASSERT_TRUE(listed.wait(5000));
    EXPECT_EQ(listed.size(), 1);
    EXPECT_EQ(model.rowCount(), 10);
    EXPECT_FALSE(model.IsListing());
    QList<QPair<int, int>> blocks;
    for (const QList<QVariant>& rows : qAsConst(inserted))
        blocks << qMakePair(rows.at(1).toInt(), rows.at(2).toInt());
    EXPECT_EQ(blocks, (QList<QPair<int, int>>{{4, 7}, {8, 9}}));
    for (int row = 0; row < 10; ++row)
        EXPECT_EQ(model.index(row, PatientListModel::ColumnId).data().toString(), PatientIdText(row + 1));

    PatientIdList three;
    for (int number : {3, 5, 7})
        three.append(PatientIdText(number));
    model.SetIds(three);
    // Three ids fit in one block and are all in at once, but the model reports listing until the
    // event loop emits AllRowsListed.
    EXPECT_EQ(model.rowCount(), 3) << "a list of one block is all there at once";
    EXPECT_EQ(model.index(2, PatientListModel::ColumnId).data().toString(), PatientIdText(7));
    EXPECT_TRUE(model.IsListing()) << "and said from the event loop";
    ASSERT_TRUE(listed.wait(5000));
    EXPECT_EQ(listed.size(), 2);
    EXPECT_FALSE(model.IsListing());
}

// Beside the blocks a view may ask for more itself: a row has no children to
// fetch, a fetch once every row is in hands over nothing, and a block is at
// least a row. A retranslation asks again for the cells of the rows handed over.
TEST_F(PatientListModelTest, AViewFetchesOnlyTheRowsStillToCome)
{
    // Needed in Qt 5 for a QSignalSpy on dataChanged, whose roles argument is a QVector<int>.
    qRegisterMetaType<QVector<int>>();
    PatientIdList ten;
    for (int number = 1; number <= 10; ++number)
        ten.append(PatientIdText(number));
    PatientListModel model;
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy listed(&model, &PatientListModel::AllRowsListed);
    model.Retranslate();
    EXPECT_TRUE(changed.isEmpty()) << "no cells to ask for";

    // A block size of 0 still hands over one row, and a fetchMore with a size of four then adds
    // four rows: 5 in all.
    model.SetBlockSize(0);
    model.SetIds(ten);
    EXPECT_EQ(model.rowCount(), 1) << "a block is at least a row";
    model.SetBlockSize(4);
    model.fetchMore(QModelIndex());
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_FALSE(model.canFetchMore(model.index(0, 0))) << "a row has no children";
    model.fetchMore(model.index(0, 0));
    EXPECT_EQ(model.rowCount(), 5);
    // Retranslate covers only the five rows handed over, from column 0 of row 0 to the last column
    // of row 4.
    model.Retranslate();
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.first().at(0).toModelIndex(), model.index(0, 0));
    EXPECT_EQ(changed.first().at(1).toModelIndex(), model.index(4, PatientListModel::ColumnCount - 1));

    ASSERT_TRUE(listed.wait(5000));
    EXPECT_EQ(model.rowCount(), 10);
    const int blocks = inserted.size();
    // Once all ten rows are in, fetchMore inserts nothing.
    model.fetchMore(QModelIndex());
    EXPECT_EQ(inserted.size(), blocks) << "every row is in";
    EXPECT_EQ(model.rowCount(), 10);
}

// Four rows of the ten are in when five new ids replace them. The new list's rows 0 to 3 come with
// the reset and row 4 in one insert, with no block of the old list after it. AllRowsListed is
// emitted only once, for the new list.
TEST_F(PatientListModelTest, ANewListReplacesOneStillArriving)
{
    PatientIdList ten;
    PatientIdList five;
    for (int number = 1; number <= 10; ++number)
        ten.append(PatientIdText(number));
    for (int number = 101; number <= 105; ++number)
        five.append(PatientIdText(number));
    PatientListModel model;
    model.SetBlockSize(4);
    QSignalSpy listed(&model, &PatientListModel::AllRowsListed);
    model.SetIds(ten);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.SetIds(five);
    ASSERT_TRUE(listed.wait(5000));
    // Gives a stray block of the old list time to arrive.
    QTest::qWait(50);
    EXPECT_EQ(listed.size(), 1);
    EXPECT_EQ(model.rowCount(), 5);
    ASSERT_EQ(inserted.size(), 1) << "no block of the old list follows";
    EXPECT_EQ(inserted.first().at(1).toInt(), 4);
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(model.index(row, PatientListModel::ColumnId).data().toString(), PatientIdText(101 + row));
}

// A table measures a column by its first thousand rows, again after each
// change of the headers: the pages of those rows are fetched once.
TEST_F(PatientListModelTest, ThePagesATableMeasuresAreKept)
{
    RunStatement("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1700) "
                 "INSERT INTO BASE_PATIENT_INFO (BASE_ID, NAME) SELECT printf('%09d', i), 'stored' FROM n");
    PatientListModel model;
    model.SetIds(ReadIds(PeriodQuery(PeriodAll, Wednesday)));
    QTableView table;
    table.setModel(&model);
    table.horizontalHeader()->setSectionResizeMode(PatientListModel::ColumnName, QHeaderView::ResizeToContents);
    table.show();
    // Checks the header's measuring precision, which this test assumes to be 1000.
    ASSERT_EQ(table.horizontalHeader()->resizeContentsPrecision(), 1000);
    QApplication::processEvents();
    RunStatement("UPDATE BASE_PATIENT_INFO SET NAME = 'changed'");
    model.Retranslate();
    QApplication::processEvents();
    EXPECT_EQ(model.Patient(0).NAME, "stored") << "measured again from the pages kept";
    EXPECT_EQ(model.Patient(999).NAME, "stored");

    for (int page = 10; page < 16; ++page)
        model.Patient(page * PatientListModel::PageSize);
    EXPECT_EQ(model.Patient(0).NAME, "stored") << "sixteen pages are kept";
    EXPECT_EQ(model.Patient(1600).NAME, "changed");
    EXPECT_EQ(model.Patient(0).NAME, "changed") << "the seventeenth page pushed out the first";
    EXPECT_EQ(model.Patient(900).NAME, "stored");
}

// A failing statement yields ok false, no ids and the SQLite reason. Setting those empty ids
// clears the model. An empty query is not an error: it is ok with no ids.
TEST_F(PatientListModelTest, AFailingStatementGivesNoIdsButTheReason)
{
    AddPatient("000000001", "P");
    PatientListModel model;
    model.SetIds(ReadIds(PeriodQuery(PeriodAll, Wednesday)));
    ASSERT_EQ(model.rowCount(), 1);
    const PatientIdLoad failed = ReadPatientIds({"SELECT * FROM NO_SUCH_TABLE", {}});
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.ids.isEmpty());
    EXPECT_TRUE(failed.error.contains("no such table")) << failed.error.toStdString();
    model.SetIds(failed.ids);
    EXPECT_EQ(model.rowCount(), 0);
    const PatientIdLoad none = ReadPatientIds({});
    EXPECT_TRUE(none.ok);
    EXPECT_TRUE(none.ids.isEmpty());
    EXPECT_TRUE(none.error.isEmpty());
}

}  // namespace

namespace {

// The windows in the Chinese interface, for the pictures.
class ChineseWindowsTest : public PatientListFixture {
protected:
    void SetUp() override
    {
        PatientListFixture::SetUp();
        // The ASSERT inside SetUp stops the test if the translation file cannot be loaded.
        ASSERT_TRUE(translator.load(QStringLiteral(BUILT_PROGRAM_DIR "/Chinese.qm")));
        QCoreApplication::installTranslator(&translator);
    }
    void TearDown() override
    {
        // Removed before the base teardown, so the translator is no longer installed when the
        // member is destroyed.
        QCoreApplication::removeTranslator(&translator);
        PatientListFixture::TearDown();
    }
    QTranslator translator;
    ScopedDefaultLocale locale{InterfaceLocale(1)};  // as the language brings it
};

// LanguageChanged retranslates the list that is already shown: headers, nation and sex cells
// follow the new language. The new-patient dialog with its details expanded and the visit card
// must fit the work area and have no cut-off items.
TEST_F(ChineseWindowsTest, TextsFollowTheLanguage)
{
    AddThreePatients();
    Open(true);
    list->LanguageChanged();
    EXPECT_EQ(Table()->model()->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("编号"));
    EXPECT_EQ(Cell(0, 4), QString::fromUtf8("中国人")) << "the nation, not the language";
    EXPECT_EQ(Cell(1, 3), QString::fromUtf8("女"));
    EXPECT_FALSE(SaveScreen(list.get(), "patient-list-chinese").isEmpty());

    PatientInfoDlg patient(true, nullptr);
    patient.show();
    // The button text is taken from the Chinese translation, so the details part is opened the way
    // a user of that interface would do it.
    ButtonWithText(patient, QString::fromUtf8("详细>>"))->click();
    QApplication::processEvents();
    EXPECT_FALSE(SaveScreen(&patient, "patient-new-chinese").isEmpty());
    EXPECT_TRUE(laptop::FitsWorkArea(patient)) << patient.width() << "x" << patient.height();
    EXPECT_EQ(laptop::CutItems(patient), QStringList());

    AddVisit("000000001", "2024-05-01");
    VisitDlg card("000000001", "Li Lei", nullptr);
    card.show();
    QApplication::processEvents();
    EXPECT_FALSE(SaveScreen(&card, "visit-card-chinese").isEmpty());
    EXPECT_TRUE(laptop::FitsWorkArea(card)) << card.width() << "x" << card.height();
    EXPECT_EQ(laptop::CutItems(card), QStringList());
}

}  // namespace
