#include "QuietRead.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {
constexpr int kDefaultReadTimeoutMs = 2000;
}

int ReadTimeoutMs()
{
    const char* text = std::getenv("CORDLET_READ_TIMEOUT_MS");
    if (!text || !*text)
        return kDefaultReadTimeoutMs;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return *end == '\0' && value > 0 && value <= INT_MAX ? int(value) : kDefaultReadTimeoutMs;
}

int ReadUnlessQuiet(DeviceTransport& transport, unsigned char* buffer, unsigned int length,
                    const std::function<bool()>& stopping)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ReadTimeoutMs());
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        const auto wait = std::clamp<long long>(left, 1, kQuietAfterStop.count());
        const int result = transport.ReadWithin(buffer, length, static_cast<int>(wait));
        if (result >= 0)
            return result;
        if (stopping() || Clock::now() >= deadline)
            return 0;
    }
}
