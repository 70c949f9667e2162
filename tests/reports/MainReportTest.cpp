// The main test report on a PDF printer and in its own PDF export.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QPrinter>
#include <QRegularExpression>

#include <algorithm>

#include "PdfTools.h"
#include "ReportFixture.h"
#include "ReportPrinting.h"
#include "app/AppPaths.h"
#include "app/AutoDiagnosis.h"
#include "app/UserPrompts.h"
#include "reports/MainReportLayout.h"
#include "reports/PrintMainReport.h"
#include "reports/PrintTendChartDlg.h"
#include "reports/ReportCurveSections.h"
#include "tests/core/TestSupport.h"

namespace {

constexpr double A4Width = 595.0;
constexpr double A4Height = 842.0;

class MainReportTest : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        // Every test starts from these print settings. The title, subtitle and footer strings and
        // the five value-column headers are the texts that the page-content tests later search
        // for.
        WriteSettings({{"print/title", "City East Hospital"},
                       {"print/subtitle", "Lung Function Report"},
                       {"print/footer", "Room 204"},
                       {"print/printlinenum", 2}},
                      {"Pred.", "Best", "%Pred.", "Best*", "%Change"});
    }

    // FVC before and after medication, VC and MVV before: sections 0, 1, 2, 3, 5.
    static void AddFullVisit()
    {
        // Three pre-medication and two post-medication FVC blows. The best pre value, 4.3, is the
        // "4.30" the first test expects on page 1.
        AddFvc("pre", "p1", "2024-05-06 09:00:00", 4.1);
        AddFvc("pre", "p2", "2024-05-06 09:04:00", 4.3);
        AddFvc("pre", "p3", "2024-05-06 09:08:00", 4.2);
        AddFvc("after", "a1", "2024-05-06 09:40:00", 4.5);
        AddFvc("after", "a2", "2024-05-06 09:44:00", 4.6);
        AddVc("v1", "2024-05-06 09:15:00", 4.6);
        AddVc("v2", "2024-05-06 09:18:00", 4.7);
        AddMvv("m1", "2024-05-06 09:25:00", 2.1);
        // Writes the stored report values for the visit. The table's Best, %Pred. and similar
        // cells are printed from them.
        WriteReportValues();
        WriteConclusion("mainreport/conclusion", "Mild obstructive ventilatory defect, improved after medication.");
    }

    // Prints one fresh PrintMainReport at the given resolution, 600 by default. The tests that
    // rebuild the layout with PlanMainReport(PdfPaintArea(600), ...) depend on that default.
    static PrintedPdf Print(const QString& name, int resolution = 600)
    {
        PrintMainReport report;
        return PrintToPdf(name, resolution, [&](QPrinter* printer) { report.OnPrint(printer); });
    }
};

TEST_F(MainReportTest, AFullVisitPrintsTableConclusionAndCurvesOnTwoPages)
{
    AddFullVisit();
    const PrintedPdf pdf = Print("main-report");
    const PdfInfo info = ReadPdfInfo(pdf.path);
    // The full visit overflows one page. The second page carries the post-medication, VC and MVV
    // sections.
    EXPECT_EQ(info.pages, 2);
    EXPECT_NEAR(info.pageSize.width(), A4Width, 1);
    EXPECT_NEAR(info.pageSize.height(), A4Height, 1);

    const QStringList pages = PdfPageTexts(pdf.path);
    ASSERT_EQ(pages.size(), 2);
    // The print time in the footer, 2024-05-20 10:30:05, is the fixture's fixed clock. "-1-" is
    // the page number.
    for (const char* text : {"City East Hospital", "Lung Function Report", "Name: Zhang Wei", "Department: Respiratory",
                             "Param", "Unit", "Pred.", "Best", "%Pred.", "Best*", "%Change", "FEF2575", "L/s", "4.30",
                             "4.60", "Mild obstructive ventilatory defect", "Doctor signature:", "F-V", "V-T",
                             "Room 204 Print time 2024-05-20 10:30:05", "-1-"}) {
        EXPECT_TRUE(pages[0].contains(QString::fromUtf8(text))) << text << "\n" << pages[0].toStdString();
    }
    for (const char* text : {"F-V(after)", "V-T(after)", "VC", "MVV", "Room 204 Print time", "-2-"})
        EXPECT_TRUE(pages[1].contains(QLatin1String(text))) << text << "\n" << pages[1].toStdString();
    // The post-medication charts must stay entirely off page 1, and the table must not repeat on
    // page 2.
    EXPECT_FALSE(pages[0].contains("(after)"));
    EXPECT_FALSE(pages[1].contains("Param"));
    // The result is checked as non-empty, so the PDF must render to at least one image.
    EXPECT_FALSE(RenderPdfPages(pdf.path, "main-report").isEmpty());
}

TEST_F(MainReportTest, TableAndSectionsStandWhereTheLayoutPutsThem)
{
    AddFullVisit();
    const PrintedPdf pdf = Print("main-report-edges");
    const QList<PdfWord> words = PdfWords(pdf.path);
    // The A4 plan of this paint area at 600 dpi.
    const QSize area = PdfPaintArea(600);
    // Rebuilds the plan the printer used, for the same paint area and section list, so that the
    // expected positions come from the layout code itself. pdf.X and pdf.Y map these pixel
    // positions to the points pdftotext reports.
    const MainReportPlan plan = PlanMainReport(area, false, 83, 9, {0, 1, 2, 3, 5});
    const double left = plan.origin.x();
    const double top = plan.origin.y();
    // The table has seven equal columns, Param and Unit followed by the five configured value
    // headers. Integer division matches the pixel widths the table is drawn with.
    const int column = plan.pages[0].table.width / 7;
    const double tolerance = 1.5;

    // Table cells are left aligned from x 0 of each column, their text inside its row.
    const PdfWord param = FindWord(words, 1, "Param");
    EXPECT_NEAR(param.xMin, pdf.X(left), tolerance);
    const double rowTop = pdf.Y(top + plan.pages[0].table.top);
    EXPECT_GT(param.yMin, rowTop);
    // The text must lie inside its row: rowHeight is in pixels, so it is scaled by pointsPerPixel
    // before it is added to a point position.
    EXPECT_LT(param.yMax, rowTop + plan.rowHeight * pdf.pointsPerPixel);
    // The text's vertical midpoint must be within 0.4 points of the row's midpoint.
    EXPECT_NEAR((param.yMin + param.yMax) / 2, rowTop + plan.rowHeight * pdf.pointsPerPixel / 2, 0.4)
        << "centred in its row";
    EXPECT_NEAR(FindWord(words, 1, "Unit").xMin, pdf.X(left + column), tolerance);
    EXPECT_NEAR(FindWord(words, 1, "%Change").xMin, pdf.X(left + 6 * column), tolerance);
    const PdfWord fef = FindWord(words, 1, "FEF2575");
    EXPECT_NEAR(fef.xMin, pdf.X(left), tolerance);
    // FEF2575 must lie below the header and the first eight rows below it.
    EXPECT_GT(fef.yMin, pdf.Y(top + plan.pages[0].table.top + 8 * plan.rowHeight));

    // The conclusion text starts a twentieth of its width inside its box.
    const ConclusionBoxes conclusion = ConclusionSectionLayout(plan.pages[0].sections[0].box);
    const PdfWord mild = FindWord(words, 1, "Mild");
    EXPECT_NEAR(mild.xMin, pdf.X(left + conclusion.text.left()), tolerance);
    // The tolerance is looser vertically, 3 points, than the horizontal 1.5.
    EXPECT_NEAR(mild.yMin, pdf.Y(top + conclusion.text.top()), 3);
    // "Doctor signature:" is centred both ways in its label box.
    const PdfWord doctor = FindWord(words, 1, "Doctor");
    const PdfWord signature = FindWord(words, 1, "signature:");
    // The label is two words, so the horizontal centre is the midpoint between the first word's
    // left edge and the second word's right edge.
    EXPECT_NEAR((doctor.xMin + signature.xMax) / 2, pdf.X(left + conclusion.label.center().x()), tolerance);
    EXPECT_NEAR((doctor.yMin + doctor.yMax) / 2, pdf.Y(top + conclusion.label.center().y()), tolerance);

    // Chart titles at the top of their section boxes; on page 2 the frame
    // stays moved by page 1's margins.
    const QRect vcBox = plan.pages[1].sections[1].box;
    const PdfWord vc = FindWord(words, 2, "VC");
    EXPECT_GT(vc.yMin, pdf.Y(top + vcBox.top()));
    // A chart title must start below its box's top edge and within 4 points of it.
    EXPECT_LT(vc.yMin, pdf.Y(top + vcBox.top()) + 4);
    const PdfWord fv = FindWord(words, 1, "F-V");
    EXPECT_GT(fv.yMin, pdf.Y(top + plan.pages[0].sections[1].box.top()));
    EXPECT_LT(fv.yMin, pdf.Y(top + plan.pages[0].sections[1].box.top()) + 4);

    // The footer's text lies in the lower half of its band.
    const QRect footer = plan.pages[0].footer;
    const PdfWord room = FindWord(words, 1, "Room");
    // The footer text must lie in the lower half of the footer band, ending no more than a point
    // below the band's bottom edge.
    EXPECT_GT(room.yMin, pdf.Y(top + footer.top() + footer.height() / 2));
    EXPECT_LT(room.yMax, pdf.Y(top + footer.bottom()) + 1);
}

TEST_F(MainReportTest, AVisitWithoutTestsPrintsTheTableAndTheConclusionOnOnePage)
{
    // The visit has no tests, only a conclusion, so only section 0 is planned and the page has no
    // chart titles.
    WriteConclusion("mainreport/conclusion", "No test recorded.");
    const PrintedPdf pdf = Print("main-report-empty");
    EXPECT_EQ(ReadPdfInfo(pdf.path).pages, 1);
    const QString text = PdfPageTexts(pdf.path).value(0);
    EXPECT_TRUE(text.contains("Param"));
    EXPECT_TRUE(text.contains("No test recorded."));
    EXPECT_FALSE(text.contains("F-V"));
    // Word boundaries keep "VC" from matching inside longer words such as "FVC".
    EXPECT_FALSE(text.contains(QRegularExpression("\\bVC\\b")));

    // The conclusion section starts with a line along its top.
    const QImage page(RenderPdfPages(pdf.path, "main-report-empty", 72).value(0));
    ASSERT_FALSE(page.isNull());
    const MainReportPlan plan = PlanMainReport(PdfPaintArea(600), false, 83, 9, {0});
    const QRect box = plan.pages[0].sections[0].box;
    // Samples a column four fifths of the way across the box, which is clear of the label and text
    // sub-boxes.
    const int x = int(pdf.X(plan.origin.x() + box.left() + box.width() * 4 / 5));
    QList<int> inked;
    // Scans 6 points above and below the box top. A row counts as inked when its lightness is
    // below 220.
    for (int y = int(pdf.Y(plan.origin.y() + box.top())) - 6; y <= int(pdf.Y(plan.origin.y() + box.top())) + 6; ++y) {
        if (page.pixelColor(x, y).lightness() < 220)
            inked.append(y);
    }
    // Exactly one inked row is required: a single hairline at the box top, with nothing else drawn
    // nearby.
    ASSERT_EQ(inked.size(), 1);
    EXPECT_NEAR(inked[0], pdf.Y(plan.origin.y() + box.top()), 1);
}

TEST_F(MainReportTest, TheFlowVolumeAxisGrowsToHoldASlowlyBlownCurve)
{
    // FVC 2.60 L blown out slowly: the stored flow scale of 2.7 L/s alone
    // gives 3 divisions, a volume axis of 1.8 L in the F-V box. After
    // medication 2.00 L.
    AddFvc("pre", "o1", "2024-05-06 09:00:00", 2.60, VisitDate, 1.3);
    // The trailing 1.3 is passed the same way for both blows and matches the comment's slow blow.
    // In the comment's numbers, 2.7 L/s is this 1.3 doubled.
    AddFvc("after", "o2", "2024-05-06 09:40:00", 2.00, VisitDate, 1.3);
    WriteSettings({{"interface/predictvalue", 1}});  // the prediction as a grey area
    const PrintedPdf pdf = Print("main-report-slow-blow");
    const int dpi = 200;
    const QStringList pngs = RenderPdfPages(pdf.path, "main-report-slow-blow", dpi);
    ASSERT_EQ(pngs.size(), 2);
    const QList<PdfWord> words = PdfWords(pdf.path);
    // Pre and post FVC give sections 0, 1 and 2. The pre F-V chart is section 1 on page 1, and the
    // post one is section 0 on page 2.
    const MainReportPlan plan = PlanMainReport(PdfPaintArea(600), false, 83, 9, {0, 1, 2});
    // 9 points at 600 dpi is 600 * 9 / 72 = 75 pixels. Three such lines, 225 pixels, are taken off
    // the box bottom to find the plot's bottom edge.
    const int fp = 600 * 9 / 72;
    // Converts PDF points to pixels of the 200-dpi rendered images.
    const double toImage = dpi / 72.0;
    const struct {
        int page;
        QRect section;
        double fvc;
    } charts[] = {{1, plan.pages[0].sections[1].box, 2.60}, {2, plan.pages[1].sections[0].box, 2.00}};
    for (const auto& chart : charts) {
        const QRect box = FlowVolumeBox(chart.section);
        const double left = pdf.X(plan.origin.x() + box.left());
        const double right = pdf.X(plan.origin.x() + box.right());
        const double bottom = plan.origin.y() + box.bottom() + 1 - 3 * fp;  // the plot's bottom, pixels
        // The volume labels under the plot, by their value.
        QMap<int, double> labels;
        // Collects integer words between the box's left and right edges and between the plot
        // bottom and the box bottom. These are the volume-axis labels, keyed by value, with their
        // horizontal centre in image pixels.
        for (const PdfWord& word : words) {
            const double x = (word.xMin + word.xMax) / 2;
            bool number = false;
            const int value = word.text.toInt(&number);
            if (word.page == chart.page && number && x > left && x < right && word.yMin > pdf.Y(bottom)
                && word.yMax < pdf.Y(plan.origin.y() + box.bottom()))
                labels.insert(value, x * toImage);
        }
        // Both the 2.60 L and the 2.00 L curves must get an axis with labels 0 to 3. That is wider
        // than the 1.8 L the flow scale alone would give.
        EXPECT_EQ(labels.keys(), QList<int>({0, 1, 2, 3})) << "page " << chart.page << ": both axes reach 3 L";
        ASSERT_TRUE(labels.contains(0) && labels.contains(1));

        // The curve's rightmost pixel above the zero-flow line lies near its FVC.
        const QImage page(pngs[chart.page - 1]);
        int rightmost = -1;
        // Scans the plot from the box top down to 4 image pixels above the plot bottom. The search
        // looks for the first curve colour, so it finds the curve's farthest point to the right.
        for (int y = int(pdf.Y(plan.origin.y() + box.top()) * toImage); y < int(pdf.Y(bottom) * toImage) - 4; ++y) {
            for (int x = int(left * toImage); x < int(right * toImage); ++x) {
                if (ShowsColour(page.pixelColor(x, y), CurveColors[0]))
                    rightmost = std::max(rightmost, x);
            }
        }
        // Converts the pixel position to litres, using the label-0 position as the origin and the
        // 0-to-1 label spacing as one litre. For example, label 0 at 100 px and label 1 at 150 px
        // put a pixel at 230 at 2.6 L.
        const double volume = (rightmost - labels[0]) / (labels[1] - labels[0]);
        // The accepted band is asymmetric: up to 0.1 L short of the FVC, but at most 0.02 L beyond
        // it.
        EXPECT_GT(volume, chart.fvc - 0.1) << "page " << chart.page;
        EXPECT_LT(volume, chart.fvc + 0.02) << "page " << chart.page;
    }
}

// Printed after a birthday that followed the visit, the report gives the age
// its predicted values were computed with: the age on the visit's day.
TEST_F(MainReportTest, TheAgeIsThatOnTheVisitsDay)
{
    // Switches the fixture's case to the earlier visit, so that both the test and the report
    // values carry that date.
    CurrentCase = CaseOf(EarlierVisitDate);
    AddFvc("pre", "e1", "2023-11-02 09:00:00", 4.0, EarlierVisitDate);
    WriteReportValues(EarlierVisitDate);
    const QStringList pages = PdfPageTexts(Print("main-report-earlier-visit").path);
    ASSERT_FALSE(pages.isEmpty());
    // The age is matched as a whole number surrounded by whitespace, so ages such as 143 or 430 do
    // not match.
    EXPECT_TRUE(pages[0].contains(QRegularExpression("Age:\\s+43\\s"))) << pages[0].toStdString();
}

TEST_F(MainReportTest, ALongConclusionWordWrapsAtAnyCharacterInsideItsBox)
{
    // A short word followed by one 150-character word that cannot be broken at a space.
    WriteConclusion("mainreport/conclusion", WrapAnywhereText());
    const PrintedPdf pdf = Print("main-report-long-word");
    const MainReportPlan plan = PlanMainReport(PdfPaintArea(600), false, 83, 9, {0});
    const QRect text = ConclusionSectionLayout(plan.pages[0].sections[0].box).text;
    // The wrap is checked against the conclusion's text box, converted to page points.
    ExpectWrappedAnywhere(PdfWords(pdf.path), pdf.X(plan.origin.x() + text.left()),
                          pdf.X(plan.origin.x() + text.right()));
}

TEST_F(MainReportTest, MvTestsGetAChartLikeTheMvvSection)
{
    // Two MV tests and no other kind give a one-page report: the table, the conclusion and one MV
    // chart.
    AddMv("n1", "2024-05-06 10:00:00", 0.6);
    AddMv("n2", "2024-05-06 10:02:00", 0.7);
    const PrintedPdf pdf = Print("main-report-mv");
    const QStringList pages = PdfPageTexts(pdf.path);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QRegularExpression("\\bMV\\b"))) << pages[0].toStdString();
    EXPECT_TRUE(pages[0].contains("Time(s)"));
    // Only leaves the PDF copy and page images in the screens folder. The returned list is not
    // checked.
    RenderPdfPages(pdf.path, "main-report-mv");
}

TEST_F(MainReportTest, TheEmptyStoredConclusionIsFilledWithTheInterpretation)
{
    AddFvc("pre", "p1", "2024-05-06 09:00:00", 3.2);
    WriteReportValues();
    ASSERT_FALSE(QFile::exists(VisitFolder() + "/conclusion.ini"));
    const QString interpretation = AutoDiagnosis();
    ASSERT_FALSE(interpretation.isEmpty());
    const QString text = PdfPageTexts(Print("main-report-auto").path).value(0);
    EXPECT_EQ(ReadConclusion("mainreport/conclusion").toString(), interpretation);
    // Only the first 20 characters of the interpretation's first CRLF-separated line are searched
    // for. Later text may be broken across layout lines by pdftotext.
    EXPECT_TRUE(text.contains(interpretation.section("\r\n", 0, 0).left(20))) << text.toStdString();
}

TEST_F(MainReportTest, B5PagesHaveNineParamPointTextAndNarrowerMargins)
{
    AddFullVisit();
    const PrintedPdf a4 = Print("main-report-a4");
    // Page size setting 1 selects B5. The A4 print made just before serves as the reference for
    // the font-size ratio.
    WriteSettings({{"print/pagesize", 1}});
    const PrintedPdf b5 = Print("main-report-b5");
    // Wraps the poppler command-line tools (pdfinfo, pdftotext, pdftoppm) so tests can read a
    // printed PDF's page count and size, its text per page, and each word's bounding box, and can
    // render its pages to PNG files. Every tool goes through Run, which records a gtest failure
    // and returns empty output when the tool is absent, fails or times out, so callers get empty
    // or zeroed results instead of a crash. FindWord and ExpectWrappedAnywhere work on the word
    // list from PdfWords. WrapAnywhereText produces the conclusion text that ExpectWrappedAnywhere
    // later checks.
    const PdfInfo info = ReadPdfInfo(b5.path);
    // B5 is 498.9 x 708.7 points.
    EXPECT_NEAR(info.pageSize.width(), 498.9, 1);
    EXPECT_NEAR(info.pageSize.height(), 708.7, 1);

    const QSize area = QPageLayout(QPageSize(QPageSize::B5), QPageLayout::Portrait, QMarginsF())
                           .fullRectPixels(600)
                           .size();
    const PdfWord param = FindWord(PdfWords(b5.path), 1, "Param");
    // The printable width in pixels is the page width minus the paint origin on both sides,
    // converted from points. The left margin is an eightieth of it: a 4000-pixel width gives 50
    // pixels.
    const double pageWidthPixels = (info.pageSize.width() - 2 * b5.paintOrigin.x()) / b5.pointsPerPixel;
    EXPECT_NEAR(param.xMin, b5.X(int(pageWidthPixels) / 80), 1.5) << area.width();
    const PdfWord a4Param = FindWord(PdfWords(a4.path), 1, "Param");
    // The ratio of the Param word heights on B5 and A4 must be 0.9 within 0.03, as for 9-point
    // against 10-point text.
    EXPECT_NEAR((param.yMax - param.yMin) / (a4Param.yMax - a4Param.yMin), 0.9, 0.03) << "9 points against 10";

    // The export keeps the B5 page.
    PrintMainReport report;
    // A 300-dpi print run comes first, so the export follows a run and must still use the B5 page
    // size setting.
    PrintToPdf("main-report-b5-run", 300, [&](QPrinter* printer) { report.OnPrint(printer); });
    ScopedPromptResponder prompts;
    // Each queued response is an accepted flag and an answer text, consumed one per prompt. This
    // one accepts the save dialog with a path that has no extension.
    prompts.queue({true, GetAppPath() + "/b5-export"});
    report.PrintERpt();
    const PdfInfo exported = ReadPdfInfo(GetAppPath() + "/b5-export.pdf");
    EXPECT_NEAR(exported.pageSize.width(), 498.9, 1);
    EXPECT_NEAR(exported.pageSize.height(), 708.7, 1);
}

TEST_F(MainReportTest, TheRequestOfKindOneChangesNothingOnThePages)
{
    AddFullVisit();
    QStringList texts;
    // Kinds 1, 3 and 255 must all give the same text. The title, patient ID and start date below
    // are set to values that would show up if the request were used.
    for (quint8 kind : {1, 3, 255}) {
        REPORT_INFO request;
        request.kind = kind;
        request.title = QStringLiteral("Request title %1").arg(kind);
        request.patient.BASE_ID = "000000999";
        request.startDate = QDate(2000, 1, 1);
        PrintTendChartDlg preview(request);
        // The preview must host a PrintMainReport for every kind. Otherwise the test stops for
        // that kind.
        auto* report = qobject_cast<PrintMainReport*>(preview.ReportObject());
        ASSERT_NE(report, nullptr) << int(kind);
        // Each document's pages are joined with form feeds, so that page breaks also count in the
        // comparison.
        texts.append(PdfPageTexts(PrintToPdf(QStringLiteral("kind-%1").arg(kind), 300,
                                             [&](QPrinter* printer) { report->OnPrint(printer); })
                                      .path)
                         .join("\f"));
    }
    EXPECT_FALSE(texts[0].contains("Request title"));
    EXPECT_EQ(texts[0], texts[1]);
    EXPECT_EQ(texts[0], texts[2]);
}

TEST_F(MainReportTest, EveryRunPaginatesAfreshAtItsOwnResolution)
{
    AddFullVisit();
    PrintMainReport report;
    // Before any print run the report reports 600 dpi.
    EXPECT_EQ(report.Resolution(), 600) << "before any paint";
    const PrintedPdf preview = PrintToPdf("run-preview", 600, [&](QPrinter* printer) { report.OnPrint(printer); });
    const PrintedPdf printed = PrintToPdf("run-printer", 300, [&](QPrinter* printer) { report.OnPrint(printer); });
    // After the 300-dpi run the report holds that resolution and the sections planned in that run.
    EXPECT_EQ(report.Resolution(), 300);
    EXPECT_EQ(report.Sections(), QList<int>({0, 1, 2, 3, 5}));
    ScopedPromptResponder prompts;
    prompts.queue({true, GetAppPath() + "/run-export"});
    report.PrintERpt();
    const QString exported = GetAppPath() + "/run-export.pdf";
    // The preview, the printer run and the export must each have two pages. The post F-V title and
    // the subtitle must each appear exactly once, so no earlier run's content is carried over.
    for (const QString& path : {preview.path, printed.path, exported}) {
        const QStringList pages = PdfPageTexts(path);
        ASSERT_EQ(pages.size(), 2) << path.toStdString();
        EXPECT_EQ(pages[1].count("F-V(after)"), 1) << path.toStdString();
        EXPECT_EQ(pages[0].count("Lung Function Report"), 1) << path.toStdString();
    }
    EXPECT_NEAR(ReadPdfInfo(exported).pageSize.width(), A4Width, 1);
}

// A run reads the curve files as they are then: a larger blow recorded
// between two runs of one report widens the axes of the second.
TEST_F(MainReportTest, ARunAfterANewTestPrintsItsCurvesAndScales)
{
    AddFvc("pre", "s1", "2024-05-06 09:00:00", 2.0);
    PrintMainReport report;
    const MainReportPlan plan = PlanMainReport(PdfPaintArea(600), false, 83, 9, {0, 1});
    // Translated by the plan origin, so the bounds can be passed straight to pdf.X and pdf.Y.
    const QRect box = FlowVolumeBox(plan.pages[0].sections[1].box).translated(plan.origin);
    // The largest axis label of the F-V chart.
    const auto largestLabel = [&](const QString& name) {
        const PrintedPdf pdf = PrintToPdf(name, 600, [&](QPrinter* printer) { report.OnPrint(printer); });
        int largest = 0;
        // Picks the largest integer inside the F-V box on page 1, which is the top label of its
        // axes.
        for (const PdfWord& word : PdfWords(pdf.path)) {
            bool number = false;
            const int value = word.text.toInt(&number);
            if (number && word.page == 1 && word.xMin > pdf.X(box.left()) && word.xMax < pdf.X(box.right())
                && word.yMin > pdf.Y(box.top()) && word.yMax < pdf.Y(box.bottom()))
                largest = std::max(largest, value);
        }
        return largest;
    };
    const int before = largestLabel("run-small-blow");
    // A 6.0 L blow is recorded after the first run, using the same report object.
    AddFvc("pre", "s2", "2024-05-06 09:05:00", 6.0);
    // Its largest label must be more than 2 above that of the 2.0 L run.
    EXPECT_GT(largestLabel("run-large-blow"), before + 2) << before;
}

TEST_F(MainReportTest, ExportSavesTheAnswerWithPdfAppendedAfterAsking)
{
    AddFullVisit();
    PrintMainReport report;
    {
        ScopedPromptResponder prompts;
        prompts.queue({true, GetAppPath() + "/visit"});
        report.PrintERpt();
        // The export asks exactly once, with a Save file dialog. The dialog offers a name built
        // from the print time, 2024-05-20 10:30:05, and filters for PDF files.
        ASSERT_EQ(prompts.asked().size(), 1);
        const Prompt& asked = prompts.asked().first();
        EXPECT_EQ(asked.kind, Prompt::Kind::SaveFile);
        EXPECT_EQ(asked.text, "Save");
        EXPECT_EQ(asked.directory, "20240520103005_Report");
        EXPECT_EQ(asked.filter, "PDF (*.pdf)");
    }
    EXPECT_EQ(ReadPdfInfo(GetAppPath() + "/visit.pdf").pages, 2);
    {
        ScopedPromptResponder prompts;
        prompts.queue({true, GetAppPath() + "/named.pdf"});
        report.PrintERpt();
    }
    // ".pdf" is appended even when the answer already ends in it.
    EXPECT_TRUE(QFile::exists(GetAppPath() + "/named.pdf.pdf"));
    EXPECT_FALSE(QFile::exists(GetAppPath() + "/named.pdf"));
    {
        ScopedPromptResponder prompts;
        prompts.queue({false, QString()});
        report.PrintERpt();
        // A cancelled dialog is the only prompt that appears.
        EXPECT_EQ(prompts.asked().size(), 1);
    }
    // Only visit.pdf and named.pdf.pdf exist afterwards.
    EXPECT_EQ(QDir(GetAppPath()).entryList({"*.pdf*"}).size(), 2) << "a cancelled export writes nothing";
}

TEST_F(MainReportTest, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo)
{
    const QString path = GetAppPath() + "/kept.pdf";
    WriteBytes(path, "older report");
    PrintMainReport report;
    {
        ScopedPromptResponder prompts;
        // The answer names an existing file, so a confirmation follows that names the full path.
        // Declining it keeps the old bytes.
        prompts.queue({true, GetAppPath() + "/kept"});
        prompts.queue({false, QString()});
        report.PrintERpt();
        ASSERT_EQ(prompts.asked().size(), 2);
        EXPECT_EQ(prompts.asked()[1].kind, Prompt::Kind::Confirmation);
        EXPECT_TRUE(prompts.asked()[1].text.contains(path)) << prompts.asked()[1].text.toStdString();
    }
    EXPECT_EQ(ReadBytes(path), "older report");
    {
        ScopedPromptResponder prompts;
        prompts.queue({true, GetAppPath() + "/kept"});
        // The second queued answer accepts the confirmation, so the one-page PDF of a visit
        // without tests replaces the old file.
        prompts.queue({true, QString()});
        report.PrintERpt();
    }
    EXPECT_EQ(ReadPdfInfo(path).pages, 1);
}

TEST_F(MainReportTest, AFileThatCannotBeWrittenIsReportedAndLeavesNothing)
{
    PrintMainReport report;
    ScopedPromptResponder prompts;
    // The target folder does not exist. The export reports that the file could not be saved,
    // writes no file, and does not create the folder.
    const QString path = GetAppPath() + "/missing folder/report";
    prompts.queue({true, path});
    report.PrintERpt();
    ASSERT_EQ(prompts.asked().size(), 2);
    EXPECT_EQ(prompts.asked()[1].kind, Prompt::Kind::Message);
    EXPECT_TRUE(prompts.asked()[1].text.contains("could not be saved")) << prompts.asked()[1].text.toStdString();
    EXPECT_FALSE(QFile::exists(path + ".pdf"));
    EXPECT_FALSE(QDir(GetAppPath() + "/missing folder").exists());
}

TEST_F(MainReportTest, SignatureAndLogoPicturesArePrintedInTheirBoxes)
{
    AddFvc("pre", "p1", "2024-05-06 09:00:00", 4.1);
    WriteReportValues();
    // A solid blue 3:1 signature and a solid red square logo, so that their pixels can be
    // recognised on the rendered page.
    QImage sign(300, 100, QImage::Format_RGB32);
    sign.fill(Qt::blue);
    ASSERT_TRUE(sign.save(GetAppPath() + "/sign.png"));
    QImage logo(100, 100, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(GetAppPath() + "/logo.png"));
    WriteSettings({{"print/doctorsign", GetAppPath() + "/sign.png"}, {"print/logo", GetAppPath() + "/logo.png"}});
    const PrintedPdf pdf = Print("main-report-pictures");
    // Rendered at 72 dpi, so image pixels equal PDF points.
    const QStringList pngs = RenderPdfPages(pdf.path, "main-report-pictures", 72);
    ASSERT_EQ(pngs.size(), 1);
    const QImage page(pngs[0]);

    const QSize area = PdfPaintArea(600);
    const MainReportPlan plan = PlanMainReport(area, false, 83, 9, {0, 1});
    const ConclusionBoxes boxes = ConclusionSectionLayout(plan.pages[0].sections[0].box);
    // A 3:1 signature fills the box's width: 900 x 300 pixels at its top left.
    const QRect signature(boxes.signature.topLeft(), QSize(900, 300).scaled(boxes.signature.size(), Qt::KeepAspectRatio));
    const auto at = [&](double x, double y) {
        return page.pixelColor(int(pdf.X(plan.origin.x() + x)), int(pdf.Y(plan.origin.y() + y)));
    };
    // Blue must appear at the centre and near the top-left corner of the scaled signature. It must
    // not appear 30 pixels below it or to its left.
    EXPECT_TRUE(ShowsColour(at(signature.center().x(), signature.center().y()), Qt::blue));
    EXPECT_TRUE(ShowsColour(at(signature.left() + 20, signature.top() + 20), Qt::blue));
    EXPECT_FALSE(ShowsColour(at(signature.center().x(), signature.bottom() + 30), Qt::blue));
    EXPECT_FALSE(ShowsColour(at(signature.left() - 30, signature.center().y()), Qt::blue));
    // The logo box's top-left corner is at the plan origin. It is a seventh of the title's width
    // and eight tenths of its height.
    const QRect logoBox(0, 0, plan.title.width() / 7, plan.title.height() * 8 / 10);
    // Samples the centre of a square as tall as the logo box at its left edge. The pixel there
    // must be nearly pure red.
    const QColor logoMiddle = at(logoBox.height() / 2, logoBox.height() / 2);
    EXPECT_TRUE(logoMiddle.red() > 240 && logoMiddle.green() < 20 && logoMiddle.blue() < 20);
}

}  // namespace
