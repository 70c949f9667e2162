// Where the main test report puts its blocks, pages and curve charts.

#include <QFile>

#include <cmath>

#include <gtest/gtest.h>

#include "reports/MainReportLayout.h"
#include "reports/ReportCurveSections.h"
#include "reports/ReportOutput.h"

namespace {

constexpr int TableRows = 9;  // header and eight parameters

// Section ids in the order the page holds them.
QList<int> Ids(const MainReportPage& page)
{
    QList<int> ids;
    for (const SectionBox& section : page.sections)
        ids.append(section.id);
    return ids;
}

TEST(MainReportLayoutTest, A4At600DpiComesOutAsTheWorkedExample)
{
    // 83 pixels is the base unit that all the layout below scales from.
    const int basePixel = BasePixelSize(600, MainReportPointSize(false));
    EXPECT_EQ(basePixel, 83);
    const MainReportPlan plan = PlanMainReport(QSize(4760, 6779), false, basePixel, TableRows, {0, 1, 2, 3, 5});
    // The margins are width / 30 and width / 100: 4760 / 30 = 158.7 and 4760 / 100 = 47.6, both
    // truncated.
    EXPECT_EQ(plan.origin, QPoint(158, 47));
    const MainReportPage& first = plan.pages.at(0);
    // 4760 - 2 x 158 = 4444 wide and 6779 - 47 = 6732 high.
    EXPECT_EQ(first.content, QRect(0, 0, 4444, 6732));
    // The row height is 1.4 times the base unit, 83 x 1.4 = 116.2, truncated; 20 x 1.4 = 28 in the
    // later tests.
    EXPECT_EQ(plan.rowHeight, 116);
    EXPECT_EQ(first.table.top, 1244);
    EXPECT_EQ(first.table.first, 0);
    EXPECT_EQ(first.table.end, TableRows);
    EXPECT_EQ(first.table.width, 4444);
    // 1244 + 9 x 116 = 2288, so the table's last line lies on row 2287.
    EXPECT_EQ(plan.tableBottom, 2287);
    // The title takes 6732 / 12 = 561 rows, and the patient block starts on its last row, 560,
    // with 6732 / 10 = 673 rows.
    EXPECT_EQ(plan.title, QRect(0, 0, 4444, 561));
    EXPECT_EQ(plan.patient, QRect(0, 560, 4444, 673));
    // The footer height is 6732 / 20 = 336.
    EXPECT_EQ(first.footer, QRect(QPoint(0, 6731 - 336), QPoint(4443, 6730)));
    // The clip is the whole page, moved back by the origin.
    EXPECT_EQ(first.clip, QRect(-158, -47, 4760, 6779));

    // Sections of a quarter of the content less the footer, each starting on
    // the last line of the one before.
    ASSERT_EQ(Ids(first), QList<int>({0, 1}));
    // (6732 - 336) / 4 = 1599, and the second section starts at 2287 + 1599 - 1 = 3885.
    EXPECT_EQ(first.sections[0].box, QRect(QPoint(0, 2287), QPoint(4443, 2287 + 1599 - 1)));
    EXPECT_EQ(first.sections[1].box, QRect(QPoint(0, 3885), QPoint(4443, 3885 + 1599 - 1)));

    ASSERT_EQ(plan.pages.size(), 2);
    const MainReportPage& second = plan.pages.at(1);
    EXPECT_EQ(second.number, 2);
    EXPECT_FALSE(second.hasTable);
    // Page 2 is inset by width / 30 on the top as well as the left, and runs to the page's last
    // row. Its height is 6621, so the footer is 6621 / 20 = 331 and a section is (6621 - 331) / 4
    // = 1572.
    EXPECT_EQ(second.content, QRect(QPoint(158, 158), QPoint(4601, 6778)));
    EXPECT_EQ(second.footer, QRect(QPoint(0, 6778 - 331), QPoint(4443, 6777)));
    ASSERT_EQ(Ids(second), QList<int>({2, 3, 5}));
    EXPECT_EQ(second.sections[0].box, QRect(QPoint(0, 158), QPoint(4443, 158 + 1572 - 1)));
    EXPECT_EQ(second.sections[2].box.height(), 1572);
    // Sections share a line, so each one starts 1571 rows below the one before.
    EXPECT_EQ(second.sections[2].box.top(), 158 + 2 * 1571);
}

TEST(MainReportLayoutTest, PagesHoldTwoSectionsThenFourUntilTheFourthPage)
{
    const QList<int> sections = {0, 1, 2, 3, 4, 5, 6, 7};
    const MainReportPlan all = PlanMainReport(QSize(4760, 6779), false, 83, TableRows, sections);
    ASSERT_EQ(all.pages.size(), 3);
    EXPECT_EQ(Ids(all.pages[0]), QList<int>({0, 1}));
    EXPECT_EQ(Ids(all.pages[1]), QList<int>({2, 3, 4, 5}));
    EXPECT_EQ(Ids(all.pages[2]), QList<int>({6, 7}));
    // Pages 3 and 4 have the wider left margin, width/20.
    EXPECT_EQ(all.pages[2].content.left(), 4760 / 20);
    // Each section fills the page's content width, whatever the margin.
    EXPECT_EQ(all.pages[2].sections[0].box.width(), all.pages[2].content.width());

    // Only the conclusion: one page.
    EXPECT_EQ(PlanMainReport(QSize(4760, 6779), false, 83, TableRows, {0}).pages.size(), 1);
}

TEST(MainReportLayoutTest, ASectionFitsOnPageOneWhenItsBoxEndsAboveAThirtiethReserve)
{
    // 600 x 708: the third section's box ends exactly a thirtieth of the
    // content height above its bottom; a pixel less of page and it does not.
    const struct {
        int height;
        QList<int> firstPage;
    } cases[] = {{708, {0, 1, 2}}, {707, {0, 1}}, {709, {0, 1}}};
    for (const auto& c : cases) {
        // The cases differ only in page height.
        const MainReportPlan plan = PlanMainReport(QSize(600, c.height), false, 20, 2, {0, 1, 2, 3});
        // 709 leaves the third section off page 1 just as 707 does.
        EXPECT_EQ(Ids(plan.pages.at(0)), c.firstPage) << c.height;
    }
}

TEST(MainReportLayoutTest, WhatDoesNotFitOnFourPagesIsLeftOut)
{
    // Two sections on page 1 and four on each later page hold 14 of 16.
    QList<int> sections;
    // Ids repeat through i % 8, so that a duplicate or a reordering would show in the comparison.
    for (int i = 0; i < 16; ++i)
        sections.append(i % 8);
    const MainReportPlan plan = PlanMainReport(QSize(2000, 1500), false, 20, TableRows, sections);
    // 2 + 4 + 4 + 4 = 14 sections fit on the four pages.
    ASSERT_EQ(plan.pages.size(), MainReportMaxPages);
    QList<int> printed;
    for (const MainReportPage& page : plan.pages)
        printed += Ids(page);
    EXPECT_EQ(printed, sections.mid(0, 14)) << "in order, none twice";
}

TEST(MainReportLayoutTest, B5NarrowsOnlyTheFirstPageMargins)
{
    // 9 pt at 600 dpi is 9 x 600 / 72 = 75 pixels.
    const int basePixel = BasePixelSize(600, MainReportPointSize(true));
    EXPECT_EQ(MainReportPointSize(true), 9);
    EXPECT_EQ(basePixel, 75);
    const MainReportPlan plan = PlanMainReport(QSize(4000, 5800), true, basePixel, TableRows, {0, 1, 3, 5, 7, 2});
    // B5's first page uses width / 80 = 50 and width / 200 = 20.
    EXPECT_EQ(plan.origin, QPoint(4000 / 80, 4000 / 200));
    EXPECT_EQ(plan.pages[0].content.width(), 4000 - 2 * 50);
    ASSERT_GE(plan.pages.size(), 2);
    // Later B5 pages go back to width / 30, 4000 / 30 = 133, on the top and the left.
    EXPECT_EQ(plan.pages[1].content.left(), 4000 / 30);
    EXPECT_EQ(plan.pages[1].content.top(), 4000 / 30);
    EXPECT_EQ(ReportPageMargins(4000, true), QPoint(50, 20));
    EXPECT_EQ(ReportPageMargins(4000, false), QPoint(133, 40));
}

TEST(MainReportLayoutTest, ATableTooLongForPageOneGoesOnOnPageTwo)
{
    // 30 rows of 28 pixels from y 145 on a page whose content ends at 801.
    const MainReportPlan plan = PlanMainReport(QSize(600, 808), false, 20, 30, {0, 1});
    const MainReportPage& first = plan.pages.at(0);
    EXPECT_EQ(plan.rowHeight, 28);
    EXPECT_EQ(first.table.first, 0);
    // Row i ends at top + 28 i + 27 and must end more than 80 pixels above 801.
    const int top = first.table.top;
    EXPECT_EQ(top, 145);
    int fits = 0;
    while (801 - (top + 28 * fits + 27) > 80)
        ++fits;
    EXPECT_EQ(first.table.end, fits);
    // No section is placed under a table that continues on the next page.
    EXPECT_TRUE(first.sections.isEmpty()) << "no section below a table that goes on";
    ASSERT_GE(plan.pages.size(), 2);
    const MainReportPage& second = plan.pages.at(1);
    EXPECT_TRUE(second.hasTable);
    EXPECT_EQ(second.table.first, fits);
    // On page 2 the table starts at the content top, and sections follow below it.
    EXPECT_EQ(second.table.top, second.content.top());
    EXPECT_EQ(second.table.width, second.content.width());
    ASSERT_FALSE(second.sections.isEmpty());
    EXPECT_EQ(second.sections[0].id, 0);
}

TEST(MainReportLayoutTest, PageTwoEndsTheTableAtPageOnesLimitAndSectionsAboveItsFooter)
{
    // 600 x 806: page 1 holds rows 0-19 and ends its content at 799; page 2's
    // rows (28 pixels from y 20) must end more than 80 pixels above that same
    // 799, its sections (186 high) above its footer (39 high, ending at 804).
    const struct {
        int rows;
        int secondPageTableEnd;
        QList<int> secondPage;
        QList<int> thirdPage;
    } cases[] = {
        {30, 30, {0, 1}, {}},
        {41, 41, {}, {0, 1}},  // the last row ends at 607, 27 pixels too low for a section
        {60, 44, {}, {0, 1}},  // rows from 44 on are left out
    };
    for (const auto& c : cases) {
        // The number of table rows is the only thing that varies between the cases.
        const MainReportPlan plan = PlanMainReport(QSize(600, 806), false, 20, c.rows, {0, 1});
        ASSERT_GE(plan.pages.size(), 2) << c.rows;
        EXPECT_EQ(plan.pages[0].table.end, 20) << c.rows;
        EXPECT_EQ(plan.pages[1].table.end, c.secondPageTableEnd) << c.rows;
        EXPECT_EQ(Ids(plan.pages[1]), c.secondPage) << c.rows;
        // A missing third page compares as an empty list.
        EXPECT_EQ(plan.pages.size() > 2 ? Ids(plan.pages[2]) : QList<int>(), c.thirdPage) << c.rows;
    }
}

TEST(MainReportLayoutTest, AnyPageSizeSettingButZeroIsB5)
{
    const struct {
        int setting;
        QPageSize::PageSizeId page;
    } cases[] = {{0, QPageSize::A4}, {1, QPageSize::B5}, {2, QPageSize::B5}, {-1, QPageSize::B5}};
    for (const auto& c : cases)
        EXPECT_EQ(ReportPageSize(c.setting).id(), c.page) << c.setting;
}

TEST(MainReportLayoutTest, ConclusionTextTakesTheLeftSixTenthsAndTheSignatureTheRest)
{
    // A section box like page 1's first section, 1599 rows high.
    const ConclusionBoxes boxes = ConclusionSectionLayout(QRect(QPoint(0, 2287), QPoint(4443, 3885)));
    // r = 6 x 4443 / 10 = 2665, inset (2665 + 1) / 20 = 133.
    EXPECT_EQ(boxes.text, QRect(QPoint(133, 2420), QPoint(2532, 3752)));
    // The label is the lower half of the inset height, (3752 - 2420) / 2 = 666 rows, starting at
    // the text's right edge.
    EXPECT_EQ(boxes.label, QRect(QPoint(2532, 3752 - 666), QPoint(2532 + 1012, 3752)));
    // The signature runs from the label's right edge, 2532 + 1012 = 3544, to the section's right
    // edge.
    EXPECT_EQ(boxes.signature, QRect(QPoint(3544, 3086), QPoint(4443, 3752)));
}

TEST(ReportCurveSectionsTest, DivisionsFromTheLargestStoredScale)
{
    const struct {
        ReportChart chart;
        float flow;
        float volume;
        short divisions;
    } cases[] = {
        {ReportChart::FlowVolume, 7.6f, 4.2f, 8},   {ReportChart::VolumeTime, 7.6f, 4.2f, 5},
        {ReportChart::Vc, 7.6f, 4.2f, 11},          {ReportChart::Mvv, 7.6f, 4.2f, 11},
        {ReportChart::Mv, 0, 4.2f, 11},             {ReportChart::FlowVolume, 0, 4.2f, 10},
        {ReportChart::VolumeTime, 7.6f, 0, 7},      {ReportChart::Vc, 0, 0.0000005f, 10},
        {ReportChart::Mvv, 0, 0, 16},               {ReportChart::Mv, 0, 0, 16},
        {ReportChart::FlowVolume, 1e9f, 0, MaxChartDivisions}, {ReportChart::Vc, 0, 1e30f, MaxChartDivisions},
        {ReportChart::FlowVolume, 0.00001f, 0, 1},
    };
    // A zero or near-zero scale gives a fallback count for each chart instead of zero. Huge scales
    // are capped at MaxChartDivisions, and a small non-zero flow still gives at least one
    // division.
    for (const auto& c : cases) {
        EXPECT_EQ(ChartDivisions(c.chart, c.flow, c.volume), c.divisions)
            << int(c.chart) << " " << c.flow << " " << c.volume;
    }
}

TEST(ReportCurveSectionsTest, CurvesReachTheirLargestVolumeAndFlow)
{
    LOADED_CURVE blown;
    blown.samples = {{0, 0, 0}, {0.1f, 0.5f, 3.2f}, {0.9f, 2.6f, 0.1f}, {2, 1.0f, -4}};
    LOADED_CURVE damaged;
    // Every damaged sample has a NaN, an infinity or negative values. The third sample has a
    // finite volume of 4, yet it is still ignored, since 2.6 stays the largest volume.
    damaged.samples = {{0, NAN, 9}, {0, INFINITY, 1}, {0, 4, -INFINITY}, {0, -5, -1}};
    const CurveReach reach = ReachOf({blown, damaged});
    EXPECT_EQ(reach.volume, 2.6f);
    EXPECT_EQ(reach.flow, 3.2f) << "only samples that are drawn count";
    // The reach starts at 0, so negative samples leave it there, and so does an empty list.
    EXPECT_EQ(ReachOf({damaged}).volume, 0);
    EXPECT_EQ(ReachOf({damaged}).flow, 0);
    EXPECT_EQ(ReachOf({}).volume, 0);
}

TEST(ReportCurveSectionsTest, TheFlowVolumeChartGrowsToHoldItsCurves)
{
    // The F-V box of an FVC section on A4 at 600 dpi and 9 pt: a plot of
    // 1846 x 1224 pixels, each division 1 L/s high and 1846 / (2.5 x 1224),
    // about 0.603 L, wide.
    const QRect box(QPoint(0, 2287), QPoint(2221, 3885));
    PLOT_INFO plot;
    plot.dpi = 600;
    plot.fontPointSize = 9;
    plot.onScreen = false;
    const struct {
        short stored;
        float volume;
        float flow;
        short divisions;
    } cases[] = {
        {4, 0, 0, 4},      {4, 2.0f, 2.0f, 4}, {4, 2.40f, 3.9f, 4}, {4, 2.45f, 0, 5},  {4, 2.60f, 1.3f, 5},
        {4, 9.0f, 0, 15},  {4, 1.0f, 4.0f, 5}, {4, 1.0f, 5.5f, 6},  {10, 2.60f, 2.0f, 10},
        {4, 1e30f, 0, MaxChartDivisions},      {4, 0, 1e30f, MaxChartDivisions},
        {4, NAN, NAN, 4},
    };
    // The stored count is a floor. Volume 2.40 fits in 4 x 0.603 = 2.41 and keeps 4, while 2.45
    // needs 5; 2.60 / 0.603 = 4.3 also needs 5, and 9.0 / 0.603 = 14.9 needs 15. A flow of 4.0
    // already needs 5 divisions. NaN keeps the stored count.
    for (const auto& c : cases) {
        plot.divisions = c.stored;
        EXPECT_EQ(FlowVolumeDivisions(box, plot, {c.volume, c.flow}), c.divisions)
            << c.stored << " " << c.volume << " " << c.flow;
    }
    // Too small an area for a plot keeps the stored divisions.
    plot.divisions = 4;
    EXPECT_EQ(FlowVolumeDivisions(QRect(0, 0, 300, 300), plot, {2.6f, 2}), 4);
}

TEST(ReportCurveSectionsTest, TitlesFoldersAndCurveCounts)
{
    EXPECT_EQ(ChartTitle(ReportChart::FlowVolume, false), "F-V");
    EXPECT_EQ(ChartTitle(ReportChart::VolumeTime, true), "V-T(after)");
    EXPECT_EQ(ChartTitle(ReportChart::Mvv, true), "MVV(after)");
    EXPECT_EQ(ChartFolder("/v", ReportChart::Vc, true), "/v/vc/after");
    EXPECT_EQ(ChartFolder("/v", ReportChart::Mv, false), "/v/mv/pre");
    EXPECT_EQ(ScaleFolder("/v", ReportChart::VolumeTime), "/v/fvc");
    EXPECT_EQ(ChartSpec(ReportChart::Mv).chartType, 10);
    EXPECT_EQ(ChartSpec(ReportChart::VolumeTime).chartType, 8);

    const int counts[][2] = {{-3, 1}, {0, 1}, {1, 3}, {2, 99}, {7, 99}};
    // Counts of 0 and below give 1, and 1 gives 3. Both 2 and 7 give 99.
    for (const auto& c : counts)
        EXPECT_EQ(CurvesPerChart(c[0]), c[1]) << c[0];
}

TEST(ReportCurveSectionsTest, FvcSectionChartsShareTheMiddleColumn)
{
    const QRect section(QPoint(0, 2287), QPoint(4443, 3885));
    EXPECT_EQ(FlowVolumeBox(section), QRect(QPoint(0, 2287), QPoint(2221, 3885)));
    // H = 1599: from 2287 + 399 for 3 x 1599 / 4 = 1199 rows.
    EXPECT_EQ(VolumeTimeBox(section), QRect(QPoint(2221, 2686), QPoint(4442, 2686 + 1199 - 1)));
}

}  // namespace
