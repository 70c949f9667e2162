// The review panes on the fixture patient's full visit.
#include "CaseFixture.h"

#include "app/AppSettings.h"
#include "app/CaseInfo.h"
#include "app/IniFile.h"
#include "app/UserPrompts.h"
#include "curves/DrawWidget.h"
#include "review/ResultManage.h"
#include "review/ResultManager.h"
#include "review/ReviewChartWidget.h"
#include "review/ReviewFVCWidget.h"

#include <QtTest/QTest>

#include "tests/support/CraftedIds.h"

namespace {

// What a result window opened by a pane was, and the flag and medication as it ran.
struct OpenedWindow {
    QString manager;
    int medication;
    QString shownDate;
};

// Answers each result window a pane opens, noting what it shows.
class ResultWindowResponder {
public:
    // The lambda gets each dialog the responder answers. It records the manager's class name,
    // medication and shown date, runs the optional hook, and answers every window with 0. The
    // checks above expect the dialog to be a ResultManage with no parent widget.
    ResultWindowResponder()
        : dialogs([this](QDialog& dialog) {
            auto* window = qobject_cast<ResultManage*>(&dialog);
            EXPECT_NE(window, nullptr);
            EXPECT_EQ(dialog.parentWidget(), nullptr);
            // A failed cast or a window without a manager records nothing, so opened counts only
            // result windows that have a manager.
            if (window && window->Manager()) {
                opened.append({window->Manager()->metaObject()->className(), window->Manager()->Medication(),
                               window->Manager()->ShownDate()});
            }
            // The hook runs after the window is recorded, so inside it opened already includes the
            // window that is still open.
            if (whileOpen)
                whileOpen();
            return 0;
        })
    {
    }

    QList<OpenedWindow> opened;
    std::function<void()> whileOpen;
    // Declared last, so it is built after opened and whileOpen, which its lambda uses through
    // this, and it is destroyed before them.
    ScopedDialogResponder dialogs;
};

// Fixture for the FVC pane. The FinishUpdate connection is made before LoadCase, and each emission
// appends the CaseDataChanged value at that moment.
class FvcPaneTest : public CaseViewsTest {
protected:
    void SetUp() override
    {
        CaseViewsTest::SetUp();
        // Storing the flag at each signal, rather than reading it afterwards, shows whether the
        // pane had set it when it announced the reload.
        QObject::connect(&pane, &ReviewFVCWidget::FinishUpdate, [this] { finished.append(CaseDataChanged); });
        pane.LoadCase();
    }

    ReviewFVCWidget pane{nullptr};
    QList<bool> finished;  // CaseDataChanged at each FinishUpdate
};

// The before view is the one visible at first. Curve names are compared in order, so the order the
// pane loads them in matters.
TEST_F(FvcPaneTest, LoadsBothMedicationsOfTheVisitInFocusShowingBeforeFirst)
{
    pane.show();
    EXPECT_TRUE(pane.BeforeView()->isVisible());
    EXPECT_FALSE(pane.AfterView()->isVisible());
    EXPECT_EQ(CurveNames(*pane.BeforeView()), QStringList({"p3", "p2", "p1"}));
    EXPECT_EQ(CurveNames(*pane.AfterView()), QStringList({"a2", "a1", "a3"}));
    for (DrawWidget* view : {pane.BeforeView(), pane.AfterView()}) {
        EXPECT_EQ(view->ChartType(), 3);
        EXPECT_TRUE(view->MenusEnabled());
        EXPECT_EQ(view->parentWidget(), &pane);
    }

    // A visit without tests after medication: an empty after chart.
    CurrentCase.visitDate = Fixture::FileVisit;
    // The pane reads CurrentCase again, and the after view ends up empty, so a reload replaces the
    // earlier curves rather than adding to them.
    pane.LoadCase();
    EXPECT_EQ(CurveNames(*pane.BeforeView()), QStringList({"f1", "f2"}));
    EXPECT_EQ(CurveNames(*pane.AfterView()), QStringList());
}

TEST_F(FvcPaneTest, ChangeShowStoresTheChoiceAndShowsItsViews)
{
    pane.show();
    const struct {
        int index;
        bool before;
        bool after;
    } cases[] = {{1, false, true}, {2, true, true}, {0, true, false}, {5, true, true}, {-1, true, true}};
    for (const auto& c : cases) {
        pane.ChangeShow(c.index);
        EXPECT_EQ(pane.BeforeView()->isVisible(), c.before) << c.index;
        EXPECT_EQ(pane.AfterView()->isVisible(), c.after) << c.index;
        // Every index, out-of-range ones included, is stored unchanged under preafter/index; -99
        // marks a missing key.
        EXPECT_EQ(IniFile(SettingsFilePath()).readInt("preafter/index", -99), c.index);
    }
}

// Each of the three curve signals gives one FinishUpdate with the flag true, yet the flag is false
// afterwards, so the pane sets it only around the reload.
TEST_F(FvcPaneTest, ACurveChangedInAViewReloadsThePageWithTheFlagSet)
{
    emit pane.BeforeView()->Ignore("p1");
    emit pane.AfterView()->SetBest("a3");
    emit pane.AfterView()->Delete("a1");
    EXPECT_EQ(finished, QList<bool>({true, true, true}));
    EXPECT_FALSE(CaseDataChanged);
}

TEST_F(FvcPaneTest, EachMoreLinkOpensTheFvcWindowWithItsMedication)
{
    ResultWindowResponder windows;
    // While window n is open, n - 1 reloads have happened.
    windows.whileOpen = [this, &windows] {
        EXPECT_EQ(finished.size(), windows.opened.size() - 1) << "the page reloads once the window is closed";
    };
    pane.ChangeShow(ShowBoth);
    pane.resize(500, 700);
    pane.show();
    // The after view is clicked first, so window 0 carries 32 and window 1 carries 16; grab forces
    // a paint so MoreRect is set before the click.
    for (DrawWidget* view : {pane.AfterView(), pane.BeforeView()}) {
        view->grab();  // paints the link
        ASSERT_FALSE(view->MoreRect().isNull());
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->MoreRect().center());
    }
    ASSERT_EQ(windows.opened.size(), 2);
    EXPECT_EQ(windows.opened[0].manager, "ManageFVC");
    EXPECT_EQ(windows.opened[0].medication, 32);
    EXPECT_EQ(windows.opened[0].shownDate, Fixture::FullVisit);
    EXPECT_EQ(windows.opened[1].medication, 16);
    EXPECT_EQ(CurrentCase.medication, 16) << "the last link's medication stays";
    EXPECT_EQ(finished, QList<bool>({true, true}));
    EXPECT_FALSE(CaseDataChanged);
}

// For every crafted id, each of the three links, two in the FVC pane and one in a VC pane, asks
// one prompt with the unusable-record text and opens no window.
TEST_F(FvcPaneTest, NoMoreLinkOpensAWindowForAPatientWhoseIdNamesNoFolder)
{
    std::unique_ptr<ReviewChartWidget> vc(new ReviewVCWidget(nullptr));
    for (const QString& id : CraftedPatientIds()) {
        CurrentCase.baseId = id;
        CurrentCase.name = "Crafted";
        pane.LoadCase();
        vc->LoadCase();
        // Made inside the loop, so the windows and prompts are counted separately for each id.
        ResultWindowResponder windows;
        ScopedPromptResponder prompts;
        pane.ChangeShow(ShowBoth);
        pane.resize(500, 700);
        pane.show();
        vc->resize(500, 320);
        vc->show();
        for (DrawWidget* view : {pane.AfterView(), pane.BeforeView(), vc->View()}) {
            view->grab();
            ASSERT_FALSE(view->MoreRect().isNull());
            QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->MoreRect().center());
        }
        EXPECT_TRUE(windows.opened.isEmpty()) << Printable(id);
        const QString unusable = "This patient's record cannot be used: its id is not a valid folder name.";
        EXPECT_EQ(prompts.askedTexts(), QStringList({unusable, unusable, unusable}))
            << Printable(id);
    }
}

// ---- The VC, MVV and MV panes ----------------------------------------------

struct ChartPaneCase {
    const char* name;
    // Builds a fresh pane of this kind for each test, since panes of different types share only
    // ReviewChartWidget.
    std::function<std::unique_ptr<ReviewChartWidget>()> make;
    int chartType;
    QStringList curves;
    const char* manager;
};

const ChartPaneCase ChartPanes[] = {
    {"VC", [] { return std::unique_ptr<ReviewChartWidget>(new ReviewVCWidget(nullptr)); }, 5, {"v2", "v1"},
     "ManageVC"},
    {"MVV", [] { return std::unique_ptr<ReviewChartWidget>(new ReviewMVVWidget(nullptr)); }, 7, {"m2", "m1"},
     "ManageMVV"},
    {"MV", [] { return std::unique_ptr<ReviewChartWidget>(new ReviewMVWidget(nullptr)); }, 10, {"n1", "n2"},
     "ManageMV"},
};

// Lets gtest print a case by its name instead of dumping its bytes.
void PrintTo(const ChartPaneCase& c, std::ostream* os)
{
    *os << c.name;
}

class ChartPaneTest : public CaseViewsTest, public ::testing::WithParamInterface<ChartPaneCase> {
protected:
    void SetUp() override
    {
        CaseViewsTest::SetUp();
        pane = GetParam().make();
        QObject::connect(pane.get(), &ReviewChartWidget::FinishUpdate, [this] { finished.append(CaseDataChanged); });
        pane->LoadCase();
    }

    std::unique_ptr<ReviewChartWidget> pane;
    QList<bool> finished;
};

// The chart view has a fixed height of 300. The file visit has no curves of these kinds, so
// reloading with it empties the view.
TEST_P(ChartPaneTest, LoadsTheKindOfTheVisitInFocus)
{
    const ChartPaneCase& c = GetParam();
    EXPECT_EQ(pane->View()->ChartType(), c.chartType);
    EXPECT_EQ(pane->View()->height(), 300);
    EXPECT_EQ(pane->View()->maximumHeight(), 300);
    EXPECT_TRUE(pane->View()->MenusEnabled());
    EXPECT_EQ(CurveNames(*pane->View()), c.curves);

    CurrentCase.visitDate = Fixture::FileVisit;
    pane->LoadCase();
    EXPECT_EQ(CurveNames(*pane->View()), QStringList());
}

// Unlike the FVC pane, these panes leave the flag alone: each FinishUpdate sees whatever the test
// set before the signal, false, true, false.
TEST_P(ChartPaneTest, ACurveChangedReloadsThePageWithoutTheFlag)
{
    emit pane->View()->Ignore(GetParam().curves.first());
    CaseDataChanged = true;
    emit pane->View()->SetBest(GetParam().curves.first());
    CaseDataChanged = false;
    emit pane->View()->Delete(GetParam().curves.first());
    EXPECT_EQ(finished, QList<bool>({false, true, false})) << "the flag is left as it is";
}

// While the window is open no reload has happened yet, and exactly one reload follows.
TEST_P(ChartPaneTest, TheMoreLinkOpensTheKindsWindowAndThenReloads)
{
    ResultWindowResponder windows;
    windows.whileOpen = [this] { EXPECT_TRUE(finished.isEmpty()); };
    CurrentCase.medication = 32;
    pane->resize(500, 320);
    pane->show();
    pane->View()->grab();
    ASSERT_FALSE(pane->View()->MoreRect().isNull());
    QTest::mouseClick(pane->View(), Qt::LeftButton, Qt::NoModifier, pane->View()->MoreRect().center());
    ASSERT_EQ(windows.opened.size(), 1);
    EXPECT_EQ(windows.opened[0].manager, GetParam().manager);
    // The window gets 16 while the case holds 32, and the case keeps 32, so the pane neither uses
    // nor writes CurrentCase.medication here.
    EXPECT_EQ(windows.opened[0].medication, 16);
    EXPECT_EQ(CurrentCase.medication, 32) << "the medication of the case is not touched";
    EXPECT_EQ(finished, QList<bool>({false}));
}

// Names each instance after its case, for example
// Kinds/ChartPaneTest.LoadsTheKindOfTheVisitInFocus/VC.
INSTANTIATE_TEST_SUITE_P(Kinds, ChartPaneTest, ::testing::ValuesIn(ChartPanes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
