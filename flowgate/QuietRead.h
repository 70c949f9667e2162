// Reads of a device that may be told to stop. A run waits for the device as
// long as a read of the transport waits; once it is stopping, a device that
// has been silent for a few report intervals has stopped.
#pragma once

#include <chrono>
#include <functional>

#include "DeviceTransport.h"

// Silence after a stop that means the device has stopped.
inline constexpr std::chrono::milliseconds kQuietAfterStop{250};

// Reads one packet as transport.Read does, in waits of at most
// kQuietAfterStop: gives up on the first silent one once stopping() holds.
int ReadUnlessQuiet(DeviceTransport& transport, unsigned char* buffer, unsigned int length,
                    const std::function<bool()>& stopping);
