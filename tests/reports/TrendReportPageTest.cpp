// The trend report page of a plotted trend chart.

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QPrinter>

#include "PdfTools.h"
#include "ReportFixture.h"
#include "ReportPrinting.h"
#include "app/AppPaths.h"
#include "app/UserPrompts.h"
#include "reports/PrintReport.h"

namespace {

// Fixture for the trend page tests. Each test prints the current `request` to a PDF and checks it
// against the layout that LayOutTrendPage gives for the paint area of the same resolution (300).
class TrendReportPageTest : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        // The title and footer settings appear as page text: the page test looks for "City East
        // Hospital" and a footer line that starts with "Room 204".
        WriteSettings({{"print/title", "City East Hospital"}, {"print/footer", "Room 204"}});
        request.kind = 0;
        request.conclusion = "FEV1 stable over the last year; keep the inhaler.";
        // 11 points is the starting size; the point-size test prints again at 22 and compares the
        // two.
        request.conclusionFontSize = 11;
    }

    // Builds a new PrintReport on each call, so changes made to `request` between two prints take
    // effect. The returned PrintedPdf gives the file path and X/Y, which map printer coordinates
    // to page coordinates.
    PrintedPdf Print(const QString& name)
    {
        PrintReport page;
        page.SetReportInfo(request);
        return PrintToPdf(name, 300, [&](QPrinter* printer) { page.PrintTend(printer); });
    }

    REPORT_INFO request;
};

TEST(TrendPageLayoutTest, BlocksShareTheirEdgeLines)
{
    const TrendPageLayout layout = LayOutTrendPage(QSize(4760, 6779));
    // m = 396; CW = 3968, CH = 6383, B = 638, H1 = 2553, H2 = 1914.
    EXPECT_EQ(layout.margin, 396);
    // Neighbouring blocks share one edge line, because a QRect's bottom is top + height - 1. The
    // title's bottom, 0 + 638 - 1 = 637, is the patient block's top. The patient block ends at
    // 1274, where the chart starts. The chart ends at 3826, the conclusion's top, and the
    // conclusion ends at 5739, the footer's top.
    EXPECT_EQ(layout.title, QRect(0, 0, 3968, 638));
    EXPECT_EQ(layout.patient, QRect(0, 637, 3968, 638));
    EXPECT_EQ(layout.chart, QRect(0, 1274, 3967, 2553));
    EXPECT_EQ(layout.conclusion, QRect(0, 3826, 3967, 1914));
    EXPECT_EQ(layout.footer, QRect(QPoint(0, 5739), QPoint(3966, 6376)));

    const TrendConclusionBoxes boxes = LayOutTrendConclusion(layout.conclusion);
    // The heading is inset 39 on each side, 78 in all. Its height of 191 equals 1914 / 10 in
    // integer arithmetic. The text box starts at 4017 = 3826 + 191.
    EXPECT_EQ(boxes.heading, QRect(39, 3826, 3967 - 78, 191));
    EXPECT_EQ(boxes.text, QRect(39, 4017, 3967 - 78, 1339));
    // The label and signature boxes share x 1982. They run from the text's last line, 4017 + 1339
    // - 1 = 5355, down to the footer's top edge, 5739.
    EXPECT_EQ(boxes.label, QRect(QPoint(0, 5355), QPoint(1982, 5739)));
    EXPECT_EQ(boxes.signature, QRect(QPoint(1982, 5355), QPoint(3966, 5739)));
}

TEST_F(TrendReportPageTest, OnePageWithTitlePatientConclusionAndFooter)
{
    const PrintedPdf pdf = Print("trend-page");
    EXPECT_EQ(ReadPdfInfo(pdf.path).pages, 1);
    const QString text = PdfPageTexts(pdf.path).value(0);
    // Every expected text must appear on page 1. The footer joins the footer setting with a print
    // time, and the page number is written as "-1-".
    for (const char* expected : {"City East Hospital", "Trend chart", "Name: Zhang Wei", "Conclusion:",
                                 "FEV1 stable over the last year; keep the inhaler.", "Doctor signature:",
                                 "Room 204 Print time 2024-05-20 10:30:05", "-1-"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << text.toStdString();

    // The layout rectangles start at the margin, so every check adds layout.margin before
    // converting to page coordinates.
    const TrendPageLayout layout = LayOutTrendPage(PdfPaintArea(300));
    const QList<PdfWord> words = PdfWords(pdf.path);
    const TrendConclusionBoxes boxes = LayOutTrendConclusion(layout.conclusion);
    const PdfWord heading = FindWord(words, 1, "Conclusion:");
    EXPECT_NEAR(heading.xMin, pdf.X(layout.margin + boxes.heading.left()), 1.5);
    EXPECT_NEAR(heading.yMin, pdf.Y(layout.margin + layout.conclusion.top()) + 1, 2);
    const PdfWord fev1 = FindWord(words, 1, "FEV1");
    EXPECT_NEAR(fev1.xMin, pdf.X(layout.margin + boxes.text.left()), 1.5);
    // The conclusion text must start below the heading band, the top tenth of the conclusion box.
    EXPECT_GT(fev1.yMin, pdf.Y(layout.margin + layout.conclusion.top() + layout.conclusion.height() / 10) - 0.5);
    // "Doctor signature:" at the bottom right of its label, the left half below the text.
    const PdfWord signature = FindWord(words, 1, "signature:");
    // QRect's right() and bottom() are the last pixels inside the box, so + 1 gives its outer
    // edge. The label is right- and bottom-aligned there.
    EXPECT_NEAR(signature.xMax, pdf.X(layout.margin + boxes.label.right() + 1), 1.5);
    EXPECT_NEAR(signature.yMax, pdf.Y(layout.margin + boxes.label.bottom() + 1), 1.5);
}

TEST_F(TrendReportPageTest, ALongConclusionWordWrapsAtAnyCharacterInsideItsBox)
{
    request.conclusion = WrapAnywhereText();
    const PrintedPdf pdf = Print("trend-page-long-word");
    const TrendPageLayout layout = LayOutTrendPage(PdfPaintArea(300));
    const QRect text = LayOutTrendConclusion(layout.conclusion).text;
    // The page x of the text box's left and right edges bound where each wrapped piece may lie.
    ExpectWrappedAnywhere(PdfWords(pdf.path), pdf.X(layout.margin + text.left()),
                          pdf.X(layout.margin + text.right()));
}

TEST_F(TrendReportPageTest, TheConclusionTakesItsPointSize)
{
    const PdfWord eleven = FindWord(PdfWords(Print("trend-page-11").path), 1, "Conclusion:");
    request.conclusionFontSize = 22;
    const PdfWord twentyTwo = FindWord(PdfWords(Print("trend-page-22").path), 1, "Conclusion:");
    // The heading's glyph height doubles with the point size (2 ± 0.1). The heading therefore also
    // follows conclusionFontSize.
    EXPECT_NEAR((twentyTwo.yMax - twentyTwo.yMin) / (eleven.yMax - eleven.yMin), 2, 0.1);
}

TEST_F(TrendReportPageTest, TheChartPictureIsScaledIntoItsRectangleKeepingItsShape)
{
    // The 650 × 400 picture is wider, relative to its height, than the chart rectangle. The
    // assertion below checks this, so scaling fills the width and leaves bands above and below.
    QPixmap chart(650, 400);
    chart.fill(Qt::red);
    request.picture = chart;
    const PrintedPdf pdf = Print("trend-page-picture");
    const QStringList pngs = RenderPdfPages(pdf.path, "trend-page-picture", 72);
    ASSERT_EQ(pngs.size(), 1);
    const QImage page(pngs[0]);

    const TrendPageLayout layout = LayOutTrendPage(PdfPaintArea(300));
    QRect scaled(QPoint(0, 0), QSize(650, 400).scaled(layout.chart.size(), Qt::KeepAspectRatio));
    scaled.moveCenter(layout.chart.center());
    ASSERT_EQ(scaled.width(), layout.chart.width()) << "a wide picture fills the width";
    // Reads a pixel of the 72 dpi rendering at a layout point, after adding the margin and
    // converting to page coordinates.
    const auto at = [&](double x, double y) {
        return page.pixelColor(int(pdf.X(layout.margin + x)), int(pdf.Y(layout.margin + y)));
    };
    EXPECT_TRUE(ShowsColour(at(scaled.center().x(), scaled.center().y()), Qt::red));
    // The picture is sampled 10 units in from two corners of the scaled rectangle. Red there, with
    // no red 4 units inside the chart's top and bottom, shows the shape was kept rather than
    // stretched.
    EXPECT_TRUE(ShowsColour(at(scaled.left() + 10, scaled.top() + 10), Qt::red));
    EXPECT_TRUE(ShowsColour(at(scaled.right() - 10, scaled.bottom() - 10), Qt::red));
    EXPECT_FALSE(ShowsColour(at(scaled.center().x(), layout.chart.top() + 4), Qt::red));
    EXPECT_FALSE(ShowsColour(at(scaled.center().x(), layout.chart.bottom() - 4), Qt::red));
}

TEST_F(TrendReportPageTest, WithoutAPictureTheChartStaysEmptyAndTheConclusionIsOutlined)
{
    const PrintedPdf pdf = Print("trend-page-empty");
    const QImage page(RenderPdfPages(pdf.path, "trend-page-empty", 72).value(0));
    ASSERT_FALSE(page.isNull());
    const TrendPageLayout layout = LayOutTrendPage(PdfPaintArea(300));
    const QRect chart = layout.chart.adjusted(20, 20, -20, -20);
    int marked = 0;
    // Every third pixel of the chart, inset by 20 units, is sampled. None may be anything but
    // white.
    for (int y = int(pdf.Y(layout.margin + chart.top())); y < int(pdf.Y(layout.margin + chart.bottom())); y += 3) {
        for (int x = int(pdf.X(layout.margin + chart.left())); x < int(pdf.X(layout.margin + chart.right())); x += 3)
            marked += page.pixelColor(x, y) != QColor(Qt::white);
    }
    EXPECT_EQ(marked, 0);

    // The conclusion box is outlined: its left and right edges cross the row
    // through its middle, the space between them stays white.
    const QRect box = layout.conclusion;
    const int middle = int(pdf.Y(layout.margin + box.center().y()));
    QList<int> inked;
    // The scan runs 2 pixels past each side. Only the two outline crossings may be dark (lightness
    // below 220), and each must lie within 1 pixel of the box's edge.
    for (int x = int(pdf.X(layout.margin + box.left())) - 2; x <= int(pdf.X(layout.margin + box.right())) + 2; ++x) {
        if (page.pixelColor(x, middle).lightness() < 220)
            inked.append(x);
    }
    ASSERT_EQ(inked.size(), 2) << inked.size();
    EXPECT_NEAR(inked[0], pdf.X(layout.margin + box.left()), 1);
    EXPECT_NEAR(inked[1], pdf.X(layout.margin + box.right()), 1);
}

TEST_F(TrendReportPageTest, ExportUsesTheWritersOwnPage)
{
    PrintReport page;
    page.SetReportInfo(request);
    {
        ScopedPromptResponder prompts;
        // The first answer accepts and gives a name without ".pdf"; the file is then expected at
        // that name + ".pdf". 595 points is the A4 width.
        prompts.queue({true, GetAppPath() + "/trend-page"});
        page.PrintERpt();
    }
    const PdfInfo info = ReadPdfInfo(GetAppPath() + "/trend-page.pdf");
    EXPECT_EQ(info.pages, 1);
    EXPECT_NEAR(info.pageSize.width(), 595, 1);
    EXPECT_TRUE(PdfPageTexts(GetAppPath() + "/trend-page.pdf").value(0).contains("keep the inhaler"));
    {
        ScopedPromptResponder prompts;
        // The second export is cancelled, so no further PDF may appear in the folder.
        prompts.queue({false, QString()});
        page.PrintERpt();
    }
    EXPECT_EQ(QDir(GetAppPath()).entryList({"*.pdf"}), QStringList({"trend-page.pdf"}));
}

// A PrintReport that has had no SetReportInfo starts with an empty conclusion at 11 points and a
// fixed start date.
TEST_F(TrendReportPageTest, UntilARequestComesTheConclusionIsEmptyAtElevenPoints)
{
    const PrintReport page;
    EXPECT_TRUE(page.ReportInfo().conclusion.isEmpty());
    EXPECT_EQ(page.ReportInfo().conclusionFontSize, 11);
    EXPECT_EQ(page.ReportInfo().startDate, QDate(2024, 5, 20));
}

}  // namespace
