#pragma once

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>

// The longest of the timed steps of a benchmark, reported as the counter
// "stall_ms": what one step holds the GUI thread at worst.
class LongestStep {
public:
    void Start() { timer.start(); }
    void Stop() { longest = std::max(longest, timer.nsecsElapsed() / 1e6); }
    void Report(benchmark::State& state) const { state.counters["stall_ms"] = longest; }

private:
    QElapsedTimer timer;
    double longest = 0;
};
