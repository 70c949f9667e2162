/*
 * Opens the first model in kDeviceModels whose vendor and product ids can be opened, recording its
 * name and the report length. Written packets are split into reports of that length, and read
 * packets are reassembled from them. Each report carries a zero first byte and reportLength-1
 * payload bytes, so a 64-byte packet over 33-byte reports takes two reports. Reads and writes each
 * take their own mutex, Connect takes both, and Close takes neither.
 */
#include "HidTransport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "DeviceModels.h"

HidTransport::HidTransport() = default;

HidTransport::~HidTransport()
{
    Close();
}

int HidTransport::Connect()
{
    std::scoped_lock lock(readMutex, writeMutex);
    // An already open device fails the call and clears the connected flag instead of being
    // reopened.
    if (device.IsOpen()) {
        connected = 0;
        return 0;
    }
    for (const DeviceModelId& model : kDeviceModels) {
        // The value SelectDeviceOpen returns is kept as the report length; 0 or less means this
        // model was not found.
        reportLength = device.SelectDeviceOpen(1, model.vendorId, model.productId, "", "");
        if (reportLength > 0) {
            std::snprintf(modelName, sizeof modelName, "%s", model.name);
            connected = 1;
            return 1;
        }
    }
    std::snprintf(modelName, sizeof modelName, "%s", kNoDeviceName);
    connected = 0;
    return 0;
}

void HidTransport::Close()
{
    // Not serialised with reads and writes: closing cancels one in progress.
    connected = 0;
    if (device.IsOpen())
        device.Close();
}

bool HidTransport::UsableReportLength() const
{
    // A report carries the id byte and at least one payload byte.
    return reportLength >= 2 && reportLength <= kMaxReportLength;
}

int HidTransport::Write(const unsigned char* data, unsigned int length)
{
    std::lock_guard<std::mutex> lock(writeMutex);
    if (!device.IsOpen() || !UsableReportLength())
        return 0;
    const unsigned payload = static_cast<unsigned>(reportLength - 1);
    int result = 1;
    // The last report is zero padded. A failed report marks the result, but the remaining reports
    // are still sent.
    for (unsigned offset = 0; offset < length; offset += payload) {
        unsigned char report[kMaxReportLength] = {};
        const unsigned count = std::min(payload, length - offset);
        std::memcpy(report + 1, data + offset, count);
        unsigned long transferred = 0;
        if (!device.Write(report, static_cast<unsigned long>(reportLength), transferred))
            result = 0;
    }
    return result;
}

int HidTransport::Read(unsigned char* buffer, unsigned int length)
{
    return ReadReports(buffer, length, -1);
}

int HidTransport::ReadWithin(unsigned char* buffer, unsigned int length, int waitMs)
{
    // Negative waits are raised to 0, so they never select the normal read time-out.
    return ReadReports(buffer, length, std::max(waitMs, 0));
}

int HidTransport::ReadReports(unsigned char* buffer, unsigned int length, int firstWaitMs)
{
    std::lock_guard<std::mutex> lock(readMutex);
    if (!device.IsOpen() || !UsableReportLength())
        return 0;
    const unsigned payload = static_cast<unsigned>(reportLength - 1);
    int result = 1;
    for (unsigned offset = 0; offset < length; offset += payload) {
        unsigned char report[kMaxReportLength] = {};
        unsigned long transferred = 0;
        const auto begun = std::chrono::steady_clock::now();
        // Only the first report of a packet uses the short wait; later reports use the normal
        // read.
        const bool read = offset == 0 && firstWaitMs >= 0
            ? device.Read(report, static_cast<unsigned long>(reportLength), transferred, firstWaitMs)
            : device.Read(report, static_cast<unsigned long>(reportLength), transferred);
        if (!read) {
            // Nothing came in the time given, and the device is still there.
            if (offset == 0 && firstWaitMs >= 0 && device.IsOpen()
                && std::chrono::steady_clock::now() - begun >= std::chrono::milliseconds(firstWaitMs))
                return -1;
            result = 0;
            // The loop continues after a failure, so later reports still land at their own
            // offsets, while the packet as a whole fails.
            continue;
        }
        // Only the bytes still needed are copied, so a final report longer than the remainder does
        // not overrun buffer.
        std::memcpy(buffer + offset, report + 1, std::min(payload, length - offset));
    }
    return result;
}
