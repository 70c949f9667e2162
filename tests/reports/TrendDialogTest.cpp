// The trend dialog with its hidden test list, and the trend report it prints.

#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPrinter>
#include <QRegularExpression>
#include <QDir>
#include <QStandardItemModel>
#include <QTableView>
#include <QThreadPool>

#include <algorithm>

#include "PdfTools.h"
#include "ReportFixture.h"
#include "ReportPrinting.h"
#include "app/AppPaths.h"
#include "app/DialogRunner.h"
#include "app/RankingFile.h"
#include "app/UserPrompts.h"
#include "reports/PeakParamListWidget.h"
#include "reports/PrintTendChartDlg.h"
#include "reports/PrintTrendChart.h"
#include "reports/ReportOutput.h"
#include "reports/TendDlg.h"
#include "reports/TrendCharts.h"
#include "reports/TrendDraw.h"
#include "tests/support/Screens.h"

namespace {

// Collects each test's testTime in the order given, so that lists of tests can be compared by
// their times alone; an empty vector gives an empty list.
QStringList Times(const QVector<XML_INFO>& tests)
{
    QStringList times;
    for (const XML_INFO& test : tests)
        times.append(test.testTime);
    return times;
}

// Forced tests on four visits: one older than a year, then before and
// after medication on the last visit.
class TrendDialogTest : public ReportFixture {
protected:
    // Five FVC results, under the "pre" and "after" folders, and one VC result. Only the five FVC
    // results reach AllTests in the first test, so the trend reads forced tests only. Tests
    // without a date argument go on the visit of 2024-05-06.
    void SetUp() override
    {
        ReportFixture::SetUp();
        AddFvc("pre", "o1", "2023-03-10 09:00:00", 3.9, "2023-03-10");
        AddFvc("pre", "e1", "2023-11-02 09:00:00", 4.0, EarlierVisitDate);
        AddFvc("pre", "e2", "2024-01-15 09:00:00", 4.1, "2024-01-15");
        AddFvc("after", "a1", "2024-05-06 10:00:00", 4.4);
        AddFvc("pre", "p1", "2024-05-06 09:00:00", 4.2);
        // This VC result is on the same visit as p1 and a1. It is not counted in any list or chart
        // below.
        AddVc("v1", "2024-05-06 09:30:00", 4.5);
        // The dialog loads nothing for an empty BASE_ID (see WithoutAPatientNothingIsLoaded), so
        // every test that expects data needs this id.
        patient.BASE_ID = PatientId;
        patient.NAME = "Zhang Wei";
    }

    // Counts the point squares of the first TrendWidget in the chart area. Each test below treats
    // this count as the number of tests the charts show.
    static int ChartPoints(const TendDlg& dialog)
    {
        return dialog.Charts()->findChildren<TrendWidget*>().value(0)->PointSquares().size();
    }

    PATIENT_INFO patient;
};

// The default period is the year ending 2024-05-20. It takes in every test except o1 of
// 2023-03-10, so RangeTests is AllTests without its first entry.
TEST_F(TrendDialogTest, OpensWithEveryTestChartedAndTheLastYearListed)
{
    TendDlg dialog(patient);
    Opened(dialog);
    EXPECT_EQ(dialog.windowTitle(), "Trend chart");
    EXPECT_EQ(Times(dialog.AllTests()), QStringList({"2023-03-10 09:00:00", "2023-11-02 09:00:00",
                                                     "2024-01-15 09:00:00", "2024-05-06 09:00:00",
                                                     "2024-05-06 10:00:00"}));
    EXPECT_EQ(dialog.StartDate(), QDate(2023, 5, 20));
    EXPECT_EQ(dialog.EndDate(), QDate(2024, 5, 20));
    EXPECT_EQ(dialog.StartEdit()->date(), QDate(2023, 5, 20));
    EXPECT_EQ(Times(dialog.RangeTests()), Times(dialog.AllTests()).mid(1));
    EXPECT_EQ(ChartPoints(dialog), 5) << "the charts show every test until a date changes";
    // The list holds the four range tests, not all five.
    EXPECT_EQ(dialog.TestList()->Model()->rowCount(), 4);
    EXPECT_EQ(dialog.TestList()->Model()->item(0, 1)->text(), "2023-11-02 09:00:00");
    // Row 3, column 3 is the FVC of a1, the 10:00 after-medication test. a1 was added before p1
    // but is listed last, so rows follow test time.
    EXPECT_EQ(dialog.TestList()->Model()->item(3, 3)->text(), "4.40");
    EXPECT_TRUE(dialog.TestList()->Table()->isColumnHidden(5));
    // Each column shows its header and the stored text of its value.
    const struct {
        const char* header;
        int slot;
    } columns[] = {{"", -1},          {"Test time", -1}, {"PEF(L/s)", 4},  {"FVC(L)", 0},       {"FEV1(L)", 1},
                   {"FEV1/FVC(%)", 2}, {"FEF25(%)", 8},   {"FEF75(%)", 10}, {"FEF2575(%)", 5}};
    const QStandardItemModel* model = dialog.TestList()->Model();
    ASSERT_EQ(model->columnCount(), 9);
    // Row 3 is compared with the fourth range test, which holds only while the list keeps the same
    // order as RangeTests.
    const XML_INFO& last = dialog.RangeTests().at(3);
    for (int column = 0; column < 9; ++column) {
        EXPECT_EQ(model->horizontalHeaderItem(column)->text(), columns[column].header) << column;
        // Column 0 shows the row number counted from one, so row 3 shows "4".
        const QString expected = column == 0 ? "4" : column == 1 ? last.testTime : last.params[columns[column].slot];
        EXPECT_EQ(model->item(3, column)->text(), expected) << column;
    }

    // Shown in a normal window of fixed size, the list must stay hidden, and a screenshot is saved
    // for inspection.
    dialog.setWindowState(Qt::WindowNoState);
    dialog.resize(1300, 760);
    dialog.show();
    QApplication::processEvents();
    EXPECT_FALSE(dialog.TestList()->isVisible());
    EXPECT_FALSE(SaveScreen(&dialog, "trend-dialog").isEmpty());
}

// The result files are read away from the window's thread: the dialog shows
// at once, and its charts and list fill when the tests arrive.
TEST_F(TrendDialogTest, OpensBeforeItsTestsAreReadAndShowsThemWhenTheyArrive)
{
    // Right after construction the read has begun and nothing is filled. Opened is where the
    // read's results reach the dialog, after which the five tests, four rows and five points
    // appear.
    TendDlg dialog(patient);
    EXPECT_TRUE(dialog.ReadingTests());
    EXPECT_TRUE(dialog.AllTests().isEmpty());
    EXPECT_EQ(dialog.TestList()->Model()->rowCount(), 0);
    EXPECT_EQ(ChartPoints(dialog), 0);
    Opened(dialog);
    EXPECT_EQ(dialog.AllTests().size(), 5);
    EXPECT_EQ(dialog.TestList()->Model()->rowCount(), 4);
    EXPECT_EQ(ChartPoints(dialog), 5);
}

TEST_F(TrendDialogTest, APeriodChosenWhileReadingAppliesToTheTestsRead)
{
    // Each period is set before the read ends. With 2024-01-15 to 2024-05-20 the charts keep e2
    // and the two 2024-05-06 tests, 3 points. With 2023-05-20 to 2024-01-15 they keep e1 and e2, 2
    // points. Unlike the default opening, the charts here do not show every test.
    const struct {
        QDate start;
        QDate end;
        int points;
    } cases[] = {{{2024, 1, 15}, {2024, 5, 20}, 3}, {{2023, 5, 20}, {2024, 1, 15}, 2}};
    for (const auto& c : cases) {
        TendDlg dialog(patient);
        dialog.StartEdit()->setDate(c.start);
        dialog.EndEdit()->setDate(c.end);
        EXPECT_EQ(ChartPoints(dialog), 0);
        Opened(dialog);
        EXPECT_EQ(ChartPoints(dialog), c.points) << c.end.toString().toStdString();
        EXPECT_EQ(dialog.TestList()->Model()->rowCount(), c.points) << "the list holds the tests of the period read";
    }
}

// The dialog is destroyed while its read is still running. waitForDone returns false if the pool
// is still busy after 5 s. The events processed afterwards are where a late result would be
// delivered to the gone dialog.
TEST_F(TrendDialogTest, ClosedWhileReadingTheReadEndsUnseen)
{
    {
        TendDlg dialog(patient);
        EXPECT_TRUE(dialog.ReadingTests());
    }
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(5000));
    QCoreApplication::processEvents();
}

// Starting on 2024-01-15 keeps e2, p1 and a1, so 3 points.
TEST_F(TrendDialogTest, DatesNarrowTheChartsAndAreRefusedPastEachOther)
{
    TendDlg dialog(patient);
    Opened(dialog);
    dialog.StartEdit()->setDate(QDate(2024, 1, 15));
    EXPECT_EQ(dialog.StartDate(), QDate(2024, 1, 15));
    EXPECT_EQ(ChartPoints(dialog), 3);

    // A start after the end date is not accepted. The edit shows the previous start again and
    // StartDate is unchanged.
    dialog.StartEdit()->setDate(QDate(2024, 5, 21));
    EXPECT_EQ(dialog.StartEdit()->date(), QDate(2024, 1, 15)) << "start after end goes back";
    EXPECT_EQ(dialog.StartDate(), QDate(2024, 1, 15));

    dialog.EndEdit()->setDate(QDate(2024, 1, 14));
    EXPECT_EQ(dialog.EndEdit()->date(), QDate(2024, 5, 20)) << "end before start goes back";

    // Both ends on 2024-01-15 count the day itself, leaving only e2. The list still shows its four
    // rows because date changes only redraw the charts.
    dialog.EndEdit()->setDate(QDate(2024, 1, 15));
    EXPECT_EQ(ChartPoints(dialog), 1) << "start and end on the same day keep that day";
    EXPECT_EQ(dialog.TestList()->Model()->rowCount(), 4) << "the list keeps the tests it was given";

    // The end is moved first. Setting the start to 2024-05-06 while the end was still 2024-01-15
    // would have been refused. The two tests of 2024-05-06 remain.
    dialog.EndEdit()->setDate(QDate(2024, 5, 6));
    dialog.StartEdit()->setDate(QDate(2024, 5, 6));
    EXPECT_EQ(dialog.StartDate(), QDate(2024, 5, 6)) << "a start on the end day is taken";
    EXPECT_EQ(ChartPoints(dialog), 2);
}

// Opening shows all five tests. The refused start still makes the dialog apply its period from
// 2023-05-20, which drops o1 and leaves 4 points.
TEST_F(TrendDialogTest, RefusedStartOnOpeningStillAppliesThePeriod)
{
    TendDlg dialog(patient);
    Opened(dialog);
    ASSERT_EQ(ChartPoints(dialog), 5);
    dialog.StartEdit()->setDate(QDate(2024, 5, 21));
    EXPECT_EQ(ChartPoints(dialog), 4);
}

TEST_F(TrendDialogTest, PrintOpensTheTrendReportOfThePeriodShown)
{
    TendDlg dialog(patient);
    Opened(dialog);
    dialog.StartEdit()->setDate(QDate(2024, 1, 1));
    REPORT_INFO request;
    QStringList reportTimes;
    // Each dialog the code would run is passed to this handler. The handler reads the preview's
    // request and the times of its PrintTrendChart report, then returns 0.
    ScopedDialogResponder dialogs([&](QDialog& shown) {
        auto* preview = qobject_cast<PrintTendChartDlg*>(&shown);
        if (preview) {
            request = preview->Request();
            if (auto* trend = qobject_cast<PrintTrendChart*>(preview->ReportObject()))
                reportTimes = Times(trend->Tests());
        }
        return 0;
    });
    dialog.PrintReport();
    EXPECT_EQ(dialogs.ran(), QStringList({"PrintTendChartDlg"}));
    // The request carries the shown period. The start is 2024-01-01 as chosen, and the end stays
    // the default 2024-05-20.
    EXPECT_EQ(request.kind, 2);
    EXPECT_EQ(request.startDate, QDate(2024, 1, 1));
    EXPECT_EQ(request.endDate, QDate(2024, 5, 20));
    EXPECT_EQ(request.conclusionFontSize, 11);
    // The request carries no patient id, and the report still finds the tests (see the report
    // tests, which read the case in focus).
    EXPECT_TRUE(request.patient.BASE_ID.isEmpty());
    // From 2024-01-01 the report keeps e2 and the two tests of 2024-05-06.
    EXPECT_EQ(reportTimes, QStringList({"2024-01-15 09:00:00", "2024-05-06 09:00:00", "2024-05-06 10:00:00"}));
}

TEST_F(TrendDialogTest, WithoutAPatientNothingIsLoaded)
{
    TendDlg dialog{PATIENT_INFO()};
    EXPECT_FALSE(dialog.ReadingTests());
    EXPECT_TRUE(dialog.AllTests().isEmpty());
    EXPECT_EQ(dialog.TestList()->Model()->rowCount(), 0);
    EXPECT_EQ(ChartPoints(dialog), 0);
}

// Deleting from the list asks first, removes a test's files on whichever visit it belongs to,
// clears its ranking, and then refreshes both the list and the charts.
TEST_F(TrendDialogTest, ListDeleteRemovesTheTestsAsTheCurveViewDoes)
{
    WriteReportValues();  // ranks fvc/pre and fvc/after of the visit
    TendDlg dialog(patient);
    Opened(dialog);
    PeakParamListWidget* list = dialog.TestList();
    {
        ScopedPromptResponder prompts;
        list->onClickDelete();
        // With no row selected, only a notice is shown and nothing is deleted.
        EXPECT_EQ(prompts.askedTexts(), QStringList({"Please choose item in list"}));
    }
    list->Table()->selectRow(2);  // 2024-05-06 09:00:00, fvc/pre p1
    {
        ScopedPromptResponder prompts;
        // The queued false answer refuses the confirmation, so p1 stays on disk.
        prompts.queue({false, QString()});
        list->onClickDelete();
        EXPECT_EQ(prompts.askedTexts(), QStringList({"Are you sure to delete the items?"}));
    }
    const QString pre = VisitFolder() + "/fvc/pre";
    EXPECT_TRUE(QFile::exists(pre + "/p1.xml")) << "cancelled";

    list->Table()->selectRow(0);  // each click toggles a row: rows 0 and 2 now
    {
        ScopedPromptResponder prompts;
        // With nothing queued, the confirmation is accepted here. Rows 0 (e1) and 2 (p1) are
        // deleted.
        list->onClickDelete();
    }
    for (const char* gone : {"/fvc/pre/p1.xml", "/fvc/pre/p1.dt"})
        EXPECT_FALSE(QFile::exists(VisitFolder() + gone)) << gone;
    // e1 sits in the earlier visit's folder, so deletion follows each test's own visit.
    EXPECT_FALSE(QFile::exists(VisitFolder(EarlierVisitDate) + "/fvc/pre/e1.dt"));
    // p1 was the only ranked pre test, so the pre ranking ends empty, while a1 under after keeps
    // its files.
    EXPECT_TRUE(ReadRanking(RankingKind::Fvc, ResultIniPath(pre)).isEmpty());
    EXPECT_TRUE(QFile::exists(VisitFolder() + "/fvc/after/a1.dt"));
    // e2 and a1 remain. Unlike a date change, a deletion updates RangeTests, the list and the
    // charts together.
    EXPECT_EQ(Times(dialog.RangeTests()), QStringList({"2024-01-15 09:00:00", "2024-05-06 10:00:00"}));
    EXPECT_EQ(list->Model()->rowCount(), 2);
    EXPECT_EQ(ChartPoints(dialog), 2) << "the charts follow the list";
}

// A test whose files cannot all be deleted is said and keeps its ranking; the
// list keeps the result files that are still there.
TEST_F(TrendDialogTest, ADeletionThatFailsIsSaid)
{
    WriteReportValues();  // ranks fvc/pre and fvc/after of the visit
    const QString pre = VisitFolder() + "/fvc/pre";
    // p1.dt is replaced by a folder that holds a subfolder, so removing p1.dt fails while p1.xml
    // can still be removed.
    QFile::remove(pre + "/p1.dt");
    ASSERT_TRUE(QDir().mkpath(pre + "/p1.dt/held"));
    TendDlg dialog(patient);
    Opened(dialog);
    PeakParamListWidget* list = dialog.TestList();
    list->Table()->selectRow(2);  // 2024-05-06 09:00:00, fvc/pre p1
    ScopedPromptResponder prompts;
    list->onClickDelete();
    // After the confirmation, a second prompt names the folder of the failed test in native
    // separators.
    EXPECT_EQ(prompts.askedTexts(), QStringList({"Are you sure to delete the items?",
                                                 "The test could not be deleted from " + QDir::toNativeSeparators(pre) + "."}));
    EXPECT_EQ(list->Model()->rowCount(), 3) << "its result file is gone";
    // The ranking entry stays because the test's files were not all removed.
    EXPECT_EQ(ReadRanking(RankingKind::Fvc, ResultIniPath(pre)).size(), 1);
}

TEST_F(TrendDialogTest, APointSelectsOnlyItsRowAndAPressBesideTheTableClearsTheList)
{
    TendDlg dialog(patient);
    Opened(dialog);
    PeakParamListWidget* list = dialog.TestList();
    list->resize(900, 300);
    // selectedRows gives no fixed order, so the rows are sorted before they are compared.
    const auto selectedRows = [&] {
        QList<int> rows;
        for (const QModelIndex& index : list->Table()->selectionModel()->selectedRows())
            rows.append(index.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    list->Table()->selectRow(0);
    list->Table()->selectRow(1);
    // Clicking a chart point for row 3 clears the two rows selected before it and selects only row
    // 3.
    list->ClickPointofLine(3);
    EXPECT_EQ(selectedRows(), QList<int>({3}));

    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        list->ClickPointofLine(2);
        // A left or right press at (1, 1) on the list widget, beside its table, clears the
        // selection each time.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), button, button, Qt::NoModifier);
        QApplication::sendEvent(list, &press);
        EXPECT_TRUE(selectedRows().isEmpty()) << int(button);
    }
    list->ClickPointofLine(2);
    // A middle press does not clear the selection, so row 2 stays selected.
    QMouseEvent middle(QEvent::MouseButtonPress, QPointF(1, 1), Qt::MiddleButton, Qt::MiddleButton, Qt::NoModifier);
    QApplication::sendEvent(list, &middle);
    EXPECT_EQ(selectedRows(), QList<int>({2}));
}

// Reuses the dialog fixture's tests to print trend reports directly, without the dialog.
class TrendReportTest : public TrendDialogTest {
protected:
    // Builds a request of kind 2, the same kind the dialog's print request carries, for the given
    // period. No patient is set.
    static REPORT_INFO Period(const QDate& start, const QDate& end)
    {
        REPORT_INFO request;
        request.kind = 2;
        request.startDate = start;
        request.endDate = end;
        return request;
    }
};

TEST_F(TrendReportTest, ReadsTheForcedTestsOfTheCaseInFocusWithinThePeriod)
{
    // Both ends of the period count: e1 on the start day and both tests on the end day are read,
    // while o1 before the start is not.
    EXPECT_EQ(Times(PrintTrendChart(Period({2023, 11, 2}, {2024, 5, 6})).Tests()),
              QStringList({"2023-11-02 09:00:00", "2024-01-15 09:00:00", "2024-05-06 09:00:00", "2024-05-06 10:00:00"}));
    EXPECT_EQ(Times(PrintTrendChart(Period({2024, 5, 6}, {2024, 5, 6})).Tests()),
              QStringList({"2024-05-06 09:00:00", "2024-05-06 10:00:00"}));
    // Once another case is in focus, none of the fixture's tests are read, even over a wide
    // period.
    CurrentCase.baseId = "000000099";
    EXPECT_TRUE(PrintTrendChart(Period({2020, 1, 1}, {2024, 5, 6})).Tests().isEmpty());
}

TEST_F(TrendReportTest, OnePageOfSevenChartsInTwoColumns)
{
    PrintTrendChart report(Period({2023, 1, 1}, {2024, 5, 20}));
    // Printed to PDF at 600 dpi, the report fits on one page 595 points wide, and the report keeps
    // the printer's resolution.
    const PrintedPdf pdf = PrintToPdf("trend-report", 600, [&](QPrinter* printer) { report.OnPrint(printer); });
    const PdfInfo info = ReadPdfInfo(pdf.path);
    EXPECT_EQ(info.pages, 1);
    EXPECT_NEAR(info.pageSize.width(), 595, 1);
    EXPECT_EQ(report.Resolution(), 600);
    const QString text = PdfPageTexts(pdf.path).value(0);
    for (const char* name : {"FVC", "FEV1", "PEF", "FEF25", "FEF50", "FEF75", "FEF2575", "5"})
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(name)))))
            << name;
    // o1 lies inside this period, yet its date is not printed.
    EXPECT_FALSE(text.contains("2023-03-10")) << "no test is marked";

    // The unit of each chart at the top left of its plot area, 3 text units
    // right and 2 below the cell's corner; cells of half the width and a
    // quarter of the height inside margins of width/30 and width/100.
    const QSize area = PdfPaintArea(600);
    const QPoint margins = ReportPageMargins(area.width(), false);
    const double cellWidth = (area.width() - 2 * margins.x()) / 2.0;
    // Seven charts in two columns take four rows, so cell 6 is the left cell of the last row. Only
    // one vertical margin is taken off the height.
    const double cellHeight = (area.height() - margins.y()) / 4.0;
    const int u = TrendTextUnit(600);
    const QList<PdfWord> words = PdfWords(pdf.path);
    QList<PdfWord> units;
    for (const PdfWord& word : words) {
        // Only chart units match these words: "L" for volumes and "L/s" for flows.
        if (word.text == "L" || word.text == "L/s")
            units.append(word);
    }
    ASSERT_EQ(units.size(), 7);
    // Sorts the units into reading order: rounded top first, then left. Units on one row of cells
    // therefore compare by x.
    std::sort(units.begin(), units.end(), [](const PdfWord& a, const PdfWord& b) {
        return qRound(a.yMin) != qRound(b.yMin) ? a.yMin < b.yMin : a.xMin < b.xMin;
    });
    for (int cell = 0; cell < 7; ++cell) {
        const double x = margins.x() + (cell % 2) * cellWidth + 3 * u;
        const double y = margins.y() + (cell / 2) * cellHeight + 2 * u;
        // The unit texts begin with a space.
        EXPECT_GT(units[cell].xMin, pdf.X(x)) << "cell " << cell;
        // pdf.X and pdf.Y turn paint-device pixels into PDF points. The unit must start within 4
        // points right of the expected corner.
        EXPECT_LT(units[cell].xMin, pdf.X(x) + 4) << "cell " << cell;
        EXPECT_NEAR(units[cell].yMin, pdf.Y(y) + 1, 1.5) << "cell " << cell;
    }
    RenderPdfPages(pdf.path, "trend-report");
}

TEST_F(TrendReportTest, EachChartHoldsItsPointsAndMarksThoseAboveItsAxis)
{
    // A test of FVC 9.16 L and PEF 16.66 L/s, above the 8 L and 12 L/s axes.
    AddFvc("pre", "big", "2024-05-10 09:00:00", 9.163, "2024-05-10");
    // The added test brings the tests of the period to six, and its PEF text is params[4], the
    // slot shown in the list's PEF column.
    PrintTrendChart report(Period({2023, 1, 1}, {2024, 5, 20}));
    ASSERT_EQ(report.Tests().size(), 6);
    ASSERT_EQ(report.Tests().last().params[4], "16.66");
    const PrintedPdf pdf =
        PrintToPdf("trend-report-beyond-axis", 600, [&](QPrinter* printer) { report.OnPrint(printer); });
    const int dpi = 200;
    const QImage page(RenderPdfPages(pdf.path, "trend-report-beyond-axis", dpi).value(0));
    ASSERT_FALSE(page.isNull());

    // The plot areas on the rendered page, widened by half a point (10 pixels
    // at 600 dpi) and a pixel of smoothing.
    const QSize area = PdfPaintArea(600);
    const QPoint margins = ReportPageMargins(area.width(), false);
    const double cellWidth = (area.width() - 2 * margins.x()) / 2.0;
    const double cellHeight = (area.height() - margins.y()) / 4.0;
    const int u = TrendTextUnit(600);
    // PDF points become image pixels at 200/72 pixels per point.
    const double toImage = dpi / 72.0;
    QList<QRectF> plots;
    for (int cell = 0; cell < 7; ++cell) {
        const QRectF plot = TrendPlotArea(QRectF(margins.x() + (cell % 2) * cellWidth,
                                                 margins.y() + (cell / 2) * cellHeight, cellWidth, cellHeight),
                                          u);
        // Each plot area is grown by 10 paint pixels on every side before conversion, then by one
        // image pixel more.
        plots.append(QRectF(QPointF(pdf.X(plot.left() - 10), pdf.Y(plot.top() - 10)) * toImage,
                            QPointF(pdf.X(plot.right() + 10), pdf.Y(plot.bottom() + 10)) * toImage)
                         .adjusted(-1, -1, 1, 1));
    }
    int strays = 0;
    // Every red or blue pixel is counted if no plot area contains its centre. Only the first three
    // are reported, to keep the output short.
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor pixel = page.pixelColor(x, y);
            if (!ShowsColour(pixel, Qt::red) && !ShowsColour(pixel, Qt::blue))
                continue;
            const bool inPlot = std::any_of(plots.begin(), plots.end(),
                                            [&](const QRectF& plot) { return plot.contains(x + 0.5, y + 0.5); });
            if (!inPlot && ++strays <= 3)
                ADD_FAILURE() << "a point or line at (" << x << ", " << y << ") outside every plot";
        }
    }
    EXPECT_EQ(strays, 0);

    // The last test's mark: a red arrowhead standing on the top edge of the
    // FVC plot (cell 0) and of the PEF plot (cell 2), none on FEV1's (cell 1).
    const auto markAt = [&](int cell) {
        const QRectF plot = TrendPlotArea(QRectF(margins.x() + (cell % 2) * cellWidth,
                                                 margins.y() + (cell / 2) * cellHeight, cellWidth, cellHeight),
                                          u);
        const int x = qRound(pdf.X(plot.left() + 5 * plot.width() / 6) * toImage);
        const int y = qRound(pdf.Y(plot.top() + 0.4 * u) * toImage);
        for (int dx = -2; dx <= 2; ++dx) {
            if (ShowsColour(page.pixelColor(x + dx, y), Qt::red))
                return true;
        }
        return false;
    };
    EXPECT_TRUE(markAt(0));
    // FEV1 of the added test stays under its axis, so nothing is drawn at that spot.
    EXPECT_FALSE(markAt(1));
    EXPECT_TRUE(markAt(2));
}

TEST_F(TrendReportTest, B5SettingPrintsOnB5WithItsMargins)
{
    // A pagesize setting of 1 selects B5, about 498.9 points wide.
    WriteSettings({{"print/pagesize", 1}});
    PrintTrendChart report(Period({2023, 1, 1}, {2024, 5, 20}));
    const PrintedPdf pdf = PrintToPdf("trend-report-b5", 300, [&](QPrinter* printer) { report.OnPrint(printer); });
    const PdfInfo info = ReadPdfInfo(pdf.path);
    EXPECT_NEAR(info.pageSize.width(), 498.9, 1);
    // Converts the page width, less the paint origin on both sides, back into paint pixels.
    const double areaWidth = (info.pageSize.width() - 2 * pdf.paintOrigin.x()) / pdf.pointsPerPixel;
    QList<PdfWord> units;
    for (const PdfWord& word : PdfWords(pdf.path)) {
        if (word.text == "L")
            units.append(word);
    }
    ASSERT_FALSE(units.isEmpty());
    // On B5 the left margin is the area width divided by 80, and the first "L" unit again starts 3
    // text units right of it, within 4 points.
    const double left = pdf.X(int(areaWidth) / 80 + 3 * TrendTextUnit(300));
    EXPECT_GT(units[0].xMin, left);
    EXPECT_LT(units[0].xMin, left + 4);
}

TEST_F(TrendReportTest, ExportWritesTheSamePageToTheNamedFile)
{
    PrintTrendChart report(Period({2023, 1, 1}, {2024, 5, 20}));
    {
        ScopedPromptResponder prompts;
        // The answered path has no extension; the report is written to trend.pdf beside it.
        prompts.queue({true, GetAppPath() + "/trend"});
        report.PrintERpt();
        // The file prompt suggests this name as its directory.
        EXPECT_EQ(prompts.asked().value(0).directory, "20240520103005_Report");
    }
    EXPECT_EQ(ReadPdfInfo(GetAppPath() + "/trend.pdf").pages, 1);
    EXPECT_TRUE(PdfPageTexts(GetAppPath() + "/trend.pdf").value(0).contains("FEF2575"));
    {
        ScopedPromptResponder prompts;
        // Refusing the prompt writes nothing, so trend.pdf stays the only PDF in the folder.
        prompts.queue({false, QString()});
        report.PrintERpt();
    }
    EXPECT_EQ(QDir(GetAppPath()).entryList({"*.pdf"}), QStringList({"trend.pdf"}));
}

}  // namespace
