// Raw streams of known breathing, and a feeder that drives the analysis
// library the way the raw-stream device model does.
#ifndef ANALYSIS_SYNTHETIC_STREAM_H
#define ANALYSIS_SYNTHETIC_STREAM_H

#include "BreathAnalysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace analysis_test {

constexpr double kPi = 3.14159265358979323846;

// The entries of the library, resolved by name or linked directly.
struct AnalysisApi {
    PF_SetScalerFn setScaler = nullptr;
    PF_anaInitFn init = nullptr;
    PF_anaSetStatusFn setStatus = nullptr;
    PF_anaStartFn start = nullptr;
    PF_gOCCountFn gridCount = nullptr;
    PF_gOneCircleFn gridFlows = nullptr;
    PF_anaGetResultFn getResult = nullptr;
    PF_pfrstFn results = nullptr;
};

// A phase of known flow: litres moved after t seconds, for t in [0, duration].
struct FlowShape {
    std::function<double(double)> volume;
    double duration;
};

// Half a sine wave of flow moving the given volume in the given time.
inline FlowShape HalfSine(double litres, double seconds)
{
    return {[=](double t) { return litres / 2.0 * (1.0 - std::cos(kPi * t / seconds)); }, seconds};
}

// No air at all for the given time.
inline FlowShape Still(double seconds)
{
    return {[](double) { return 0.0; }, seconds};
}

// The raw time stamps (10 us units) of one phase.
struct StreamPhase {
    bool expiration;
    std::vector<std::int32_t> stamps;
};

// A device stream built from known flows: one time stamp each time the volume
// moved in the phase's direction reaches the next whole pulse volume.
class SyntheticStream {
public:
    SyntheticStream(int expirationFactor, int inspirationFactor)
        : expirationFactor_(expirationFactor), inspirationFactor_(inspirationFactor)
    {
    }

    int ExpirationFactor() const { return expirationFactor_; }
    int InspirationFactor() const { return inspirationFactor_; }
    double PulseLitres(bool expiration) const
    {
        return (expiration ? expirationFactor_ : inspirationFactor_) * PF_FACTOR_LITRES;
    }
    // Seconds from the start of the run to the end of the last phase.
    double Now() const { return now_; }
    const std::vector<StreamPhase>& Phases() const { return phases_; }

    // Appends a phase; phases alternate, starting with an expiration. A pause
    // before it belongs to the phase (no pulse, but time goes on).
    void AddPhase(const FlowShape& shape, double pauseBefore = 0.0)
    {
        const bool expiration = phases_.size() % 2 == 0;
        StreamPhase phase{expiration, {}};
        const double start = now_ + pauseBefore;
        const double pulse = PulseLitres(expiration);
        const double total = shape.volume(shape.duration);
        double from = 0.0;
        for (int k = 1; pulse > 0.0 && k * pulse <= total; ++k) {
            from = TimeOfVolume(shape, k * pulse, from);
            std::int32_t stamp = static_cast<std::int32_t>(std::llround((start + from) / PF_TICK_SECONDS));
            if (!phase.stamps.empty() && stamp <= phase.stamps.back())
                stamp = phase.stamps.back() + 1;
            phase.stamps.push_back(stamp);
        }
        phases_.push_back(std::move(phase));
        now_ = start + shape.duration;
    }

    // Moves every pulse of the last phase but its first by a pseudo-random
    // amount of up to fraction of its interval to the pulse before, either way:
    // the timing jitter of single pulses. A seed always gives the same stream.
    void JitterLastPhase(double fraction, std::uint32_t seed)
    {
        std::vector<std::int32_t>& stamps = phases_.back().stamps;
        const std::vector<std::int32_t> exact = stamps;
        for (std::size_t k = 1; k < stamps.size(); ++k) {
            seed = seed * 1664525u + 1013904223u; // a linear congruential generator
            const double u = static_cast<double>(seed >> 8) / (1u << 24) * 2.0 - 1.0;
            const double shift = fraction * u * static_cast<double>(exact[k] - exact[k - 1]);
            stamps[k] = std::max(stamps[k - 1] + 1, exact[k] + static_cast<std::int32_t>(std::lround(shift)));
        }
    }

private:
    static double TimeOfVolume(const FlowShape& shape, double litres, double from)
    {
        double lo = from, hi = shape.duration;
        for (int i = 0; i < 60; ++i) {
            const double mid = (lo + hi) / 2.0;
            (shape.volume(mid) < litres ? lo : hi) = mid;
        }
        return hi;
    }

    int expirationFactor_;
    int inspirationFactor_;
    double now_ = 0.0;
    std::vector<StreamPhase> phases_;
};

// What the caller saw of one phase.
struct PhaseReport {
    bool expiration = true;
    std::array<float, PF_RESULT_COUNT> results{};
    double gridVolume = 0.0;   // sum of last flow x count x 2 ms over the phase
    double gridPeakFlow = 0.0; // largest grid flow
};

struct RunReport {
    std::vector<PhaseReport> phases;
    double gridTime = 0.0;    // sum of count x 2 ms
    bool allFinite = true;    // every grid flow and result
    std::int64_t gridPoints = 0;
};

// Drives the library as the raw-stream device model does: factors, reset,
// expiration first; per sample the difference to the previous time stamp,
// then the grid count and the last flow; per phase end the results, a reset
// and the other direction.
inline RunReport FeedLikeDevice(const AnalysisApi& api, const SyntheticStream& stream)
{
    RunReport run;
    api.setScaler(stream.ExpirationFactor(), stream.InspirationFactor());
    api.init();
    api.setStatus(PF_PHASE_EXPIRATION);
    std::int32_t previous = 0;
    for (const StreamPhase& phase : stream.Phases()) {
        PhaseReport report;
        report.expiration = phase.expiration;
        for (std::int32_t stamp : phase.stamps) {
            api.start(stamp - previous);
            previous = stamp;
            const unsigned n = api.gridCount();
            const float* flows = api.gridFlows();
            for (unsigned i = 0; i < (n == 0 ? 1u : n); ++i)
                run.allFinite = run.allFinite && std::isfinite(flows[i]);
            const double flow = flows[n == 0 ? 0 : n - 1];
            report.gridVolume += flow * n * PF_GRID_SECONDS;
            report.gridPeakFlow = std::max(report.gridPeakFlow, flow);
            run.gridTime += n * PF_GRID_SECONDS;
            run.gridPoints += n;
        }
        api.getResult();
        api.results(report.results.data());
        for (float r : report.results)
            run.allFinite = run.allFinite && std::isfinite(r);
        api.init();
        api.setStatus(phase.expiration ? PF_PHASE_INSPIRATION : PF_PHASE_EXPIRATION);
        run.phases.push_back(report);
    }
    return run;
}

} // namespace analysis_test

#endif
