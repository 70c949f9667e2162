// Entries of the breath-analysis library loaded for each real-time run.
#pragma once

extern "C" {
typedef void (*PF_SetScalerFunc)(int expirationFactor, int inspirationFactor);
typedef void (*PF_anaInitFunc)(void);
typedef void (*PF_anaSetStatusFunc)(int phase);
typedef void (*PF_anaStartFunc)(int delta);
typedef unsigned short (*PF_gOCCountFunc)(void);
typedef const float* (*PF_gOneCircleFunc)(void);
typedef void (*PF_anaGetResultFunc)(void);
typedef const float* (*PF_pfrstFunc)(float* buffer);
}

// All entries are set, or the library is not offered at all.
struct AnalysisEntries {
    PF_SetScalerFunc setScaler = nullptr;
    PF_anaInitFunc init = nullptr;
    PF_anaSetStatusFunc setStatus = nullptr;
    PF_anaStartFunc start = nullptr;
    PF_gOCCountFunc outputCount = nullptr;
    PF_gOneCircleFunc outputFlows = nullptr;
    PF_anaGetResultFunc computeResult = nullptr;
    PF_pfrstFunc phaseResults = nullptr;
};
