#pragma once

// Records what a real-time run calls back, on the run's thread, for the test
// thread to look at once the run has ended.

#include "Flowgate.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace mxkn_test {

class RunRecorder {
public:
    static RunRecorder& Instance()
    {
        static RunRecorder recorder;
        return recorder;
    }

    static int Callback(int code, void* p1, void* p2)
    {
        Instance().Record(code, p1, p2);
        return 0;
    }

    void Reset()
    {
        std::lock_guard<std::mutex> lock(mutex);
        codes.clear();
        curve.clear();
        hasResult = false;
        result = GATHER_RESULT{};
        raw.clear();
    }

    // Waits for the code that ends a run (4, 5 or 6).
    bool WaitForEnd(int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] {
            return std::any_of(codes.begin(), codes.end(), [](int code) {
                return code == REALTIME_START_FAILED || code == REALTIME_LINK_LOST || code == REALTIME_ENDED;
            });
        });
    }

    int Count(int code) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return static_cast<int>(std::count(codes.begin(), codes.end(), code));
    }

    // The codes other than samples and waiting ticks, in order.
    std::vector<int> Outcomes() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<int> outcomes;
        for (int code : codes)
            if (code != REALTIME_SAMPLE && code != REALTIME_WAITING)
                outcomes.push_back(code);
        return outcomes;
    }

    // Read once the run has ended.
    std::vector<CURVE_POINT> curve; // every sample of code 20: time, volume, flow
    bool hasResult = false;
    GATHER_RESULT result{};
    std::vector<RAW_SAMPLE> raw;

private:
    void Record(int code, void* p1, void* p2)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            codes.push_back(code);
            if (code == REALTIME_SAMPLE) {
                const auto* sample = static_cast<const float*>(p1);
                curve.push_back(CURVE_POINT{sample[0], sample[1], sample[2]});
            } else if (code == REALTIME_RESULT) {
                hasResult = true;
                result = *static_cast<GATHER_RESULT*>(p2);
                // The array holds every raw sample of the run; the last index is
                // the end of the result for every kind but FVC.
                const auto* samples = static_cast<RAW_SAMPLE*>(p1);
                raw.assign(samples, samples + result.end + 1);
            }
        }
        changed.notify_all();
    }

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> codes;
};

} // namespace mxkn_test
