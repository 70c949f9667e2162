#pragma once

// A small device model for driving the library's workers: records with one
// value and a short curve, a stream of numbered samples. Its simulator side
// is ToySimulator.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "DeviceFactory.h"
#include "DeviceProtocol.h"
#include "HidTransport.h"
#include "SimSpirometer.h"

class ToyDevice final : public DeviceProtocol {
public:
    // [91][channel][kind] -> [E1][channel][kind][record pair]; the curve follows.
    int UploadCmd(int channel, int kind, DEVICE_PATIENT* patient, DEVICE_TEST* test) override;
    // [92][00] -> [E2][record pair][n]; n points are delivered with the record.
    int DownloadCurve(DEVICE_PATIENT* patient, DEVICE_TEST* test) override;
    // [A0][stop][mode] -> [D0][status] for a start.
    int RealGatherCmd(int start, int mode) override;
    // One packet per chunk: D1 numbered sample, D2 result, D3 end, D0 stopped,
    // F7 heartbeat answer. A gap asks once for the missing number.
    int ParseStream(const unsigned char* data, int length) override;
    int Ack(int sequence) override { return AckCommand(sequence); }
    int SetWaitDataCmd(int a, int b) override { return WaitDataCommand(a, b); }
    void ClearStream() override;

private:
    int expected = 1;
    bool gap = false;
};

// The HID transport, counting the reads and writes that fail (a read that
// waits less than the time-out and gets nothing has not failed). Its reads
// can be held, from the one after the next that brings something on: they
// then wait until the transport is closed, as a read of a device that has
// hung would, though never longer than kHeldReadLimit.
class CountingTransport final : public DeviceTransport {
public:
    static constexpr std::chrono::seconds kHeldReadLimit{5};

    int IsConnected() const override { return hid.IsConnected(); }
    int Connect() override { return hid.Connect(); }
    void Close() override;
    int Write(const unsigned char* data, unsigned int length) override;
    int Read(unsigned char* buffer, unsigned int length) override;
    int ReadWithin(unsigned char* buffer, unsigned int length, int waitMs) override;

    void HoldReads();
    // Held reads that the closing of the transport ended.
    int ReadsEndedByClose() const;

    std::atomic<int> failedReadsInARow{0};
    std::atomic<int> failedWrites{0};

private:
    // Holds the read, or counts what read() did.
    int Counted(const std::function<int()>& read);

    HidTransport hid;
    mutable std::mutex holdMutex;
    std::condition_variable closed;
    bool holding = false;
    bool passOne = false;
    bool isClosed = false;
    int endedByClose = 0;
};

// Makes ToyDevices on counting transports.
class ToyFactory final : public DeviceFactory {
public:
    std::shared_ptr<DeviceTransport> CreateTransport() override;
    std::shared_ptr<DeviceProtocol> CreateDevice() override;
    // The transport made last.
    std::shared_ptr<CountingTransport> Transport() const { return counting; }

private:
    std::shared_ptr<CountingTransport> counting;
};

// The device side of ToyDevice on a simulated spirometer.
class ToySimulator {
public:
    explicit ToySimulator(spirosim::SimSpirometer& sim);

    // Stored records, numbered from 1, all of kind FVC.
    void setRecords(int count);
    // The curve answer of these records fails once each: it carries no
    // record's number.
    void failCurveOnce(std::set<int> records);
    // Every curve answer of this record and those after it fails so.
    void failCurvesFrom(int record);
    // Each record answer waits this long first.
    void setRecordDelay(int ms);

    // Numbered samples from..to, one per report.
    void sendSamples(int from, int to);
    void sendResult(int value);
    void sendEnd();

private:
    spirosim::SimSpirometer& sim;
    std::mutex mutex;
    int records = 0;
    int cursor = 0;
    std::set<int> failingCurves;
    int failFrom = 0; // 0: none
    int delayMs = 0;
};
