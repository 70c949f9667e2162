// The plotted trend chart: graphs, time range, point marks, bands, the
// parameter boxes, its conclusion and its print request.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTextEdit>

#include <qcustomplot.h>

#include "ReportFixture.h"
#include "app/DialogRunner.h"
#include "app/InterfaceLanguage.h"
#include "app/PredictedValues.h"
#include "curves/CurvePainters.h"
#include "reports/ConclusionDlg.h"
#include "reports/DrawTendencyChartWidget.h"
#include "reports/PrintTendChartDlg.h"
#include "tests/support/ScopedLocale.h"
#include "tests/support/Screens.h"
#include "tests/support/Widgets.h"

namespace {

// Indices of the six graphs and their parameter boxes, in the order SetData creates them: PEF
// first, then FVC, then FEV1. The graph names checked in SetDataDrawsSixGraphsOverTheTestsTimes
// confirm this order.
constexpr int Pef = 0;
constexpr int Fvc = 1;
constexpr int Fev1 = 2;

// Builds a forced test with its time and three parameter slots filled. Slot 0 is read as FVC, slot
// 1 as FEV1 and slot 4 as PEF, as EachGraphNameReadsItsOwnValue shows. Every FEV1 is the fixed
// 3.10, and the other slots keep their defaults.
XML_INFO ForcedTest(const QString& time, const QString& fvc, const QString& pef = "7.50")
{
    XML_INFO test;
    test.testTime = time;
    test.params[0] = fvc;
    test.params[1] = "3.10";
    test.params[4] = pef;
    return test;
}

// Gives the x-axis key of a time in seconds since the epoch. The time is read as local time,
// because QDateTime::fromString is called without a time spec.
double Seconds(const QString& time)
{
    return double(QDateTime::fromString(time, "yyyy-MM-dd hh:mm:ss").toSecsSinceEpoch());
}

// The middle test has an unparseable time and gets no point, so two points come back. Each point
// keeps the index of its test in the input: 0 and 2, not 0 and 1.
TEST(PlottedPointsTest, OnePointPerTestWithAValidTime)
{
    const QVector<XML_INFO> tests = {ForcedTest("2023-11-02 09:00:00", "4.00", "7.10"), ForcedTest("not a time", "4.10"),
                                     ForcedTest("2024-05-06 09:00:00", "--", "abc")};
    const QVector<TrendPoint> fvc = GetParamPoints("FVC(L)", tests);
    ASSERT_EQ(fvc.size(), 2);
    EXPECT_EQ(fvc[0].value, 4.0f);
    EXPECT_EQ(fvc[0].test, 0);
    // "--" is not a number, so the value falls back to 0 and the point is still plotted.
    EXPECT_EQ(fvc[1].value, 0.0f) << "no number plots as 0";
    EXPECT_EQ(fvc[1].test, 2);
    EXPECT_EQ(fvc[1].time, QDateTime(QDate(2024, 5, 6), QTime(9, 0)));
    EXPECT_EQ(GetParamPoints("PEF(L/s)", tests)[0].value, 7.1f);
    // The name does not change which tests get points: every test with a valid time gets one, here
    // two.
    EXPECT_EQ(GetParamPoints("FEV1/FVC(L/s)", tests).size(), 2);
    // An unknown name still yields one point per valid test, with value 0, rather than an empty
    // list.
    EXPECT_EQ(GetParamPoints("Nothing", tests)[0].value, 0.0f);
    EXPECT_EQ(GetParamPoints("fvc(l)", tests)[0].value, 0.0f) << "names compare case-sensitively";
}

// Slot n holds n + 0.5, so each expected value shows which slot a name reads. For example, FEF25
// expects 8.5, which is slot 8.
TEST(PlottedPointsTest, EachGraphNameReadsItsOwnValue)
{
    XML_INFO test;
    test.testTime = "2024-05-06 09:00:00";
    // Fills slots 0 to 10, so params must hold at least eleven entries.
    for (int slot = 0; slot <= 10; ++slot)
        test.params[slot] = QString::number(slot + 0.5);
    const struct {
        const char* name;
        int slot;
    } cases[] = {{"FVC(L)", 0},     {"FEV1(L)", 1},      {"FEV1/FVC(L/s)", 2},  {"PEF(L/s)", 4},
                 {"FEF2575(L/s)", 5}, {"FEF25(L/s)", 8}, {"FEF75(L/s)", 10}};
    for (const auto& c : cases)
        EXPECT_EQ(GetParamPoints(c.name, {test}).value(0).value, c.slot + 0.5f) << c.name;
}

TEST(PlottedPointsTest, BandsCoverTheCalendarYearOfThePoint)
{
    // The last day of the leap year 2024 must still map to the whole of 2024, from 1 January 00:00
    // to the next 1 January.
    const YearSpan leap = YearOf(QDate(2024, 12, 31));
    EXPECT_EQ(leap.start, double(QDateTime(QDate(2024, 1, 1), QTime(0, 0)).toSecsSinceEpoch()));
    EXPECT_EQ(leap.width, double(QDateTime(QDate(2025, 1, 1), QTime(0, 0)).toSecsSinceEpoch()) - leap.start);
    // The tolerance of one hour allows for a daylight-saving shift, since the span is measured in
    // local time.
    EXPECT_NEAR(YearOf(QDate(2023, 6, 1)).width, 365 * 86400.0, 3600);
    EXPECT_NEAR(leap.width, 366 * 86400.0, 3600);
}

class PlottedTrendChartTest : public ReportFixture {
protected:
    void SetUp() override
    {
        ReportFixture::SetUp();
        patient.BASE_ID = PatientId;
        patient.NAME = "Zhang Wei";
        // Three visits with FVC values 4.00, 4.10 and 4.20, spread over about six months and two
        // calendar years.
        tests = {ForcedTest("2023-11-02 09:00:00", "4.00"), ForcedTest("2024-01-15 09:00:00", "4.10"),
                 ForcedTest("2024-05-06 09:00:00", "4.20")};
    }

    QCPGraph* graph(int index) const { return chart.Plot()->graph(index); }
    QCheckBox* box(int index) const { return qobject_cast<QCheckBox*>(chart.Parameters()->button(index)); }
    // Passes no mouse event, so ClickLine must handle a null event pointer.
    void click(int index, int point) { chart.ClickLine(graph(index), point, nullptr); }

    // Members are built in declaration order, so this guard must stay above chart. That way the
    // chart is constructed while the C locale is the default; moved below chart, the chart would
    // get the system locale.
    ScopedDefaultLocale english{QLocale::c()};  // an English system's, before the chart takes it
    PATIENT_INFO patient;
    QVector<XML_INFO> tests;
    DrawTendencyChartWidget chart;
};

// Before any SetData, the boxes show "--" in place of a predicted value.
TEST_F(PlottedTrendChartTest, StartsEmptyOverTheLastDayWithOnlyFvcChecked)
{
    EXPECT_EQ(chart.Plot()->graphCount(), 0);
    EXPECT_EQ(chart.Plot()->yAxis->range(), QCPRange(0, 10));
    EXPECT_EQ(chart.Header()->text(), "Param[Predicted]");
    const QStringList texts = {"PEF[--]", "FVC[--]", "FEV1[--]", "FEF25[--]", "FEF75[--]", "FEF2575[--]"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(box(i)->text(), texts[i]);
        EXPECT_EQ(box(i)->isChecked(), i == Fvc);
    }
    EXPECT_TRUE(chart.BandsBox()->isChecked());
    // In QCustomPlot the flags are iRangeDrag = 1, iRangeZoom = 2 and iSelectPlottables = 8, so 11
    // means dragging, zooming and plottable selection are enabled, and multi-select is not.
    EXPECT_EQ(chart.Plot()->interactions(), QCP::Interactions(11));
    EXPECT_EQ(chart.Plot()->selectionTolerance(), 5);
    EXPECT_TRUE(chart.Plot()->legend->visible());
    // The top and right axes frame the plot; only the right one is labelled.
    EXPECT_TRUE(chart.Plot()->xAxis2->visible());
    EXPECT_FALSE(chart.Plot()->xAxis2->tickLabels());
    EXPECT_TRUE(chart.Plot()->yAxis2->visible());
    EXPECT_TRUE(chart.Plot()->yAxis2->tickLabels());
    EXPECT_FALSE(chart.Plot()->yAxis2->ticks());
    // Graphs above the main layer, bands below it.
    QCPLayer* main = chart.Plot()->layer("main");
    ASSERT_NE(chart.Plot()->layer("abovemain"), nullptr);
    ASSERT_NE(chart.Plot()->layer("belowmain"), nullptr);
    // The graphs' layer must sit directly above "main" and the bands' layer directly below it, so
    // the graphs are drawn over the bands.
    EXPECT_EQ(chart.Plot()->layer("abovemain")->index(), main->index() + 1);
    EXPECT_EQ(chart.Plot()->layer("belowmain")->index(), main->index() - 1);
}

TEST_F(PlottedTrendChartTest, SetDataDrawsSixGraphsOverTheTestsTimes)
{
    chart.SetData(tests, patient);
    ASSERT_EQ(chart.Plot()->graphCount(), 6);
    const char* names[] = {"PEF(L/s)", "FVC(L)", "FEV1(L)", "FEF25(L/s)", "FEF75(L/s)", "FEF2575(L/s)"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(graph(i)->name(), names[i]);
        EXPECT_EQ(graph(i)->dataCount(), 3);
        // Only the FVC graph starts visible, matching the one checked box.
        EXPECT_EQ(graph(i)->visible(), i == Fvc) << names[i];
        EXPECT_EQ(graph(i)->layer()->name(), "abovemain");
    }
    const struct {
        QColor colour;
        QCPScatterStyle::ScatterShape shape;
    } looks[] = {{QColor(255, 0, 0), QCPScatterStyle::ssCross},     {QColor(0, 255, 0), QCPScatterStyle::ssPlus},
                 {QColor(0, 0, 255), QCPScatterStyle::ssCircle},    {QColor(255, 120, 0), QCPScatterStyle::ssSquare},
                 {QColor(255, 0, 255), QCPScatterStyle::ssDiamond}, {QColor(0, 255, 255), QCPScatterStyle::ssPeace}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(graph(i)->pen().color(), looks[i].colour) << names[i];
        EXPECT_EQ(graph(i)->scatterStyle().shape(), looks[i].shape) << names[i];
        EXPECT_EQ(graph(i)->scatterStyle().size(), 6) << names[i];
    }
    EXPECT_EQ(chart.Plot()->xAxis->grid()->layer()->name(), "abovemain") << "the grid over the graphs";
    EXPECT_EQ(chart.Plot()->yAxis->grid()->layer()->name(), "abovemain");
    EXPECT_EQ(graph(Fvc)->pen().color(), QColor(0, 255, 0));
    EXPECT_EQ(graph(Fvc)->scatterStyle().shape(), QCPScatterStyle::ssPlus);
    // The expected value is the float 4.2 widened to double, because points hold their values as
    // float.
    EXPECT_EQ(graph(Fvc)->data()->at(2)->value, double(4.2f));
    EXPECT_EQ(graph(Fvc)->data()->at(2)->key, Seconds("2024-05-06 09:00:00"));
    // The range is padded by one minute on each side: from 08:59 before the first test to 09:01
    // after the last.
    EXPECT_EQ(chart.Plot()->xAxis->range(),
              QCPRange(Seconds("2023-11-02 08:59:00"), Seconds("2024-05-06 09:01:00")));

    chart.SetData({tests[1]}, patient);
    // A single test gives a two-minute range centred on its time.
    EXPECT_EQ(chart.Plot()->xAxis->range(), QCPRange(Seconds("2024-01-15 08:59:00"), Seconds("2024-01-15 09:01:00")));
    // An empty list keeps all six graphs but empties them, and leaves the previous range in place.
    chart.SetData({}, patient);
    EXPECT_EQ(chart.Plot()->graphCount(), 6);
    EXPECT_EQ(graph(Fvc)->dataCount(), 0);
    EXPECT_EQ(chart.Plot()->xAxis->range(), QCPRange(Seconds("2024-01-15 08:59:00"), Seconds("2024-01-15 09:01:00")))
        << "no tests leave the range";
}

TEST_F(PlottedTrendChartTest, ClickingAPointMarksItAndLaysTheBandsOfItsYear)
{
    chart.SetData(tests, patient);
    QSignalSpy clicked(&chart, &DrawTendencyChartWidget::ClickPointofLine);
    click(Fvc, 1);
    ASSERT_EQ(clicked.size(), 1);
    // The signal's argument is the index of the clicked point within the graph.
    EXPECT_EQ(clicked[0][0].toInt(), 1);

    ASSERT_NE(chart.PointLabel(), nullptr);
    // The label holds the graph name, a full-width colon, the value and CRLF, then the date and
    // time written by the C locale.
    EXPECT_EQ(chart.PointLabel()->text(), QString::fromUtf8("FVC(L)：4.1\r\n15 Jan 2024 09:00:00"));
    // The label is anchored at the point's own key and value.
    EXPECT_EQ(chart.PointLabel()->position->coords(), QPointF(Seconds("2024-01-15 09:00:00"), double(4.1f)));
    EXPECT_TRUE(chart.PointLabel()->visible());
    ASSERT_NE(chart.Tracer(), nullptr);
    EXPECT_EQ(chart.Tracer()->graph(), graph(Fvc));
    EXPECT_EQ(chart.Tracer()->graphKey(), Seconds("2024-01-15 09:00:00"));

    // The predicted values of the case in focus label the boxes.
    const MY_PREDIENTPARAM predicted = PredictedForCurrentCase();
    ASSERT_GT(predicted.fvc, 0);
    EXPECT_EQ(box(Fvc)->text(), QStringLiteral("FVC[%1L]").arg(predicted.fvc, 0, 'f', 2));
    EXPECT_EQ(box(Pef)->text(), QStringLiteral("PEF[%1L/s]").arg(predicted.pef, 0, 'f', 2));

    ASSERT_NE(chart.Band60(), nullptr);
    ASSERT_NE(chart.Band80(), nullptr);
    // Both bands are a single bar as wide as the clicked point's calendar year, centred in the
    // middle of that year.
    const YearSpan year = YearOf(QDate(2024, 1, 15));
    EXPECT_EQ(chart.Band60()->width(), year.width);
    EXPECT_EQ(chart.Band60()->data()->at(0)->key, year.start + year.width / 2);
    EXPECT_FLOAT_EQ(float(chart.Band60()->data()->at(0)->value), float(0.6 * double(predicted.fvc)));
    // Band80 is stacked on Band60, so its 0.2 × predicted height puts its top at 0.8 × predicted.
    // With a predicted FVC of 4.60, the bars would end at 2.76 and 3.68.
    EXPECT_FLOAT_EQ(float(chart.Band80()->data()->at(0)->value), float(0.2 * double(predicted.fvc)));
    EXPECT_EQ(chart.Band80()->barBelow(), chart.Band60());
    EXPECT_EQ(chart.Band60()->name(), "< Predict*60%");
    EXPECT_EQ(chart.Band60()->layer()->name(), "belowmain");
    EXPECT_TRUE(chart.Band60()->visible());
    EXPECT_TRUE(chart.Band80()->visible());

    // New tests take the mark and hide the bands.
    chart.SetData(tests, patient);
    EXPECT_EQ(chart.PointLabel(), nullptr);
    EXPECT_EQ(chart.Tracer(), nullptr);
    EXPECT_FALSE(chart.Band60()->visible());
    EXPECT_FALSE(chart.Band80()->visible());
}

TEST_F(PlottedTrendChartTest, PredictedValuesTakeTheWeightOfTheCaseInFocus)
{
    // A man under the equations that use the body surface, so the weight counts.
    CurrentCase.standard = 3;
    CurrentCase.sex = 0;
    const auto texts = [this] {
        QStringList all;
        for (int i = 0; i < 6; ++i)
            all << box(i)->text();
        return all;
    };
    chart.SetData(tests, patient);
    CurrentCase.weight = 50;
    click(Fvc, 1);
    const QStringList at50 = texts();
    const MY_PREDIENTPARAM predicted50 = PredictedForCurrentCase();
    // The weight changes after the first click, so the second click must recompute the predicted
    // values from CurrentCase as it is at that moment.
    CurrentCase.weight = 95;
    const MY_PREDIENTPARAM predicted95 = PredictedForCurrentCase();
    ASSERT_NE(predicted95.fef75, predicted50.fef75) << "equations without the weight";
    click(Fvc, 2);
    EXPECT_NE(texts(), at50);
    // Box 4 is FEF75 in the graph order.
    EXPECT_EQ(box(4)->text(), QStringLiteral("FEF75[%1L/s]").arg(predicted95.fef75, 0, 'f', 2));
}

// A point is a visit: its predicted values are those of the patient's age on
// its day (born 1980-03-15: 43 on 2023-11-02, 44 on 2024-05-06).
TEST_F(PlottedTrendChartTest, APointsPredictedValuesTakeTheAgeOnItsDay)
{
    patient.BIRTHDAY = QDate(1980, 3, 15);
    // Computes on a copy of the case, with only the age changed, so CurrentCase itself stays as it
    // is.
    const auto predictedFvc = [](int age) {
        CASE_INFO visit = CurrentCase;
        visit.age = quint8(age);
        MY_PREDIENTPARAM values;
        GetPredictedValues(PredictionPatient(visit), values);
        return values.fvc;
    };
    // Guards that ages 43 and 44 differ at two decimals; otherwise the loop could not tell the
    // ages apart.
    ASSERT_NE(QString::number(predictedFvc(43), 'f', 2), QString::number(predictedFvc(44), 'f', 2));
    chart.SetData(tests, patient);
    // The order 0, 2, 1 returns from 44 to 43, which catches a value left over from an earlier
    // click.
    for (const auto& [point, age] : {std::pair<int, int>{0, 43}, {2, 44}, {1, 43}}) {
        click(Fvc, point);
        EXPECT_EQ(box(Fvc)->text(), QStringLiteral("FVC[%1L]").arg(predictedFvc(age), 0, 'f', 2)) << point;
        ASSERT_NE(chart.Band60(), nullptr);
        EXPECT_FLOAT_EQ(float(chart.Band60()->data()->at(0)->value), float(0.6 * double(predictedFvc(age)))) << point;
    }
    EXPECT_EQ(CurrentCase.age, 44) << "the case in focus stays as it is";
}

// Made in the Chinese interface, the chart writes its dates the Chinese way.
TEST_F(PlottedTrendChartTest, DatesAreWrittenInTheInterfacesLocale)
{
    const auto labels = [this](DrawTendencyChartWidget& plotted) {
        plotted.SetData(tests, patient);
        // A two-minute window around the second test puts every tick on 15 Jan. The replot is
        // needed before tickVectorLabels holds the labels.
        plotted.Plot()->xAxis->setRange(Seconds("2024-01-15 08:59:00"), Seconds("2024-01-15 09:01:00"));
        plotted.Plot()->replot();
        plotted.ClickLine(plotted.Plot()->graph(Fvc), 1, nullptr);
        return std::make_pair(plotted.Plot()->xAxis->tickVectorLabels(), plotted.PointLabel()->text());
    };
    const auto [englishTicks, englishLabel] = labels(chart);
    ASSERT_FALSE(englishTicks.isEmpty());
    for (const QString& tick : englishTicks)
        EXPECT_TRUE(tick.startsWith("15 Jan 2024\r\n")) << tick.toStdString();

    // The second chart is constructed while the default locale is the Chinese interface's, so it
    // takes that locale when it is built.
    ScopedDefaultLocale chinese(InterfaceLocale(1));
    DrawTendencyChartWidget chineseChart;
    const auto [chineseTicks, chineseLabel] = labels(chineseChart);
    ASSERT_FALSE(chineseTicks.isEmpty());
    for (const QString& tick : chineseTicks)
        EXPECT_TRUE(tick.startsWith("2024/1/15\r\n")) << tick.toStdString();
    EXPECT_EQ(chineseLabel, QString::fromUtf8("FVC(L)：4.1\r\n2024/1/15 09:00:00"));
}

TEST_F(PlottedTrendChartTest, TheSamePointHidesThenShowsTheMark)
{
    chart.SetData(tests, patient);
    click(Fvc, 1);
    // A second click on the same point hides the label and tracer; a third shows them again.
    click(Fvc, 1);
    EXPECT_FALSE(chart.PointLabel()->visible());
    EXPECT_FALSE(chart.Tracer()->visible());
    click(Fvc, 1);
    EXPECT_TRUE(chart.PointLabel()->visible());
    click(Fvc, 1);
    click(Fvc, 2);
    EXPECT_TRUE(chart.PointLabel()->visible()) << "another point shows it";
    // FEV1's graph is made visible through its box before it is clicked.
    chart.Parameters()->button(Fev1)->setChecked(true);
    click(Fev1, 2);
    EXPECT_TRUE(chart.PointLabel()->visible()) << "another graph shows it";
    EXPECT_EQ(chart.Tracer()->graph(), graph(Fev1));
}

TEST_F(PlottedTrendChartTest, BandsAndIndicesOutsideThePointsAreNotPoints)
{
    chart.SetData(tests, patient);
    click(Fvc, 0);
    const QString label = chart.PointLabel()->text();
    const double band = chart.Band60()->data()->at(0)->key;
    QSignalSpy clicked(&chart, &DrawTendencyChartWidget::ClickPointofLine);
    // Bars, indices outside 0..2 and a null plottable are all ignored: no signal is sent, the
    // label is kept and the bands do not move.
    chart.ClickLine(chart.Band60(), 0, nullptr);
    chart.ClickLine(chart.Band80(), 0, nullptr);
    chart.ClickLine(graph(Fvc), 3, nullptr);
    chart.ClickLine(graph(Fvc), -1, nullptr);
    chart.ClickLine(nullptr, 0, nullptr);
    EXPECT_TRUE(clicked.isEmpty());
    EXPECT_EQ(chart.PointLabel()->text(), label);
    EXPECT_TRUE(chart.PointLabel()->visible());
    EXPECT_EQ(chart.Band60()->data()->at(0)->key, band);
}

TEST_F(PlottedTrendChartTest, ClearingTheClickedParameterHidesTheBandsUntilABoxIsChecked)
{
    chart.SetData(tests, patient);
    click(Fvc, 0);
    // Unchecking the box of the clicked parameter hides that graph and the bands, and removes the
    // mark.
    box(Fvc)->setChecked(false);
    EXPECT_FALSE(graph(Fvc)->visible());
    EXPECT_FALSE(chart.Band60()->visible());
    EXPECT_FALSE(chart.Band80()->visible());
    EXPECT_EQ(chart.PointLabel(), nullptr) << "any toggle removes the mark";
    EXPECT_EQ(chart.Tracer(), nullptr);

    // The hidden FVC graph can still be clicked directly, but the bands stay hidden until a box is
    // checked again.
    click(Fvc, 1);
    EXPECT_FALSE(chart.Band60()->visible()) << "after a cleared box the bands stay hidden";
    box(Pef)->setChecked(true);
    EXPECT_TRUE(graph(Pef)->visible());
    click(Pef, 1);
    EXPECT_TRUE(chart.Band60()->visible());
    box(Fev1)->setChecked(true);
    click(Pef, 1);
    box(Fev1)->setChecked(false);
    // Only clearing the box of the parameter whose bands are shown hides them; clearing FEV1 does
    // not.
    EXPECT_TRUE(chart.Band60()->visible()) << "clearing the box of another parameter leaves the bands";
}

TEST_F(PlottedTrendChartTest, WithoutThePercentAreaBoxNoBandsAreLaid)
{
    chart.SetData(tests, patient);
    click(Fvc, 0);
    chart.IsShowWarnningArea(true);
    // Calling IsShowWarnningArea alone does not hide bands that are already shown.
    EXPECT_TRUE(chart.Band60()->visible()) << "checking the box changes nothing at once";
    // The bands box starts checked, so this click unchecks it.
    chart.BandsBox()->click();
    EXPECT_FALSE(chart.Band60()->visible());
    click(Fvc, 2);
    EXPECT_FALSE(chart.Band60()->visible());
    // While unchecked, a click neither shows the bands nor moves them; they stay on 2023, the year
    // of point 0.
    EXPECT_EQ(chart.Band60()->data()->at(0)->key, YearOf(QDate(2023, 11, 2)).start + YearOf(QDate(2023, 11, 2)).width / 2)
        << "not moved to the clicked point's year";
    chart.BandsBox()->click();
    EXPECT_FALSE(chart.Band60()->visible()) << "back at the next click";
    click(Fvc, 2);
    // After rechecking, the next click shows the bands again and moves them to 2024, the clicked
    // point's year.
    EXPECT_TRUE(chart.Band60()->visible());
    EXPECT_EQ(chart.Band60()->data()->at(0)->key, YearOf(QDate(2024, 5, 6)).start + YearOf(QDate(2024, 5, 6)).width / 2);
}

TEST_F(PlottedTrendChartTest, OriginalRestoresTheRangesAndNewLinesKeepThem)
{
    chart.SetData(tests, patient);
    chart.Plot()->yAxis->setRange(2, 50);
    chart.Plot()->xAxis->setRange(0, 1);
    // "Original" restores y to 0..10 and x to the padded span of the tests.
    ButtonWithText(chart, "Original")->click();
    EXPECT_EQ(chart.Plot()->yAxis->range(), QCPRange(0, 10));
    EXPECT_EQ(chart.Plot()->xAxis->range(), QCPRange(Seconds("2023-11-02 08:59:00"), Seconds("2024-05-06 09:01:00")));

    click(Fvc, 0);
    chart.Plot()->yAxis->setRange(1, 5);
    // UpdateDrawLine replaces the graph data and hides the mark without deleting it, but keeps the
    // y range set by hand.
    chart.UpdateDrawLine({tests[0], tests[1]});
    EXPECT_EQ(graph(Fvc)->dataCount(), 2);
    EXPECT_FALSE(chart.PointLabel()->visible());
    EXPECT_FALSE(chart.Tracer()->visible());
    EXPECT_EQ(chart.Plot()->yAxis->range(), QCPRange(1, 5));
}

TEST_F(PlottedTrendChartTest, PointsBeyondTheValueRangeAreMarkedOnItsEdge)
{
    // An athlete's PEF of 13.5 L/s above the range 0..10.
    tests[1].params[4] = "13.50";
    chart.SetData(tests, patient);
    box(Pef)->setChecked(true);
    QCustomPlot* plot = chart.Plot();
    // A fixed plot size makes the pixel positions repeatable.
    plot->resize(900, 500);
    const auto picture = [&] {
        plot->replot();
        return plot->toPixmap().toImage();
    };
    // Looks for the colour within two pixels either side of x, on one row.
    const auto showsNear = [](const QImage& image, const QColor& colour, double x, int y) {
        for (int dx = -2; dx <= 2; ++dx) {
            if (ShowsColour(image.pixelColor(int(x) + dx, y), colour))
                return true;
        }
        return false;
    };
    QImage image = picture();
    const QRect area = plot->axisRect()->rect();
    const double athlete = plot->xAxis->coordToPixel(Seconds("2024-01-15 09:00:00"));
    const double first = plot->xAxis->coordToPixel(Seconds("2023-11-02 09:00:00"));
    EXPECT_FALSE(SaveScreen(image, "plotted-trend-beyond-range").isEmpty());
    // Red is PEF's pen colour; the first visit's PEF of 7.50 lies inside 0..10, so it gets no
    // mark.
    EXPECT_TRUE(showsNear(image, Qt::red, athlete, area.top() + 5)) << "an arrowhead on the top edge";
    EXPECT_FALSE(showsNear(image, Qt::red, first, area.top() + 5));

    // Values below a range moved up are marked on the bottom edge, for the
    // shown parameters only (FEV1 is hidden).
    plot->yAxis->setRange(5, 15);
    image = picture();
    // With the range moved to 5..15, the first visit's FVC of 4.00 gets a green mark on the bottom
    // edge. Its FEV1 of 3.10 is also below the range, but FEV1 is hidden and gets no mark.
    EXPECT_TRUE(showsNear(image, QColor(0, 255, 0), first, area.bottom() - 5));
    EXPECT_FALSE(showsNear(image, QColor(0, 0, 255), first, area.bottom() - 5));
    EXPECT_FALSE(showsNear(image, Qt::red, athlete, area.top() + 5)) << "13.5 L/s lies inside 5..15";
    box(Pef)->setChecked(false);
    plot->yAxis->setRange(0, 10);
    // This is checked after returning to 0..10, where the visible PEF of 13.5 was marked before.
    EXPECT_FALSE(showsNear(picture(), Qt::red, athlete, area.top() + 5)) << "a hidden parameter has no marks";
}

TEST_F(PlottedTrendChartTest, LanguageChangeSaysPredict)
{
    chart.SetData(tests, patient);
    click(Fvc, 0);
    // The header and band names are rebuilt with "Predict" in place of "Predicted".
    chart.LanguageChanged();
    EXPECT_EQ(chart.Header()->text(), "Param[Predict]");
    EXPECT_EQ(chart.Band80()->name(), "< Predict*80%");
}

TEST_F(PlottedTrendChartTest, PrintSendsThePictureConclusionAndPatientAsATrendPage)
{
    WriteSettings({{"print/title", "City East Hospital"}, {"print/logo", "/srv/logo.png"},
                   {"print/doctorsign", "/srv/sign.png"}});
    WriteConclusion("tend/conclusion", "Stable.");
    chart.SetData(tests, patient);
    // The font size 14 is taken from this call, but the text is replaced by the "Stable." stored
    // in the conclusion file.
    chart.GetConclusionInfo("ignored, the file wins", 14);
    REPORT_INFO request;
    // Captures the request the preview was built with, then closes the dialog by returning 0.
    ScopedDialogResponder dialogs([&](QDialog& shown) {
        if (auto* preview = qobject_cast<PrintTendChartDlg*>(&shown))
            request = preview->Request();
        return 0;
    });
    ButtonWithText(chart, "Print")->click();
    EXPECT_EQ(dialogs.ran(), QStringList({"PrintTendChartDlg"}));
    EXPECT_EQ(request.kind, 0);
    // The chart picture is sent at 1950 by 1200 pixels, whatever the widget's size.
    EXPECT_EQ(request.picture.size(), QSize(1950, 1200));
    EXPECT_EQ(request.title, "City East Hospital");
    EXPECT_EQ(request.logoPath, "/srv/logo.png");
    EXPECT_EQ(request.doctorSignPath, "/srv/sign.png");
    EXPECT_EQ(request.conclusion, "Stable.");
    EXPECT_EQ(request.conclusionFontSize, 14);
    EXPECT_EQ(request.patient.BASE_ID, PatientId);
    EXPECT_EQ(request.visit.VISIT_DATE, VisitDate) << "the newest visit";
    // No temporary picture file may be left behind in the working folder.
    EXPECT_FALSE(QFile::exists("temp.pic"));
    EXPECT_FALSE(SaveScreen(request.picture.toImage(), "plotted-trend-picture").isEmpty());
}

TEST_F(PlottedTrendChartTest, ConclusionButtonRunsTheDialogAndKeepsWhatItSaves)
{
    // The visit folder must exist for the dialog's Save to write the conclusion.
    QDir().mkpath(VisitFolder());
    chart.SetData(tests, patient);
    ScopedDialogResponder dialogs([](QDialog& shown) {
        auto* dialog = qobject_cast<ConclusionDlg*>(&shown);
        if (!dialog)
            return 0;
        dialog->Editor()->setPlainText("Better after the inhaler.");
        ButtonWithText(*dialog, "Save")->click();
        return dialog->result();
    });
    ButtonWithText(chart, "Conclusion")->click();
    EXPECT_EQ(dialogs.ran(), QStringList({"ConclusionDlg"}));
    EXPECT_EQ(chart.Request().conclusion, "Better after the inhaler.");
    // Nothing sets a font size here, so the default of 12 is used.
    EXPECT_EQ(chart.Request().conclusionFontSize, 12);
}

TEST_F(PlottedTrendChartTest, PictureOfTheChartWithAMarkedPoint)
{
    chart.SetData(tests, patient);
    box(Pef)->setChecked(true);
    click(Fvc, 1);
    chart.resize(1100, 560);
    chart.show();
    // Lets the shown widget lay itself out and paint before it is grabbed.
    QApplication::processEvents();
    EXPECT_FALSE(SaveScreen(&chart, "plotted-trend-chart").isEmpty());
}

}  // namespace
