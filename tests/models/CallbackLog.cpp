/*
 * Keeps one process-wide log of what the library calls back. The three static callbacks copy what
 * each call delivers into the single instance under its mutex, append the code and wake every
 * waiter through the condition variable. A test calls Reset before a run, then WaitFor a code,
 * then reads copies through the getters. The getters lock too, so they can run while the library's
 * thread still calls back.
 */
#include "CallbackLog.h"

#include <algorithm>

CallbackLog& CallbackLog::Instance()
{
    static CallbackLog log;
    return log;
}

void CallbackLog::Reset()
{
    std::lock_guard<std::mutex> lock(mutex);
    codes.clear();
    records.clear();
    counts = {};
    samples.clear();
    results.clear();
    recordAction = nullptr;
}

// Callers must already hold mutex. notify_all lets every WaitFor recheck its predicate against the
// new code.
void CallbackLog::Add(int code)
{
    codes.push_back(code);
    changed.notify_all();
}

int CallbackLog::RealTime(int code, void* p1, void* p2)
{
    CallbackLog& log = Instance();
    std::lock_guard<std::mutex> lock(log.mutex);
    // A sample arrives as three floats at p1 and is kept as one array.
    if (code == REALTIME_SAMPLE && p1) {
        const float* sample = static_cast<const float*>(p1);
        log.samples.push_back({sample[0], sample[1], sample[2]});
    }
    if (code == REALTIME_RESULT && p2)
        log.results.push_back(*static_cast<const GATHER_RESULT*>(p2));
    log.Add(code);
    return 0;
}

void CallbackLog::Upload(int code, DEVICE_PATIENT* patient, void* data, int pointCount,
                         CURVE_POINT* points)
{
    CallbackLog& log = Instance();
    // The record action is taken under the lock but run only after it is released, so an action
    // that reads this log does not block on its own non-recursive mutex.
    void (*action)(const DEVICE_PATIENT&) = nullptr;
    {
        std::lock_guard<std::mutex> lock(log.mutex);
        if (code == UPLOAD_COUNTS && data)
            std::copy_n(static_cast<const int*>(data), 5, log.counts.begin());
        if (code == UPLOAD_RECORD && patient && data) {
            UploadDelivery record{*patient, *static_cast<const DEVICE_TEST*>(data), {}};
            if (pointCount > 0 && points)
                record.points.assign(points, points + pointCount);
            log.records.push_back(record);
            action = log.recordAction;
        }
        log.Add(code);
    }
    if (action)
        action(*patient);
}

void CallbackLog::Calibration(int code)
{
    CallbackLog& log = Instance();
    std::lock_guard<std::mutex> lock(log.mutex);
    log.Add(code);
}

// The predicate searches every code logged since Reset, so a code that came before the call
// returns true at once, not only a new one.
bool CallbackLog::WaitFor(int code, std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, limit, [&] {
        return std::find(codes.begin(), codes.end(), code) != codes.end();
    });
}

std::vector<int> CallbackLog::Codes() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return codes;
}

std::vector<UploadDelivery> CallbackLog::Records() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return records;
}

std::array<int, 5> CallbackLog::Counts() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return counts;
}

std::vector<std::array<float, 3>> CallbackLog::Samples() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return samples;
}

std::vector<GATHER_RESULT> CallbackLog::Results() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return results;
}
