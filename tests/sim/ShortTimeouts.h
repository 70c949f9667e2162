#pragma once

#include <cstdlib>
#include <string>

// Read and calibration time-outs short enough for the failure paths to run
// in a moment; a value already in the environment is kept.
inline void UseShortTimeouts()
{
    setenv("CORDLET_READ_TIMEOUT_MS", "100", 0);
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

// For its lifetime, a read time-out far longer than any wait a test looks
// for: a wait that ends well before it did not wait for a read to time out.
class LongReadTimeout : public ScopedReadTimeout {
public:
    static constexpr int kMs = 60000;

    LongReadTimeout() : ScopedReadTimeout(kMs) {}
};
