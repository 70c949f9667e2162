// Predicted texts, best values, percentages of predicted, change after
// medication and the top trials.

#include "VisitFixture.h"

#include "review/DerivedValues.h"

#include <gtest/gtest.h>

namespace {

// Sets every slot to "--" and then only the given slots, so any slot left out counts as missing.
TRIAL_INFO Trial(const QString& name, bool ignore, const SlotTexts& texts)
{
    TRIAL_INFO trial;
    trial.name = name;
    trial.ignore = ignore;
    for (QString& text : trial.values.value)
        text = "--";
    for (auto it = texts.begin(); it != texts.end(); ++it)
        trial.values[it.key()] = it.value();
    return trial;
}

TEST(PercentText, OneDecimalOrMissingBelowTheSmallestReference)
{
    struct Case {
        float value, reference;
        const char* text;
    };
    // The text is value / reference × 100 with one decimal, for example 3.50 / 4.00 gives 87.5. A
    // reference of 0.001 still works (1 gives 100000.0), while 0.0009, 0 and -2 give "--".
    const Case cases[] = {
        {3.50f, 4.00f, "87.5"}, {-0.20f, 2.00f, "-10.0"}, {0, 4.00f, "0.0"},
        {1, 0.001f, "100000.0"}, {1, 0.0009f, "--"}, {1, 0, "--"}, {1, -2, "--"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PercentText(c.value, c.reference), c.text) << c.value << " of " << c.reference;
}

TEST(PredictedTexts, TwoDecimalsForPositivePredictionsOnTheSlotsThatShowOne)
{
    MY_PREDIENTPARAM numbers;
    // Every prediction positive: the texts without a Predict text stay "--".
    float* all = reinterpret_cast<float*>(&numbers);
    for (int i = 0; i < 45; ++i)
        all[i] = 1.5f;
    numbers.ela = 52;
    numbers.fvc = 4.7f;
    // Only positive predictions are shown, so 0 and the negative rr give "--".
    numbers.fef75 = 0;  // no prediction
    numbers.rr = -3;
    const PARAM_VALUES texts = PredictedTexts(numbers);
    EXPECT_EQ(texts[Slot::FVC], "4.70");
    EXPECT_EQ(texts[Slot::ELA], "52.00");
    EXPECT_EQ(texts[Slot::FEF75], "--");
    // Slots 38 and 46 both read the rr prediction (index 34 in SlotIndices).
    EXPECT_EQ(texts[38], "--") << "RR(vc) of a negative prediction";
    EXPECT_EQ(texts[46], "--") << "RR(mvv) of a negative prediction";
    EXPECT_EQ(texts[Slot::MVV], "1.50");
    // Slots 17 and 45 both read index 44.
    EXPECT_EQ(texts[17], "1.50") << "MVV(cal) shares the MVV prediction";
    // These slots are marked as not shown in SlotIndices, so they stay "--" even with a positive
    // prediction.
    for (int slot : {11, 13, 18, 19, 20, 28, 42, 47, 48})
        EXPECT_EQ(texts[slot], "--") << "slot " << slot;
}

TEST(PredictedTexts, ComeFromTheDeviceLinkForTheCase)
{
    PARAM_VALUES texts;
    MY_PREDIENTPARAM numbers;
    GetPredictedTexts(TestCase(), texts, numbers);
    EXPECT_EQ(texts[Slot::FVC], "4.70");
    EXPECT_EQ(texts[Slot::FEV1FVC], "80.01");
    EXPECT_EQ(texts[Slot::FEF50], "5.04");
    EXPECT_NEAR(numbers.fvc, 4.70, 1e-4);

    CASE_INFO older = TestCase();
    older.age = 60;
    GetPredictedTexts(older, texts, numbers);
    // At age 60: 10.08 − 1.56 − 4.34 = 4.18.
    EXPECT_EQ(texts[Slot::FVC], "4.18") << "0.0576·175 − 0.026·60 − 4.34";
}

// Where each parameter slot finds its prediction (index into the predicted
// values; -1: none), whether the Predict column shows it, and which
// percentage writes it.
struct SlotIndex {
    // Parameter slot, 0 to PARAM_COUNT - 1.
    int slot;
    // Index into the predicted floats, or -1 when the slot has no prediction.
    int index;
    bool shown;
    PercentGroup group;
};
// One row per slot; the test asserts there are PARAM_COUNT rows. Slots 38 and 46 share index 34,
// slots 17 and 45 share 44, and slots 42, 47 and 48 have none.
const SlotIndex SlotIndices[] = {
    {0, 0, true, PercentGroup::Fvc},    {1, 3, true, PercentGroup::Fvc},    {2, 7, true, PercentGroup::Fvc},
    {3, 5, true, PercentGroup::Fvc},    {4, 1, true, PercentGroup::Fvc},    {5, 13, true, PercentGroup::Fvc},
    {6, 41, true, PercentGroup::Fvc},   {7, 42, true, PercentGroup::Fvc},   {8, 11, true, PercentGroup::Fvc},
    {9, 14, true, PercentGroup::Fvc},   {10, 12, true, PercentGroup::Fvc},  {11, 43, false, PercentGroup::Fvc},
    {12, 16, true, PercentGroup::Fvc},  {13, 25, false, PercentGroup::Fvc}, {14, 17, true, PercentGroup::Fvc},
    {15, 19, true, PercentGroup::Fvc},  {16, 18, true, PercentGroup::Fvc},  {17, 44, true, PercentGroup::Fvc},
    {18, 2, false, PercentGroup::Fvc},  {19, 6, false, PercentGroup::Fvc},  {20, 24, false, PercentGroup::Fvc},
    {21, 4, true, PercentGroup::Fvc},   {22, 8, true, PercentGroup::Fvc},   {23, 9, true, PercentGroup::Fvc},
    {24, 20, true, PercentGroup::Fvc},  {25, 23, true, PercentGroup::Fvc},  {26, 21, true, PercentGroup::Fvc},
    {27, 22, true, PercentGroup::Fvc},  {28, 15, false, PercentGroup::Fvc}, {29, 10, true, PercentGroup::Fvc},
    {30, 26, true, PercentGroup::Vc},   {31, 27, true, PercentGroup::Vc},   {32, 28, true, PercentGroup::Vc},
    {33, 29, true, PercentGroup::Vc},   {34, 30, true, PercentGroup::Vc},   {35, 31, true, PercentGroup::Vc},
    {36, 32, true, PercentGroup::Vc},   {37, 33, true, PercentGroup::Vc},   {38, 34, true, PercentGroup::Vc},
    {39, 35, true, PercentGroup::Vc},   {40, 36, true, PercentGroup::Vc},   {41, 38, true, PercentGroup::Vc},
    {42, -1, false, PercentGroup::None}, {43, 40, true, PercentGroup::Vc},  {44, 39, true, PercentGroup::Vc},
    {45, 44, true, PercentGroup::Mvv},  {46, 34, true, PercentGroup::Mvv},  {47, -1, false, PercentGroup::None},
    {48, -1, false, PercentGroup::None},
};

TEST(PredictedTexts, EverySlotReadsItsOwnPrediction)
{
    // Each prediction distinct: index i holds i + 1 (ELA, an integer, 42).
    MY_PREDIENTPARAM numbers;
    float* all = reinterpret_cast<float*>(&numbers);
    // Index i holds i + 1, so a slot that reads the wrong index shows a different number.
    for (int i = 0; i < 45; ++i)
        all[i] = float(i + 1);
    numbers.ela = 42;
    PARAM_VALUES best;
    for (QString& text : best.value)
        text = "100.00";
    const PARAM_VALUES texts = PredictedTexts(numbers);
    PARAM_VALUES percent = AllMissingValues();
    for (PercentGroup group : {PercentGroup::Fvc, PercentGroup::Vc, PercentGroup::Mvv})
        CalcPredPercent(group, percent, best, numbers);

    ASSERT_EQ(int(std::size(SlotIndices)), PARAM_COUNT);
    for (const SlotIndex& s : SlotIndices) {
        const float prediction = float(s.index + 1);
        EXPECT_EQ(texts[s.slot], s.shown ? QString::number(prediction, 'f', 2) : QString("--")) << "slot " << s.slot;
        EXPECT_EQ(percent[s.slot], s.index < 0 ? QString("--") : PercentText(100, prediction)) << "slot " << s.slot;
        if (s.index >= 0) {
            EXPECT_EQ(PredictedNumber(numbers, s.slot), prediction) << "slot " << s.slot;
        }
    }

    // Each percentage writes its own slots only.
    for (PercentGroup group : {PercentGroup::Fvc, PercentGroup::Vc, PercentGroup::Mvv}) {
        PARAM_VALUES only = AllMissingValues();
        CalcPredPercent(group, only, best, numbers);
        for (const SlotIndex& s : SlotIndices)
            EXPECT_EQ(only[s.slot] != "--", s.group == group) << "slot " << s.slot;
    }
}

TEST(BestValues, LargestFvcFev1AndPefOfAcceptedTrialsOtherSlotsOfTheFirst)
{
    const TrialList trials = {
        Trial("first", false, {{Slot::FVC, "3.40"}, {Slot::FEV1, "2.80"}, {Slot::FEV1FVC, "82.35"}, {Slot::PEF, "7.10"}}),
        Trial("ignored", true, {{Slot::FVC, "5.00"}, {Slot::FEV1, "4.00"}, {Slot::PEF, "9.90"}}),
        Trial("fev1", false, {{Slot::FVC, "3.30"}, {Slot::FEV1, "2.95"}, {Slot::FEV1FVC, "89.39"}, {Slot::PEF, "6.00"}}),
        Trial("fvc", false, {{Slot::FVC, "3.60"}, {Slot::FEV1, "2.50"}, {Slot::PEF, "8.05"}}),
    };
    // The ignored trial's larger FVC, FEV1 and PEF are skipped. Each maximum is taken per slot, so
    // the three can come from different trials: here "fvc", "fev1" and "fvc".
    const PARAM_VALUES best = GetBestValues(trials);
    EXPECT_EQ(best[Slot::FVC], "3.60");
    EXPECT_EQ(best[Slot::FEV1], "2.95");
    EXPECT_EQ(best[Slot::PEF], "8.05");
    EXPECT_EQ(best[Slot::FEV1FVC], "82.35") << "the first accepted trial's ratio";
}

TEST(BestValues, AllMissingWhenEveryTrialIsIgnored)
{
    const TrialList trials = {Trial("a", true, {{Slot::FVC, "3.00"}})};
    const PARAM_VALUES best = GetBestValues(trials);
    for (int slot = 0; slot < PARAM_COUNT; ++slot)
        EXPECT_EQ(best[slot], "--") << "slot " << slot;
    // An empty trial list also gives all missing.
    EXPECT_EQ(GetBestValues({})[Slot::FVC], "--");
}

TEST(PercentOfPredicted, MissingBestValuesStayMissing)
{
    MY_PREDIENTPARAM predicted;
    predicted.fvc = 4.00f;
    predicted.fev1 = 3.20f;
    predicted.vc = 4.10f;
    predicted.mvv = 120;
    PARAM_VALUES best;
    for (QString& text : best.value)
        text = "--";
    best[Slot::FVC] = "3.50";
    best[Slot::VC] = "4.10";
    best[Slot::MVV] = "90.00";

    PARAM_VALUES percent = AllMissingValues();
    percent[Slot::VC] = "kept";
    // 3.50 / 4.00 gives 87.5. The FVC group leaves a missing best as "--" rather than writing 0.0.
    CalcPredPercent(PercentGroup::Fvc, percent, best, predicted);
    EXPECT_EQ(percent[Slot::FVC], "87.5");
    EXPECT_EQ(percent[Slot::FEV1], "--") << "no best FEV1: no 0.0";
    EXPECT_EQ(percent[Slot::PEF], "--");
    EXPECT_EQ(percent[Slot::VC], "kept") << "the FVC percentages write texts 0 to 29 only";

    // 4.10 / 4.10 gives 100.0, and later 90 / 120 gives 75.0.
    CalcPredPercent(PercentGroup::Vc, percent, best, predicted);
    EXPECT_EQ(percent[Slot::VC], "100.0");
    EXPECT_EQ(percent[Slot::MVV], "--");
    CalcPredPercent(PercentGroup::Mvv, percent, best, predicted);
    EXPECT_EQ(percent[Slot::MVV], "75.0");
    EXPECT_EQ(percent[Slot::MV], "--");
}

TEST(ChangePercent, AfterAgainstBeforeWithMissingValuesKeptMissing)
{
    PARAM_VALUES before = AllMissingValues();
    PARAM_VALUES after = AllMissingValues();
    before[Slot::FVC] = "2.00";
    after[Slot::FVC] = "1.80";
    before[Slot::FEV1] = "--";
    after[Slot::FEV1] = "2.00";
    before[Slot::PEF] = "6.00";
    after[Slot::PEF] = "--";
    before[Slot::FEF50] = "0.00";
    after[Slot::FEF50] = "1.00";
    before[Slot::ELA] = "45.00";
    after[Slot::ELA] = "40.00";
    before[Slot::FET] = "6.00";
    after[Slot::FET] = "6.00";
    before[Slot::VC] = "3.00";
    after[Slot::VC] = "3.30";

    PARAM_VALUES change = AllMissingValues();
    change[Slot::VC] = "kept";
    // The change is (after − before) / before × 100, so FVC gives (1.80 − 2.00) / 2.00 = -10.0.
    // Equal values give 0.0. The VC slot is not written.
    CalcChangePercent(change, before, after);
    EXPECT_EQ(change[Slot::FVC], "-10.0");
    EXPECT_EQ(change[Slot::FEV1], "--") << "no value before";
    EXPECT_EQ(change[Slot::PEF], "--") << "no value after: no -100.0";
    EXPECT_EQ(change[Slot::FEF50], "--") << "a reference of 0";
    EXPECT_EQ(change[Slot::ELA], "--") << "ELA texts with decimals";
    EXPECT_EQ(change[Slot::FET], "0.0");
    EXPECT_EQ(change[Slot::VC], "kept");

    // As integer texts, ELA gives (44 − 40) / 40 = 10.0.
    before[Slot::ELA] = "40";
    after[Slot::ELA] = "44";
    CalcChangePercent(change, before, after);
    EXPECT_EQ(change[Slot::ELA], "10.0");
}

TEST(DerivedValues, ATextThatIsNoFiniteNumberCountsAsMissing)
{
    const TrialList trials = {Trial("first", false, {{Slot::FVC, "3.40"}, {Slot::FEV1, "inf"}, {Slot::PEF, "7.10"}}),
                              Trial("damaged", false, {{Slot::FVC, "1e999"}, {Slot::FEV1, "2.50"}, {Slot::PEF, "nan"}})};
    // "inf", "nan" and "1e999" count as missing. Best FVC is therefore 3.40, and best FEV1 is the
    // second trial's 2.50.
    const PARAM_VALUES best = GetBestValues(trials);
    EXPECT_EQ(best[Slot::FVC], "3.40");
    EXPECT_EQ(best[Slot::FEV1], "2.50");
    EXPECT_EQ(best[Slot::PEF], "7.10");

    MY_PREDIENTPARAM predicted;
    predicted.fvc = 4.00f;
    predicted.fev1 = 3.20f;
    PARAM_VALUES damaged = AllMissingValues();
    damaged[Slot::FVC] = "1e999";
    damaged[Slot::FEV1] = "inf";
    PARAM_VALUES percent = AllMissingValues();
    CalcPredPercent(PercentGroup::Fvc, percent, damaged, predicted);
    EXPECT_EQ(percent[Slot::FVC], "--");
    EXPECT_EQ(percent[Slot::FEV1], "--");

    PARAM_VALUES whole = AllMissingValues();
    whole[Slot::FVC] = "3.00";
    whole[Slot::FEV1] = "2.00";
    PARAM_VALUES change = AllMissingValues();
    // A non-finite "after" text leaves the change missing, even when "before" is a valid number.
    CalcChangePercent(change, whole, damaged);
    EXPECT_EQ(change[Slot::FVC], "--");
    EXPECT_EQ(change[Slot::FEV1], "--");
}

TEST(TopTrials, FirstThreeAcceptedInRankingOrder)
{
    const TrialList ranked = {Trial("A", true, {{Slot::FVC, "5.00"}}), Trial("B", false, {{Slot::FVC, "4.00"}}),
                              Trial("C", false, {{Slot::FVC, "3.90"}}), Trial("D", false, {{Slot::FVC, "3.80"}}),
                              Trial("E", false, {{Slot::FVC, "3.70"}})};
    // The ignored trial A is skipped, so the top three are B, C and D in list order. With only A,
    // B and C, there are two.
    const QList<PARAM_VALUES> top = TopTrials(ranked, 3);
    ASSERT_EQ(top.size(), 3);
    EXPECT_EQ(top.at(0)[Slot::FVC], "4.00");
    EXPECT_EQ(top.at(1)[Slot::FVC], "3.90");
    EXPECT_EQ(top.at(2)[Slot::FVC], "3.80");
    EXPECT_EQ(TopTrials(ranked.mid(0, 3), 3).size(), 2);
}

}  // namespace
