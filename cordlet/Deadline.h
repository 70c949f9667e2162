#pragma once

#include <chrono>

namespace cordlet {

// The end of a wait, for repeated poll() calls.
class Deadline {
public:
    // A negative timeout waits without limit.
    explicit Deadline(int timeoutMs)
        : unlimited_(timeoutMs < 0), end_(Clock::now() + std::chrono::milliseconds(timeoutMs))
    {
    }

    // Milliseconds left, as poll() takes them: -1 without limit, never below 0.
    int remainingMs() const
    {
        if (unlimited_)
            return -1;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end_ - Clock::now()).count();
        return left > 0 ? int(left) : 0;
    }

    bool expired() const { return !unlimited_ && Clock::now() >= end_; }

private:
    using Clock = std::chrono::steady_clock;
    bool unlimited_;
    Clock::time_point end_;
};

} // namespace cordlet
