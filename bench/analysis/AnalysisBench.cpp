// The analysis library over 15-second manoeuvres fed as the device feeds it,
// against the time the manoeuvre takes: x_realtime is how many times faster
// the analysis runs than the patient breathes.
#include "SyntheticStream.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace {

using namespace analysis_test;

// 10 mL per pulse, so a flow of 8 L/s gives 800 raw samples a second.
constexpr int kExpirationFactor = 100;
constexpr int kInspirationFactor = 103;

// A forced blow (8 L/s peak, 4.5 L), a forced inspiration, then tidal breathing.
SyntheticStream ForcedManoeuvre()
{
    SyntheticStream stream(kExpirationFactor, kInspirationFactor);
    const double peak = 8.0, rise = 0.04, tau = 0.55;
    stream.AddPhase({[=](double t) {
                         return t < rise ? peak * t * t / (2.0 * rise)
                                         : peak * rise / 2.0 + peak * tau * (1.0 - std::exp(-(t - rise) / tau));
                     },
                     6.0},
                    0.5);
    stream.AddPhase(HalfSine(4.5, 1.5), 0.2);
    for (int i = 0; i < 4; ++i) {
        stream.AddPhase(HalfSine(0.5, 0.8), 0.1);
        stream.AddPhase(HalfSine(0.5, 0.8));
    }
    return stream;
}

// Maximal voluntary ventilation: 22 breaths of 1.5 L at 90 a minute.
SyntheticStream VentilationManoeuvre()
{
    SyntheticStream stream(kExpirationFactor, kInspirationFactor);
    for (int i = 0; i < 22; ++i) {
        stream.AddPhase(HalfSine(1.5, 1.0 / 3.0));
        stream.AddPhase(HalfSine(1.5, 1.0 / 3.0));
    }
    return stream;
}

const AnalysisApi kLinked{PF_SetScaler, PF_anaInit,      PF_anaSetStatus, PF_anaStart,
                          PF_gOCCount,  PF_gOneCircle, PF_anaGetResult, PF_pfrst};

void Run(benchmark::State& state, const SyntheticStream& stream)
{
    double samples = 0;
    for (const StreamPhase& phase : stream.Phases())
        samples += static_cast<double>(phase.stamps.size());

    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        RunReport run = FeedLikeDevice(kLinked, stream);
        benchmark::DoNotOptimize(run);
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - begin;

    state.counters["manoeuvre_s"] = stream.Now();
    state.counters["raw_samples"] = samples;
    state.counters["x_realtime"] = stream.Now() * static_cast<double>(state.iterations()) / spent.count();
}

void BM_ForcedManoeuvre15s(benchmark::State& state) { Run(state, ForcedManoeuvre()); }
void BM_VentilationManoeuvre15s(benchmark::State& state) { Run(state, VentilationManoeuvre()); }

BENCHMARK(BM_ForcedManoeuvre15s)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VentilationManoeuvre15s)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
