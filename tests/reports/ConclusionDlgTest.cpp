// The trend conclusion dialog.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTextEdit>

#include "ReportFixture.h"
#include "app/UserPrompts.h"
#include "reports/ConclusionDlg.h"
#include "reports/ConclusionFile.h"
#include "tests/support/Screens.h"
#include "tests/support/Widgets.h"

namespace {

// After the base SetUp, the visit folder is created so that a save can write conclusion.ini there.
// AFailedWriteIsShownAndTheDialogStays removes it again to force a failure.
class ConclusionDlgTest : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        QDir().mkpath(VisitFolder());
    }

    // Shown, so that the text is laid out at the editor's width.
    static void Show(ConclusionDlg& dialog)
    {
        dialog.show();
        // Lets the show and layout events run, so that height checks see the real editor width.
        QApplication::processEvents();
    }
};

TEST_F(ConclusionDlgTest, LoadsTheTextAndSizeAndSavesThemBack)
{
    // The trend keys and a main report key share one file, and a trend save must leave the main
    // report text alone.
    WriteConclusion("tend/conclusion", "Stable.");
    WriteConclusion("tend/conclusionfontsize", 30);
    WriteConclusion("mainreport/conclusion", "Main text");
    ConclusionDlg dialog(PatientId);
    EXPECT_EQ(dialog.windowTitle(), "Conclusion");
    EXPECT_EQ(dialog.size(), QSize(400, 200));
    EXPECT_EQ(dialog.Editor()->toPlainText(), "Stable.");
    EXPECT_EQ(dialog.FontSize(), 30);
    EXPECT_EQ(dialog.Editor()->font().pointSize(), 30);

    // The signal carries the text and the size as a qint8.
    QSignalSpy sent(&dialog, &ConclusionDlg::SendConclusionInfo);
    dialog.Editor()->setPlainText("Better.");
    ButtonWithText(dialog, "Save")->click();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0][0].toString(), "Better.");
    EXPECT_EQ(sent[0][1].value<qint8>(), 30);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(ReadConclusion("tend/conclusion").toString(), "Better.");
    EXPECT_EQ(ReadConclusion("tend/conclusionfontsize").toInt(), 30);
    EXPECT_EQ(ReadConclusion("mainreport/conclusion").toString(), "Main text");
}

TEST_F(ConclusionDlgTest, AMissingFileGivesAnEmptyTextOfTwelvePointsAndAnEmptySave)
{
    ConclusionDlg dialog(PatientId);
    EXPECT_TRUE(dialog.Editor()->toPlainText().isEmpty());
    EXPECT_EQ(dialog.FontSize(), 12);
    QSignalSpy sent(&dialog, &ConclusionDlg::SendConclusionInfo);
    ButtonWithText(dialog, "Save")->click();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_TRUE(sent[0][0].toString().isEmpty());
    // Saving an empty text still writes the key, so the key exists and is empty rather than
    // missing.
    EXPECT_TRUE(ReadConclusion("tend/conclusion").isValid());
    EXPECT_TRUE(ReadConclusion("tend/conclusion").toString().isEmpty());
}

TEST_F(ConclusionDlgTest, ASizeOutsideASignedByteIsSavedAsTwelve)
{
    // 200 lies outside -128 to 127, so the dialog falls back to 12 and saves 12, not 200.
    WriteConclusion("tend/conclusionfontsize", 200);
    ConclusionDlg dialog(PatientId);
    EXPECT_EQ(dialog.FontSize(), 12);
    ButtonWithText(dialog, "Save")->click();
    EXPECT_EQ(ReadConclusion("tend/conclusionfontsize").toInt(), 12);
}

TEST_F(ConclusionDlgTest, WithoutAPatientOrAVisitNothingIsSavedAndTheDialogStays)
{
    // The three setups are an empty patient id, a visit date of only dashes, and a date that does
    // not exist. CurrentCase.visitDate is shared fixture state and must be set before the dialog
    // is built.
    for (const auto& setup : {std::make_pair(QString(), VisitDate), std::make_pair(PatientId, QString("--")),
                              std::make_pair(PatientId, QString("2024-02-30"))}) {
        CurrentCase.visitDate = setup.second;
        ConclusionDlg dialog(setup.first);
        QSignalSpy sent(&dialog, &ConclusionDlg::SendConclusionInfo);
        dialog.Editor()->setPlainText("Not kept.");
        ButtonWithText(dialog, "Save")->click();
        EXPECT_TRUE(sent.isEmpty());
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
    // None of the three refused saves created the file.
    EXPECT_FALSE(QFile::exists(VisitFolder() + "/conclusion.ini"));
}

TEST_F(ConclusionDlgTest, AFailedWriteIsShownAndTheDialogStays)
{
    // With the folder gone the write fails.
    QDir(VisitFolder()).removeRecursively();
    ConclusionDlg dialog(PatientId);
    QSignalSpy sent(&dialog, &ConclusionDlg::SendConclusionInfo);
    // ScopedPromptResponder records each prompt text instead of showing a message box.
    ScopedPromptResponder prompts;
    dialog.Editor()->setPlainText("Lost?");
    ButtonWithText(dialog, "Save")->click();
    EXPECT_EQ(prompts.askedTexts(), QStringList({"The conclusion could not be saved."}));
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

TEST_F(ConclusionDlgTest, TextIsKeptWithinTwoHundredCharacters)
{
    // Small print, so that 200 characters stay within the height limit.
    WriteConclusion("tend/conclusionfontsize", 6);
    ConclusionDlg dialog(PatientId);
    Show(dialog);
    ScopedPromptResponder prompts;
    dialog.Editor()->setPlainText(QString(199, 'a'));
    QTextCursor cursor = dialog.Editor()->textCursor();
    cursor.movePosition(QTextCursor::Start);
    dialog.Editor()->setTextCursor(cursor);
    // 199 characters plus the inserted "bc" would make 201, so only "b" is kept: the input is cut
    // to 200 characters rather than refused, and no prompt appears.
    dialog.Editor()->insertPlainText("bc");
    EXPECT_EQ(dialog.Editor()->toPlainText(), "b" + QString(199, 'a'));
    EXPECT_TRUE(prompts.askedTexts().isEmpty());
}

TEST_F(ConclusionDlgTest, ATooHighEditIsRefusedAndTheLoadedTextComesBack)
{
    WriteConclusion("tend/conclusion", "Loaded text.");
    ConclusionDlg dialog(PatientId);
    Show(dialog);
    ScopedPromptResponder prompts;
    // Eight lines are more than the editor may hold, so the edit is refused with a prompt.
    dialog.Editor()->setPlainText("Loaded text.\n1\n2\n3\n4\n5\n6\n7");
    EXPECT_EQ(prompts.askedTexts(), QStringList({"Exceed report display."}));
    EXPECT_EQ(dialog.Editor()->toPlainText(), "Loaded text.") << "the text before the edit, not an empty one";

    // A short text is accepted and becomes the text that a later refusal returns to.
    dialog.Editor()->setPlainText("Two\nlines");
    EXPECT_EQ(prompts.askedTexts().size(), 1);
    dialog.Editor()->setPlainText("1\n2\n3\n4\n5\n6\n7\n8\n9");
    // The revert goes to the last accepted text, not to the text loaded from the file.
    EXPECT_EQ(dialog.Editor()->toPlainText(), "Two\nlines");
    EXPECT_FALSE(SaveScreen(&dialog, "trend-conclusion").isEmpty());
}

}  // namespace
