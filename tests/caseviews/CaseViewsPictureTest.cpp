// Pictures of the case page, the result windows, the review panes and the
// conclusion editor on the fixture patient with recorded curves; the windows
// as a laptop's 1366 x 768 screen shows them.
#include "CaseFixture.h"

#include "app/AppPaths.h"
#include "app/AppSettings.h"
#include "app/CaseInfo.h"
#include "app/IniFile.h"
#include "app/InterfaceLanguage.h"
#include "app/MainWindow.h"
#include "curves/ColorWidget.h"
#include "curves/DrawWidget.h"
#include "patients/CaseManagerWidget.h"
#include "patients/ManageWidget.h"
#include "patients/PatientListModel.h"
#include "reports/MainReportConclusionDlg.h"
#include "review/ManageFVC.h"
#include "review/ParamList.h"
#include "review/ResultManage.h"
#include "review/ReviewChartWidget.h"
#include "review/ReviewFVCWidget.h"
#include "tests/support/LaptopScreen.h"
#include "tests/support/Screens.h"
#include "tests/support/SyntheticCurves.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QScrollBar>
#include <QFontMetricsF>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleFactory>
#include <QTableView>
#include <QTextEdit>
#include <QtTest/QTest>

#include <algorithm>

namespace {

class CaseViewsPictureTest : public CaseViewsTest {
protected:
    void SetUp() override
    {
        CaseViewsTest::SetUp();
        UseRecordedCurves();
    }

    // Laid out at the size, painted, saved; the path is not empty.
    static void Save(QWidget& widget, const QSize& size, const QString& name)
    {
        widget.setWindowState(Qt::WindowNoState);
        widget.resize(size);
        widget.show();
        QCoreApplication::processEvents();
        EXPECT_FALSE(SaveScreen(&widget, name).isEmpty()) << name.toStdString();
    }

    static CaseManagerWidget* Page(const MainWindow& window)
    {
        return qobject_cast<CaseManagerWidget*>(window.centralWidget());
    }
    static QTableView* Patients(const CaseManagerWidget& page)
    {
        return page.PatientList()->findChild<QTableView*>("patients");
    }

    // Shows the main window at size until its list has chosen a patient, then
    // clicks the list's first row.
    static void ShowChoosingTheFirstPatient(MainWindow& window, const QSize& size)
    {
        CaseManagerWidget* page = Page(window);
        ASSERT_NE(page, nullptr);
        QSignalSpy chosen(page, &CaseManagerWidget::SendSelectCase);
        // The rows come first, their names gauged after them.
        QSignalSpy loaded(page->PatientList(), &ManageWidget::ListLoaded);
        window.setWindowState(Qt::WindowNoState);
        window.resize(size);
        window.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !chosen.isEmpty() && !loaded.isEmpty(); }, 5000));
        QTableView* patients = Patients(*page);
        page->PatientList()->RowClicked(patients->model()->index(0, 0));
        patients->selectRow(0);
    }
};

TEST_F(CaseViewsPictureTest, CasePageOfAPatientWithSeveralVisits)
{
    AddPatient("000000002", "Li Na", "1990-03-04", 1, 4);
    AddPatient("000000003", "Wang Fang", "1975-11-23", 1, 2);
    AddPatient("000000004", "Chen Jun", "2001-07-01", 0, 2);
    CaseManagerWidget page(nullptr);
    page.MedicationCombo()->setCurrentIndex(ShowBoth);
    // The list's first load, once it is shown, chooses its last row; then the
    // user clicks the first.
    page.show();
    ASSERT_TRUE(QTest::qWaitFor([] { return CurrentCase.baseId == "000000004"; }, 5000));
    auto* patients = page.PatientList()->findChild<QTableView*>("patients");
    page.PatientList()->RowClicked(patients->model()->index(0, 0));
    patients->selectRow(0);
    EXPECT_EQ(page.VisitCombo()->count(), 3);
    Save(page, QSize(1366, 700), "case-page");
}

// The main window maximised on a 1366 x 768 laptop: nothing reaches beyond
// it or is drawn smaller than its text, the patient list shows every name and
// nation whole, the table every value, and each flow-volume view the whole
// loop of a tall patient's 5.6-litre expiration with the curve's time clear of
// the "More" link.
TEST_F(CaseViewsPictureTest, MainWindowOnALaptopScreen)
{
    AddPatient("000000002", "Margaret Thompson", "1990-03-04", 1, 8);
    AddPatient("000000003", "Wang Fang", "1975-11-23", 1, 2);
    const QVector<CURVE_POINT> tallLoop = SyntheticFvc(5.6, 0.6, 8);
    full->writeCurve("fvc/pre", "p1", tallLoop);
    full->writeCurve("fvc/after", "a1", tallLoop);
    const float loopEnd = std::max_element(tallLoop.cbegin(), tallLoop.cend(), [](const auto& a, const auto& b) {
                              return a.volume < b.volume;
                          })->volume;

    MainWindow window;
    ASSERT_NO_FATAL_FAILURE(ShowChoosingTheFirstPatient(window, laptop::MaximisedInside()));
    CaseManagerWidget* page = Page(window);
    QTableView* patients = Patients(*page);
    ASSERT_EQ(page->VisitCombo()->currentText().left(10), Fixture::FullVisit);
    laptop::Settle();  // the list's rows arrived after the first layout

    const char* names[] = {"laptop-main-window-pre", "laptop-main-window-after", "laptop-main-window-both"};
    for (const int shown : {ShowBefore, ShowAfter, ShowBoth}) {
        page->MedicationCombo()->setCurrentIndex(shown);
        QCoreApplication::processEvents();
        const char* name = names[shown];
        EXPECT_FALSE(SaveScreen(&window, name).isEmpty()) << name;
        EXPECT_EQ(window.size(), laptop::MaximisedInside()) << name;
        const QSize least = window.minimumSize().expandedTo(window.minimumSizeHint());
        EXPECT_TRUE(least.width() <= laptop::MaximisedInside().width() && least.height() <= laptop::MaximisedInside().height())
            << name << " needs " << least.width() << "x" << least.height();
        EXPECT_EQ(laptop::CutItems(window), QStringList()) << name;
        EXPECT_EQ(laptop::CutCells(*patients), QStringList()) << name;
        EXPECT_EQ(laptop::CutCells(*page->Table()->findChild<QTableView*>()), QStringList()) << name;
        auto* legend = page->findChild<ColorWidget*>();
        EXPECT_GE(legend->width(), legend->WholeTextWidth()) << name;
        for (DrawWidget* view : {page->FvcPane()->BeforeView(), page->FvcPane()->AfterView()}) {
            if (!view->isVisible())
                continue;
            const PLOT_INFO& plot = view->PlotInfo();
            EXPECT_LE(plot.originX + loopEnd * plot.xScale, plot.plotRect.right()) << name;
            EXPECT_GE(plot.plotRect.height(), 100) << name;
            // The best curve's time, in 13-point italics at the plot's top
            // left, ends before the words of the "More" link centred in its box.
            QFont italic = view->font();
            italic.setItalic(true);
            italic.setPointSize(13);
            ASSERT_FALSE(view->CurveLabel().isEmpty()) << name;
            const double timeEnd = plot.plotRect.left() + QFontMetricsF(italic).horizontalAdvance(view->CurveLabel());
            const QFontMetricsF linkFont(view->font());
            const QString link = view == page->FvcPane()->BeforeView() ? " More-pre " : " More-after ";
            const double linkStart = view->MoreRect().center().x() - linkFont.horizontalAdvance(link) / 2
                                     + linkFont.horizontalAdvance(' ');
            EXPECT_LE(timeEnd, linkStart) << name;
        }
    }
}

// The program started in a language from its settings, as a user starts it;
// English again afterwards.
class ProgramLanguage {
public:
    explicit ProgramLanguage(int language) { IniFile(SettingsFilePath()).setValue("interface/language", language); }
    ~ProgramLanguage()
    {
        IniFile(SettingsFilePath()).setValue("interface/language", 0);
        InstallInterfaceTranslation(0);
        InstallContextMenuTranslation("English");
    }
    ProgramLanguage(const ProgramLanguage&) = delete;
    ProgramLanguage& operator=(const ProgramLanguage&) = delete;
};

// The main window maximised on a laptop and restored at 900 x 600, in both
// languages, on a visit of every kind whose curves carry their temperature:
// nothing is cut; the patient list keeps each id and whole name in view (the
// parameter table scrolls instead); the visit's kinds read whole in the combo
// or in its list; each curve's time and temperature stay clear of the "More"
// link.
TEST_F(CaseViewsPictureTest, MainWindowAtEachSizeInBothLanguages)
{
    AddPatient("000000002", "Holdout Normal", "1990-03-04", 1, 8);
    AddPatient("000000003", "Margaret Thompson", "1975-11-23", 1, 0);
    AddPatient("000000004", QString::fromUtf8("欧阳娜娜"), "1988-07-01", 1, 2);
    full->setTemperature(22);
    AddFullVisit(*full);
    UseRecordedCurves();
    // More dates than the visit list shows at once: it scrolls.
    for (int month = 1; month <= 10; ++month) {
        const QString date = QDate(2022, month, 3).toString("yyyy-MM-dd");
        VisitFixture(VisitFolderPath(Fixture::Id, date)).addFvc("fvc/pre", "e1", date + " 09:00:00", "3.50", "2.80");
    }
    const QSize sizes[] = {laptop::MaximisedInside(), QSize(900, 600)};
    for (const QString& language : laptop::Languages()) {
        const ProgramLanguage started(language == "English" ? 0 : 1);
        for (const QSize& size : sizes) {
            const QString name = QStringLiteral("main-window-%1-%2x%3").arg(language).arg(size.width()).arg(size.height());
            SCOPED_TRACE(name.toStdString());
            MainWindow window;
            ASSERT_NO_FATAL_FAILURE(ShowChoosingTheFirstPatient(window, size));
            CaseManagerWidget* page = Page(window);
            QTableView* patients = Patients(*page);
            page->MedicationCombo()->setCurrentIndex(ShowBoth);
            laptop::Settle();
            ASSERT_EQ(page->VisitCombo()->currentText().left(10), Fixture::FullVisit);
            EXPECT_FALSE(SaveScreen(&window, name).isEmpty());
            EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"),
                      language == "English" ? QString("Look in:") : QString::fromUtf8("查找范围："))
                << "Qt's own texts in the language";
            EXPECT_EQ(window.size(), size);
            EXPECT_EQ(laptop::CutItems(window), QStringList());
            EXPECT_TRUE(laptop::ColumnsWhole(*patients, {PatientListModel::ColumnId, PatientListModel::ColumnName}));
            // The visits' list in this platform's style and in one whose list
            // scrolls past ten items, as on Windows.
            QComboBox* visits = page->VisitCombo();
            std::unique_ptr<QStyle> windowsStyle(QStyleFactory::create("Windows"));
            for (QStyle* style : {visits->style(), windowsStyle.get()}) {
                visits->setStyle(style);
                visits->showPopup();
                laptop::Settle();
                EXPECT_GE(visits->view()->viewport()->width(), visits->view()->sizeHintForColumn(0))
                    << visits->currentText().toStdString() << " " << style->objectName().toStdString();
                EXPECT_FALSE(SaveScreen(visits->view()->window(), name + "-visits-" + style->objectName()).isEmpty());
                visits->hidePopup();
            }
            visits->setStyle(nullptr);
            for (DrawWidget* view : {page->FvcPane()->BeforeView(), page->FvcPane()->AfterView()}) {
                ASSERT_TRUE(view->isVisible());
                ASSERT_TRUE(view->CurveLabel().contains(QString::fromUtf8("22\u00baC")));
                view->grab();
                EXPECT_FALSE(view->LabelRect().intersects(view->MoreRect()));
                EXPECT_TRUE(view->rect().contains(view->LabelRect()));
                EXPECT_TRUE(view->rect().contains(view->MoreRect()));
            }
        }
    }
}

// A 95-character name from an older database among more patients than the
// list shows at once: the main window maximised on a laptop, in both
// languages, still fits it with nothing cut and each "More" link in view; the
// name is elided with the whole name as its tip, and nothing on the page moves
// when its row scrolls out of view or back.
TEST_F(CaseViewsPictureTest, MainWindowOnALaptopScreenWithAnOverlongName)
{
    const QString overlong = QStringLiteral("Bartholomew Alexander Fitzgerald-Montgomery the Younger of "
                                            "Llanfairpwllgwyngyll in North Wales.");
    ASSERT_EQ(overlong.size(), 95);
    AddPatient(PatientIdText(2), overlong, "1990-03-04", 1, 8);
    for (int number = 3; number <= 60; ++number)
        AddPatient(PatientIdText(number), QStringLiteral("Patient %1").arg(number));

    for (const QString& language : laptop::Languages()) {
        const ProgramLanguage started(language == "English" ? 0 : 1);
        SCOPED_TRACE(language.toStdString());
        MainWindow window;
        ASSERT_NO_FATAL_FAILURE(ShowChoosingTheFirstPatient(window, laptop::MaximisedInside()));
        CaseManagerWidget* page = Page(window);
        QTableView* patients = Patients(*page);
        page->MedicationCombo()->setCurrentIndex(ShowBoth);
        laptop::Settle();

        const auto layout = [&] {
            QStringList places;
            for (const QWidget* widget : page->findChildren<QWidget*>()) {
                if (!widget->isVisible())
                    continue;
                const QPoint at = widget->mapTo(&window, QPoint(0, 0));
                places << QStringLiteral("%1 at %2,%3 %4x%5")
                              .arg(QLatin1String(widget->metaObject()->className()))
                              .arg(at.x())
                              .arg(at.y())
                              .arg(widget->width())
                              .arg(widget->height());
            }
            return places;
        };
        QScrollBar* scroll = patients->verticalScrollBar();
        ASSERT_GT(scroll->maximum(), 0) << "more patients than the list shows";
        const QModelIndex overlongName = patients->model()->index(1, PatientListModel::ColumnName);
        ASSERT_TRUE(patients->viewport()->rect().intersects(patients->visualRect(overlongName)));
        const QStringList shown = layout();
        for (const int at : {scroll->maximum(), scroll->minimum()}) {
            const QString name = QStringLiteral("laptop-main-window-overlong-name-%1%2")
                                     .arg(language, at == scroll->minimum() ? "" : "-scrolled");
            scroll->setValue(at);
            laptop::Settle();
            EXPECT_FALSE(SaveScreen(&window, name).isEmpty()) << name.toStdString();
            EXPECT_EQ(window.size(), laptop::MaximisedInside()) << name.toStdString();
            const QSize least = window.minimumSize().expandedTo(window.minimumSizeHint());
            EXPECT_TRUE(least.width() <= laptop::MaximisedInside().width() && least.height() <= laptop::MaximisedInside().height())
                << name.toStdString() << " needs " << least.width() << "x" << least.height();
            EXPECT_EQ(laptop::CutItems(window), QStringList()) << name.toStdString();
            EXPECT_TRUE(laptop::ColumnsWhole(*patients, {PatientListModel::ColumnId})) << name.toStdString();
            EXPECT_EQ(layout(), shown) << name.toStdString() << ": the page moved";
            for (DrawWidget* view : {page->FvcPane()->BeforeView(), page->FvcPane()->AfterView()}) {
                view->grab();
                EXPECT_TRUE(view->rect().contains(view->MoreRect())) << name.toStdString();
                EXPECT_TRUE(window.rect().contains(QRect(view->mapTo(&window, QPoint(0, 0)), view->size())))
                    << name.toStdString();
            }
        }
        EXPECT_EQ(overlongName.data(Qt::ToolTipRole).toString(), overlong);
        EXPECT_LT(patients->columnWidth(PatientListModel::ColumnName), patients->fontMetrics().horizontalAdvance(overlong))
            << "elided";
    }
}

// Each window maximised on a laptop's 1366 x 768 screen, in both languages:
// nothing cut, every column of the table whole.
TEST_F(CaseViewsPictureTest, ResultWindowOfEachKind)
{
    const struct {
        int kind;
        quint8 medication;
        const char* name;
    } windows[] = {{1, 16, "result-window-fvc-pre"},
                   {1, 32, "result-window-fvc-after"},
                   {2, 16, "result-window-vc"},
                   {4, 16, "result-window-mvv"},
                   {8, 16, "result-window-mv"}};
    for (const QString& language : laptop::Languages()) {
        const laptop::ScopedLanguage scoped(language);
        for (const auto& w : windows) {
            const QString name = QLatin1String(w.name) + (language == "English" ? QString() : "-" + language);
            SCOPED_TRACE(name.toStdString());
            CurrentCase.medication = w.medication;
            ResultManage window(char(w.kind), nullptr);
            EXPECT_TRUE(laptop::ShowMaximised(window));
            EXPECT_TRUE(laptop::ShowsWhole(window));
            EXPECT_TRUE(laptop::ColumnsWhole(*window.Manager()->Table()->findChild<QTableView*>()));
            EXPECT_FALSE(SaveScreen(&window, name).isEmpty());
            if (auto* fvc = qobject_cast<ManageFVC*>(window.Manager())) {
                // A chosen curve: its column, its quality and the bar in its colour.
                DrawWidget* view = fvc->Views().first();
                const QString chosen = CurveNames(*view).first();
                QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, PointOnCurve(*view, chosen));
                EXPECT_FALSE(fvc->QualityBox()->toPlainText().isEmpty());
                laptop::Settle();
                EXPECT_TRUE(laptop::ShowsWhole(window));
                EXPECT_FALSE(SaveScreen(&window, name + "-chosen").isEmpty());
            }
        }
    }
}

TEST_F(CaseViewsPictureTest, UnreadableTestFilesNamedInTheResultWindowAndOnTheCasePage)
{
    full->writeFile("fvc/pre", "p1.xml", QByteArray());
    full->writeFile("fvc/pre", "p3.dt", "not a curve");
    full->writeFile("vc/pre", "v1.xml", "<diagnosis><baseinfo>");
    CurrentCase.medication = 16;
    {
        ResultManage window(char(1), nullptr);
        Save(window, QSize(1366, 768), "result-window-fvc-unreadable");
    }
    CaseManagerWidget page(nullptr);
    QSignalSpy chosen(&page, &CaseManagerWidget::SendSelectCase);
    page.MedicationCombo()->setCurrentIndex(ShowBoth);
    page.show();
    ASSERT_TRUE(QTest::qWaitFor([&chosen] { return !chosen.isEmpty(); }, 5000));
    EXPECT_EQ(page.VisitCombo()->currentText().left(10), Fixture::FullVisit);
    Save(page, QSize(1366, 700), "case-page-unreadable");
}

TEST_F(CaseViewsPictureTest, ReviewPaneOfEachKind)
{
    ReviewFVCWidget fvc(nullptr);
    fvc.LoadCase();
    fvc.ChangeShow(ShowBoth);
    Save(fvc, QSize(520, 700), "review-pane-fvc");

    ReviewVCWidget vc(nullptr);
    ReviewMVVWidget mvv(nullptr);
    ReviewMVWidget mv(nullptr);
    const std::pair<ReviewChartWidget*, const char*> panes[] = {
        {&vc, "review-pane-vc"}, {&mvv, "review-pane-mvv"}, {&mv, "review-pane-mv"}};
    for (const auto& [pane, name] : panes) {
        pane->LoadCase();
        Save(*pane, QSize(520, 340), name);
        EXPECT_EQ(CurveNames(*pane->View()).size(), 2) << name;
    }
}

TEST_F(CaseViewsPictureTest, ConclusionEditor)
{
    MainReportConclusionDlg dialog(nullptr);
    dialog.Editor()->setPlainText("Mild obstructive ventilatory defect.\nBronchodilator response positive; repeat "
                                  "spirometry in three months.");
    Save(dialog, dialog.size(), "conclusion-editor");
}

// The longest conclusion the report holds shows whole in the editor, which
// fits a laptop's screen.
TEST_F(CaseViewsPictureTest, ConclusionEditorShowsTheLongestConclusionWhole)
{
    MainReportConclusionDlg dialog(nullptr);
    laptop::ShowAtOwnSize(dialog);
    EXPECT_TRUE(laptop::FitsWorkArea(dialog));
    EXPECT_TRUE(laptop::ShowsLongestTextWhole(dialog, *dialog.Editor(), QStringLiteral("Mild obstructive defect.")));
    EXPECT_FALSE(SaveScreen(&dialog, "conclusion-editor-longest").isEmpty());
}

}  // namespace
