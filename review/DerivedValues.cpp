/*
 * Turns parameter texts and predicted numbers into the derived columns of a parameter table: the
 * Predict texts, the best values, the percentages of predicted, the percent change and the top
 * trials. SlotPredictions is indexed by slot and ties each slot to a member of MY_PREDIENTPARAM,
 * to whether the Predict column shows it, and to the percentage group that writes it.
 * PredictedNumber reads through that table, and PredictedTexts and CalcPredPercent loop over it.
 * ELA is held as an integer, so PredictedNumber and CalcChangePercent handle it apart. A missing
 * value is the text from NoValue, and each function falls back to it when a number cannot be read.
 */
#include "review/DerivedValues.h"

#include <optional>

namespace {

// Slot indices into PARAM_VALUES. They must agree with the row order of SlotPredictions below: 0
// FVC, 1 FEV1, 4 PEF, 6 ELA.
constexpr int FvcSlot = 0;
constexpr int Fev1Slot = 1;
constexpr int PefSlot = 4;
constexpr int ElaSlot = 6;

// How a parameter slot meets the predicted values.
struct SlotPrediction {
    float MY_PREDIENTPARAM::*number;  // null: no prediction (ELA is read apart)
    bool predictText;                 // the Predict column shows it
    PercentGroup group;               // the percentage that writes it
};

using P = MY_PREDIENTPARAM;
// Indexed by slot, so the row order must follow PARAM_VALUES. A row left out would be
// value-initialised: no member, no Predict text, group None. MVV(cal) and MVV share P::mvv, and
// RR(vc) and RR(mvv) share P::rr, so both slots of a pair read the same prediction.
const SlotPrediction SlotPredictions[PARAM_COUNT] = {
    {&P::fvc, true, PercentGroup::Fvc},        // 0 FVC
    {&P::fev1, true, PercentGroup::Fvc},       // 1 FEV1
    {&P::fev1Fvc, true, PercentGroup::Fvc},    // 2 FEV1/FVC
    {&P::fev6, true, PercentGroup::Fvc},       // 3 FEV6
    {&P::pef, true, PercentGroup::Fvc},        // 4 PEF
    {&P::fef2575, true, PercentGroup::Fvc},    // 5 FEF2575
    {nullptr, true, PercentGroup::Fvc},        // 6 ELA, an integer
    {&P::fet, true, PercentGroup::Fvc},        // 7 FET
    {&P::fef25, true, PercentGroup::Fvc},      // 8 FEF25
    {&P::fef50, true, PercentGroup::Fvc},      // 9 FEF50
    {&P::fef75, true, PercentGroup::Fvc},      // 10 FEF75
    {&P::evol, false, PercentGroup::Fvc},      // 11 EVOL
    {&P::fivc, true, PercentGroup::Fvc},       // 12 FIVC
    {&P::fivcFvc, false, PercentGroup::Fvc},   // 13 FIVC/FVC
    {&P::fiv1, true, PercentGroup::Fvc},       // 14 FIV1
    {&P::fiv1Fivc, true, PercentGroup::Fvc},   // 15 FIV1/FIVC
    {&P::pif, true, PercentGroup::Fvc},        // 16 PIF
    {&P::mvv, true, PercentGroup::Fvc},        // 17 MVV(cal)
    {&P::fev05, false, PercentGroup::Fvc},     // 18 FEV0.5
    {&P::fev05Fvc, false, PercentGroup::Fvc},  // 19 FEV0.5/FVC
    {&P::fev1Fivc, false, PercentGroup::Fvc},  // 20 FEV1/FIVC
    {&P::fev3, true, PercentGroup::Fvc},       // 21 FEV3
    {&P::fev3Fvc, true, PercentGroup::Fvc},    // 22 FEV3/FVC
    {&P::fev6Fvc, true, PercentGroup::Fvc},    // 23 FEV6/FVC
    {&P::fif25, true, PercentGroup::Fvc},      // 24 FIF25
    {&P::fif50, true, PercentGroup::Fvc},      // 25 FIF50
    {&P::fif75, true, PercentGroup::Fvc},      // 26 FIF75
    {&P::fif2575, true, PercentGroup::Fvc},    // 27 FIF2575
    {&P::fev1Vc, false, PercentGroup::Fvc},    // 28 FEV1/VC
    {&P::fev1Fev6, true, PercentGroup::Fvc},   // 29 FEV1/FEV6
    {&P::vc, true, PercentGroup::Vc},          // 30 VC
    {&P::ic, true, PercentGroup::Vc},          // 31 IC
    {&P::erv, true, PercentGroup::Vc},         // 32 ERV
    {&P::irv, true, PercentGroup::Vc},         // 33 IRV
    {&P::evc, true, PercentGroup::Vc},         // 34 EVC
    {&P::ivc, true, PercentGroup::Vc},         // 35 IVC
    {&P::tv, true, PercentGroup::Vc},          // 36 TV
    {&P::ve, true, PercentGroup::Vc},          // 37 VE
    {&P::rr, true, PercentGroup::Vc},          // 38 RR(vc)
    {&P::tI, true, PercentGroup::Vc},          // 39 tI
    {&P::tE, true, PercentGroup::Vc},          // 40 tE
    {&P::tvTi, true, PercentGroup::Vc},        // 41 TV/tI
    {nullptr, false, PercentGroup::None},      // 42 no parameter
    {&P::tiTtot, true, PercentGroup::Vc},      // 43 tI/ttot
    {&P::tiTe, true, PercentGroup::Vc},        // 44 tI/tE
    {&P::mvv, true, PercentGroup::Mvv},        // 45 MVV
    {&P::rr, true, PercentGroup::Mvv},         // 46 RR(mvv)
    {nullptr, false, PercentGroup::None},      // 47 MV
    {nullptr, false, PercentGroup::None},      // 48 RR(mv)
};

// ELA is a whole number of years.
std::optional<int> ElaOf(const QString& text)
{
    // Base-10 integer parsing fails on "--" and on decimals such as "12.5", and either case yields
    // no value.
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QString NoValue()
{
    // Every derived column writes this same text for a missing value, and PercentText writes it
    // for an unusable reference.
    return QStringLiteral("--");
}

QString ValueText(float value)
{
    // Two decimals, e.g. 3.456 gives "3.46".
    return QString::number(value, 'f', 2);
}

// The graded trial whose slot holds the largest value, a missing value
// counting 0; the first one of equals.
const TRIAL_INFO* LargestIn(const QList<const TRIAL_INFO*>& accepted, int slot)
{
    // value_or(0) lets any positive value beat a missing one; when every value is missing, the
    // first trial stays.
    const auto number = [slot](const TRIAL_INFO* trial) { return ParamNumber(trial->values[slot]).value_or(0.0f); };
    // Needs a non-empty list; GetBestValues returns before calling when no trial is graded.
    const TRIAL_INFO* largest = accepted.first();
    for (const TRIAL_INFO* trial : accepted) {
        // Strict comparison keeps the earliest of equal values, e.g. 3.10, 3.25, 3.25 picks the
        // second trial.
        if (number(trial) > number(largest))
            largest = trial;
    }
    return largest;
}

}  // namespace

PARAM_VALUES AllMissingValues()
{
    PARAM_VALUES values;
    for (QString& text : values.value)
        text = NoValue();
    return values;
}

float PredictedNumber(const MY_PREDIENTPARAM& numbers, int slot)
{
    // ELA's row has no member pointer because the prediction is the integer field ela, converted
    // here.
    if (slot == ElaSlot)
        return float(numbers.ela);
    // Slots out of range and rows without a member (42, 47, 48) have no prediction and give 0.
    if (slot < 0 || slot >= PARAM_COUNT || !SlotPredictions[slot].number)
        return 0;
    return numbers.*SlotPredictions[slot].number;
}

PARAM_VALUES PredictedTexts(const MY_PREDIENTPARAM& numbers)
{
    PARAM_VALUES texts = AllMissingValues();
    for (int slot = 0; slot < PARAM_COUNT; ++slot) {
        const float number = PredictedNumber(numbers, slot);
        // A prediction of 0 or below stays "--", and so do slots whose row hides the Predict text
        // (e.g. EVOL, FIVC/FVC) even when they have a number.
        if (SlotPredictions[slot].predictText && number > 0)
            texts[slot] = ValueText(number);
    }
    return texts;
}

void GetPredictedTexts(const CASE_INFO& caseInfo, PARAM_VALUES& texts, MY_PREDIENTPARAM& numbers)
{
    // numbers is an in/out argument: reset first, so the texts below come only from what
    // GetPredictedValues writes into a fresh record.
    numbers = MY_PREDIENTPARAM();
    GetPredictedValues(PredictionPatient(caseInfo), numbers);
    texts = PredictedTexts(numbers);
}

PARAM_VALUES GetBestValues(const TrialList& trials)
{
    QList<const TRIAL_INFO*> accepted;
    for (const TRIAL_INFO& trial : trials) {
        // Only graded trials count; ungraded ones never reach the best values.
        if (IsGradedTrial(trial))
            accepted.append(&trial);
    }
    // With no graded trial, every slot is missing.
    if (accepted.isEmpty())
        return AllMissingValues();
    // Every slot except the three below keeps the first graded trial's text, whichever trial is
    // largest.
    PARAM_VALUES best = accepted.first()->values;
    // Each of the three slots is chosen on its own, so FVC may come from one trial and FEV1 from
    // another. The chosen text is copied unchanged.
    for (int slot : {FvcSlot, Fev1Slot, PefSlot})
        best[slot] = LargestIn(accepted, slot)->values[slot];
    return best;
}

QString PercentText(float value, float reference)
{
    // Covers a reference of 0, which is PredictedNumber's answer when there is no prediction, and
    // negative references. E.g. value 3.2 with reference 4.0 gives "80.0".
    if (reference < 0.001f)
        return NoValue();
    const float percent = value * 100.0f / reference;
    return QString::number(percent, 'f', 1);
}

void CalcPredPercent(PercentGroup group, PARAM_VALUES& out, const PARAM_VALUES& best,
                     const MY_PREDIENTPARAM& predicted)
{
    for (int slot = 0; slot < PARAM_COUNT; ++slot) {
        // Group None matches no call, so rows 42, 47 and 48 are never written and a call with None
        // changes nothing.
        if (group == PercentGroup::None || SlotPredictions[slot].group != group)
            continue;
        const std::optional<float> value = ParamNumber(best[slot]);
        out[slot] = value ? PercentText(*value, PredictedNumber(predicted, slot)) : NoValue();
    }
}

void CalcChangePercent(PARAM_VALUES& out, const PARAM_VALUES& before, const PARAM_VALUES& after)
{
    // Only the FVC slot range is written; the other slots of out keep their texts.
    for (int slot = PARAM_FVC_FIRST; slot <= PARAM_FVC_LAST; ++slot) {
        if (slot == ElaSlot) {
            const std::optional<int> from = ElaOf(before[slot]);
            const std::optional<int> to = ElaOf(after[slot]);
            // E.g. before "40", after "45": 5 × 100 / 40 gives "12.5". A before value of 0 gives
            // "--" through PercentText.
            out[slot] = from && to ? PercentText(float(*to - *from), float(*from)) : NoValue();
            continue;
        }
        const std::optional<float> from = ParamNumber(before[slot]);
        const std::optional<float> to = ParamNumber(after[slot]);
        // E.g. before 2.00, after 2.30: the single-precision difference is just under 0.3, and
        // PercentText prints "15.0".
        out[slot] = from && to ? PercentText(*to - *from, *from) : NoValue();
    }
}

QList<PARAM_VALUES> TopTrials(const TrialList& ranked, int count)
{
    QList<PARAM_VALUES> top;
    for (const TRIAL_INFO& trial : ranked) {
        // Checked before each trial, so a count of 0 gives an empty list, and a negative count
        // never matches and takes every graded trial.
        if (top.size() == count)
            break;
        // Ungraded trials are skipped without using up a place, and the ranked order is kept.
        if (IsGradedTrial(trial))
            top.append(trial.values);
    }
    return top;
}
