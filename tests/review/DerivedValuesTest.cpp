// Predicted texts, best values, percentages of predicted, change after
// medication and the top trials.

#include "VisitFixture.h"

#include "review/DerivedValues.h"

#include <gtest/gtest.h>

namespace {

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
    numbers.fef75 = 0;  // no prediction
    numbers.rr = -3;
    const PARAM_VALUES texts = PredictedTexts(numbers);
    EXPECT_EQ(texts[Slot::FVC], "4.70");
    EXPECT_EQ(texts[Slot::ELA], "52.00");
    EXPECT_EQ(texts[Slot::FEF75], "--");
    EXPECT_EQ(texts[38], "--") << "RR(vc) of a negative prediction";
    EXPECT_EQ(texts[46], "--") << "RR(mvv) of a negative prediction";
    EXPECT_EQ(texts[Slot::MVV], "1.50");
    EXPECT_EQ(texts[17], "1.50") << "MVV(cal) shares the MVV prediction";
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
    EXPECT_EQ(texts[Slot::FVC], "4.18") << "0.0576·175 − 0.026·60 − 4.34";
}

TEST(BestValues, LargestFvcFev1AndPefOfAcceptedTrialsOtherSlotsOfTheFirst)
{
    const TrialList trials = {
        Trial("first", false, {{Slot::FVC, "3.40"}, {Slot::FEV1, "2.80"}, {Slot::FEV1FVC, "82.35"}, {Slot::PEF, "7.10"}}),
        Trial("ignored", true, {{Slot::FVC, "5.00"}, {Slot::FEV1, "4.00"}, {Slot::PEF, "9.90"}}),
        Trial("fev1", false, {{Slot::FVC, "3.30"}, {Slot::FEV1, "2.95"}, {Slot::FEV1FVC, "89.39"}, {Slot::PEF, "6.00"}}),
        Trial("fvc", false, {{Slot::FVC, "3.60"}, {Slot::FEV1, "2.50"}, {Slot::PEF, "8.05"}}),
    };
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
    CalcPredPercent(PercentGroup::Fvc, percent, best, predicted);
    EXPECT_EQ(percent[Slot::FVC], "87.5");
    EXPECT_EQ(percent[Slot::FEV1], "--") << "no best FEV1: no 0.0";
    EXPECT_EQ(percent[Slot::PEF], "--");
    EXPECT_EQ(percent[Slot::VC], "kept") << "the FVC percentages write texts 0 to 29 only";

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
    CalcChangePercent(change, before, after);
    EXPECT_EQ(change[Slot::FVC], "-10.0");
    EXPECT_EQ(change[Slot::FEV1], "--") << "no value before";
    EXPECT_EQ(change[Slot::PEF], "--") << "no value after: no -100.0";
    EXPECT_EQ(change[Slot::FEF50], "--") << "a reference of 0";
    EXPECT_EQ(change[Slot::ELA], "--") << "ELA texts with decimals";
    EXPECT_EQ(change[Slot::FET], "0.0");
    EXPECT_EQ(change[Slot::VC], "kept");

    before[Slot::ELA] = "40";
    after[Slot::ELA] = "44";
    CalcChangePercent(change, before, after);
    EXPECT_EQ(change[Slot::ELA], "10.0");
}

TEST(TopTrials, FirstThreeAcceptedInRankingOrder)
{
    const TrialList ranked = {Trial("A", true, {{Slot::FVC, "5.00"}}), Trial("B", false, {{Slot::FVC, "4.00"}}),
                              Trial("C", false, {{Slot::FVC, "3.90"}}), Trial("D", false, {{Slot::FVC, "3.80"}}),
                              Trial("E", false, {{Slot::FVC, "3.70"}})};
    const QList<PARAM_VALUES> top = TopTrials(ranked, 3);
    ASSERT_EQ(top.size(), 3);
    EXPECT_EQ(top.at(0)[Slot::FVC], "4.00");
    EXPECT_EQ(top.at(1)[Slot::FVC], "3.90");
    EXPECT_EQ(top.at(2)[Slot::FVC], "3.80");
    EXPECT_EQ(TopTrials(ranked.mid(0, 3), 3).size(), 2);
}

}  // namespace
