// The result windows and the conclusion editor on a laptop's 1366 x 768 screen.
#include "CaseFixture.h"

#include "app/CaseInfo.h"
#include "app/UserPrompts.h"
#include "reports/MainReportConclusionDlg.h"
#include "curves/DrawWidget.h"
#include "review/ManageFVC.h"
#include "review/ParamList.h"
#include "review/ResultManage.h"
#include "review/ResultManager.h"
#include "tests/support/LaptopScreen.h"
#include "tests/support/Screens.h"

#include <QTableView>
#include <QTextEdit>
#include <QtTest/QTest>

namespace {

class LaptopScreenTest : public CaseViewsTest {
protected:
    // Every test here runs on recorded curves, so the FVC window has real curves to click and
    // grade.
    void SetUp() override
    {
        CaseViewsTest::SetUp();
        UseRecordedCurves();
    }
};

TEST_F(LaptopScreenTest, ResultWindowsShowEverythingWhole)
{
    // Each entry gives the kind passed to ResultManage, the value put in CurrentCase.medication,
    // and the screenshot's base name. As the names show, 16 and 32 give the FVC window before and
    // after medication.
    const struct {
        int kind;
        quint8 medication;
        const char* name;
    } windows[] = {{1, 16, "laptop-result-fvc-pre"},
                   {1, 32, "laptop-result-fvc-after"},
                   {2, 16, "laptop-result-vc"},
                   {4, 16, "laptop-result-mvv"},
                   {8, 16, "laptop-result-mv"}};
    for (const QString& language : laptop::Languages()) {
        // The language is held for one pass over all the windows.
        const laptop::ScopedLanguage scoped(language);
        for (const auto& w : windows) {
            // For example "laptop-result-vc-" followed by the language. The same name is used for
            // the trace and for the screenshot file.
            const QString name = QStringLiteral("%1-%2").arg(QLatin1String(w.name), language);
            SCOPED_TRACE(name.toStdString());
            CurrentCase.medication = w.medication;
            ResultManage window(char(w.kind), nullptr);
            EXPECT_TRUE(laptop::ShowMaximised(window));
            EXPECT_TRUE(laptop::ShowsWhole(window));
            // Each column of the window's table must show whole, not cut off at the window's edge.
            EXPECT_TRUE(laptop::ColumnsWhole(*window.Manager()->Table()->findChild<QTableView*>()));
            EXPECT_FALSE(SaveScreen(&window, name).isEmpty());
            // Only the FVC manager has a quality box to fill, so the other kinds skip this part.
            if (auto* fvc = qobject_cast<ManageFVC*>(window.Manager())) {
                // A chosen curve fills the quality box too.
                DrawWidget* view = fvc->Views().first();
                QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier,
                                  PointOnCurve(*view, CurveNames(*view).first()));
                // This stops the test if the click chose no curve, because the later checks would
                // then measure an empty box.
                ASSERT_FALSE(fvc->QualityBox()->toPlainText().isEmpty());
                // The layout gets time to take in the box's new text before ShowsWhole measures
                // it.
                laptop::Settle();
                EXPECT_TRUE(laptop::ShowsWhole(window));
                EXPECT_FALSE(SaveScreen(&window, name + "-chosen").isEmpty());
            }
        }
    }
}

TEST_F(LaptopScreenTest, ConclusionEditorShowsTheLongestConclusionWhole)
{
    MainReportConclusionDlg dialog(nullptr);
    laptop::ShowAtOwnSize(dialog);
    EXPECT_TRUE(laptop::FitsWorkArea(dialog));
    // Lines are added until the report has no room for one more.
    ScopedPromptResponder prompts;
    QString text = QStringLiteral("Mild obstructive defect.");
    // At most 18 lines are added, and the loop stops at the first prompt. text only grows when the
    // edit really holds the longer text, because a refused set leaves the previous text in place.
    for (int line = 2; line < 20 && prompts.askedTexts().isEmpty(); ++line) {
        const QString longer = text + QStringLiteral("\nLine %1.").arg(line);
        dialog.Editor()->setPlainText(longer);
        if (dialog.Editor()->toPlainText() == longer)
            text = longer;
    }
    // There is exactly one refusal, and the edit keeps the longest text that the report section
    // accepted.
    ASSERT_EQ(prompts.askedTexts(), QStringList({"Exceed report display."}));
    ASSERT_EQ(dialog.Editor()->toPlainText(), text);
    laptop::Settle();
    EXPECT_TRUE(laptop::ShowsWhole(dialog));
    EXPECT_FALSE(SaveScreen(&dialog, "laptop-conclusion-editor").isEmpty());
}

}  // namespace
