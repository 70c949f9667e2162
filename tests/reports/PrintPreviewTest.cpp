// The print preview: the report object of each kind, zoom, printing and the
// one export per "e-Report" press.

#include <QApplication>
#include <QFile>
#include <QPrintPreviewWidget>
#include <QPrinter>

#include "PdfTools.h"
#include "ReportFixture.h"
#include "app/AppPaths.h"
#include "app/DialogRunner.h"
#include "app/UserPrompts.h"
#include "reports/PrintMainReport.h"
#include "reports/PrintReport.h"
#include "reports/PrintTendChartDlg.h"
#include "reports/PrintTrendChart.h"
#include "reports/ReportOutput.h"
#include "tests/support/Screens.h"
#include "tests/support/Widgets.h"

namespace {

// Builds a request of the given kind with a date range and a conclusion; the other fields keep
// their defaults.
REPORT_INFO Request(quint8 kind)
{
    REPORT_INFO request;
    request.kind = kind;
    request.startDate = QDate(2024, 1, 1);
    request.endDate = QDate(2024, 5, 20);
    request.conclusion = "Stable over the year.";
    return request;
}

class PrintPreviewTest : public ReportFixture {};

// Kind 0 gives a PrintReport and kind 2 a PrintTrendChart. Kind 1 and every other kind tried, 3
// and 255, fall back to PrintMainReport.
TEST_F(PrintPreviewTest, TheKindChoosesTheReport)
{
    const struct {
        quint8 kind;
        const char* report;
    } cases[] = {{0, "PrintReport"}, {1, "PrintMainReport"}, {2, "PrintTrendChart"},
                 {3, "PrintMainReport"}, {255, "PrintMainReport"}};
    for (const auto& c : cases) {
        PrintTendChartDlg preview(Request(c.kind));
        ASSERT_NE(preview.ReportObject(), nullptr);
        EXPECT_STREQ(preview.ReportObject()->metaObject()->className(), c.report) << int(c.kind);
        // The report object exists but is not shown inside the preview.
        EXPECT_FALSE(preview.ReportObject()->isVisibleTo(&preview));
    }
    PrintTendChartDlg page(Request(0));
    EXPECT_EQ(qobject_cast<PrintReport*>(page.ReportObject())->ReportInfo().conclusion, "Stable over the year.");
}

TEST_F(PrintPreviewTest, WithoutAPrinterThePreviewWritesPdfAt600Dpi)
{
    PrintTendChartDlg preview(Request(1));
    EXPECT_EQ(preview.windowTitle(), "Print preview");
    // Checks only the case with no printer installed, where the printer writes PDF; otherwise the
    // test is skipped.
    if (preview.Printer()->outputFormat() != QPrinter::PdfFormat)
        GTEST_SKIP() << "a printer is installed";
    EXPECT_EQ(preview.Printer()->resolution(), DefaultReportResolution);
    EXPECT_EQ(DefaultReportResolution, 600);
}

TEST_F(PrintPreviewTest, ZoomStepsAreTenPercent)
{
    PrintTendChartDlg preview(Request(1));
    EXPECT_DOUBLE_EQ(preview.Preview()->zoomFactor(), 1);
    // Each zoom step multiplies or divides by 1.1: 1 becomes 1.1, then 1.21, and zooming out
    // returns to 1.1.
    ButtonWithText(preview, "Zoom In")->click();
    ButtonWithText(preview, "Zoom In")->click();
    EXPECT_NEAR(preview.Preview()->zoomFactor(), 1.21, 1e-9);
    ButtonWithText(preview, "Zoom Out")->click();
    EXPECT_NEAR(preview.Preview()->zoomFactor(), 1.1, 1e-9);
}

TEST_F(PrintPreviewTest, EachEReportPressExportsOnce)
{
    for (quint8 kind : {0, 1, 2}) {
        PrintTendChartDlg preview(Request(kind));
        ScopedPromptResponder prompts;
        // Answers the save prompt as cancelled, so each press must ask exactly once and export
        // nothing.
        prompts.queue({false, QString()});
        ButtonWithText(preview, "e-Report")->click();
        EXPECT_EQ(prompts.asked().size(), 1) << int(kind);
        EXPECT_EQ(prompts.asked().value(0).kind, Prompt::Kind::SaveFile);
        EXPECT_TRUE(prompts.asked().value(0).confirmOverwrite) << "the PDF replaces a file chosen";
    }
}

TEST_F(PrintPreviewTest, PrintPaintsAgainOntoTheChosenPrinterOnlyWhenAccepted)
{
    AddFvc("pre", "p1", "2024-05-06 09:00:00", 4.1);
    WriteReportValues();
    PrintTendChartDlg preview(Request(1));
    const QString path = GetAppPath() + "/printed.pdf";
    preview.Printer()->setOutputFormat(QPrinter::PdfFormat);
    // Sends the printer's output to a file that can be checked afterwards.
    preview.Printer()->setOutputFileName(path);
    {
        ScopedDialogResponder dialogs([](QDialog&) { return int(QDialog::Rejected); });
        ButtonWithText(preview, "Print")->click();
        EXPECT_EQ(dialogs.ran(), QStringList({"QPrintDialog"}));
    }
    // A rejected print dialog must write no file.
    EXPECT_FALSE(QFile::exists(path));
    {
        ScopedDialogResponder dialogs([](QDialog&) { return int(QDialog::Accepted); });
        ButtonWithText(preview, "Print")->click();
    }
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(ReadPdfInfo(path).pages, 1);
    // The page is painted again for the printer, so the PDF holds the main report's "F-V" text.
    EXPECT_TRUE(PdfPageTexts(path).value(0).contains("F-V"));
}

TEST_F(PrintPreviewTest, PictureOfThePreviewOfAMainReport)
{
    AddFvc("pre", "p1", "2024-05-06 09:00:00", 4.1);
    AddFvc("pre", "p2", "2024-05-06 09:05:00", 4.3);
    AddVc("v1", "2024-05-06 09:30:00", 4.5);
    WriteReportValues();
    WriteSettings({{"print/title", "City East Hospital"}}, {"Pred.", "Best", "%Pred."});
    PrintTendChartDlg preview(Request(1));
    preview.setWindowState(Qt::WindowNoState);
    preview.resize(1100, 800);
    preview.show();
    QApplication::processEvents();
    EXPECT_FALSE(SaveScreen(&preview, "print-preview").isEmpty());
}

}  // namespace
