/*
 * Tests for the patient dialog in its new and modify modes, driven through widgets found by object
 * name or button text, with prompts answered by scoped responders and results read back from the
 * database, the case folders and the photo file. The fixture opens a dialog, fills a form that
 * passes every check, presses a button and waits for the disk thread, then inspects what was
 * stored and what was said. Some tests hold folder syncs to catch the dialog mid-save, and others
 * save on a disk that keeps only synced data, then drop power and read back.
 */
#include "app/AppPaths.h"
#include "app/AppSettings.h"
#include "app/IniFile.h"
#include "app/UserPrompts.h"
#include "patients/PatientInfoDlg.h"
#include "patients/PatientPhoto.h"
#include "tests/patients/PatientsTestSupport.h"
#include "tests/support/HeldDiskSteps.h"
#include "tests/support/LaptopScreen.h"
#include "tests/support/NewPatientForm.h"
#include "tests/support/Screens.h"
#include "tests/support/SyncedOnlyDisk.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QtTest/QTest>

#include <functional>
#include <memory>

namespace {

// Each test owns at most one dialog at a time; opening another replaces it.
class PatientInfoDlgTest : public PatientsTest {
public:
    // Searches every descendant by object name and type, giving null when none matches; the modify
    // tests rely on that null to show a field is absent.
    template <typename T> T* Field(const char* name) const { return dialog->findChild<T*>(QLatin1String(name)); }

protected:
    void TearDown() override
    {
        // The dialog is destroyed before the base teardown runs, so it is gone whatever the base
        // then removes.
        dialog.reset();
        PatientsTest::TearDown();
    }

    void OpenNew()
    {
        // True opens the new mode, titled "New"; the old dialog, if any, is destroyed here.
        dialog = std::make_unique<PatientInfoDlg>(true, nullptr);
        dialog->show();
    }
    // The modify dialog once it has filled its form.
    void OpenModify(const QString& id)
    {
        dialog = std::make_unique<PatientInfoDlg>(false, nullptr);
        // value(0) takes the first matching row, or a default PATIENT_INFO when the id has no row.
        dialog->SetPatientInfo(
            QueryPatients("SELECT * FROM BASE_PATIENT_INFO WHERE BASE_ID = ?", {id}).value(0));
        dialog->show();
        // The serial may be filled only after show, so the wait keeps callers from reading a
        // half-filled form.
        QLineEdit* serial = Field<QLineEdit>("serial");
        ASSERT_TRUE(QTest::qWaitFor([serial] { return !serial->text().isEmpty(); }, 5000));
    }
    // Matches on the visible text, not the object name; the first match wins and null comes back
    // when none does, which callers dereference directly.
    QRadioButton* Radio(const QString& text) const
    {
        for (QRadioButton* button : dialog->findChildren<QRadioButton*>()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }
    // Every value passes each check that EachCheckStopsTheSaveWithItsMessage spoils one at a time:
    // for example, height 160 and weight 50 both lie in 10 to 300, and a 1990 birthday is not
    // today. Stored results show that nation index 3 becomes NATION 3, standard index 2 becomes
    // STANDARD 3, and "Ex-smoker" becomes SMOKING 2.
    void FillValidForm()
    {
        Field<QLineEdit>("name")->setText("Wang Fang");
        Radio("Female")->setChecked(true);
        Field<QDateEdit>("birthday")->setDate(QDate(1990, 3, 4));
        Field<QLineEdit>("visitId")->setText("V-9");
        Field<QLineEdit>("height")->setText("160");
        Field<QLineEdit>("weight")->setText("50");
        Field<QComboBox>("nation")->setCurrentIndex(3);
        Field<QComboBox>("standard")->setCurrentIndex(2);
        Field<QLineEdit>("city")->setText("Town");
        Field<QTextEdit>("notes")->setPlainText("first visit");
        Radio("Ex-smoker")->setChecked(true);
        Field<QComboBox>("visitReason")->setCurrentIndex(2);
    }

    // "OK", and what it then does on the disk thread.
    void ClickOk()
    {
        // The click returns before the disk thread has finished, so the helper waits for that work
        // before anything is checked.
        ButtonWithText(*dialog, "OK")->click();
        ASSERT_TRUE(ProgramDiskWorkDone());
    }
    // The shown fields and buttons the user can still type into or press: a
    // button by its text, or its name when it has none; a field by its name.
    QStringList EnabledControls() const
    {
        // Only buttons and editing fields are listed, in findChildren order; labels and panels
        // never appear.
        QStringList enabled;
        for (QWidget* control : dialog->findChildren<QWidget*>()) {
            // A hidden control counts as unusable, so fields inside the detail panel appear only
            // once the panel is shown.
            if (!control->isVisible() || !control->isEnabled())
                continue;
            if (auto* button = qobject_cast<QAbstractButton*>(control))
                enabled << (button->text().isEmpty() ? button->objectName() : button->text());
            else if (qobject_cast<QLineEdit*>(control) || qobject_cast<QTextEdit*>(control)
                     || qobject_cast<QComboBox*>(control) || qobject_cast<QAbstractSpinBox*>(control))
                enabled << control->objectName();
        }
        return enabled;
    }
    // Null until the dialog has built its status label; callers assert it before use.
    QLabel* StatusLine() const { return Field<QLabel>("statusLabel"); }

    // Owned here, with no parent widget.
    std::unique_ptr<PatientInfoDlg> dialog;
};

TEST_F(PatientInfoDlgTest, TheNewFormProposesTheNextId)
{
    OpenNew();
    EXPECT_EQ(dialog->windowTitle(), "New");
    // With no patients stored, the first proposal is 000000001.
    EXPECT_EQ(Field<QLineEdit>("serial")->text(), "000000001");
    EXPECT_FALSE(Field<QLineEdit>("serial")->isEnabled());
    AddPatient("000000041", "P");
    OpenNew();
    // After 000000041 is stored the proposal is one past it, padded to nine digits.
    EXPECT_EQ(Field<QLineEdit>("serial")->text(), "000000042");
    EXPECT_TRUE(Radio("Male")->isChecked());
    EXPECT_TRUE(Radio("No smoker")->isChecked());
    EXPECT_EQ(Field<QDateEdit>("birthday")->date(), Wednesday);
    EXPECT_EQ(Field<QComboBox>("nation")->count(), 10);
    // Ten nations, with "--" as the last, at index 9.
    EXPECT_EQ(Field<QComboBox>("nation")->itemText(9), "--");
    EXPECT_TRUE(Field<QLineEdit>("picture")->isReadOnly());
}

TEST_F(PatientInfoDlgTest, OkSavesThePatientItsFirstVisitFoldersAndPicture)
{
    // An upper-case extension, which the file filter must accept alongside "*.bmp".
    const QString picture = WritePicture(GetAppPath() + "/pictures/FACE.JPG", Qt::red, "JPG");
    OpenNew();
    FillValidForm();
    {
        // This responder answers only the picture button; the later responder records whatever the
        // save itself asks.
        ScopedPromptResponder files;
        files.queue({true, picture});
        Field<QPushButton>("pictureButton")->click();
        ASSERT_EQ(files.asked().size(), 1);
        EXPECT_EQ(files.asked().first().kind, Prompt::Kind::OpenFile);
        EXPECT_TRUE(files.asked().first().filter.contains("*.JPG"));
        EXPECT_TRUE(files.asked().first().filter.contains("*.bmp"));
    }
    EXPECT_EQ(Field<QLineEdit>("picture")->text(), picture);
    QSignalSpy added(dialog.get(), &PatientInfoDlg::SendAddCase);
    ScopedPromptResponder prompts;
    ClickOk();
    // A save that succeeds says nothing.
    EXPECT_TRUE(prompts.asked().isEmpty()) << prompts.askedTexts().join('|').toStdString();
    EXPECT_EQ(added.size(), 1);
    EXPECT_FALSE(dialog->isVisible());

    const PATIENT_INFO stored = QueryPatients("SELECT * FROM BASE_PATIENT_INFO").value(0);
    EXPECT_EQ(stored.BASE_ID, "000000001");
    EXPECT_EQ(stored.NAME, "Wang Fang");
    EXPECT_EQ(stored.GENDER, 1);
    EXPECT_EQ(stored.BIRTHDAY, QDate(1990, 3, 4));
    EXPECT_EQ(stored.NATION, 3);
    EXPECT_EQ(stored.STANDARD, 3);
    EXPECT_EQ(stored.CITY, "Town");
    const PatientVisit visit = QueryVisits("SELECT * FROM VISIT_INFO").value(0);
    EXPECT_EQ(visit.BASE_ID, "000000001");
    EXPECT_EQ(visit.VISIT_DATE, "2024-05-22");
    EXPECT_EQ(visit.ID, "V-9");
    EXPECT_EQ(visit.HEIGHT, 160);
    EXPECT_EQ(visit.SMOKING, 2);
    EXPECT_EQ(visit.VISIT_CAUSE, 2);
    EXPECT_EQ(visit.NOTE, "first visit");
    // The case folder is named by the patient id, with a subfolder named by the visit date.
    EXPECT_TRUE(QDir(CaseRootPath() + "/000000001/2024-05-22").exists());
    // The photo is a byte-for-byte copy of the chosen file.
    EXPECT_EQ(ReadBytes(PatientPhotoPath("000000001")), ReadBytes(picture));
}

// The folders and the picture are made off the GUI thread once the rows are
// stored; until they are, the dialog says that it saves, takes no edit (it
// would not be saved), "OK" is off and neither the close button nor Escape
// closes the dialog: it closes once they are made.
TEST_F(PatientInfoDlgTest, TheFoldersAreMadeOffTheGuiThreadAndTheDialogClosesOnceTheyAre)
{
    const QString picture = WritePicture(GetAppPath() + "/pictures/face.png", Qt::red, "PNG");
    OpenNew();
    FillValidForm();
    ScopedPromptResponder prompts;
    prompts.queue({true, picture});
    Field<QPushButton>("pictureButton")->click();
    // The details are shown so the notes and picture button are visible, since EnabledControls
    // skips hidden controls.
    ButtonWithText(*dialog, "Detail>>")->click();
    ASSERT_NE(StatusLine(), nullptr);
    EXPECT_FALSE(StatusLine()->isVisible());
    // These are usable before the save, so the later list holding only "Detail<<" shows the save
    // turned them off.
    for (const char* control : {"OK", "name", "notes", "pictureButton", "Set default", "Female"})
        EXPECT_TRUE(EnabledControls().contains(control)) << control;
    QSignalSpy added(dialog.get(), &PatientInfoDlg::SendAddCase);
    // Held: the folder syncs block until LetGo, freezing the dialog in its saving state.
    FolderSyncs syncs(FolderSyncs::Others::Held);
    ButtonWithText(*dialog, "OK")->click();
    ASSERT_TRUE(syncs.WaitUntilHolding()) << syncs.OnGuiThread().join('|').toStdString();
    // The rows are already committed while the folders wait.
    EXPECT_EQ(GetMaxPatientId(), 1) << "the rows are stored first";
    EXPECT_TRUE(StatusLine()->isVisible());
    EXPECT_EQ(StatusLine()->text(), "Saving the patient...");
    EXPECT_EQ(EnabledControls(), QStringList({"Detail<<"})) << "only the details can be hidden";
    // Typing is refused while saving: the texts keep their filled values.
    QTest::keyClicks(Field<QLineEdit>("name"), "x");
    QTest::keyClicks(Field<QTextEdit>("notes"), "x");
    EXPECT_EQ(Field<QLineEdit>("name")->text(), "Wang Fang");
    EXPECT_EQ(Field<QTextEdit>("notes")->toPlainText(), "first visit");
    EXPECT_FALSE(SaveScreen(dialog.get(), "patient-new-saving").isEmpty());
    // A second OK, the close call and Escape are all ignored; added stays empty, so no second save
    // and no early close.
    ButtonWithText(*dialog, "OK")->click();
    dialog->close();
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(added.isEmpty());

    syncs.LetGo();
    // Once the syncs are let go, the dialog closes itself within 20 seconds.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !dialog->isVisible(); }, 20000));
    EXPECT_EQ(added.size(), 1);
    EXPECT_TRUE(StatusLine()->isHidden()) << "it says nothing once saved";
    // The only prompt is the picture's file dialog.
    EXPECT_EQ(prompts.askedTexts().size(), 1) << prompts.askedTexts().join('|').toStdString();
    EXPECT_TRUE(QDir(CaseRootPath() + "/000000001/2024-05-22").exists());
    EXPECT_EQ(ReadBytes(PatientPhotoPath("000000001")), ReadBytes(picture));
    EXPECT_EQ(syncs.OnGuiThread(), QStringList());
    // The case root, the patient folder and its photo folder are each synced off the GUI thread.
    for (const QString& folder : {CaseRootPath(), CaseRootPath() + "/000000001", CaseRootPath() + "/000000001/photo"})
        EXPECT_TRUE(syncs.OffGuiThread().contains(folder)) << folder.toStdString();
}

TEST_F(PatientInfoDlgTest, WithoutAPictureThePhotoFolderStaysEmpty)
{
    OpenNew();
    FillValidForm();
    ScopedPromptResponder prompts;
    ClickOk();
    // The photo folder is made even when no picture was chosen.
    EXPECT_TRUE(QDir(CaseRootPath() + "/000000001/photo").exists());
    EXPECT_TRUE(QDir(CaseRootPath() + "/000000001/photo").entryList(QDir::Files).isEmpty());
}

TEST_F(PatientInfoDlgTest, APictureThatCannotBeCopiedIsSaidAndThePatientIsKept)
{
    OpenNew();
    FillValidForm();
    ScopedPromptResponder prompts;
    // A path to which nothing was written, so the copy cannot succeed.
    prompts.queue({true, GetAppPath() + "/pictures/gone.jpg"});
    Field<QPushButton>("pictureButton")->click();
    QSignalSpy added(dialog.get(), &PatientInfoDlg::SendAddCase);
    ClickOk();
    // mid(1) skips the file dialog's prompt; the patient and visit are still stored and
    // SendAddCase still fires.
    EXPECT_EQ(prompts.askedTexts().mid(1), QStringList({"Failed to save the photo"}));
    EXPECT_EQ(added.size(), 1);
    EXPECT_EQ(CountRows("VISIT_INFO", "000000001"), 1);
    EXPECT_FALSE(QFile::exists(PatientPhotoPath("000000001")));
}

TEST_F(PatientInfoDlgTest, EachCheckStopsTheSaveWithItsMessage)
{
    // Each case spoils one field of a valid form and expects exactly its message, an open dialog
    // and nothing stored.
    const struct {
        const char* what;
        std::function<void(PatientInfoDlgTest&)> spoil;
        const char* message;
    } cases[] = {
        {"no name", [](PatientInfoDlgTest& t) { t.Field<QLineEdit>("name")->clear(); }, "With * must fill"},
        {"no nation", [](PatientInfoDlgTest& t) { t.Field<QComboBox>("nation")->setCurrentIndex(-1); },
         "With * must fill"},
        {"born today", [](PatientInfoDlgTest& t) { t.Field<QDateEdit>("birthday")->setDate(Wednesday); },
         "Please choose the brithday"},
        {"no height or weight",
         [](PatientInfoDlgTest& t) {
             // With both emptied, one message carries both lines joined by "\r\n".
             t.Field<QLineEdit>("height")->clear();
             t.Field<QLineEdit>("weight")->clear();
         },
         "Height can't be null\r\nWeight can't be null"},
        {"height 9", [](PatientInfoDlgTest& t) { t.Field<QLineEdit>("height")->setText("9"); }, "Height between 10~300"},
        {"weight 301", [](PatientInfoDlgTest& t) { t.Field<QLineEdit>("weight")->setText("301"); },
         "Weight between 10~300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh dialog, so one case's spoiled field does not carry into the next.
        OpenNew();
        FillValidForm();
        c.spoil(*this);
        ScopedPromptResponder prompts;
        ClickOk();
        EXPECT_EQ(prompts.askedTexts(), QStringList({QString::fromLatin1(c.message)}));
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(GetMaxPatientId(), 0);
    }
    OpenNew();
    FillValidForm();
    // Only blanks pass the required-name check and are stored as typed.
    Field<QLineEdit>("name")->setText("   ");
    ScopedPromptResponder prompts;
    ClickOk();
    EXPECT_TRUE(prompts.asked().isEmpty()) << "blanks are a name";
    EXPECT_EQ(QueryPatients("SELECT * FROM BASE_PATIENT_INFO").value(0).NAME, "   ");
}

TEST_F(PatientInfoDlgTest, SetDefaultIsWrittenEvenWhenTheSaveStops)
{
    OpenNew();
    // Index 9 is "--"; standard index 1 reads back as "KNUDSON".
    Field<QComboBox>("nation")->setCurrentIndex(9);
    Field<QComboBox>("standard")->setCurrentIndex(1);
    Field<QCheckBox>("nationDefault")->setChecked(true);
    Field<QCheckBox>("standardDefault")->setChecked(true);
    ScopedPromptResponder prompts;
    // The name is empty so the save stops, yet both defaults are written to new/nation and
    // new/standard first.
    ClickOk();
    EXPECT_EQ(prompts.askedTexts(), QStringList({"With * must fill"}));
    const IniFile settings(SettingsFilePath());
    EXPECT_EQ(settings.readInt("new/nation", -1), 9);
    EXPECT_EQ(settings.readInt("new/standard", -1), 1);
    // A new dialog starts from the saved defaults.
    OpenNew();
    EXPECT_EQ(Field<QComboBox>("nation")->currentText(), "--");
    EXPECT_EQ(Field<QComboBox>("standard")->currentText(), "KNUDSON");
}

TEST_F(PatientInfoDlgTest, AFailedVisitInsertStoresNothingAndOkCanBePressedAgain)
{
    // Inserts into VISIT_INFO fail, through a trigger the later DROP names.
    RefuseStatements("INSERT", "VISIT_INFO");
    OpenNew();
    FillValidForm();
    QSignalSpy added(dialog.get(), &PatientInfoDlg::SendAddCase);
    ScopedPromptResponder prompts;
    ClickOk();
    // Two messages, and not even the patient row is kept: the patient and its visit are stored or
    // undone together.
    EXPECT_EQ(prompts.askedTexts(), QStringList({"Save visit card information error", "Failed to save visit info"}));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(GetMaxPatientId(), 0) << "nothing stored";
    EXPECT_FALSE(QDir(CaseRootPath() + "/000000001").exists());
    EXPECT_TRUE(added.isEmpty());

    RunStatement("DROP TRIGGER refuse_INSERT_VISIT_INFO");
    // After the trigger is dropped the same open dialog saves, with no new message.
    ClickOk();
    EXPECT_EQ(prompts.askedTexts().size(), 2);
    EXPECT_EQ(GetMaxPatientId(), 1);
    EXPECT_EQ(added.size(), 1);
}

TEST_F(PatientInfoDlgTest, AFailedCommitSaysThePatientWasNotSaved)
{
    OpenNew();
    FillValidForm();
    QSignalSpy added(dialog.get(), &PatientInfoDlg::SendAddCase);
    ScopedPromptResponder prompts;
    {
        // A reader holds the database for the whole click, so the commit fails with a "locked"
        // reason appended to the message.
        const ReaderHoldingTheDatabase reader;
        ClickOk();
    }
    ASSERT_EQ(prompts.askedTexts().size(), 1);
    EXPECT_TRUE(prompts.askedTexts().first().startsWith("Failed to save patient info\n"));
    EXPECT_TRUE(prompts.askedTexts().first().contains("locked")) << prompts.askedTexts().first().toStdString();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(GetMaxPatientId(), 0);
    EXPECT_FALSE(QDir(CaseRootPath() + "/000000001").exists());
    EXPECT_TRUE(added.isEmpty());
}

TEST_F(PatientInfoDlgTest, AFailedPatientInsertIsSaid)
{
    // Only the detail insert is refused, yet no base row is kept either.
    RefuseStatements("INSERT", "DETAIL_PATIENT_INFO");
    OpenNew();
    FillValidForm();
    ScopedPromptResponder prompts;
    ClickOk();
    ASSERT_EQ(prompts.askedTexts().size(), 1);
    EXPECT_TRUE(prompts.askedTexts().first().startsWith("Failed to save patient info"));
    EXPECT_TRUE(prompts.askedTexts().first().contains("refused"));
    EXPECT_EQ(GetMaxPatientId(), 0);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(PatientInfoDlgTest, ModifyShowsThePatientAndSavesOnlyChanges)
{
    // Gender 1 shows as "Female", nation 9 as "--", and idCard is "AB12".
    AddPatient("000000005", "Li Lei", "1980-01-01", 1, 9, "AB12");
    // STANDARD 3 shows as "USA"; MEDICALCARD is not on the form and must survive the save.
    RunStatement("UPDATE BASE_PATIENT_INFO SET STANDARD = 3, MEDICALCARD = 'M-1'");
    AddDetail("000000005", "Town");
    OpenModify("000000005");
    EXPECT_EQ(dialog->windowTitle(), "Modify");
    EXPECT_EQ(Field<QLineEdit>("serial")->text(), "000000005");
    EXPECT_EQ(Field<QLineEdit>("name")->text(), "Li Lei");
    EXPECT_TRUE(Radio("Female")->isChecked());
    EXPECT_EQ(Field<QDateEdit>("birthday")->date(), QDate(1980, 1, 1));
    EXPECT_EQ(Field<QComboBox>("nation")->currentText(), "--");
    EXPECT_EQ(Field<QComboBox>("standard")->currentText(), "USA");
    EXPECT_EQ(Field<QLineEdit>("idCard")->text(), "AB12");
    EXPECT_EQ(Field<QLineEdit>("city")->text(), "Town");
    // The modify form has no visit, picture or default-setting fields.
    for (const char* absent : {"height", "weight", "visitId", "department", "bed", "picture"})
        EXPECT_EQ(Field<QLineEdit>(absent), nullptr) << absent;
    EXPECT_EQ(Field<QCheckBox>("nationDefault"), nullptr);

    ScopedPromptResponder prompts;
    ButtonWithText(*dialog, "Save")->click();
    // Saving an unchanged form only says so, and the dialog stays open.
    EXPECT_EQ(prompts.askedTexts(), QStringList({"You have not made any changes"}));
    EXPECT_TRUE(dialog->isVisible());

    // Only the letter case changes, and that is enough for a save that closes without a message.
    Field<QLineEdit>("name")->setText("li lei");
    ButtonWithText(*dialog, "Save")->click();
    EXPECT_EQ(prompts.askedTexts().size(), 1);
    EXPECT_FALSE(dialog->isVisible());
    const PATIENT_INFO stored = QueryPatients("SELECT * FROM BASE_PATIENT_INFO").value(0);
    EXPECT_EQ(stored.NAME, "li lei") << "a change of letter case is a change";
    EXPECT_EQ(stored.MEDICALCARD, "M-1");
    EXPECT_EQ(stored.CITY, "Town");
}

TEST_F(PatientInfoDlgTest, AFailedModifyStaysOpenWithTheError)
{
    AddPatient("000000005", "Li Lei");
    // Base updates fail, so the detail row of the edit is not written either.
    RefuseStatements("UPDATE", "BASE_PATIENT_INFO");
    OpenModify("000000005");
    Field<QLineEdit>("city")->setText("New town");
    ScopedPromptResponder prompts;
    ButtonWithText(*dialog, "Save")->click();
    ASSERT_EQ(prompts.askedTexts().size(), 1);
    EXPECT_TRUE(prompts.askedTexts().first().contains("refused"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(CountRows("DETAIL_PATIENT_INFO", "000000005"), 0);
}

// A save the dialog showed done is there after a power loss that keeps only
// what was synced: the journal SQLite removes at the end of a commit does not
// come back to undo it when the database is opened anew. A new patient with
// a picture, then an edit of it, each followed by a loss.
TEST_F(PatientInfoDlgTest, SavesOutlastAPowerLoss)
{
    // With 000000001 taken, the new patient gets 000000002, and the edit must leave 000000001
    // unchanged.
    AddPatient("000000001", "First Person");
    // The case root is there: the new patient's folders sync it, not the data folder.
    ASSERT_TRUE(QDir().mkpath(CaseRootPath() + "/000000001"));
    const QString picture = WritePicture(GetAppPath() + "/pictures/face.png", Qt::red, "PNG");
    // The button's save on a disk that keeps only what was synced, then the
    // loss with every connection closed; the syncs the save made.
    const auto saveThenLosePower = [this](const char* button) {
        // Saves one button press on a disk that keeps only synced data, closes every connection by
        // resetting the dialog, drops the power and returns how many syncs the save made.
        SyncedOnlyDisk disk;
        ScopedPromptResponder prompts;
        ButtonWithText(*dialog, button)->click();
        EXPECT_TRUE(ProgramDiskWorkDone());
        EXPECT_FALSE(dialog->isVisible()) << prompts.askedTexts().join('|').toStdString();
        const int syncs = disk.Syncs();
        dialog.reset();
        disk.LosePower();
        EXPECT_FALSE(QFile::exists(PatientDatabasePath() + "-journal")) << "a journal back from the loss undoes the commit";
        return syncs;
    };

    OpenNew();
    FillValidForm();
    {
        ScopedPromptResponder files;
        files.queue({true, picture});
        Field<QPushButton>("pictureButton")->click();
    }
    saveThenLosePower("OK");
    const PATIENT_INFO added = PatientOfId("000000002");
    ASSERT_EQ(added.NAME, "Wang Fang");
    EXPECT_EQ(added.CITY, "Town");
    EXPECT_EQ(QueryVisits("SELECT * FROM VISIT_INFO WHERE BASE_ID = ?", {"000000002"}).size(), 1);
    EXPECT_EQ(ReadBytes(PatientPhotoPath("000000002")), ReadBytes(picture));

    OpenModify("000000002");
    Field<QLineEdit>("name")->setText("Wang Li");
    Field<QLineEdit>("city")->setText("Village");
    // The edit must sync at least once, or its commit could be lost.
    EXPECT_GT(saveThenLosePower("Save"), 0) << "the system library's SQLite syncs through the stand-in";
    const PATIENT_INFO edited = PatientOfId("000000002");
    EXPECT_EQ(edited.NAME, "Wang Li");
    EXPECT_EQ(edited.CITY, "Village");
    EXPECT_EQ(PatientOfId("000000001").NAME, "First Person");
}

TEST_F(PatientInfoDlgTest, TooWideOrTooLongTextsAreUndone)
{
    OpenNew();
    QLineEdit* name = Field<QLineEdit>("name");
    name->setText("Ann");
    QString wide;
    // M is appended until the text is too wide for the name field, so one character past the limit
    // is enough to trigger the undo.
    while (!TextExceedsWidth(wide, 10, 30))
        wide += "M";
    name->setText(wide);
    // A too-wide text reverts to the previous value, not to a cut-down one.
    EXPECT_EQ(name->text(), "Ann");
    EXPECT_EQ(Field<QLineEdit>("department")->maxLength(), 15);
    QTextEdit* notes = Field<QTextEdit>("notes");
    // The notes hold at most 200 characters; typing one more is dropped.
    notes->setPlainText(QString(200, 'a'));
    notes->moveCursor(QTextCursor::End);
    notes->insertPlainText("b");
    EXPECT_EQ(notes->toPlainText(), QString(200, 'a'));
}

TEST_F(PatientInfoDlgTest, DetailTogglesAndPictures)
{
    OpenNew();
    QWidget* detail = Field<QWidget>("detailPanel");
    // The detail panel starts hidden; the button text flips between "Detail>>" and "Detail<<".
    EXPECT_FALSE(detail->isVisible());
    EXPECT_FALSE(SaveScreen(dialog.get(), "patient-new").isEmpty());
    ButtonWithText(*dialog, "Detail>>")->click();
    EXPECT_TRUE(detail->isVisible());
    FillValidForm();
    QApplication::processEvents();
    EXPECT_FALSE(SaveScreen(dialog.get(), "patient-new-detail").isEmpty());
    ButtonWithText(*dialog, "Detail<<")->click();
    EXPECT_FALSE(detail->isVisible());

    AddPatient("000000005", "Li Lei", "1980-01-01", 1, 2, "AB12");
    AddDetail("000000005", "Town");
    OpenModify("000000005");
    ButtonWithText(*dialog, "Detail>>")->click();
    QApplication::processEvents();
    EXPECT_FALSE(SaveScreen(dialog.get(), "patient-modify").isEmpty());
}

// Both modes, with the details shown and hidden, fit a laptop screen with
// every label, field and button whole.
TEST_F(PatientInfoDlgTest, FitsALaptopScreenWithAndWithoutDetails)
{
    AddPatient("000000005", "Li Lei", "1980-01-01", 1, 2, "AB12");
    // Covers both modes, each with the details hidden and then shown.
    for (const bool isNew : {true, false}) {
        if (isNew) {
            OpenNew();
            FillValidForm();
        } else {
            OpenModify("000000005");
        }
        for (const bool details : {false, true}) {
            if (details)
                ButtonWithText(*dialog, "Detail>>")->click();
            QApplication::processEvents();
            const QString name = QStringLiteral("laptop-patient-%1%2").arg(isNew ? "new" : "modify", details ? "-detail" : "");
            EXPECT_FALSE(SaveScreen(dialog.get(), name).isEmpty());
            EXPECT_TRUE(laptop::FitsWorkArea(*dialog)) << name.toStdString() << " " << dialog->width() << "x" << dialog->height();
            EXPECT_EQ(laptop::CutItems(*dialog), QStringList()) << name.toStdString();
            if (details) {
                // The shown detail panel must be at least 750 pixels wide.
                EXPECT_GE(Field<QWidget>("detailPanel")->width(), 750) << name.toStdString();
            }
        }
    }
}

// While it saves, the dialog keeps its size, fits a laptop screen and shows
// whole what it says, with the details hidden and shown, in both languages.
TEST_F(PatientInfoDlgTest, TheSavingDialogFitsALaptopScreenInBothLanguages)
{
    // One new patient is saved per language, so two passes leave the highest id at 2.
    for (const QString& language : laptop::Languages()) {
        const laptop::ScopedLanguage shown(language);
        OpenNew();
        FillNewPatientForm(*dialog, "Wang Fang");
        laptop::Settle();
        // The size before saving, which the saving status line must not change.
        const QSize size = dialog->size();
        ScopedPromptResponder prompts;
        FolderSyncs syncs(FolderSyncs::Others::Held);
        // The button is found by its translated text in each language.
        ButtonWithText(*dialog, PatientInfoDlg::tr("OK"))->click();
        ASSERT_TRUE(syncs.WaitUntilHolding()) << language.toStdString();
        laptop::Settle();
        ASSERT_NE(StatusLine(), nullptr);
        EXPECT_EQ(StatusLine()->text(), PatientInfoDlg::tr("Saving the patient..."));
        EXPECT_EQ(dialog->size(), size) << language.toStdString();
        for (const bool details : {false, true}) {
            if (details)
                ButtonWithText(*dialog, QStringLiteral("%1>>").arg(PatientInfoDlg::tr("Detail")))->click();
            laptop::Settle();
            const QString name = QStringLiteral("laptop-patient-new-saving%1-%2")
                                     .arg(details ? "-detail" : "", language.toLower());
            EXPECT_FALSE(SaveScreen(dialog.get(), name).isEmpty());
            EXPECT_TRUE(laptop::FitsWorkArea(*dialog)) << name.toStdString();
            EXPECT_TRUE(laptop::ShowsWhole(*dialog)) << name.toStdString();
        }
        syncs.LetGo();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !dialog->isVisible(); }, 20000)) << language.toStdString();
        EXPECT_TRUE(prompts.asked().isEmpty()) << prompts.askedTexts().join('|').toStdString();
    }
    EXPECT_EQ(GetMaxPatientId(), 2);
}

}  // namespace
