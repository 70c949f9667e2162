// The result windows of the four test kinds on the fixture patient.
#include "CaseFixture.h"

#include "app/AppPaths.h"
#include "app/AutoDiagnosis.h"
#include "app/CaseInfo.h"
#include "app/IniFile.h"
#include "app/PredictedValues.h"
#include "app/ResultFileReader.h"
#include "app/UserPrompts.h"
#include "curves/ColorWidget.h"
#include "curves/DrawWidget.h"
#include "device/RealTimeDlg.h"
#include "patients/CaseManagerWidget.h"
#include "patients/VisitDlg.h"
#include "reports/MainReportConclusionDlg.h"
#include "review/ManageFVC.h"
#include "review/ManageSingleChart.h"
#include "review/ParamList.h"
#include "review/ReportValues.h"
#include "review/ResultManage.h"
#include "review/ReviewFVCWidget.h"
#include "tests/review/TableProbe.h"
#include "tests/support/CraftedIds.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTextEdit>
#include <QtTest/QTest>

namespace {

// One row per result kind: the code passed to ResultManage, the manager's class name, the chart
// types of its views, its results folder under a visit, and what its combo, table, test code and
// buttons must show.
struct KindCase {
    int kind;
    const char* manager;
    QList<int> charts;
    const char* folder;
    QStringList dates;    // the combo's dates, newest first
    QStringList trials;   // the table's trial columns, in test-time order
    QString firstRow;     // the table's first parameter row
    QString firstValue;   // the first trial's value of that row
    int testCode;
    QStringList buttons;  // visible, left to right
};

// The buttons of the kinds that show Test. The FVC row lists the same buttons without it.
const QStringList AllButtons = {"Test", "Export", "Delete", "Conclusion", "Close"};

// Only FVC has results on all three fixture visits. The other kinds have results only on the full
// visit.
const KindCase Kinds[] = {
    {1, "ManageFVC", {3, 8}, "fvc/pre", {Fixture::FullVisit, Fixture::FileVisit, Fixture::OldVisit}, {"p1", "p2", "p3"},
     "FVC", "3.60", 1, {"Export", "Delete", "Conclusion", "Close"}},
    {2, "ManageVC", {5}, "vc/pre", {Fixture::FullVisit}, {"v1", "v2"}, "VC", "3.90", 2, AllButtons},
    {4, "ManageMVV", {7}, "mvv/pre", {Fixture::FullVisit}, {"m1", "m2"}, "MVV", "112.40", 3, AllButtons},
    {8, "ManageMV", {10}, "mv/pre", {Fixture::FullVisit}, {"n1", "n2"}, "MV", "9.20", 4, AllButtons},
};

// Google Test calls this to print a parameter in test names and failure messages. The manager's
// name is enough to tell the rows apart.
void PrintTo(const KindCase& c, std::ostream* os)
{
    *os << c.manager;
}

std::unique_ptr<ResultManage> Open(int kind)
{
    // ResultManage takes the kind as a char. The values used here, including -1, all fit in one.
    const char code = char(kind);
    return std::make_unique<ResultManage>(code, nullptr);
}

QStringList Dates(const QComboBox& combo)
{
    QStringList dates;
    for (const QString& text : ItemTexts(combo))
        dates << text.left(10);
    return dates;
}

// The names of the trial columns the table shows.
QStringList TrialHeaders(TableProbe& probe)
{
    QStringList names;
    // Counting starts at ColFirstTrial and skips hidden columns, so only the trial columns a user
    // sees are counted.
    for (int column = ColFirstTrial; column < probe.columns(); ++column) {
        if (!probe.table()->isColumnHidden(column))
            names << probe.header(column);
    }
    return names;
}

void SelectColumns(ParamList& list, const QList<int>& columns)
{
    TableProbe probe(list);
    for (int column : columns) {
        // Select together with Columns adds each whole column to the current selection instead of
        // replacing it, so several trials end up selected at once.
        probe.table()->selectionModel()->select(probe.model()->index(0, column),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Columns);
    }
}

// The table column of a trial, found by the test time its header shows.
int TrialColumn(ParamList& list, const QString& name)
{
    // SelectLine leaves its column selected, and SelectColumns below adds to that selection. If no
    // column is selected, this returns -1.
    list.SelectLine(name);
    TableProbe probe(list);
    const QModelIndexList selected = probe.table()->selectionModel()->selectedColumns();
    return selected.isEmpty() ? -1 : selected.first().column();
}

class ResultWindowTest : public CaseViewsTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(ResultWindowTest, ShowsTheKindOfTheVisitInFocus)
{
    const KindCase& c = GetParam();
    // The report values are removed first, so the check after the table proves that opening the
    // window wrote them again.
    QFile::remove(ReportValuesPath(VisitFolderPath(Fixture::Id, Fixture::FullVisit)));
    const auto window = Open(c.kind);
    EXPECT_EQ(window->windowTitle(), "Diruvidari");
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);
    ResultManager* manager = window->Manager();
    ASSERT_NE(manager, nullptr);
    EXPECT_STREQ(manager->metaObject()->className(), c.manager);
    // The manager is a child of the window itself.
    EXPECT_EQ(manager->parentWidget(), window.get());

    EXPECT_EQ(Dates(*manager->DateCombo()), c.dates);
    EXPECT_EQ(manager->ShownDate(), Fixture::FullVisit);
    QList<int> charts;
    for (DrawWidget* view : manager->Views()) {
        charts << view->ChartType();
        EXPECT_EQ(CurveNames(*view).size(), c.trials.size());
        EXPECT_TRUE(view->MenusEnabled());
    }
    EXPECT_EQ(charts, c.charts);

    TableProbe probe(*manager->Table());
    EXPECT_EQ(probe.visibleRowNames().value(0), c.firstRow);
    EXPECT_EQ(probe.visibleHeaders().mid(0, 5), QStringList({"Param", "Unit", "Predict", "Best", "%Predict"}));
    // Five fixed columns plus one per trial. No after-medication comparison columns are shown for
    // this medication state.
    EXPECT_EQ(probe.visibleHeaders().size(), 5 + c.trials.size()) << "before medication: no columns after it";
    EXPECT_TRUE(QFile::exists(ReportValuesPath(VisitFolderPath(Fixture::Id, Fixture::FullVisit))))
        << "the table is rebuilt with its save flag set";

    window->resize(1280, 800);
    // The window is shown so that the visibility checks on buttons mean something; before show,
    // every child reports itself not visible.
    window->show();
    EXPECT_EQ(VisibleButtonTexts(*manager), c.buttons);
    ASSERT_NE(manager->TestButton(), nullptr);
    // The FVC kind, code 1, hides Test and keeps it out of the button box. Every other kind shows
    // it.
    EXPECT_EQ(manager->TestButton()->isVisible(), c.kind != 1);
    EXPECT_EQ(manager->findChild<QDialogButtonBox*>()->buttons().contains(manager->TestButton()), c.kind != 1);
    auto* caseBox = qobject_cast<QGroupBox*>(manager->DateCombo()->parentWidget());
    ASSERT_NE(caseBox, nullptr);
    // In a group box title a single "&" marks a shortcut key. The doubled "&&" makes the patient's
    // "&" show as written.
    EXPECT_EQ(caseBox->title(), "Zhang && Wei") << "shows the name literally";
    EXPECT_EQ(manager->DateCombo()->minimumWidth(), 200);
    EXPECT_EQ(ButtonWithText(*manager, "Delete")->toolTip(), "Select the test column in list to delete");
}

TEST_P(ResultWindowTest, ADateOfTheVisitInFocusIsChosenWhenTheKindHasIt)
{
    const KindCase& c = GetParam();
    // The focus moves to the file visit. Only kinds whose dates include it choose index 1; the
    // others choose nothing and draw no curves.
    CurrentCase.visitDate = Fixture::FileVisit;
    const auto window = Open(c.kind);
    // FVC is the only kind here with that date, so only its window shows curves f1 and f2.
    const bool listed = c.dates.contains(Fixture::FileVisit);
    EXPECT_EQ(window->Manager()->DateCombo()->currentIndex(), listed ? 1 : -1);
    EXPECT_EQ(window->Manager()->ShownDate(), listed ? Fixture::FileVisit : QString());
    EXPECT_EQ(CurrentCase.visitDate, Fixture::FileVisit) << "the visit in focus either way";
    for (DrawWidget* view : window->Manager()->Views())
        EXPECT_EQ(CurveNames(*view), listed ? QStringList({"f1", "f2"}) : QStringList()) << c.manager;
    EXPECT_FALSE(QFile::exists(CaseRootPath() + '/' + Fixture::Id + "/~print.ini")) << "no date, no report values";
}

TEST_P(ResultWindowTest, DeletingTrialColumnsRemovesTheirFilesAndKeepsTheDate)
{
    const KindCase& c = GetParam();
    // An extra trial with a later test time, so that it is the last trial in test-time order.
    full->addTest(c.folder, c.testCode, "late", "2024-05-06 12:00:00", {});
    const auto window = Open(c.kind);
    ResultManager* manager = window->Manager();
    const QString folder = Folder(Fixture::FullVisit, c.folder);
    // The first and the last trial, selected together.
    SelectColumns(*manager->Table(),
                  {TrialColumn(*manager->Table(), c.trials.first()), TrialColumn(*manager->Table(), "late")});
    ScopedPromptResponder prompts;
    ButtonWithText(*manager, "Delete")->click();
    EXPECT_TRUE(prompts.asked().isEmpty());
    // Both the .dt file and the .xml file of each deleted trial must be gone.
    for (const QString& name : {c.trials.first(), QStringLiteral("late")}) {
        EXPECT_FALSE(QFile::exists(folder + '/' + name + ".dt")) << name.toStdString();
        EXPECT_FALSE(QFile::exists(folder + '/' + name + ".xml")) << name.toStdString();
    }
    // The curves left are sorted before they are compared, because the views may draw them in a
    // different order.
    QStringList left = c.trials.mid(1);
    for (DrawWidget* view : manager->Views()) {
        QStringList shown = CurveNames(*view);
        shown.sort();
        EXPECT_EQ(shown, left);
    }
    TableProbe probe(*manager->Table());
    EXPECT_EQ(TrialHeaders(probe).size(), left.size());
    // The same date stays chosen; its count changed.
    EXPECT_EQ(manager->ShownDate(), Fixture::FullVisit);
    // For FVC: three trials plus "late" make four, two are deleted, and the text must contain "
    // 2FVC-Pre".
    EXPECT_TRUE(manager->DateCombo()->currentText().contains(QStringLiteral("  %1%2-Pre").arg(left.size()).arg(c.firstRow)))
        << manager->DateCombo()->currentText().toStdString();
}

TEST_P(ResultWindowTest, AnUnreadableTestFileIsNamedBelowTheTable)
{
    const KindCase& c = GetParam();
    const auto window = Open(c.kind);
    ResultManager* manager = window->Manager();
    window->resize(1280, 800);
    window->show();
    // The label is found by its object name and stays hidden while every file can be read.
    auto* unreadable = manager->findChild<QLabel*>("unreadableFiles");
    ASSERT_NE(unreadable, nullptr);
    EXPECT_FALSE(unreadable->isVisible());

    // An empty .xml makes the last trial unreadable. UpdateInterface rebuilds the window, and
    // processEvents lets the label's new visibility take effect.
    full->writeFile(c.folder, c.trials.last() + ".xml", QByteArray());
    manager->UpdateInterface();
    QCoreApplication::processEvents();
    EXPECT_TRUE(unreadable->isVisible());
    EXPECT_EQ(unreadable->text(), QString("Test files that could not be read: %1/%2.xml").arg(c.folder, c.trials.last()));
    TableProbe probe(*manager->Table());
    // The unreadable trial still keeps its column in the table.
    EXPECT_EQ(TrialHeaders(probe).size(), c.trials.size()) << "its column stays";
    // Below the table, as wide as it.
    const QRect table(probe.table()->mapTo(manager, QPoint()), probe.table()->size());
    const QRect line(unreadable->mapTo(manager, QPoint()), unreadable->size());
    EXPECT_GT(line.top(), table.bottom());
    EXPECT_EQ(line.left(), table.left());
    EXPECT_EQ(line.width(), table.width());
}

TEST_P(ResultWindowTest, DeleteWithoutAWholeColumnAsksForOne)
{
    const auto window = Open(GetParam().kind);
    ScopedPromptResponder prompts;
    ButtonWithText(*window->Manager(), "Delete")->click();
    EXPECT_EQ(prompts.askedTexts(), QStringList({"Select the test column in list to delete"}));
    // With no whole column selected, Delete only prompts: every trial still has its curve.
    EXPECT_EQ(CurveNames(*window->Manager()->Views().first()).size(), GetParam().trials.size());
}

TEST_P(ResultWindowTest, ExportAppendsTheKindsTableToTheChosenFile)
{
    const KindCase& c = GetParam();
    const auto window = Open(c.kind);
    const QString path = GetAppPath() + "/export.csv";
    ScopedPromptResponder prompts;
    // The queued answer accepts the save-file prompt with this path, so the export writes there
    // without a dialog.
    prompts.queue({true, path});
    ButtonWithText(*window->Manager(), "Export")->click();
    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(prompts.asked().first().kind, Prompt::Kind::SaveFile);
    // The export separates its rows with CRLF.
    const QStringList lines = QString::fromUtf8(ReadBytes(path)).split("\r\n");
    QVector<XML_INFO> trials;
    ReadResultXmlFolder(Folder(Fixture::FullVisit, c.folder), trials, QString());
    ASSERT_EQ(trials.size(), c.trials.size());
    // One row per trial, starting with its time of day, the first with the kind's values.
    for (const XML_INFO& trial : trials) {
        // Rows are matched by the last eight characters of the test time, the time of day,
        // followed by a comma. Each trial must have exactly one row.
        const QStringList rows = lines.filter(QRegularExpression("^" + trial.testTime.right(8) + ","));
        EXPECT_EQ(rows.size(), 1) << trial.testTime.toStdString();
        // Comparing addresses picks out the first trial that was read back.
        if (&trial == &trials.first()) {
            EXPECT_TRUE(rows.value(0).contains("," + c.firstValue + ",")) << rows.value(0).toStdString();
        }
    }
}

TEST_P(ResultWindowTest, ConclusionOpensTheEditorOfTheVisitInFocus)
{
    const auto window = Open(GetParam().kind);
    // The responder takes the place of the dialog's exec and returns 0 at once. It checks that the
    // editor opens as a top-level window with no parent.
    ScopedDialogResponder dialogs([](QDialog& dialog) {
        EXPECT_NE(qobject_cast<MainReportConclusionDlg*>(&dialog), nullptr);
        EXPECT_EQ(dialog.parentWidget(), nullptr);
        return 0;
    });
    ButtonWithText(*window->Manager(), "Conclusion")->click();
    EXPECT_EQ(dialogs.ran(), QStringList({"MainReportConclusionDlg"}));
}

TEST_P(ResultWindowTest, CloseClosesTheManagerAndTheWindow)
{
    const auto window = Open(GetParam().kind);
    window->show();
    ASSERT_TRUE(window->isVisible());
    // The spy counts destructions, so a zero count proves that Close hides the manager without
    // deleting it.
    QSignalSpy destroyed(window->Manager(), &QObject::destroyed);
    ButtonWithText(*window->Manager(), "Close")->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->Manager()->isVisible());
    // The window was shown, so isHidden being true means the manager was hidden itself, not just
    // because its parent was.
    EXPECT_TRUE(window->Manager()->isHidden()) << "the manager itself is closed too";
    EXPECT_EQ(window->result(), QDialog::Rejected);
    EXPECT_EQ(destroyed.count(), 0) << "nothing pretends the manager is gone";
}

// "Test" with today's visit card: the real-time test of the kind on today's
// folder, parented to the manager, with today's visit in focus.
TEST_P(ResultWindowTest, NewTestRunsTheKindsTestOnTodaysFolder)
{
    const KindCase& c = GetParam();
    // Today's visit is added with 175 cm and 74 kg. The fixture shows the full visit first, not
    // today's.
    AddVisit(Fixture::Id, Fixture::Today, "V2", 175, 74);
    const auto window = Open(c.kind);
    ResultManager* manager = window->Manager();
    QList<QVariantMap> runs;
    ScopedDialogResponder dialogs([&](QDialog& dialog) {
        auto* test = qobject_cast<RealTimeDlg*>(&dialog);
        EXPECT_NE(test, nullptr);
        if (test) {
            // The values are captured while the dialog would run, so they are the focus and
            // measures in effect during the test.
            runs.append({{"folder", test->CaseDateFolder()}, {"kind", test->TestKind()},
                         {"medication", test->Medication()}, {"parent", dialog.parentWidget() == manager},
                         {"focus", CurrentCase.visitDate}, {"age", CurrentCase.age}, {"weight", CurrentCase.weight}});
            // This writes a test as the dialog would save one, so the window has a new date to
            // refill its combo with.
            SaveTestLikeTheDialog(test->CaseDateFolder(), c.folder, c.testCode, "new");
        }
        return 0;
    });
    manager->NewTest();
    EXPECT_EQ(dialogs.ran(), QStringList({"RealTimeDlg"}));
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0]["folder"].toString(), VisitFolderPath(Fixture::Id, Fixture::Today));
    EXPECT_EQ(runs[0]["kind"].toInt(), c.testCode);
    EXPECT_EQ(runs[0]["medication"].toInt(), 16);
    EXPECT_TRUE(runs[0]["parent"].toBool());
    // The test ran with today's visit in focus, not the one shown.
    EXPECT_EQ(runs[0]["focus"].toString(), Fixture::Today);
    EXPECT_EQ(runs[0]["age"].toInt(), 44);
    EXPECT_EQ(runs[0]["weight"].toInt(), 74);
    // The saved test's date is new: the refilled combo shows it, newest first.
    EXPECT_FALSE(CaseDataChanged);
    EXPECT_EQ(Dates(*manager->DateCombo()), QStringList{Fixture::Today} + c.dates);
    EXPECT_EQ(manager->ShownDate(), Fixture::Today);
    EXPECT_EQ(CurveNames(*manager->Views().first()), QStringList({"new"}));
}

// Each instance is named by its manager, for example ManageFVC.
INSTANTIATE_TEST_SUITE_P(Kinds, ResultWindowTest, ::testing::ValuesIn(Kinds),
                         [](const auto& info) { return std::string(info.param.manager); });

TEST_F(CaseViewsTest, AnyOtherKindLeavesTheWindowEmpty)
{
    // None of these codes is in Kinds. The window gets no manager and no child widgets at all.
    for (int kind : {0, 3, 16, -1}) {
        const auto window = Open(kind);
        EXPECT_EQ(window->Manager(), nullptr) << kind;
        EXPECT_TRUE(window->findChildren<QWidget*>().isEmpty()) << kind;
    }
}

TEST_F(CaseViewsTest, NewTestWithoutAVisitTodayAsksForTheVisitCardFirst)
{
    // VC, a kind that shows Test. The fixture patient has no visit today.
    const auto window = Open(2);
    ResultManager* manager = window->Manager();
    QString cardName;
    bool saveCard = false;
    // In the first run the card is closed unsaved, so no test follows. In the second run the
    // height and weight are filled in and saved, and the test dialog opens after it.
    ScopedDialogResponder dialogs([&](QDialog& dialog) {
        if (qobject_cast<VisitDlg*>(&dialog)) {
            EXPECT_EQ(dialog.parentWidget(), nullptr);
            cardName = dialog.findChild<QGroupBox*>()->title();
            if (saveCard) {
                dialog.findChild<QLineEdit*>("height")->setText("175");
                dialog.findChild<QLineEdit*>("weight")->setText("74");
                ButtonWithText(dialog, "Save")->click();
            }
        }
        return 0;
    });
    ScopedPromptResponder prompts;
    manager->NewTest();
    EXPECT_EQ(dialogs.ran(), QStringList({"VisitDlg"})) << "closed without a visit: no test";
    EXPECT_TRUE(cardName.contains("Zhang")) << cardName.toStdString();

    saveCard = true;
    manager->NewTest();
    EXPECT_EQ(dialogs.ran(), QStringList({"VisitDlg", "VisitDlg", "RealTimeDlg"}));
    EXPECT_TRUE(HasVisitToday(Fixture::Id));
    // Nothing was saved: the dates stay as they were.
    EXPECT_EQ(Dates(*manager->DateCombo()), QStringList({Fixture::FullVisit}));
    EXPECT_EQ(manager->ShownDate(), Fixture::FullVisit);
}

TEST_F(CaseViewsTest, NewTestForAPatientWhoseIdNamesNoFolderMakesNothing)
{
    for (const QString& id : CraftedPatientIds()) {
        AddPatient(id, "Crafted");
        AddVisit(id, Fixture::Today);
        CurrentCase.baseId = id;
        CurrentCase.name = "Crafted";
        CurrentCase.visitDate = Fixture::Today;
        // A listing of the entries around the data folder, compared after each id to prove that no
        // file or folder was made.
        const QStringList before = EntriesAroundTheDataFolder();
        for (int kind : {1, 2, 4, 8}) {
            const auto window = Open(kind);
            ScopedPromptResponder prompts;
            // This responder only records dialogs; for these ids none may open.
            ScopedDialogResponder dialogs;
            window->Manager()->NewTest();
            EXPECT_EQ(prompts.askedTexts(),
                      QStringList({"This patient's record cannot be used: its id is not a valid folder name."}))
                << Printable(id) << " kind " << kind;
            EXPECT_TRUE(dialogs.ran().isEmpty()) << Printable(id) << " kind " << kind;
        }
        EXPECT_EQ(EntriesAroundTheDataFolder(), before) << Printable(id);
    }
}

TEST_F(CaseViewsTest, NewTestWithoutASavedTestKeepsTheDatesAndTheChoice)
{
    AddVisit(Fixture::Id, Fixture::Today, "V2", 175, 74);
    CurrentCase.visitDate = Fixture::FileVisit;
    const auto window = Open(1);
    ResultManager* manager = window->Manager();
    // The test dialog closes without saving a test.
    ScopedDialogResponder dialogs;  // closed without a test
    manager->NewTest();
    EXPECT_EQ(dialogs.ran(), QStringList({"RealTimeDlg"}));
    EXPECT_EQ(manager->ShownDate(), Fixture::FileVisit) << "the combo is refilled only after a saved test";
    // The three FVC dates are still there; today's visit is not added.
    EXPECT_EQ(manager->DateCombo()->count(), 3);
}

TEST_F(CaseViewsTest, SingleChartWindowsKeepTheirViewAndLegendSizes)
{
    for (int kind : {2, 4, 8}) {
        const auto window = Open(kind);
        ResultManager* manager = window->Manager();
        EXPECT_EQ(manager->Views().first()->minimumHeight(), 300) << kind;
        auto* legend = manager->findChild<ColorWidget*>();
        ASSERT_NE(legend, nullptr) << kind;
        EXPECT_EQ(legend->minimumWidth(), 400) << kind;
        EXPECT_EQ(legend->maximumWidth(), 400) << kind;
    }
}

// ---- The FVC window --------------------------------------------------------

TEST_F(CaseViewsTest, FvcGradingBoxAndColourBarKeepTheirShape)
{
    const auto window = Open(1);
    auto* manager = qobject_cast<ManageFVC*>(window->Manager());
    ASSERT_NE(manager, nullptr);
    auto* grading = qobject_cast<QGroupBox*>(manager->RepeatBox()->parentWidget());
    ASSERT_NE(grading, nullptr);
    EXPECT_EQ(grading->title(), "Test qulity");
    // At least 200 high, as high as the chart beside it: the texts show whole.
    EXPECT_EQ(grading->minimumHeight(), 200);
    // Bars that close up into one.
    EXPECT_EQ(manager->ColourBar()->text(), QString(25, '|'));
    EXPECT_EQ(manager->ColourBar()->font().letterSpacingType(), QFont::PercentageSpacing);
    EXPECT_EQ(manager->ColourBar()->font().letterSpacing(), 12.0);
}

// A curve deleted in a view of a date other than the newest: the refilled
// dates keep that date chosen, with its new count.
TEST_F(CaseViewsTest, FvcCurveDeletedInAViewKeepsTheChosenDate)
{
    const auto window = Open(1);
    ResultManager* manager = window->Manager();
    QComboBox* combo = manager->DateCombo();
    // Item texts begin with their date, so MatchStartsWith finds the item of an older date.
    combo->setCurrentIndex(combo->findText(Fixture::FileVisit, Qt::MatchStartsWith));
    ASSERT_EQ(manager->ShownDate(), Fixture::FileVisit);
    manager->Views().last()->DeleteLine(QStringLiteral("f1"));
    EXPECT_FALSE(QFile::exists(Folder(Fixture::FileVisit, "fvc/pre/f1.dt")));
    EXPECT_EQ(manager->ShownDate(), Fixture::FileVisit);
    // The file visit had f1 and f2. With f1 deleted, its count becomes 1.
    EXPECT_TRUE(combo->currentText().contains("  1FVC-Pre")) << combo->currentText().toStdString();
    for (DrawWidget* view : manager->Views())
        EXPECT_EQ(CurveNames(*view), QStringList({"f2"}));
    TableProbe probe(*manager->Table());
    EXPECT_EQ(TrialHeaders(probe).size(), 1);
}

TEST_F(CaseViewsTest, FvcAfterMedicationShowsTheAfterFoldersAndColumns)
{
    CurrentCase.medication = 32;
    // Today's visit has no results after medication, so it is not listed.
    AddVisit(Fixture::Id, Fixture::Today, "V2", 175, 74);
    const auto window = Open(1);
    auto* manager = qobject_cast<ManageFVC*>(window->Manager());
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->Medication(), 32);
    EXPECT_EQ(Dates(*manager->DateCombo()), QStringList({Fixture::FullVisit})) << "only dates after medication";
    EXPECT_TRUE(manager->DateCombo()->currentText().contains("3FVC-After"));
    for (DrawWidget* view : manager->Views())
        EXPECT_EQ(CurveNames(*view), QStringList({"a2", "a1", "a3"}));
    TableProbe probe(*manager->Table());
    // After medication, three comparison columns follow %Predict, and every trial column is headed
    // "trial".
    EXPECT_EQ(probe.visibleHeaders(), QStringList({"Param", "Unit", "Predict", "Best", "%Predict", "Best*",
                                                   "%Predict*", "%Change", "trial", "trial", "trial"}));
    EXPECT_EQ(TrialHeaders(probe).size(), 3);

    int medication = 0;
    ScopedDialogResponder dialogs([&medication](QDialog& dialog) {
        if (auto* test = qobject_cast<RealTimeDlg*>(&dialog))
            medication = test->Medication();
        return 0;
    });
    manager->NewTest();
    // A test started from this window is also stored after medication.
    EXPECT_EQ(medication, 32) << "the new test is stored after medication";
}

TEST_F(CaseViewsTest, FvcWindowWritesTheShownDatesHeightAndWeight)
{
    full->removeResult("fvc/pre", "p1");  // nothing changes while the visit card is there
    // A 2022 visit with one FVC test whose .xml is then removed, so that date has neither a visit
    // card nor a result file that can be read.
    VisitFixture(VisitFolderPath(Fixture::Id, "2022-01-10")).addTest("fvc/pre", DEVICE_KIND_FVC, "c1",
                                                                      "2022-01-10 09:00:00", {}, true);
    QFile::remove(Folder("2022-01-10", "fvc/pre/c1.xml"));
    const struct {
        QString date;
        qint16 height;
        qint16 weight;
        bool trials;  // result files the table grades
    } cases[] = {{Fixture::FileVisit, 174, 73, true},  // no card: the first result file
                 {Fixture::FullVisit, 175, 75, true},  // the visit card
                 {Fixture::OldVisit, 176, 77, true},
                 {"2022-01-10", 0, 0, false}};         // neither
    const auto window = Open(1);
    QComboBox* combo = window->Manager()->DateCombo();
    for (const auto& c : cases) {
        // Both measures are set to -1 before each choice, so a written 0 can be told apart from
        // nothing written.
        CurrentCase.height = -1;
        CurrentCase.weight = -1;
        const QString values = ReportValuesPath(VisitFolderPath(Fixture::Id, c.date));
        QFile::remove(values);
        combo->setCurrentIndex(combo->findText(c.date, Qt::MatchStartsWith));
        EXPECT_EQ(window->Manager()->ShownDate(), c.date);
        EXPECT_EQ(CurrentCase.height, c.height) << c.date.toStdString();
        EXPECT_EQ(CurrentCase.weight, c.weight) << c.date.toStdString();
        // Report values are written only for a date whose trials the table can grade.
        EXPECT_EQ(QFile::exists(values), c.trials) << "a date chosen in the window writes its report values";
    }
}

// The older visits fall before the patient's birthday in 2024: a window that
// shows one of them takes the age on that day, as the case page does.
class VisitAgeTest : public CaseViewsTest {
protected:
    void SetUp() override
    {
        CaseViewsTest::SetUp();
        VisitFixture older(VisitFolderPath(Fixture::Id, Fixture::FileVisit));
        older.setMeasures(174, 73);
        // Each kind gets a test on the file visit, so every window can show that older date.
        older.addTest("vc/pre", DEVICE_KIND_VC, "w1", "2024-03-11 11:00:00", {{Slot::VC, "3.80"}});
        older.addTest("mvv/pre", DEVICE_KIND_MVV, "k1", "2024-03-11 11:10:00", {{Slot::MVV, "110.00"}});
        older.addTest("mv/pre", DEVICE_KIND_MV, "j1", "2024-03-11 11:20:00", {{Slot::MV, "9.00"}});

        // The case page on the older visit, then back on the full one, as the
        // user has it when a window opens.
        page = std::make_unique<CaseManagerWidget>(nullptr);
        // While the page is on the older visit, its predicted value for each row is recorded for
        // comparison.
        page->ReciveSelectCase(Patient());
        ChooseOnPage(Fixture::FileVisit);
        olderFocus = CurrentCase;
        TableProbe probe(*page->Table());
        for (const QString& row : Rows)
            pagePredicted[row] = probe.cell(probe.column(0).indexOf(row), ColPredict);
        // Going back to the full visit means every window opens at age 44 and must itself change
        // to 43.
        ChooseOnPage(Fixture::FullVisit);
    }

    void ChooseOnPage(const QString& date)
    {
        QComboBox* combo = page->VisitCombo();
        combo->setCurrentIndex(combo->findText(date, Qt::MatchStartsWith));
        ASSERT_EQ(CurrentCase.visitDate, date);
    }

    static void ChooseInWindow(ResultManage& window, const QString& date)
    {
        QComboBox* combo = window.Manager()->DateCombo();
        combo->setCurrentIndex(combo->findText(date, Qt::MatchStartsWith));
        ASSERT_EQ(window.Manager()->ShownDate(), date);
    }

    // Row names in the order of kinds 1, 2, 4 and 8.
    const QStringList Rows = {"FVC", "VC", "MVV", "MV"};
    std::unique_ptr<CaseManagerWidget> page;
    CASE_INFO olderFocus;
    QMap<QString, QString> pagePredicted;
};

TEST_F(VisitAgeTest, EveryWindowShowsAndStoresTheValuesOfTheAgeOnTheDateItShows)
{
    ASSERT_EQ(olderFocus.age, 43);
    ASSERT_EQ(CurrentCase.age, 44);
    // The page's prediction: a man of 43 years, 174 cm and 73 kg.
    MY_PREDIENTPARAM at43;
    // The prediction is computed independently, to confirm that the page's value is that of age
    // 43.
    GetPredictedValues(PredictionPatient(olderFocus), at43);
    ASSERT_EQ(pagePredicted["FVC"], QString::number(at43.fvc, 'f', 2));
    const QString values = ReportValuesPath(VisitFolderPath(Fixture::Id, Fixture::FileVisit));
    for (int kind : {1, 2, 4, 8}) {
        // Kind 1 maps to FVC, 2 to VC, 4 to MVV and 8 to MV.
        const QString row = Rows.at(kind == 1 ? 0 : kind == 2 ? 1 : kind == 4 ? 2 : 3);
        // The file is removed so that the next read finds the file written by this window.
        QFile::remove(values);
        const auto window = Open(kind);
        ChooseInWindow(*window, Fixture::FileVisit);
        EXPECT_EQ(CurrentCase.visitDate, Fixture::FileVisit) << row.toStdString();
        EXPECT_EQ(CurrentCase.age, 43) << row.toStdString();
        EXPECT_EQ(CurrentCase.height, 174) << row.toStdString();
        EXPECT_EQ(CurrentCase.weight, 73) << row.toStdString();
        TableProbe probe(*window->Manager()->Table());
        EXPECT_EQ(probe.cell(probe.column(0).indexOf(row), ColPredict), pagePredicted[row]) << row.toStdString();
        EXPECT_EQ(IniFile(values).readText("Pred./" + row), pagePredicted[row]) << row.toStdString();
        ChooseInWindow(*window, Fixture::FullVisit);
        // Choosing the full visit again brings the age back to 44, so the age follows the shown
        // date both ways.
        EXPECT_EQ(CurrentCase.age, 44) << row.toStdString();
    }
}

TEST_F(VisitAgeTest, TheExportOfAnOlderDateNamesTheAgeOnThatDay)
{
    const auto window = Open(1);
    ChooseInWindow(*window, Fixture::FileVisit);
    const QString path = GetAppPath() + "/export.csv";
    ScopedPromptResponder prompts;
    prompts.queue({true, path});
    ButtonWithText(*window->Manager(), "Export")->click();
    const QStringList lines = QString::fromUtf8(ReadBytes(path)).split("\r\n");
    ASSERT_GE(lines.size(), 2);
    // The second row of the export names the age on the older date, 43, with that visit's height,
    // weight and date.
    EXPECT_EQ(lines[1], "\"Zhang & Wei\",Male,43,174,73,ECCS(ECSC)," + Fixture::FileVisit + ",");
}

TEST_F(VisitAgeTest, TheConclusionOfAWindowIsThatOfTheDateItShows)
{
    const auto window = Open(1);
    ChooseInWindow(*window, Fixture::FileVisit);
    QString interpreted;
    // Inside the responder the focus is the date shown, so the interpretation is taken for that
    // visit.
    ScopedDialogResponder dialogs([&](QDialog&) {
        EXPECT_EQ(CurrentCase.visitDate, Fixture::FileVisit);
        interpreted = AutoDiagnosis();
        return 0;
    });
    ButtonWithText(*window->Manager(), "Conclusion")->click();
    ASSERT_EQ(dialogs.ran(), QStringList({"MainReportConclusionDlg"}));
    const QString values = ReportValuesPath(VisitFolderPath(Fixture::Id, Fixture::FileVisit));
    PARAM_VALUES predicted, best, percent;
    ReadPrintIniGroup(values, "Pred.", predicted);
    ReadPrintIniGroup(values, "Best", best);
    ReadPrintIniGroup(values, "%Pred.", percent);
    EXPECT_EQ(predicted[Slot::FVC], pagePredicted["FVC"]) << "the values of the age on that day";
    EXPECT_FALSE(interpreted.isEmpty());
    // The interpretation must match the one built from that date's stored report values.
    EXPECT_EQ(interpreted, InterpretReportValues(predicted, best, percent));
}

// Closed, a window leaves the case page's visit in focus.
TEST_F(VisitAgeTest, TheFocusReturnsToThePagesVisitWhenAWindowCloses)
{
    const CASE_INFO pageFocus = CurrentCase;
    for (int kind : {1, 2}) {
        // The window is moved to the older date, which sets the age to 43. The checks after it
        // then prove that closing restores the page's focus.
        ScopedDialogResponder dialogs([](QDialog& dialog) {
            auto* results = qobject_cast<ResultManage*>(&dialog);
            if (results)
                ChooseInWindow(*results, Fixture::FileVisit);
            EXPECT_EQ(CurrentCase.age, 43);
            return 0;
        });
        RunResultWindow(kind);
        EXPECT_EQ(dialogs.ran().size(), 1);
        EXPECT_EQ(CurrentCase.visitDate, pageFocus.visitDate) << kind;
        EXPECT_EQ(CurrentCase.age, pageFocus.age) << kind;
        EXPECT_EQ(CurrentCase.height, pageFocus.height) << kind;
        EXPECT_EQ(CurrentCase.weight, pageFocus.weight) << kind;
    }
}

TEST_F(CaseViewsTest, FvcWindowOfAPatientWithoutTestsHasNoMeasures)
{
    AddPatient("000000002", "Li Na");
    CurrentCase.baseId = "000000002";
    CurrentCase.visitDate = "--";
    const auto window = Open(1);
    // With no tests, the combo lists only "--", and the window shows that as its date.
    EXPECT_EQ(ItemTexts(*window->Manager()->DateCombo()), QStringList({"--"}));
    EXPECT_EQ(window->Manager()->ShownDate(), "--");
    EXPECT_EQ(CurrentCase.height, 0);
    EXPECT_EQ(CurrentCase.weight, 0);
    EXPECT_EQ(TableProbe(*window->Manager()->Table()).visibleRowNames(), QStringList());
}

TEST_F(CaseViewsTest, ClickingAnFvcCurveSelectsItsColumnGradesItAndColoursTheBar)
{
    UseRecordedCurves();
    const auto window = Open(1);
    auto* manager = qobject_cast<ManageFVC*>(window->Manager());
    window->resize(1280, 800);
    window->show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(manager->RepeatBox()->toPlainText().isEmpty()) << "graded as the table was built";
    // Not tall and narrow, which would cut a whole expiration off the flow-volume chart.
    const DrawWidget* flowVolume = manager->Views().first();
    // The flow-volume view keeps a height of about three quarters of its width, within 2 pixels.
    EXPECT_NEAR(flowVolume->height(), flowVolume->width() * 0.75, 2);
    // TrialColumn leaves p1 selected. The selection and the quality box are then cleared, so the
    // clicks below must fill them again.
    const int columnOfP1 = TrialColumn(*manager->Table(), "p1");
    manager->Table()->findChild<QTableView*>()->clearSelection();
    manager->QualityBox()->clear();

    // Ranking p3, p2 (ignored), p1: p1 is drawn in the second colour.
    for (DrawWidget* view : manager->Views()) {
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, PointOnCurve(*view, "p1"));
        const QModelIndexList columns =
            manager->Table()->findChild<QTableView*>()->selectionModel()->selectedColumns();
        ASSERT_EQ(columns.size(), 1);
        EXPECT_EQ(columns.first().column(), columnOfP1);
        EXPECT_FALSE(manager->QualityBox()->toPlainText().isEmpty());
        // Both the active and the inactive colours are checked, so the bar keeps p1's colour when
        // the window loses focus.
        EXPECT_EQ(manager->ColourBar()->palette().color(QPalette::Active, QPalette::WindowText), CurveColors[1]);
        EXPECT_EQ(manager->ColourBar()->palette().color(QPalette::Inactive, QPalette::WindowText), CurveColors[1]);
        manager->GetThickLineColor(Qt::black);
        // The box is cleared before the next view, so that view's click has to fill it again.
        manager->QualityBox()->clear();
    }
}

}  // namespace
