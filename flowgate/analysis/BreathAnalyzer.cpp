#include "BreathAnalyzer.h"

#include <algorithm>

namespace breath {
namespace {

constexpr double kTickSeconds = PF_TICK_SECONDS;

// Index of the grid cell holding a tick, rounding toward minus infinity.
std::int64_t GridIndex(std::int64_t ticks)
{
    const std::int64_t q = ticks / BreathAnalyzer::kGridTicks;
    return (ticks % BreathAnalyzer::kGridTicks < 0) ? q - 1 : q;
}

} // namespace

BreathAnalyzer::BreathAnalyzer() : grid_(1, 0.0f) {}

void BreathAnalyzer::StartRun(int expirationFactor, int inspirationFactor)
{
    expirationFactor_ = expirationFactor;
    inspirationFactor_ = inspirationFactor;
    inspiration_ = false;
    clock_ = 0;
    lastPulse_ = 0;
    currentFlow_ = 0.0f;
    grid_[0] = 0.0f;
    gridCount_ = 0;
    ResetPhase();
}

void BreathAnalyzer::ResetPhase()
{
    phase_.Clear();
    phaseStart_ = lastPulse_;
    results_.fill(0.0f);
}

double BreathAnalyzer::PulseLitres() const
{
    const int factor = inspiration_ ? inspirationFactor_ : expirationFactor_;
    return factor > 0 ? factor * PF_FACTOR_LITRES : 0.0;
}

void BreathAnalyzer::Feed(int delta)
{
    clock_ += delta;
    gridCount_ = 0;
    // A time stamp that does not move forward is a glitch: no pulse, no time.
    // The clock still follows it so that the next difference lands right.
    if (clock_ <= lastPulse_) {
        grid_[0] = currentFlow_;
        return;
    }

    // Constant flow since the previous pulse: every grid point passed since
    // then carries it, which keeps the caller's sum of flow x 2 ms equal to the
    // pulse volumes up to the rounding to the grid.
    const double litres = PulseLitres();
    currentFlow_ = static_cast<float>(litres / (static_cast<double>(clock_ - lastPulse_) * kTickSeconds));
    const std::int64_t passed = GridIndex(clock_) - GridIndex(lastPulse_);
    gridCount_ = static_cast<std::size_t>(std::min<std::int64_t>(passed, kMaxGridPoints));
    if (grid_.size() < gridCount_)
        grid_.resize(gridCount_);
    std::fill_n(grid_.begin(), std::max<std::size_t>(gridCount_, 1), currentFlow_);

    lastPulse_ = clock_;
    phase_.Add(static_cast<double>(clock_ - phaseStart_) * kTickSeconds, phase_.Volume() + litres);
}

} // namespace breath
