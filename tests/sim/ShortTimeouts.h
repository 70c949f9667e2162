#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "SimSpirometer.h"

// The bound on a test's wait for the device or the library: a deadlock
// guard, generous for a loaded machine, never what a test checks.
inline constexpr int kWaitGuardMs = 20000;

// Waits until condition holds, looking again every millisecond, for what
// gives no signal to wait on; false once the guard ran out.
inline bool PollUntil(const std::function<bool()>& condition)
{
    const auto guard = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitGuardMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= guard)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The time-outs of the tests, set before any thread starts; a value already
// in the environment is kept. Reads wait as long as the transport's own
// time-out: an answer that a loaded machine lets through late is still an
// answer. A calibration without progress times out in a moment.
inline void UseTestTimeouts()
{
    // Set, not left to the transport's default, so that a scoped time-out
    // replaces the value in place while the library's threads read it.
    setenv("CORDLET_READ_TIMEOUT_MS", "2000", 0);
    setenv("FLOWGATE_CALIBRATION_TIMEOUT_MS", "300", 0);
}

// For its lifetime, the read time-out of the HID transport is ms; the value
// before is restored afterwards.
class ScopedReadTimeout {
public:
    explicit ScopedReadTimeout(int ms)
    {
        if (const char* value = std::getenv(kName))
            saved = value, hadValue = true;
        setenv(kName, std::to_string(ms).c_str(), 1);
    }
    ~ScopedReadTimeout()
    {
        if (hadValue)
            setenv(kName, saved.c_str(), 1);
        else
            unsetenv(kName);
    }
    ScopedReadTimeout(const ScopedReadTimeout&) = delete;
    ScopedReadTimeout& operator=(const ScopedReadTimeout&) = delete;

private:
    static constexpr const char* kName = "CORDLET_READ_TIMEOUT_MS";
    std::string saved;
    bool hadValue = false;
};

// For a device that answers nothing while it lives: its silence is found in
// a moment. Nothing a test waits for may be answered meanwhile, since a late
// answer would be taken for none.
class SilentDeviceReads : public ScopedReadTimeout {
public:
    static constexpr int kMs = 100;

    SilentDeviceReads() : ScopedReadTimeout(kMs) {}
};

// A device that falls silent once it has answered a request with the given
// code: the answer is held until Begin(), which lets it go and only then
// shortens the reads. Whatever the device answered up to then was read
// under the normal time-out; what it is asked afterwards finds it silent in
// a moment (or, when the library was quicker, at the normal time-out).
class SilentAfterAnswer {
public:
    SilentAfterAnswer(spirosim::SimSpirometer& device, std::uint8_t code) : device(device), code(code)
    {
        device.holdAnswers(code);
    }
    ~SilentAfterAnswer() { device.releaseHeld(); }
    SilentAfterAnswer(const SilentAfterAnswer&) = delete;
    SilentAfterAnswer& operator=(const SilentAfterAnswer&) = delete;

    // Waits for the request; false when it did not come.
    bool Begin()
    {
        if (!device.waitForRequests(code, 1, kWaitGuardMs))
            return false;
        device.releaseHeld();
        reads.emplace();
        return true;
    }

private:
    spirosim::SimSpirometer& device;
    const std::uint8_t code;
    std::optional<SilentDeviceReads> reads;
};

// For its lifetime, a read time-out far longer than any wait a test looks
// for: a wait that ends well before it did not wait for a read to time out.
class LongReadTimeout : public ScopedReadTimeout {
public:
    static constexpr int kMs = 60000;

    LongReadTimeout() : ScopedReadTimeout(kMs) {}
};
