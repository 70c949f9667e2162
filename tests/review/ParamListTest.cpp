// The parameter table as each caller builds it.

#include "TableProbe.h"
#include "VisitFixture.h"

#include "app/UserPrompts.h"
#include "curves/Draw.h"
#include "review/DerivedValues.h"
#include "tests/support/BoundedWait.h"

#include <QCoreApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// Row names the FVC table shows when no order table is stored.
const QStringList DefaultRows = {"FVC", "FEV1", "FEV1/FVC", "PEF", "FEF25", "FEF50", "FEF75", "FEF2575"};
// Value slots of those rows, in the same order; FEF2575 reads slot 5 although it is listed last,
// so row order does not follow slot order.
const int DefaultRowSlots[] = {0, 1, 2, 4, 8, 9, 10, 5};

class ParamListTest : public ::testing::Test {
protected:
    // No visit is added here; each test fills visit itself.
    void SetUp() override
    {
        CurrentCase = TestCase();
        RemoveSettings();
    }

    // kinds, flags and medication go into TableInfo with the fixture's folder; save is passed on
    // unchanged.
    void show(quint16 kinds, quint32 flags, qint16 medication, bool save = false)
    {
        list.SetTableInfo(TableInfo(kinds, visit.folder(), flags, medication), save);
    }

    // The FVC rows of a record in the default order.
    static QStringList DefaultColumn(const PARAM_VALUES& values)
    {
        QStringList texts;
        for (int slot : DefaultRowSlots)
            texts << values[slot];
        return texts;
    }

    // Predicted texts for the test case; the numeric predictions filled alongside are dropped.
    static PARAM_VALUES Predicted()
    {
        PARAM_VALUES texts;
        MY_PREDIENTPARAM numbers;
        GetPredictedTexts(TestCase(), texts, numbers);
        return texts;
    }

    VisitFixture visit;
    ParamList list;
    TableProbe probe{list};
};

TEST_F(ParamListTest, EachFlagWordShowsItsColumnsOverAnEmptyVisit)
{
    struct Case {
        quint32 flags;
        qint16 medication;
        QStringList headers;
    };
    const QStringList all = {"Param", "Unit", "Predict", "Best", "%Predict", "Best*", "%Predict*", "%Change"};
    // In every case Param, Unit and Predict show, and each flag adds only its own columns; 0x4000
    // with just FlagBestAfter and FlagChange shows exactly those two.
    const Case cases[] = {
        {FlagsResultBefore, 16, {"Param", "Unit", "Predict", "Best", "%Predict"}},
        {FlagsResultAfter, 32, all},
        {FlagsCasePage, 0, all},
        {FlagsDownload, 16, {"Param", "Unit", "Predict"}},
        {0x4000 | FlagBestAfter | FlagChange, 32, {"Param", "Unit", "Predict", "Best*", "%Change"}},
    };
    for (const Case& c : cases) {
        show(15, c.flags, c.medication);
        EXPECT_EQ(probe.visibleHeaders(), c.headers) << "flags " << c.flags;
        EXPECT_EQ(probe.rows(), 0);
        // The 14 fixed columns always exist; the flags only hide some, and an empty visit adds no
        // rows and no trial columns.
        EXPECT_EQ(probe.columns(), 14);
    }
    // A visit with no folder still builds the headers.
    list.SetTableInfo(TableInfo(15, QString(), FlagsCasePage, 0), false);
    EXPECT_EQ(probe.rows(), 0) << "no visit folder: headers only";
}

TEST_F(ParamListTest, HeadersWidthsAndColours)
{
    show(1, FlagsResultAfter, 32);
    const QStringList headers = {"Param", "Unit", "Predict", "Best", "%Predict", "Best*", "%Predict*",
                                 "%Change", "Best1", "Best2", "Best3", "Best1*", "Best2*", "Best3*"};
    const int widths[] = {90, 60, 50, 60, 60, 60, 60, 60, 50, 50, 50, 50, 50, 50};
    const QFontMetrics metrics = probe.table()->horizontalHeader()->fontMetrics();
    for (int column = 0; column < 14; ++column) {
        EXPECT_EQ(probe.header(column), headers.at(column));
        // The set width, wider only where the header text needs it.
        if (probe.table()->isColumnHidden(column))
            continue;
        const int width = probe.table()->columnWidth(column);
        const int text = metrics.horizontalAdvance(headers.at(column));
        // A column keeps its set width when the header text plus 20 fits inside it; otherwise it
        // grows to fit the text, by at most 30 beyond it.
        if (text + 20 < widths[column]) {
            EXPECT_EQ(width, widths[column]) << "column " << column;
        }
        EXPECT_GE(width, widths[column]) << "column " << column;
        EXPECT_GT(width, text) << "column " << column;
        EXPECT_LE(width, std::max(widths[column], text + 30)) << "column " << column;
    }
    // Best and %Predict headers are dark red, the after-medication pair dark green, and %Change
    // dark blue.
    const QColor colours[] = {Qt::darkRed, Qt::darkRed, Qt::darkGreen, Qt::darkGreen, Qt::darkBlue};
    for (int column = 3; column <= 7; ++column)
        EXPECT_EQ(probe.headerColour(column), colours[column - 3]) << "column " << column;
    for (int column : {0, 1, 2, 8, 13})
        EXPECT_FALSE(probe.headerHasColour(column)) << "column " << column;
    EXPECT_TRUE(probe.table()->verticalHeader()->isHidden());
    EXPECT_TRUE(probe.table()->alternatingRowColors());
    EXPECT_EQ(probe.table()->verticalHeader()->defaultSectionSize(), 20);
    EXPECT_EQ(probe.table()->editTriggers(), QAbstractItemView::NoEditTriggers);
}

// One pre trial: 3.76 against the predicted FVC of 4.70 gives 80.0 %, and FEF50 4.00 against
// 5.0425 gives 79.3 %.
TEST_F(ParamListTest, DefaultFvcRowsWithPredictBestAndPercent)
{
    visit.addFvc("fvc/pre", "t1", "2024-05-06 09:00:00", "3.76", "3.00",
                 {{Slot::FEV1FVC, "79.79"}, {Slot::PEF, "8.00"}, {Slot::FEF25, "7.00"}, {Slot::FEF50, "4.00"},
                  {Slot::FEF75, "1.50"}, {Slot::FEF2575, "3.50"}});
    show(1, FlagsResultBefore, 16);
    EXPECT_EQ(probe.column(0), DefaultRows);
    EXPECT_EQ(probe.column(1), QStringList({"L", "L", "%", "L/s", "L/s", "L/s", "L/s", "L/s"}));
    EXPECT_EQ(probe.column(ColPredict), DefaultColumn(Predicted()));
    EXPECT_EQ(probe.cell(0, ColPredict), "4.70");
    EXPECT_EQ(probe.column(ColBest), QStringList({"3.76", "3.00", "79.79", "8.00", "7.00", "4.00", "1.50", "3.50"}));
    EXPECT_EQ(probe.cell(0, ColPercent), "80.0");
    EXPECT_EQ(probe.cell(5, ColPercent), "79.3") << "4.00 of FEF50 5.0425";
    EXPECT_EQ(probe.cell(0, ColBestAfter), "<none>");
    EXPECT_EQ(probe.cell(0, ColBest1), "3.76");
    EXPECT_EQ(probe.cell(0, ColBest1 + 1), "<none>");
}

TEST_F(ParamListTest, TrialColumnsInTestTimeOrderWithRankColours)
{
    AddFullVisit(visit);  // ranking p3, p2 (ignored), p1
    show(1, FlagsResultBefore, 16);
    ASSERT_EQ(probe.columns(), 17);
    // Trial columns follow the 14 fixed ones. Each header is a bar of 100 '|' drawn with 12 %
    // letter spacing, and each column is sized to its values, at least 55 wide.
    for (int column = 14; column < 17; ++column) {
        EXPECT_EQ(probe.header(column), QString(100, '|'));
        const int width = probe.table()->columnWidth(column);
        // Row 2, FEV1/FVC, is the value the width is checked against.
        const int widest = probe.table()->fontMetrics().horizontalAdvance(probe.cell(2, column));
        EXPECT_GT(width, widest);
        EXPECT_GE(width, 55);
        EXPECT_LE(width, std::max(55, widest + 30)) << "no wider than the values need";
        EXPECT_FALSE(probe.table()->isColumnHidden(column));
        const QFont font = probe.model()->headerData(column, Qt::Horizontal, Qt::FontRole).value<QFont>();
        EXPECT_EQ(font.letterSpacingType(), QFont::PercentageSpacing);
        EXPECT_EQ(font.letterSpacing(), 12);
    }
    EXPECT_EQ(probe.cell(0, 14), "3.60") << "p1, the oldest";
    EXPECT_EQ(probe.cell(0, 15), "3.20");
    EXPECT_EQ(probe.cell(0, 16), "3.55");
    // Bar colours follow the ranking, not the column order: the first-ranked trial gets
    // CurveColors[0], the next accepted one [1], and an ignored trial [8].
    EXPECT_EQ(probe.headerColour(16), CurveColors.at(0)) << "p3 ranks first";
    EXPECT_EQ(probe.headerColour(15), CurveColors.at(8)) << "p2 is ignored";
    EXPECT_EQ(probe.headerColour(14), CurveColors.at(1));
    // Best from the accepted p3 and p1: largest FVC of p1, ratio of p3.
    EXPECT_EQ(probe.cell(0, ColBest), "3.60");
    EXPECT_EQ(probe.cell(1, ColBest), "2.95");
    EXPECT_EQ(probe.cell(2, ColBest), "83.10");
    // Best1 to Best3 follow the ranking over accepted trials only, so with p2 ignored, Best3 is
    // empty.
    EXPECT_EQ(probe.cell(0, ColBest1), "3.55");
    EXPECT_EQ(probe.cell(0, ColBest1 + 1), "3.60");
    EXPECT_EQ(probe.cell(0, ColBest1 + 2), "<none>");
    EXPECT_EQ(probe.cell(0, ColBest1After), "3.85") << "a2, the first of the after ranking";
}

TEST_F(ParamListTest, NinthAcceptedTrialHasAGreyBar)
{
    // Ten trials a minute apart with FVC falling from 4.00 to 3.10, so time order and rank agree;
    // 14 + 10 gives 24 columns.
    for (int i = 0; i < 10; ++i) {
        visit.addFvc("fvc/pre", QString("t%1").arg(i), QString("2024-05-06 09:%1:00").arg(i, 2, 10, QChar('0')),
                     QString::number(4.0 - i * 0.1, 'f', 2), "3.00");
    }
    show(1, FlagsResultBefore, 16);
    ASSERT_EQ(probe.columns(), 24);
    // Colours stop at index 8: the ninth and tenth trials both get CurveColors[8].
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(probe.headerColour(14 + i), CurveColors.at(qMin(i, 8))) << "trial " << i;
}

TEST_F(ParamListTest, AfterMedicationTableShowsBothBestsTheChangeAndTheAfterTrials)
{
    AddFullVisit(visit);
    show(1, FlagsResultAfter, 32);
    ASSERT_EQ(probe.columns(), 17);
    EXPECT_EQ(probe.cell(0, 14), "3.80") << "a1";
    EXPECT_EQ(probe.headerColour(15), CurveColors.at(0)) << "a2, the largest FVC + FEV1, ranks first";
    // %Change is relative to the pre value: (3.85 − 3.60) / 3.60 = 6.94 gives 6.9, and (3.15 −
    // 2.95) / 2.95 = 6.78 gives 6.8.
    EXPECT_EQ(probe.cell(0, ColBest), "3.60");
    EXPECT_EQ(probe.cell(0, ColBestAfter), "3.85");
    EXPECT_EQ(probe.cell(1, ColBestAfter), "3.15");
    EXPECT_EQ(probe.cell(0, ColPercentAfter), PercentText(3.85f, 4.70f));
    EXPECT_EQ(probe.cell(0, ColChange), "6.9") << "3.60 to 3.85";
    EXPECT_EQ(probe.cell(1, ColChange), "6.8") << "2.95 to 3.15";
}

TEST_F(ParamListTest, VisitWithAfterMedicationTestsOnly)
{
    visit.addFvc("fvc/after", "a1", "2024-05-06 10:00:00", "3.80", "3.10");
    visit.addFvc("fvc/after", "a2", "2024-05-06 10:02:00", "3.70", "3.00");
    show(1, FlagsResultAfter, 32);
    EXPECT_EQ(probe.column(0), DefaultRows);
    EXPECT_EQ(probe.cell(0, ColPredict), "4.70");
    // Without pre trials, Best, %Predict and %Change stay empty, while 3.80 against 4.70 fills
    // %Predict* with 80.9.
    for (int column : {int(ColBest), int(ColPercent), int(ColChange)})
        EXPECT_EQ(probe.cell(0, column), "<none>") << "column " << column;
    EXPECT_EQ(probe.cell(0, ColBestAfter), "3.80");
    EXPECT_EQ(probe.cell(0, ColPercentAfter), "80.9");
    EXPECT_EQ(probe.columns(), 16);

    // The same visit as a pre table has no trials to show, so only the 14 fixed columns remain.
    show(1, FlagsResultBefore, 16);
    EXPECT_EQ(probe.columns(), 14) << "no trial columns before medication";
    EXPECT_EQ(probe.cell(0, ColBest), "<none>");
}

TEST_F(ParamListTest, DownloadTableShowsPredictAndTrialsOnly)
{
    visit.addFvc("fvc/pre", "t1", "2024-05-06 09:00:00", "3.76", "3.00");
    visit.addFvc("fvc/pre", "t2", "2024-05-06 09:01:00", "3.70", "2.90");
    show(1, FlagsDownload, 16);
    // Download flags show Predict and plain "trial" headers instead of bars, and no Best.
    EXPECT_EQ(probe.visibleHeaders(), QStringList({"Param", "Unit", "Predict", "trial", "trial"}));
    EXPECT_EQ(probe.cell(0, ColBest), "<none>");
    // Column 15 holds t2, the later trial, because trial columns follow test time.
    EXPECT_EQ(probe.cell(0, 15), "3.70");
    EXPECT_EQ(probe.headerColour(14), CurveColors.at(0));
}

TEST_F(ParamListTest, VcTableHasTrialColumnsWhateverTheMedicationAndRowsOnlyFromItsOrderTable)
{
    AddFullVisit(visit);
    // VC rows come from the VC order table. Trial columns appear even at medication 32, but their
    // bars are coloured only at 16.
    show(KindVc, FlagsResultBefore, 32);
    EXPECT_EQ(probe.column(0), QStringList({"VC", "IC", "ERV", "IRV", "TV"}));
    ASSERT_EQ(probe.columns(), 16);
    EXPECT_EQ(probe.cell(0, 15), "4.05");
    EXPECT_FALSE(probe.headerHasColour(14)) << "bars are coloured before medication only";
    show(KindVc, FlagsResultBefore, 16);
    EXPECT_EQ(probe.headerColour(15), CurveColors.at(0));

    // Without settings the VC table has no rows at all, whereas FVC falls back to DefaultRows.
    RemoveSettings();
    show(KindVc, FlagsResultBefore, 16);
    EXPECT_EQ(probe.rows(), 0) << "no default VC rows";
}

TEST_F(ParamListTest, OrderTableRowsKeepTheirPlaces)
{
    WriteOrderSettings({{"fev1", "L", true}, {"FVC", "L", false}, {"Unknown", "x", true}, {"PEF", "L/s", true}},
                       {});
    visit.addFvc("fvc/pre", "t1", "2024-05-06 09:00:00", "3.76", "3.00", {{Slot::PEF, "8.00"}});
    show(1, FlagsResultBefore, 16);
    EXPECT_EQ(probe.column(0), QStringList({"fev1", "FVC", "Unknown", "PEF"}));
    EXPECT_EQ(probe.visibleRowNames(), QStringList({"fev1", "Unknown", "PEF"}));
    EXPECT_EQ(probe.column(ColBest), QStringList({"3.00", "3.76", "<none>", "8.00"}));
    EXPECT_EQ(probe.column(14), QStringList({"3.00", "3.76", "<none>", "8.00"}));
    EXPECT_EQ(probe.cell(1, ColPredict), "4.70") << "a hidden row is filled too";
}

TEST_F(ParamListTest, CasePageRowsOfEveryKindFollowOneAnother)
{
    AddFullVisit(visit);
    show(15, FlagsCasePage, 0);
    // The case page stacks the kinds: eight FVC rows, then VC from row 8, then MVV at row 13.
    EXPECT_EQ(probe.column(0), DefaultRows + QStringList({"VC", "IC", "ERV", "IRV", "TV", "MVV", "RR(mvv)", "MV", "RR(mv)"}));
    EXPECT_EQ(probe.cell(8, 1), "L");
    EXPECT_EQ(probe.cell(13, 1), "L/min");
    EXPECT_EQ(probe.cell(14, 1), "times/min");
    EXPECT_EQ(probe.cell(0, ColBest), "3.60");
    EXPECT_EQ(probe.cell(0, ColBestAfter), "3.85");
    EXPECT_EQ(probe.cell(8, ColBest), "4.05");
    EXPECT_EQ(probe.cell(9, ColBest), "2.70");
    EXPECT_EQ(probe.cell(13, ColBest), "118.70");
    EXPECT_EQ(probe.cell(14, ColBest), "80.00");
    EXPECT_EQ(probe.cell(15, ColBest), "9.20");
    EXPECT_EQ(probe.cell(16, ColBest), "15.00");
    // MV has no prediction, so its Predict and %Predict show "--".
    EXPECT_EQ(probe.cell(15, ColPredict), "--");
    EXPECT_EQ(probe.cell(15, ColPercent), "--");
    EXPECT_EQ(probe.cell(13, ColPercent), PercentText(118.70f, Predicted()[Slot::MVV].toFloat()));
    EXPECT_EQ(probe.cell(8, ColChange), "<none>") << "VC has no change column";
    EXPECT_EQ(probe.columns(), 14);

    // A longer FVC order moves the other kinds down.
    QList<OrderEntry> fvc;
    // Ten FVC rows move VC to row 10; the VC order lists only VC, so MVV follows at row 11.
    for (const QString& name : DefaultRows + QStringList({"FEV6", "PIF"}))
        fvc.append({name, "L", true});
    WriteOrderSettings(fvc, {{"VC", "L", true}});
    show(15, FlagsCasePage, 0);
    EXPECT_EQ(probe.cell(10, 0), "VC");
    EXPECT_EQ(probe.cell(10, ColBest), "4.05");
    EXPECT_EQ(probe.cell(11, 0), "MVV");
}

TEST_F(ParamListTest, RebuildStartsWithEmptyGradesThenGradesTheLists)
{
    AddFullVisit(visit);
    // The spies are attached before show, so the signals emitted while the table is built are
    // counted.
    QSignalSpy repeat(&list, &ParamList::SendRepeat);
    QSignalSpy quality(&list, &ParamList::SendQuality);
    show(1, FlagsResultBefore, 16);
    // Each rebuild first sends an empty repeatability and an empty quality text. It then sends one
    // repeatability text per graded FVC list: one list before medication, two for the after table
    // and for the case page.
    ASSERT_EQ(repeat.count(), 2);
    EXPECT_EQ(repeat.at(0).at(0).toString(), "");
    EXPECT_EQ(repeat.at(1).at(0).toString(), "Less than 3 acceptable;") << "p2 is ignored";
    ASSERT_EQ(quality.count(), 1);
    EXPECT_EQ(quality.at(0).at(0).toString(), "");

    repeat.clear();
    show(1, FlagsResultAfter, 32);
    ASSERT_EQ(repeat.count(), 3);
    EXPECT_EQ(repeat.at(2).at(0).toString(), "FVC repeatable;FEV1 repeatable;PEF repeatable;");

    repeat.clear();
    show(15, FlagsCasePage, 0);
    EXPECT_EQ(repeat.count(), 3) << "only the FVC lists are graded";
}

class HeaderTranslator : public QTranslator {
public:
    // Translates only "Best" in the QObject context; the null string returned for everything else
    // leaves other texts untranslated.
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        return QByteArray(context) == "QObject" && QByteArray(source) == "Best" ? QStringLiteral("最佳值")
                                                                                 : QString();
    }
    // Reporting a non-empty translator keeps Qt from skipping it.
    bool isEmpty() const override { return false; }
};

TEST_F(ParamListTest, LanguageChangedRenewsHeaderTextsWithoutColours)
{
    AddFullVisit(visit);
    show(1, FlagsResultBefore, 16);
    HeaderTranslator translator;
    // The translator is installed only around LanguageChanged, which shows the headers are renewed
    // inside that call.
    QCoreApplication::installTranslator(&translator);
    list.LanguageChanged();
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(probe.header(ColBest), "最佳值");
    EXPECT_EQ(probe.header(ColPercent), "%Predict");
    // Renewed fixed headers lose their colour, while the trial bars keep theirs and the cell
    // values stay.
    EXPECT_FALSE(probe.headerHasColour(ColBest));
    EXPECT_EQ(probe.header(14), QString(100, '|'));
    EXPECT_EQ(probe.headerColour(16), CurveColors.at(0));
    EXPECT_EQ(probe.cell(0, ColBest), "3.60");
}

TEST_F(ParamListTest, SelectLineSelectsTheTrialAndGradesIt)
{
    AddFullVisit(visit);
    // A fourth, latest pre trial with a 5.9 s curve (5900) and EVOL 200 against FVC 4.00, which is
    // not explosive.
    visit.addFvc("fvc/pre", "short", "2024-05-06 09:06:00", "4.00", "3.00", {{Slot::EVOL, "200.00"}}, 5900);
    show(1, FlagsResultBefore, 16);
    QSignalSpy quality(&list, &ParamList::SendQuality);

    list.SelectLine("short");
    ASSERT_EQ(quality.count(), 1);
    EXPECT_EQ(quality.at(0).at(0).toString(), "Initiation of expiration no explosive;Expiration time less than 6s;");
    // Column 17 is that trial's column, the fourth after the fixed 14 in test-time order.
    EXPECT_TRUE(probe.table()->selectionModel()->isColumnSelected(17, QModelIndex()));

    // At age 10 the 3 s limit applies to p1.
    CurrentCase.age = 10;
    list.SelectLine("p1");
    EXPECT_EQ(quality.at(1).at(0).toString(), "Initiation of expiration is explosive;Expiration time is longer than 3s;");
    EXPECT_TRUE(probe.table()->selectionModel()->isColumnSelected(14, QModelIndex()));

    // Names match exactly: "P1" and an after-medication trial select nothing and emit nothing, and
    // the earlier selection stays.
    list.SelectLine("P1");
    list.SelectLine("a1");
    EXPECT_EQ(quality.count(), 2) << "names of no trial of the table's medication";
    EXPECT_TRUE(probe.table()->selectionModel()->isColumnSelected(14, QModelIndex()));
}

TEST_F(ParamListTest, SelectLineAfterMedicationReadsTheAfterCurve)
{
    AddFullVisit(visit);
    // a2 loses its curve file but stays ranked first, so its quality is graded with FET 0.
    visit.removeCurve("fvc/after", "a2");
    visit.writeRanking("fvc/after", 1, {{"a2", false}, {"a1", false}, {"a3", false}});
    show(1, FlagsResultAfter, 32);
    QSignalSpy quality(&list, &ParamList::SendQuality);
    list.SelectLine("a1");
    list.SelectLine("a2");
    ASSERT_EQ(quality.count(), 2);
    EXPECT_EQ(quality.at(0).at(0).toString(), "Initiation of expiration is explosive;Expiration time is longer than 6s;");
    EXPECT_EQ(quality.at(1).at(0).toString(), "Initiation of expiration is explosive;Expiration time less than 6s;")
        << "a missing curve gives FET 0";
}

TEST_F(ParamListTest, DeleteSelectEmitsOncePerSelectedTrialColumn)
{
    AddFullVisit(visit);
    show(1, FlagsResultBefore, 16);
    QSignalSpy deleted(&list, &ParamList::Delete);
    ScopedPromptResponder prompts;
    QItemSelectionModel* selection = probe.table()->selectionModel();

    // With no selection, and then with two single cells, DeleteSelect shows the same prompt and
    // deletes nothing.
    list.DeleteSelect();
    selection->select(probe.model()->index(0, 14), QItemSelectionModel::Select);
    selection->select(probe.model()->index(2, 15), QItemSelectionModel::Select);
    list.DeleteSelect();
    ASSERT_EQ(prompts.asked().size(), 2) << "single cells are no column";
    for (const Prompt& prompt : prompts.asked()) {
        EXPECT_EQ(prompt.title, "Diruvidari");
        EXPECT_EQ(prompt.text, "Select the test column in list to delete");
    }
    EXPECT_EQ(deleted.count(), 0);

    selection->clear();
    // Selects every row of one column, which DeleteSelect counts as a selected column.
    const auto selectColumn = [&](int column) {
        selection->select(QItemSelection(probe.model()->index(0, column),
                                         probe.model()->index(probe.rows() - 1, column)),
                          QItemSelectionModel::Select);
    };
    selectColumn(14);
    selectColumn(16);
    // ColBest is a fixed column, so only trial columns 14 (p1) and 16 (p3) emit Delete. The names
    // are sorted because their emission order is not checked.
    selectColumn(ColBest);
    list.DeleteSelect();
    EXPECT_EQ(prompts.asked().size(), 2);
    ASSERT_EQ(deleted.count(), 2);
    QStringList names = {deleted.at(0).at(0).toString(), deleted.at(1).at(0).toString()};
    names.sort();
    EXPECT_EQ(names, QStringList({"p1", "p3"}));

    // A table of both medications has no trials to delete.
    show(KindFvc, 0x40FF, 0);
    selection = probe.table()->selectionModel();
    selectColumn(ColParam);
    list.DeleteSelect();
    EXPECT_EQ(deleted.count(), 2);
    EXPECT_EQ(prompts.asked().size(), 2);
}

// The ranking names a, b and c as the curve view draws them; a's result file
// is emptied and c's FVC is no finite number.
TEST_F(ParamListTest, UnreadableResultKeepsItsColumnInTheCurvesOrderAndTakesNoPartInTheBest)
{
    visit.addFvc("fvc/pre", "a", "2024-05-06 09:00:00", "3.90", "3.30", {{Slot::FEV1FVC, "84.62"}});
    visit.addFvc("fvc/pre", "b", "2024-05-06 09:01:00", "3.40", "2.90", {{Slot::FEV1FVC, "85.29"}});
    visit.addFvc("fvc/pre", "c", "2024-05-06 09:02:00", "1e999", "2.80", {{Slot::FEV1FVC, "inf"}});
    visit.writeRanking("fvc/pre", 1, {{"a", false}, {"b", false}, {"c", false}});
    // An empty result file makes a unreadable.
    visit.writeFile("fvc/pre", "a.xml", QByteArray());
    QSignalSpy repeat(&list, &ParamList::SendRepeat);
    show(1, FlagsResultBefore, 16);

    ASSERT_EQ(probe.columns(), 17) << "one column per test file";
    EXPECT_EQ(probe.column(14), QVector<QString>(DefaultRows.size(), "--").toList()) << "a, without a test time, comes first";
    EXPECT_EQ(probe.cell(0, 15), "3.40");
    EXPECT_EQ(probe.cell(0, 16), "--") << "c's FVC";
    EXPECT_EQ(probe.cell(2, 16), "--") << "c's FEV1/FVC";
    // The header bars take the colours of the curves, in the ranking's order.
    Draw curves;
    curves.SetChartType(3);
    curves.LoadTestFolder(visit.testFolder("fvc/pre"));
    ASSERT_EQ(curves.Curves().size(), 3);
    for (int rank = 0; rank < 3; ++rank)
        EXPECT_EQ(probe.headerColour(14 + rank), CurveColors.at(rank)) << curves.Curves().at(rank).fileName.toStdString();
    // The best values come from the trials that were read.
    EXPECT_EQ(probe.cell(0, ColBest), "3.40");
    EXPECT_EQ(probe.cell(1, ColBest), "2.90");
    EXPECT_EQ(probe.cell(2, ColBest), "85.29");
    EXPECT_EQ(probe.cell(0, ColPercent), PercentText(3.40f, 4.70f));
    EXPECT_EQ(probe.cell(0, ColBest1), "3.40");
    EXPECT_EQ(probe.cell(0, ColBest1 + 1), "--");
    EXPECT_EQ(probe.cell(0, ColBest1 + 2), "<none>");
    // With a unreadable, fewer than three trials remain for repeatability.
    ASSERT_EQ(repeat.count(), 2);
    EXPECT_EQ(repeat.at(1).at(0).toString(), "Less than 3 acceptable;");
    // The line below the table names the file.
    const auto* unreadable = list.findChild<QLabel*>("unreadableFiles");
    ASSERT_NE(unreadable, nullptr);
    EXPECT_TRUE(unreadable->isVisibleTo(&list));
    // The path is given relative to the visit folder.
    EXPECT_EQ(unreadable->text(), "Test files that could not be read: fvc/pre/a.xml");

    // Rewriting a hides the label and fills its column on the next show.
    visit.addFvc("fvc/pre", "a", "2024-05-06 09:00:00", "3.90", "3.30");
    show(1, FlagsResultBefore, 16);
    EXPECT_FALSE(unreadable->isVisibleTo(&list));
    EXPECT_EQ(probe.cell(0, 14), "3.90");
}

// The visit's report values and conclusion files are named when they are
// there but would not be read: a FIFO and a link to one.
TEST_F(ParamListTest, VisitFilesThatWouldNotBeReadAreNamed)
{
    visit.addFvc("fvc/pre", "a", "2024-05-06 09:00:00", "3.90", "3.30");
    const QString print = visit.folder() + "/~print.ini";
    const QString conclusion = visit.folder() + "/conclusion.ini";
    // Both special files must be created, otherwise the rest of the test checks nothing.
    ASSERT_TRUE(MakeFifo(print));
    ASSERT_TRUE(MakeLinkToFifo(conclusion));
    show(KindFvc, FlagsResultBefore, 16);
    const auto* unreadable = list.findChild<QLabel*>("unreadableFiles");
    ASSERT_NE(unreadable, nullptr);
    EXPECT_TRUE(unreadable->isVisibleTo(&list));
    // The files are named without a folder, the report values before the conclusion.
    EXPECT_EQ(unreadable->text(), "Test files that could not be read: ~print.ini, conclusion.ini");

    ASSERT_TRUE(QFile::remove(print));
    ASSERT_TRUE(QFile::remove(conclusion));
    // A regular conclusion file replaces the link, and the label hides.
    visit.writeFile("", "conclusion.ini", "[mainreport]\nconclusion=Normal\n");
    show(KindFvc, FlagsResultBefore, 16);
    EXPECT_FALSE(unreadable->isVisibleTo(&list));
}

// A table built for one visit and then for another shows the second as a
// table that never showed the first: no cell, width, hidden row, header
// colour or selection of the first is left.
TEST_F(ParamListTest, NextVisitIsShownAsByANewTable)
{
    // The first visit leaves marks a reused table could keep: a hidden FVC row, nine trial
    // columns, an FEV1 of 123456.78 that widens columns, and a selection.
    WriteOrderSettings({{"FVC", "L", false}, {"FEV1", "L", true}, {"PEF", "L/s", true}}, {});
    for (int i = 0; i < 9; ++i) {
        visit.addFvc("fvc/pre", QString("t%1").arg(i), QString("2024-05-06 09:%1:00").arg(i, 2, 10, QChar('0')),
                     "3.50", "123456.78", {{Slot::PEF, "8.00"}});
    }
    show(1, FlagsResultBefore, 16);
    list.SelectLine("t2");
    ASSERT_TRUE(probe.table()->selectionModel()->hasSelection());

    RemoveSettings();
    VisitFixture next;
    AddFullVisit(next);
    const PARAM_TABLE_INFO info = TableInfo(1, next.folder(), FlagsResultAfter, 32);
    list.SetTableInfo(info, false);
    // fresh never saw the first visit and is the reference for every cell, header, colour, hidden
    // flag, width and the rendered pixels.
    ParamList fresh;
    fresh.SetTableInfo(info, false);
    TableProbe expected(fresh);

    ASSERT_EQ(probe.rows(), expected.rows());
    ASSERT_EQ(probe.columns(), expected.columns());
    for (int column = 0; column < probe.columns(); ++column) {
        EXPECT_EQ(probe.column(column), expected.column(column)) << "column " << column;
        EXPECT_EQ(probe.header(column), expected.header(column)) << "column " << column;
        EXPECT_EQ(probe.headerHasColour(column), expected.headerHasColour(column)) << "column " << column;
        EXPECT_EQ(probe.headerColour(column), expected.headerColour(column)) << "column " << column;
        EXPECT_EQ(probe.table()->isColumnHidden(column), expected.table()->isColumnHidden(column)) << "column " << column;
        EXPECT_EQ(probe.table()->columnWidth(column), expected.table()->columnWidth(column)) << "column " << column;
    }
    EXPECT_EQ(probe.visibleRowNames(), expected.visibleRowNames());
    EXPECT_FALSE(probe.table()->selectionModel()->hasSelection());
    list.resize(900, 300);
    fresh.resize(900, 300);
    // Equal sizes make the two grabbed images comparable pixel by pixel.
    EXPECT_EQ(list.grab().toImage(), fresh.grab().toImage());
}

TEST_F(ParamListTest, RankingFileIsWrittenOnlyWhenStale)
{
    AddFullVisit(visit);
    const QString path = visit.testFolder("fvc/pre/result.ini");
    // The pre ranking already exists, so its bytes must be unchanged after show; the after trials
    // had none, so a ranking with three entries is written.
    const QByteArray before = ReadAll(path);
    show(1, FlagsResultBefore, 16);
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(visit.ranking("fvc/after", 1).size(), 3) << "a1 to a3 had no ranking: written";
}

}  // namespace
