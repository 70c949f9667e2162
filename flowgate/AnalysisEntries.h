// Entries of the breath-analysis library loaded for each real-time run.
#pragma once

#include "analysis/BreathAnalysis.h"

// All entries are set, or the library is not offered at all.
struct AnalysisEntries {
    PF_SetScalerFn setScaler = nullptr;
    PF_anaInitFn init = nullptr;
    PF_anaSetStatusFn setStatus = nullptr;
    PF_anaStartFn start = nullptr;
    PF_gOCCountFn outputCount = nullptr;
    PF_gOneCircleFn outputFlows = nullptr;
    PF_anaGetResultFn computeResult = nullptr;
    PF_pfrstFn phaseResults = nullptr;
};
