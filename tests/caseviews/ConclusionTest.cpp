// The conclusion editor of the visit in focus and its file.
#include "CaseFixture.h"

#include "app/AppPaths.h"
#include "app/AutoDiagnosis.h"
#include "app/CaseInfo.h"
#include "app/IniFile.h"
#include "app/UserPrompts.h"
#include "reports/ConclusionFile.h"
#include "reports/MainReportConclusionDlg.h"
#include "tests/support/ReadOnlyFolder.h"

#include <QDir>
#include <QFile>
#include <QTextEdit>
#include <QtTest/QTest>

namespace {

class ConclusionTest : public CaseViewsTest {
protected:
    QString File() const { return ConclusionFilePath(Fixture::Id, Fixture::FullVisit); }

    // The dialog shown, so that its text is laid out at the edit's width.
    std::unique_ptr<MainReportConclusionDlg> Open()
    {
        auto dialog = std::make_unique<MainReportConclusionDlg>(nullptr);
        dialog->show();
        QCoreApplication::processEvents();
        return dialog;
    }

    // The height of a text laid out as the edit lays out its own.
    static qreal LaidOutHeight(const QTextEdit& edit, const QString& text)
    {
        QTextDocument probe;
        probe.setDefaultFont(edit.document()->defaultFont());
        probe.setDocumentMargin(edit.document()->documentMargin());
        probe.setTextWidth(edit.document()->textWidth());
        probe.setPlainText(text);
        return probe.size().height();
    }
};

// The stored file holds keys under both "mainreport" and "tend". The test checks that Save
// rewrites the main conclusion and leaves the trend text and its font size as they were.
TEST_F(ConclusionTest, ShowsTheStoredTextAndSavesItBesideTheTrendKeys)
{
    IniFile stored(File());
    stored.setValue("mainreport/conclusion", "Mild obstruction");
    stored.setValue("tend/conclusion", QString::fromUtf8("趋势稳定"));
    stored.setValue("tend/conclusionfontsize", 14);
    // sync must succeed, so that the dialog opens on a file that is really on disk rather than on
    // settings still held in memory.
    ASSERT_TRUE(stored.sync());

    const auto dialog = Open();
    EXPECT_EQ(dialog->windowTitle(), "Conclusion");
    // 400 wide; at least 200 high, as high as the text the report holds needs.
    EXPECT_EQ(dialog->width(), 400);
    EXPECT_GE(dialog->height(), 200);
    // Equal minimum and maximum sizes mean the user cannot resize the dialog, so the width that
    // the height limit is measured at stays fixed.
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    EXPECT_EQ(dialog->Editor()->toPlainText(), "Mild obstruction");
    EXPECT_EQ(VisibleButtonTexts(*dialog), QStringList({"Auto diagnosis", "Save"}));

    dialog->Editor()->setPlainText(QString::fromUtf8("Mild obstruction,\nrepeat in 3 months 复查"));
    // The responder records each prompt instead of showing it. The empty list after the click
    // proves that a successful Save shows no message.
    ScopedPromptResponder prompts;
    ButtonWithText(*dialog, "Save")->click();
    EXPECT_TRUE(prompts.asked().isEmpty());
    // Accepted and hidden: a successful save closes the dialog.
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());

    const IniFile saved(File());
    EXPECT_EQ(saved.readText("mainreport/conclusion"), QString::fromUtf8("Mild obstruction,\nrepeat in 3 months 复查"));
    // ReadMainConclusion must give back the same text, including the newline and the non-ASCII
    // characters.
    EXPECT_EQ(ReadMainConclusion(Fixture::Id, Fixture::FullVisit), saved.readText("mainreport/conclusion"));
    EXPECT_EQ(saved.readText("tend/conclusion"), QString::fromUtf8("趋势稳定"));
    EXPECT_EQ(saved.readInt("tend/conclusionfontsize", 0), 14);
}

TEST_F(ConclusionTest, WithoutAFileTheEditStartsEmptyAndAnEmptyTextIsStored)
{
    const auto dialog = Open();
    EXPECT_EQ(dialog->Editor()->toPlainText(), "");
    // Save is called directly rather than through the button. An empty edit still creates the file
    // and writes the key.
    dialog->Save();
    const IniFile saved(File());
    EXPECT_TRUE(saved.contains("mainreport/conclusion"));
    // The "absent" default proves that the key is there with an empty value, since a missing key
    // would return "absent".
    EXPECT_EQ(saved.readText("mainreport/conclusion", "absent"), "");
}

TEST_F(ConclusionTest, TextBeyondTwoHundredCharactersIsCutWhereItWasTyped)
{
    const auto dialog = Open();
    ScopedPromptResponder prompts;
    QTextEdit* edit = dialog->Editor();
    const QString full = QString(100, 'a') + QString(100, 'b');
    // Exactly 200 characters, the limit itself, are accepted whole.
    edit->setPlainText(full);
    EXPECT_EQ(edit->toPlainText(), full);

    // The 201st character typed in the middle goes again at once.
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(100);
    edit->setTextCursor(cursor);
    // The edit is full, so the typed X is taken out again. The cursor stays at 100, which leaves
    // the text on both sides of it unchanged.
    QTest::keyClick(edit, Qt::Key_X);
    EXPECT_EQ(edit->toPlainText(), full);
    EXPECT_EQ(edit->textCursor().position(), 100);

    // A paste keeps as much as fits.
    edit->setPlainText(QString(190, 'a'));
    edit->moveCursor(QTextCursor::End);
    // 190 plus 13 would be 203 characters. Only the first 10 inserted characters fit, so "XYZ" is
    // dropped.
    edit->insertPlainText("0123456789XYZ");
    EXPECT_EQ(edit->toPlainText(), QString(190, 'a') + "0123456789");
    // The cut is silent. If a prompt did appear, its texts are joined into the failure message.
    EXPECT_TRUE(prompts.asked().isEmpty()) << prompts.askedTexts().join('|').toStdString();
}

TEST_F(ConclusionTest, TextAsTallAsTheReportsSectionIsRefusedAndTheLastOneReturns)
{
    const auto dialog = Open();
    QTextEdit* edit = dialog->Editor();
    // The lines the section holds, measured at the edit's width.
    QString fits = "Line 1";
    QString tooTall = fits;
    // Lines are added until the laid-out height reaches 128, and fits keeps the last text that
    // stayed below it. For example, if seven lines measure 120 and eight measure 137, fits has
    // seven lines and tooTall has eight.
    for (int line = 2; LaidOutHeight(*edit, tooTall) < 128; ++line) {
        fits = tooTall;
        tooTall += QStringLiteral("\nLine %1").arg(line);
    }
    // These guard the loop's result, so that a font which never reaches 128 fails here instead of
    // in the checks below.
    ASSERT_LT(LaidOutHeight(*edit, fits), 128);
    ASSERT_GE(LaidOutHeight(*edit, tooTall), 128);

    ScopedPromptResponder prompts;
    edit->setPlainText(fits);
    EXPECT_TRUE(prompts.asked().isEmpty());
    EXPECT_EQ(edit->toPlainText(), fits);

    // The refused text shows one prompt and puts back fits, the text the edit held just before.
    edit->setPlainText(tooTall);
    EXPECT_EQ(prompts.askedTexts(), QStringList({"Exceed report display."}));
    // The prompt carries the same title that the result windows use as their window title.
    EXPECT_EQ(prompts.asked().value(0).title, "Diruvidari");
    EXPECT_EQ(edit->toPlainText(), fits);
}

// The limit itself is too tall: lines laid out exactly 128 pixels high, by the margin.
TEST_F(ConclusionTest, TextExactlyAsTallAsTheLimitIsRefused)
{
    const auto dialog = Open();
    QTextEdit* edit = dialog->Editor();
    // The margin is set to zero first, so the loop measures the lines alone, without the padding.
    edit->document()->setDocumentMargin(0);
    QString text = "Line 1";
    for (int line = 2; LaidOutHeight(*edit, text + QStringLiteral("\nLine %1").arg(line)) < 128; ++line)
        text += QStringLiteral("\nLine %1").arg(line);
    // The gap up to 128 is split between the top and bottom margins. A text 120 high gets a margin
    // of 4, which gives 4 + 120 + 4 = 128.
    edit->document()->setDocumentMargin((128 - LaidOutHeight(*edit, text)) / 2);
    ASSERT_EQ(LaidOutHeight(*edit, text), 128);

    ScopedPromptResponder prompts;
    edit->setPlainText(text);
    EXPECT_EQ(prompts.askedTexts(), QStringList({"Exceed report display."}));
    // The edit held nothing before this set, so the refusal puts back an empty text rather than
    // the last lines that fitted.
    EXPECT_EQ(edit->toPlainText(), "");
}

// The main report's conclusion: the stored one, else the interpretation, stored
// only when there is one.
TEST_F(ConclusionTest, TheReportTakesTheStoredConclusionAndStoresNoEmptyInterpretation)
{
    // Without report values the interpretation is empty. MainReportConclusion then gives an empty
    // text and creates no conclusion file.
    ASSERT_TRUE(AutoDiagnosis().isEmpty()) << "no report values yet";
    EXPECT_EQ(MainReportConclusion(), "");
    EXPECT_FALSE(QFile::exists(File()));

    // Once a conclusion is stored, the report uses it.
    ASSERT_EQ(SaveMainConclusion(Fixture::Id, Fixture::FullVisit, "Normal"), ConclusionSave::Saved);
    EXPECT_EQ(MainReportConclusion(), "Normal");
}

TEST_F(ConclusionTest, AutoDiagnosisAppendsTheInterpretationOnANewLine)
{
    // Three groups of report values for the full visit. The interpretation built from them must
    // not be empty, or the appends below would prove nothing.
    WriteBytes(PrintValuesFilePath(Fixture::Id, Fixture::FullVisit),
               "[Pred.]\nFVC=4.70\nFEV1=3.80\nFEV1FVC=80.01\n[Best]\nFVC=4.80\nFEV1=3.90\nFEV1FVC=81.25\n"
               "[%Pred.]\nFVC=102.1\nFEV1=102.6\nFEV1FVC=101.5\n");
    const QString interpretation = AutoDiagnosis();
    ASSERT_FALSE(interpretation.isEmpty());

    const auto dialog = Open();
    ScopedPromptResponder prompts;
    // The first click on an empty edit puts in the interpretation with no leading newline. The
    // second click adds a "\n" before the copy it appends.
    ButtonWithText(*dialog, "Auto diagnosis")->click();
    EXPECT_EQ(dialog->Editor()->toPlainText(), interpretation);
    ButtonWithText(*dialog, "Auto diagnosis")->click();
    EXPECT_EQ(dialog->Editor()->toPlainText(), interpretation + "\n" + interpretation);

    // Beyond 200 characters the appended text is cut, the doctor's stays.
    const QString doctors = QString(190, 'd');
    dialog->Editor()->setPlainText(doctors);
    ButtonWithText(*dialog, "Auto diagnosis")->click();
    // 190 characters, plus 1 newline, plus 9 characters of the interpretation, make the
    // 200-character limit.
    EXPECT_EQ(dialog->Editor()->toPlainText(), doctors + "\n" + interpretation.left(9));
    EXPECT_TRUE(prompts.asked().isEmpty()) << prompts.askedTexts().join('|').toStdString();
}

TEST_F(ConclusionTest, AVisitFolderThatCannotBeWrittenIsReportedAndTheEditorStays)
{
    // The folder is read-only only while this object lives. holds() is false when the current user
    // can still write there, and then the test is skipped.
    ReadOnlyFolder readOnly(VisitFolderPath(Fixture::Id, Fixture::FullVisit));
    if (!readOnly.holds())
        GTEST_SKIP() << "the folder could not be made read-only for this user";
    const auto dialog = Open();
    dialog->Editor()->setPlainText("Normal");
    ScopedPromptResponder prompts;
    dialog->Save();
    // The path in the message uses the platform's native separators.
    EXPECT_EQ(prompts.askedTexts(),
              QStringList({"The conclusion could not be saved to " + QDir::toNativeSeparators(File()) + "."}));
    // The dialog stays open, so the typed text is not lost when the save fails.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(QFile::exists(File()));
}

// The same for any user: a folder stands where the file would be written.
TEST_F(ConclusionTest, AFileThatCannotBeReplacedIsReportedAndTheEditorStays)
{
    // mkpath on the file's own path puts a directory where the file would go, so writing fails for
    // any user, including one whom a read-only folder does not stop.
    ASSERT_TRUE(QDir().mkpath(File()));
    const auto dialog = Open();
    dialog->Editor()->setPlainText("Normal");
    ScopedPromptResponder prompts;
    ButtonWithText(*dialog, "Save")->click();
    EXPECT_EQ(prompts.askedTexts(),
              QStringList({"The conclusion could not be saved to " + QDir::toNativeSeparators(File()) + "."}));
    EXPECT_TRUE(dialog->isVisible());
    // After the failed Save click the edit still holds the text.
    EXPECT_EQ(dialog->Editor()->toPlainText(), "Normal");
}

// A date without a visit folder: the folder is not made, the save is reported.
TEST_F(ConclusionTest, AVisitFolderThatIsMissingIsNotMade)
{
    // The fixture has no folder for this date, and the check at the end proves that Save did not
    // create one.
    CurrentCase.visitDate = "2024-02-28";
    const auto dialog = Open();
    dialog->Editor()->setPlainText("Normal");
    ScopedPromptResponder prompts;
    dialog->Save();
    EXPECT_EQ(prompts.askedTexts(), QStringList({"The conclusion could not be saved to " +
                                                 QDir::toNativeSeparators(ConclusionFilePath(Fixture::Id, "2024-02-28")) +
                                                 "."}));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(QDir(VisitFolderPath(Fixture::Id, "2024-02-28")).exists());
}

TEST_F(ConclusionTest, NothingIsWrittenWithoutAVisit)
{
    const struct {
        QString id;
        QString date;
    } cases[] = {{Fixture::Id, "--"}, {"", Fixture::FullVisit}, {Fixture::Id, ""}, {Fixture::Id, "2024-02-30"}};
    for (const auto& c : cases) {
        CurrentCase.baseId = c.id;
        CurrentCase.visitDate = c.date;
        const auto dialog = Open();
        dialog->Editor()->setPlainText("Normal");
        ScopedPromptResponder prompts;
        dialog->Save();
        EXPECT_EQ(prompts.askedTexts(), QStringList({"Choose a visit with tests to save its conclusion."}))
            << c.id.toStdString() << " " << c.date.toStdString();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(QFile::exists(ConclusionFilePath(c.id, c.date)));
    }
    // After all four cases, the case root holds only the fixture patient, and that patient holds
    // only the three fixture visits.
    EXPECT_EQ(QDir(CaseRootPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList({Fixture::Id}));
    EXPECT_EQ(QDir(CaseRootPath() + '/' + Fixture::Id).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList({Fixture::OldVisit, Fixture::FileVisit, Fixture::FullVisit}))
        << "no folder was made";
}

}  // namespace
