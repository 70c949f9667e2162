// The transport over a HID device: finds the model by its ids and moves
// packets as reports (report id 0, then the payload, zero padded).
#pragma once

#include <mutex>

#include "DeviceTransport.h"
#include "HID.h"

class HidTransport final : public DeviceTransport {
public:
    // Reports are assembled in a buffer of this size.
    static constexpr int kMaxReportLength = 100;

    HidTransport();
    ~HidTransport() override;

    // Probes the known models in order and opens the first one found.
    int Connect() override;
    void Close() override;
    int Write(const unsigned char* data, unsigned int length) override;
    int Read(unsigned char* buffer, unsigned int length) override;
    int ReadWithin(unsigned char* buffer, unsigned int length, int waitMs) override;

    const char* GetModelName() const { return modelName; }
    int ReportLength() const { return reportLength; }

private:
    bool UsableReportLength() const;
    // Reads the reports of one packet; the first waits at most firstWaitMs
    // (negative: the read time-out). -1 when the first did not come in time.
    int ReadReports(unsigned char* buffer, unsigned int length, int firstWaitMs);

    char modelName[20] = {};
    CHID device;
    int reportLength = 0;
    // A read and a write may overlap; two reads or two writes may not.
    std::mutex readMutex;
    std::mutex writeMutex;
};
