#pragma once

#include "app/CaseInfo.h"
#include "app/PredictedValues.h"
#include "review/ParamTableInfo.h"

// The value columns of a parameter table, computed from parameter texts.
// A missing value ("--", empty, or no finite number) stays "--" in every
// derived value.

// A record holding "--" in every slot.
PARAM_VALUES AllMissingValues();

// Which percentage of predicted covers a slot.
enum class PercentGroup { None, Fvc, Vc, Mvv };

// The Predict column: "%.2f" of a value above 0 for the slots that show a
// prediction, "--" everywhere else.
PARAM_VALUES PredictedTexts(const MY_PREDIENTPARAM& numbers);

// The predicted values of the case as the device-link library gives them (all
// zero when it cannot be had) and their PredictedTexts.
void GetPredictedTexts(const CASE_INFO& caseInfo, PARAM_VALUES& texts, MY_PREDIENTPARAM& numbers);

// The predicted number of a slot; 0 for slots without a prediction.
float PredictedNumber(const MY_PREDIENTPARAM& numbers, int slot);

// The first graded trial's values (IsGradedTrial) with FVC, FEV1 and PEF
// replaced by the largest among the graded trials (its text unchanged); all
// "--" when no trial is graded.
PARAM_VALUES GetBestValues(const TrialList& trials);

// value × 100 / reference in single precision with one decimal; "--" when
// the reference is below 0.001.
QString PercentText(float value, float reference);

// Writes the slots of the group into out: the best value as a percentage of
// its prediction, "--" for a missing best value. Other slots keep their texts.
void CalcPredPercent(PercentGroup group, PARAM_VALUES& out, const PARAM_VALUES& best,
                     const MY_PREDIENTPARAM& predicted);

// Writes slots 0 to 29 of out: (after − before) in percent of before; "--"
// when either value is missing. ELA is compared as whole numbers, so an ELA
// text with decimals gives "--". Slots 30 to 48 keep their texts.
void CalcChangePercent(PARAM_VALUES& out, const PARAM_VALUES& before, const PARAM_VALUES& after);

// The values of the first graded trials of a ranked list, at most count.
QList<PARAM_VALUES> TopTrials(const TrialList& ranked, int count);
