// The trend dialog, the print preview and the trend conclusion on a laptop's
// 1366 x 768 screen, and the trend dialog on an 800 x 600 one.

#include <QDateEdit>
#include <QGroupBox>
#include <QScrollArea>
#include <QTextEdit>

#include "ReportFixture.h"
#include "reports/ConclusionDlg.h"
#include "reports/PrintTendChartDlg.h"
#include "reports/TendDlg.h"
#include "reports/TrendCharts.h"
#include "tests/support/LaptopScreen.h"
#include "tests/support/Screens.h"

namespace {

// Adds nothing to ReportFixture. The class exists so that these tests get their own name.
class LaptopScreenTest : public ReportFixture {};

// The charts of the dialog that show whole in the room of their scroll area.
int ChartsInView(const TendDlg& dialog)
{
    // A chart counts only if its whole rect, mapped into the viewport, lies inside the viewport
    // rect, so a chart cut off at the edge does not count.
    auto* area = dialog.findChild<QScrollArea*>();
    int shown = 0;
    for (const TrendWidget* chart : dialog.Charts()->findChildren<TrendWidget*>()) {
        const QRect place(chart->mapTo(area->viewport(), QPoint(0, 0)), chart->size());
        shown += area->viewport()->rect().contains(place);
    }
    return shown;
}

TEST_F(LaptopScreenTest, TrendDialogReachesEveryChartWithItsDatesAndLegendWhole)
{
    // Two FVC results at two different visits give the trend charts more than one point each.
    AddFvc("pre", "e1", "2023-11-02 09:00:00", 4.0, EarlierVisitDate);
    AddFvc("pre", "p1", "2024-05-06 09:00:00", 4.2);
    PATIENT_INFO patient;
    patient.BASE_ID = PatientId;
    const struct {
        QSize workArea;
        int chartsInView;  // before scrolling
        const char* name;
    } screens[] = {{QSize(1366, 728), 7, "laptop-trend-dialog"}, {QSize(800, 560), 2, "laptop-trend-dialog-800x600"}};
    // Every screen is tried in every language, and the language is part of each saved picture's
    // name.
    for (const QString& language : laptop::Languages()) {
        const laptop::ScopedLanguage scoped(language);
        for (const auto& s : screens) {
            const QString name = QStringLiteral("%1-%2").arg(QLatin1String(s.name), language);
            SCOPED_TRACE(name.toStdString());
            TendDlg dialog(patient);
            EXPECT_TRUE(laptop::ShowMaximised(dialog, s.workArea));
            EXPECT_TRUE(laptop::ShowsWhole(dialog));
            EXPECT_GE(dialog.findChild<QGroupBox*>()->height(), 60) << "the criteria bar";
            const QList<TrendWidget*> charts = dialog.Charts()->findChildren<TrendWidget*>();
            ASSERT_EQ(charts.size(), 7);
            EXPECT_EQ(ChartsInView(dialog), s.chartsInView);
            EXPECT_FALSE(SaveScreen(&dialog, name).isEmpty());
            // Scrolled to the end, the last chart shows whole.
            dialog.findChild<QScrollArea*>()->ensureWidgetVisible(charts.last(), 0, 0);
            laptop::Settle();
            const QRect last(charts.last()->mapTo(&dialog, QPoint(0, 0)), charts.last()->size());
            EXPECT_TRUE(dialog.rect().contains(last));
            EXPECT_FALSE(SaveScreen(&dialog, name + "-scrolled").isEmpty());
        }
    }
}

TEST_F(LaptopScreenTest, PrintPreviewShowsItsButtonsAndPage)
{
    REPORT_INFO request;
    request.kind = 2;
    for (const QString& language : laptop::Languages()) {
        const laptop::ScopedLanguage scoped(language);
        PrintTendChartDlg preview(request);
        EXPECT_TRUE(laptop::ShowMaximised(preview)) << language.toStdString();
        EXPECT_TRUE(laptop::ShowsWhole(preview)) << language.toStdString();
        EXPECT_FALSE(SaveScreen(&preview, "laptop-print-preview-" + language).isEmpty());
    }
}

TEST_F(LaptopScreenTest, TrendConclusionShowsTheLongestConclusionWhole)
{
    // The default size and a large one, so that the longest conclusion must still fit at 30
    // points.
    for (int pointSize : {12, 30}) {
        WriteConclusion("tend/conclusionfontsize", pointSize);
        ConclusionDlg dialog(PatientId);
        laptop::ShowAtOwnSize(dialog);
        EXPECT_TRUE(laptop::FitsWorkArea(dialog));
        EXPECT_TRUE(laptop::ShowsLongestTextWhole(dialog, *dialog.Editor(), QStringLiteral("Stable."))) << pointSize;
        EXPECT_FALSE(SaveScreen(&dialog, QStringLiteral("laptop-trend-conclusion-%1pt").arg(pointSize)).isEmpty());
    }
}

}  // namespace
