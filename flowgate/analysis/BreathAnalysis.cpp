// The exported C entries over the one analysis of the process.
#include "BreathAnalysis.h"

#include "BreathAnalyzer.h"

#include <algorithm>

namespace {

breath::BreathAnalyzer& Analyzer()
{
    // Built on first use and shared by every entry below; there is no locking, so all calls must
    // come from one thread.
    static breath::BreathAnalyzer analyzer;
    return analyzer;
}

} // namespace

extern "C" {

void PF_SetScaler(int expirationFactor, int inspirationFactor)
{
    Analyzer().StartRun(expirationFactor, inspirationFactor);
}

void PF_anaInit(void) { Analyzer().ResetPhase(); }

void PF_anaSetStatus(int phase) { Analyzer().SetPhase(phase); }

void PF_anaStart(int delta) { Analyzer().Feed(delta); }

unsigned short PF_gOCCount(void) { return static_cast<unsigned short>(Analyzer().GridCount()); }

const float* PF_gOneCircle(void) { return Analyzer().GridFlows(); }

void PF_anaGetResult(void) { Analyzer().ComputeResults(); }

// buffer must hold PF_RESULT_COUNT floats; with a null buffer the caller receives a pointer into
// the analyzer's own results.
const float* PF_pfrst(float* buffer)
{
    const breath::PhaseResults& results = Analyzer().Results();
    if (buffer == nullptr)
        return results.data();
    std::copy(results.begin(), results.end(), buffer);
    return buffer;
}

} // extern "C"
