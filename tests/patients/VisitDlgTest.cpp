/*
 * Drives the visit card dialog for one patient in both of its modes: a new card for today,
 * prefilled from the newest stored card, and a history mode that lists the stored cards and
 * corrects or deletes the one shown. Rows are written straight into the database, and user prompts
 * are answered and recorded by a ScopedPromptResponder. Photo saves run on the program's disk
 * thread, so the helpers wait for that work, and FolderSyncs can hold a save to observe the dialog
 * in the meantime. The tests cover validation order, one card per day, refused statements and the
 * laptop screen fit.
 */
#include "app/AppPaths.h"
#include "app/UserPrompts.h"
#include "patients/PatientPhoto.h"
#include "patients/VisitDlg.h"
#include "patients/VisitRecords.h"
#include "tests/patients/PatientsTestSupport.h"
#include "tests/support/HeldDiskSteps.h"
#include "tests/support/LaptopScreen.h"
#include "tests/support/Screens.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QtTest/QTest>

#include <memory>

namespace {

const QString Id = QStringLiteral("000000007");

class VisitDlgTest : public PatientsTest {
protected:
    void TearDown() override
    {
        dialog.reset();
        PatientsTest::TearDown();
    }

    void Open(const QString& name = QStringLiteral("Li Lei"))
    {
        // Each call replaces the previous dialog, so a test can reopen the card and see what the
        // last save stored.
        dialog = std::make_unique<VisitDlg>(Id, name, nullptr);
        dialog->show();
        // The window is made active so that the key sequences sent in the tests reach the dialog's
        // shortcuts.
        QApplication::setActiveWindow(dialog.get());
    }
    template <typename T> T* Field(const char* name) const { return dialog->findChild<T*>(QLatin1String(name)); }
    QString Text(const char* name) const { return Field<QLineEdit>(name)->text(); }
    QString Title() const { return dialog->findChild<QGroupBox*>()->title(); }
    // Finds a button by its shown text; returns nullptr when no radio button has that text.
    QRadioButton* Radio(const QString& text) const
    {
        for (QRadioButton* button : dialog->findChildren<QRadioButton*>()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }
    QAction* Action(const QString& text) const
    {
        for (QAction* action : dialog->findChildren<QAction*>()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }
    QStringList HistoryDates() const
    {
        QStringList dates;
        for (int row = 0; row < Field<QListWidget>("history")->count(); ++row)
            dates << Field<QListWidget>("history")->item(row)->text();
        return dates;
    }
    void TypeMeasures(const QString& height, const QString& weight)
    {
        Field<QLineEdit>("height")->setText(height);
        Field<QLineEdit>("weight")->setText(weight);
    }

    // "Save modify", and what it then does on the disk thread.
    void SaveModify()
    {
        // The database correction happens at once, but a photo copy is queued to the disk thread;
        // waiting here lets the checks see the file.
        ButtonWithText(*dialog, "Save modify")->click();
        ASSERT_TRUE(ProgramDiskWorkDone());
    }
    // The picture at path chosen as the new photo, the file dialog answered by prompts.
    void ChoosePhoto(ScopedPromptResponder& prompts, const QString& path)
    {
        // The queued answer is taken by the file dialog the click opens, so it becomes the first
        // of the asked texts.
        prompts.queue({true, path});
        // The click goes to the inner label of the photo frame, which is the part that opens the
        // file chooser.
        QTest::mouseClick(Field<QLabel>("photo")->findChild<QLabel*>(), Qt::LeftButton);
    }
    // "Save modify" of a new photo, its save held on the disk thread by syncs.
    void SaveModifyHeld(const FolderSyncs& syncs)
    {
        ButtonWithText(*dialog, "Save modify")->click();
        // On a failed wait, the message lists the folder syncs made on the GUI thread.
        ASSERT_TRUE(syncs.WaitUntilHolding()) << syncs.OnGuiThread().join('|').toStdString();
    }

    std::unique_ptr<VisitDlg> dialog;
};

TEST_F(VisitDlgTest, WithoutCardsTheFormIsEmpty)
{
    Open();
    EXPECT_EQ(dialog->windowTitle(), "Visit Info");
    EXPECT_GE(dialog->width(), 750);
    EXPECT_GE(dialog->height(), 600);
    // In new mode, the group title carries the name, today's date and the hint that the previous
    // visit is used by default.
    EXPECT_EQ(Title(), "Li Lei 2024-05-22 [Use the previous vist by default]");
    for (const char* field : {"height", "weight", "bsa", "bmi", "visitId", "department", "bed"})
        EXPECT_TRUE(Text(field).isEmpty()) << field;
    EXPECT_TRUE(Radio("No smoker")->isChecked());
    EXPECT_EQ(Field<QComboBox>("visitReason")->currentText(), "--");
    EXPECT_FALSE(Field<QLabel>("photo")->isVisible());
    // New visit is disabled because the dialog already opens in new mode; History visit is the way
    // out.
    EXPECT_FALSE(Action("New visit")->isEnabled());
    EXPECT_TRUE(Action("History visit")->isEnabled());
    EXPECT_FALSE(SaveScreen(dialog.get(), "visit-card-new").isEmpty());

    Open("A&B");
    // The title doubles the ampersand, since a single one would be taken as a mnemonic marker and
    // not shown.
    EXPECT_TRUE(Title().startsWith("A&&B 2024-05-22")) << "the ampersand shows as it is";
}

TEST_F(VisitDlgTest, SaveModifyWithoutAStoredCardDoesNothing)
{
    AddVisit(Id, "2024-03-01");
    Open();
    Action("History visit")->trigger();
    // The card the history shows is deleted beneath the dialog, so the correction has no stored
    // row to compare with or update.
    RunStatement("DELETE FROM VISIT_INFO");  // gone behind the dialog's back
    ScopedPromptResponder prompts;
    SaveModify();
    EXPECT_TRUE(prompts.askedTexts().isEmpty()) << prompts.askedTexts().join('|').toStdString();
    EXPECT_EQ(CountRows("VISIT_INFO", Id), 0);
}

TEST_F(VisitDlgTest, TheNewCardStartsFromTheNewestAndShowsBsaAndBmi)
{
    AddVisit(Id, "2024-01-10", "old", 150, 40);
    AddVisit(Id, "2024-03-01", "newest", 170, 65);
    Open();
    EXPECT_EQ(Text("visitId"), "newest");
    EXPECT_EQ(Text("height"), "170");
    EXPECT_EQ(Text("bsa"), "1.79");
    // BMI is weight over height in metres squared: 65 / 1.70² = 22.49.
    EXPECT_EQ(Text("bmi"), "22.49");
    EXPECT_TRUE(Radio("Ex-smoker")->isChecked());
    EXPECT_EQ(Field<QComboBox>("visitReason")->currentIndex(), 1);
    TypeMeasures("0", "65");
    // A height of 0 empties only BMI; the BSA field is checked separately, after the weight is
    // cleared.
    EXPECT_EQ(Text("bmi"), "") << "no division by a height of 0";
    Field<QLineEdit>("weight")->clear();
    EXPECT_EQ(Text("bsa"), "");
}

TEST_F(VisitDlgTest, OneCardPerDay)
{
    Open();
    TypeMeasures("175", "70");
    Field<QTextEdit>("symptoms")->setPlainText("cough");
    ScopedPromptResponder prompts;
    ButtonWithText(*dialog, "Save")->click();
    EXPECT_TRUE(prompts.asked().isEmpty()) << prompts.askedTexts().join('|').toStdString();
    EXPECT_FALSE(dialog->isVisible());
    // The card is stored under today's date, Wednesday 2024-05-22.
    const PatientVisit stored = VisitsOfDay(Id, "2024-05-22").value(0);
    EXPECT_EQ(stored.HEIGHT, 175);
    EXPECT_EQ(stored.DISEASE, "cough");

    Open();
    Field<QLineEdit>("height")->clear();
    ButtonWithText(*dialog, "Save")->click();
    // The existing-card check runs before the field checks: the height is empty, yet only the
    // existing-card message is asked.
    EXPECT_EQ(prompts.askedTexts(), QStringList({"Current day's visit info is exist"})) << "before the height check";
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(CountRows("VISIT_INFO", Id), 1);
}

TEST_F(VisitDlgTest, ChecksAndAFailedInsertKeepTheCardOpen)
{
    RefuseStatements("INSERT", "VISIT_INFO");
    Open();
    ScopedPromptResponder prompts;
    ButtonWithText(*dialog, "Save")->click();
    TypeMeasures("9", "70");
    ButtonWithText(*dialog, "Save")->click();
    TypeMeasures("300", "10");
    ButtonWithText(*dialog, "Save")->click();
    // The first save has both measures missing, so the two messages are joined; the second fails
    // the height range; the third passes the checks and meets the refused INSERT.
    EXPECT_EQ(prompts.askedTexts(), QStringList({"Height can't be null\r\nWeight can't be null", "Height between 10~300",
                                                 "Save visit card information error"}));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(CountRows("VISIT_INFO", Id), 0);
}

TEST_F(VisitDlgTest, HistoryListsTheCardsNewestFirstAndNewModeComesBack)
{
    AddVisit(Id, "2024-01-10", "old", 150, 40);
    AddVisit(Id, "2024-03-01", "newest", 170, 65);
    AddVisit("000000008", "2024-05-01", "other patient");
    Open();
    Field<QLineEdit>("visitId")->setText("typed");
    // The New key sequence toggles the mode: here it switches from the new card to the history.
    QTest::keySequence(dialog.get(), QKeySequence::New);
    EXPECT_EQ(Title(), "Li Lei");
    // Newest first, and the other patient's card is left out.
    EXPECT_EQ(HistoryDates(), QStringList({"2024-03-01", "2024-01-10"}));
    EXPECT_EQ(Text("visitId"), "newest");
    EXPECT_TRUE(Field<QLabel>("photo")->isVisible());
    EXPECT_TRUE(ButtonWithText(*dialog, "Save modify")->isVisible());
    EXPECT_FALSE(ButtonWithText(*dialog, "Save")->isVisible());
    EXPECT_FALSE(SaveScreen(dialog.get(), "visit-card-history").isEmpty());

    Field<QListWidget>("history")->setCurrentRow(1);
    EXPECT_EQ(Text("visitId"), "old");
    EXPECT_EQ(Text("height"), "150");

    QTest::keySequence(dialog.get(), QKeySequence::New);
    // Returning to new mode restores what was typed in the new card, not the history card last
    // shown.
    EXPECT_EQ(Text("visitId"), "typed") << "what was typed before, not the card shown";
    EXPECT_FALSE(Field<QListWidget>("history")->isVisible());
    EXPECT_TRUE(Title().endsWith("[Use the previous vist by default]"));
}

TEST_F(VisitDlgTest, SaveModifyCorrectsTheShownCard)
{
    AddVisit(Id, "2024-01-10", "old", 150, 40);
    AddVisit(Id, "2024-03-01", "newest", 170, 65);
    Open();
    Action("History visit")->trigger();
    Field<QListWidget>("history")->setCurrentRow(1);
    ScopedPromptResponder prompts;
    // An unchanged card is refused with a message and never reaches the database.
    SaveModify();
    EXPECT_EQ(prompts.askedTexts(), QStringList({"You have not made any changes"}));
    Field<QLineEdit>("bed")->setText("B7");
    SaveModify();
    EXPECT_EQ(prompts.askedTexts().value(1), "     Modify success    ");
    EXPECT_EQ(VisitsOfDay(Id, "2024-01-10").value(0).BED, "B7");
    // Only the card of the shown day is updated; the newer card keeps its bed.
    EXPECT_EQ(VisitsOfDay(Id, "2024-03-01").value(0).BED, "12");
    EXPECT_TRUE(Field<QListWidget>("history")->isVisible()) << "it stays in history mode";
    EXPECT_FALSE(QFile::exists(PatientPhotoPath(Id))) << "no new photo, no photo file";
}

TEST_F(VisitDlgTest, ANewPhotoAloneIsACorrection)
{
    AddVisit(Id, "2024-03-01");
    const QByteArray oldPhoto = ReadBytes(WritePicture(PatientPhotoPath(Id), Qt::green, "BMP"));
    const QString picture = WritePicture(GetAppPath() + "/pictures/new.jpeg", Qt::red, "JPEG");
    Open();
    Action("History visit")->trigger();
    ScopedPromptResponder prompts;
    // A path that does not exist is chosen; the save of the copy then fails, and the old photo is
    // kept.
    prompts.queue({true, GetAppPath() + "/pictures/missing.jpg"});
    QTest::mouseClick(Field<QLabel>("photo")->findChild<QLabel*>(), Qt::LeftButton);
    SaveModify();
    // The first asked text is the file dialog, so the later ones are the save's messages.
    EXPECT_EQ(prompts.askedTexts().mid(1), QStringList({"Failed to save the photo"}));
    EXPECT_EQ(ReadBytes(PatientPhotoPath(Id)), oldPhoto) << "a failing copy keeps the old photo";

    prompts.queue({true, picture});
    QTest::mouseClick(Field<QLabel>("photo")->findChild<QLabel*>(), Qt::LeftButton);
    SaveModify();
    EXPECT_EQ(prompts.askedTexts().last(), "     Modify success    ");
    // The picture's bytes are copied unchanged, JPEG data under the photo's path.
    EXPECT_EQ(ReadBytes(PatientPhotoPath(Id)), ReadBytes(picture));
    SaveModify();
    // Once saved, the photo no longer counts as a change.
    EXPECT_EQ(prompts.askedTexts().last(), "You have not made any changes") << "the photo was taken";
}

// A new photo is saved off the GUI thread; until it is, "Save modify" is off
// and a close waits: the dialog says the correction succeeded, then closes.
TEST_F(VisitDlgTest, ANewPhotoIsSavedOffTheGuiThreadAndACloseWaitsForIt)
{
    AddVisit(Id, "2024-03-01");
    const QString picture = WritePicture(GetAppPath() + "/pictures/new.png", Qt::red, "PNG");
    Open();
    Action("History visit")->trigger();
    ScopedPromptResponder prompts;
    ChoosePhoto(prompts, picture);
    // Holds the folder syncs of the disk thread, so the photo save stays unfinished until LetGo.
    FolderSyncs syncs(FolderSyncs::Others::Held);
    SaveModifyHeld(syncs);
    EXPECT_FALSE(ButtonWithText(*dialog, "Save modify")->isEnabled());
    EXPECT_FALSE(SaveScreen(dialog.get(), "visit-photo-saving").isEmpty());
    ButtonWithText(*dialog, "Close")->click();
    // Neither Close nor Escape closes the dialog while the save is held.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    // Only the file dialog has asked so far; the success message waits for the save.
    EXPECT_EQ(prompts.askedTexts().size(), 1) << "nothing said yet";

    syncs.LetGo();
    // After the release, the dialog reports success and then closes on its own.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !dialog->isVisible(); }, 20000));
    EXPECT_EQ(prompts.askedTexts().mid(1), QStringList({"     Modify success    "}));
    EXPECT_EQ(ReadBytes(PatientPhotoPath(Id)), ReadBytes(picture));
    EXPECT_EQ(syncs.OnGuiThread(), QStringList());
    // The photo folder's sync ran on the disk thread, and no sync ran on the GUI thread.
    EXPECT_TRUE(syncs.OffGuiThread().contains(PatientPhotoFolder(Id)));
}

// A picture chosen while the last one is saved is not taken for saved.
TEST_F(VisitDlgTest, APictureChosenWhileThePhotoIsSavedIsSavedNext)
{
    AddVisit(Id, "2024-03-01");
    const QString first = WritePicture(GetAppPath() + "/pictures/first.png", Qt::red, "PNG");
    const QString second = WritePicture(GetAppPath() + "/pictures/second.png", Qt::blue, "PNG");
    Open();
    Action("History visit")->trigger();
    ScopedPromptResponder prompts;
    ChoosePhoto(prompts, first);
    FolderSyncs syncs(FolderSyncs::Others::Held);
    SaveModifyHeld(syncs);
    // The second picture is chosen while the first is still held on the disk thread.
    ChoosePhoto(prompts, second);
    syncs.LetGo();
    ASSERT_TRUE(ProgramDiskWorkDone());
    EXPECT_EQ(prompts.askedTexts().last(), "     Modify success    ");
    // Only the first picture is saved by the held correction; the second stays pending.
    EXPECT_EQ(ReadBytes(PatientPhotoPath(Id)), ReadBytes(first));
    SaveModify();
    EXPECT_EQ(prompts.askedTexts().last(), "     Modify success    ");
    // The next Save modify picks up the picture that is still pending.
    EXPECT_EQ(ReadBytes(PatientPhotoPath(Id)), ReadBytes(second));
}

// The patient's photo is decoded at the size of its frame; a picture chosen
// with more pixels than a photo has leaves the frame empty.
TEST_F(VisitDlgTest, ThePhotoIsDecodedAtTheSizeOfItsFrame)
{
    AddVisit(Id, "2024-03-01");
    WritePicture(PatientPhotoPath(Id), Qt::green, "JPG", QSize(1600, 1200));
    Open();
    Action("History visit")->trigger();
    auto* photo = Field<QLabel>("photo");
    EXPECT_EQ(photo->size(), ShownPhotoSize);
    // The 4:3 picture is scaled until it covers the frame: 154 rows give 205 columns.
    EXPECT_EQ(photo->pixmap(Qt::ReturnByValue).size(), QSize(205, 154));
    ScopedPromptResponder prompts;
    // A few kB of PNG declaring 20000 x 20000 pixels is refused before decoding, so the frame is
    // left empty.
    prompts.queue({true, WriteBlankPng(GetAppPath() + "/pictures/huge.png", QSize(20000, 20000))});
    QTest::mouseClick(photo->findChild<QLabel*>(), Qt::LeftButton);
    EXPECT_TRUE(photo->pixmap(Qt::ReturnByValue).isNull());
}

TEST_F(VisitDlgTest, AFailedCorrectionIsSaidStillSavesThePhotoAndTriesItAgain)
{
    AddVisit(Id, "2024-03-01");
    RefuseStatements("UPDATE", "VISIT_INFO");
    const QString picture = WritePicture(GetAppPath() + "/pictures/new.jpeg", Qt::red, "JPEG");
    Open();
    Action("History visit")->trigger();
    ScopedPromptResponder prompts;
    prompts.queue({true, picture});
    QTest::mouseClick(Field<QLabel>("photo")->findChild<QLabel*>(), Qt::LeftButton);
    Field<QLineEdit>("bed")->setText("B7");
    SaveModify();
    // The update is refused and reported, yet the photo copy still runs.
    EXPECT_EQ(prompts.askedTexts().mid(1), QStringList({"Save visit card information error"}));
    EXPECT_EQ(VisitsOfDay(Id, "2024-03-01").value(0).BED, "12");
    EXPECT_EQ(ReadBytes(PatientPhotoPath(Id)), ReadBytes(picture)) << "the photo is saved whatever the update";

    // Removes the trigger that RefuseStatements installed, so updates succeed again.
    RunStatement("DROP TRIGGER refuse_UPDATE_VISIT_INFO");
    // The bed goes back to its stored value, so only the photo differs from the stored card.
    Field<QLineEdit>("bed")->setText("12");
    SaveModify();
    // The photo copied by the failed correction is still counted as pending, so this save counts
    // as a change.
    EXPECT_EQ(prompts.askedTexts().last(), "     Modify success    ") << "the photo is still pending";
    EXPECT_TRUE(Field<QListWidget>("history")->isVisible());
}

TEST_F(VisitDlgTest, DeleteRemovesTheShownCardAfterConfirmation)
{
    AddVisit(Id, "2024-01-10", "old");
    AddVisit(Id, "2024-05-22", "today");
    Open();
    Action("History visit")->trigger();
    ScopedPromptResponder prompts;
    // The first confirmation is declined, and nothing is deleted.
    prompts.queue({false, QString()});
    ButtonWithText(*dialog, "Delete")->click();
    EXPECT_EQ(prompts.askedTexts(), QStringList({"Are you sure delete the visit info?"}));
    EXPECT_EQ(CountRows("VISIT_INFO", Id), 2);

    // No answer is queued for this question, and the row goes, as the later counts show; each of
    // the three clicks asks once.
    ButtonWithText(*dialog, "Delete")->click();
    EXPECT_EQ(HistoryDates(), QStringList({"2024-01-10"}));
    EXPECT_EQ(Text("visitId"), "old");
    // The deleted card was today's, so a new card can be saved today again.
    EXPECT_FALSE(HasVisitToday(Id));
    ButtonWithText(*dialog, "Delete")->click();
    EXPECT_TRUE(HistoryDates().isEmpty());
    // When the last card goes, the form is cleared.
    EXPECT_TRUE(Text("visitId").isEmpty());
    EXPECT_TRUE(Text("height").isEmpty());
    EXPECT_EQ(prompts.askedTexts().size(), 3);
}

TEST_F(VisitDlgTest, AFailedDeleteIsSaidAndTheCardStays)
{
    AddVisit(Id, "2024-01-10", "old");
    RefuseStatements("DELETE", "VISIT_INFO");
    Open();
    Action("History visit")->trigger();
    ScopedPromptResponder prompts;
    ButtonWithText(*dialog, "Delete")->click();
    // The confirmation is accepted, the refused DELETE is reported, and the list keeps the card.
    EXPECT_EQ(prompts.askedTexts(), QStringList({"Are you sure delete the visit info?", "Failed to delete the visit info"}));
    EXPECT_EQ(HistoryDates(), QStringList({"2024-01-10"}));
}

// The new card and the history, with a photo and dates, fit a laptop screen
// with every label, field and button whole.
TEST_F(VisitDlgTest, FitsALaptopScreenInBothModes)
{
    AddVisit(Id, "2024-03-01", "V7", 172, 68);
    // A long visit id and two dates exercise the width of the fields and of the history list.
    AddVisit(Id, "2024-05-20", "OPD-2024-05-0117", 172, 67);
    Open("Zhang Wei");
    for (const bool history : {false, true}) {
        // The first pass checks new mode; the second switches once to history and checks that.
        if (history)
            Action("History visit")->trigger();
        QApplication::processEvents();
        const QString name = history ? "laptop-visit-card-history" : "laptop-visit-card-new";
        EXPECT_FALSE(SaveScreen(dialog.get(), name).isEmpty());
        EXPECT_TRUE(laptop::FitsWorkArea(*dialog)) << name.toStdString() << " " << dialog->width() << "x" << dialog->height();
        EXPECT_EQ(laptop::CutItems(*dialog), QStringList()) << name.toStdString();
    }
    // The history list's own cells must not be cut either.
    EXPECT_EQ(laptop::CutCells(*Field<QListWidget>("history")), QStringList());
}

}  // namespace
