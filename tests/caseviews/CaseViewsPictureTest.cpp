// Pictures of the case page, the result windows, the review panes and the
// conclusion editor on the fixture patient with recorded curves.
#include "CaseFixture.h"

#include "app/CaseInfo.h"
#include "curves/DrawWidget.h"
#include "patients/CaseManagerWidget.h"
#include "patients/ManageWidget.h"
#include "reports/MainReportConclusionDlg.h"
#include "review/ManageFVC.h"
#include "review/ResultManage.h"
#include "review/ReviewChartWidget.h"
#include "review/ReviewFVCWidget.h"
#include "tests/support/Screens.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QTableView>
#include <QTextEdit>
#include <QtTest/QTest>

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
    ASSERT_TRUE(QTest::qWaitFor([&page] { return CurrentCase.baseId == "000000004"; }, 5000));
    auto* patients = page.PatientList()->findChild<QTableView*>("patients");
    page.PatientList()->RowClicked(patients->model()->index(0, 0));
    patients->selectRow(0);
    EXPECT_EQ(page.VisitCombo()->count(), 3);
    Save(page, QSize(1366, 700), "case-page");
}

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
    for (const auto& w : windows) {
        CurrentCase.medication = w.medication;
        const char kind = char(w.kind);
        ResultManage window(kind, nullptr);
        Save(window, QSize(1366, 768), w.name);
        if (auto* fvc = qobject_cast<ManageFVC*>(window.Manager())) {
            // A chosen curve: its column, its quality and the bar in its colour.
            DrawWidget* view = fvc->Views().first();
            const QString chosen = CurveNames(*view).first();
            QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, PointOnCurve(*view, chosen));
            EXPECT_FALSE(fvc->QualityBox()->toPlainText().isEmpty());
            Save(window, QSize(1366, 768), QString(w.name) + "-chosen");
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

}  // namespace
