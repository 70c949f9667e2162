/*
 * Reads one packet within the device's read timeout, in slices of at most kQuietAfterStop, so that
 * a stop is noticed soon after the device falls silent.
 */
#include "QuietRead.h"

#include <algorithm>

#include "HID.h"

int ReadUnlessQuiet(DeviceTransport& transport, unsigned char* buffer, unsigned int length,
                    const std::function<bool()>& stopping)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(CHID::ReadTimeoutMs());
    for (;;) {
        // ceil keeps a fraction of a millisecond from rounding down to 0, and the clamp keeps each
        // wait between 1 and 250 ms: 600 ms left gives a 250 ms wait, and 0 left gives 1 ms.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        const auto wait = std::clamp<long long>(left, 1, kQuietAfterStop.count());
        const int result = transport.ReadWithin(buffer, length, static_cast<int>(wait));
        if (result >= 0)
            return result;
        if (stopping() || Clock::now() >= deadline)
            return 0;
    }
}
