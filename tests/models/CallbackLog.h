#pragma once

// What the library's callbacks delivered, copied as they came (the library's
// buffers live only during the call).

#include "Flowgate.h"
#include "ShortTimeouts.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

struct UploadDelivery {
    DEVICE_PATIENT patient;
    DEVICE_TEST test;
    std::vector<CURVE_POINT> points;
};

class CallbackLog {
public:
    static CallbackLog& Instance();
    void Reset();

    // The callbacks handed to the library.
    static int RealTime(int code, void* p1, void* p2);
    static void Upload(int code, DEVICE_PATIENT* patient, void* data, int pointCount,
                       CURVE_POINT* points);
    static void Calibration(int code);

    // Waits until code has been called back; false when the time ran out.
    bool WaitFor(int code, std::chrono::milliseconds limit = std::chrono::milliseconds(kWaitGuardMs));

    std::vector<int> Codes() const;
    std::vector<UploadDelivery> Records() const;
    std::array<int, 5> Counts() const;
    std::vector<std::array<float, 3>> Samples() const;
    std::vector<GATHER_RESULT> Results() const;

    // Called with each record as it arrives, on the library's thread.
    void OnRecord(void (*action)(const DEVICE_PATIENT&)) { recordAction = action; }

private:
    void Add(int code);

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> codes;
    std::vector<UploadDelivery> records;
    std::array<int, 5> counts{};
    std::vector<std::array<float, 3>> samples;
    std::vector<GATHER_RESULT> results;
    void (*recordAction)(const DEVICE_PATIENT&) = nullptr;
};
