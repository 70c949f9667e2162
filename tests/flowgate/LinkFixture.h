#pragma once

// The exported interface on the simulated spirometer, with callbacks that
// record what arrives and on which thread.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Flowgate.h"
#include "ShortTimeouts.h"
#include "SimSpirometer.h"
#include "ToyDevice.h"

struct CallbackRecord {
    int code = 0;
    std::thread::id thread;
    float sample[3] = {};
    int recordNumber = 0;
    int value = 0;      // first test value, or the first count of code 7
    int pointCount = 0;
    int temperature = 0;
    DEVICE_READING reading{}; // what a read of StartReadDevice brought
};

// What the three callbacks received, in order.
class Recorder {
public:
    static Recorder& Instance();

    void Reset();
    void Add(const CallbackRecord& record);
    std::vector<CallbackRecord> Records() const;
    std::vector<int> Codes() const;
    int Count(int code) const;
    // Waits until count callbacks with code have arrived.
    bool WaitFor(int code, int count = 1, int timeoutMs = kWaitGuardMs) const;

private:
    mutable std::mutex mutex;
    mutable std::condition_variable added;
    std::vector<CallbackRecord> records;
};

int RecordRealTime(int code, void* p1, void* p2);
void RecordUpload(int code, DEVICE_PATIENT* patient, void* data, int pointCount, CURVE_POINT* points);
void RecordCalibration(int code);
// Records the item as the code and the result as the value.
void RecordRead(int item, int result, const DEVICE_READING* reading);

// A fresh bus per test; the library is closed again afterwards.
class LinkTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Plugs a simulated device of the model in, with the toy's answers.
    spirosim::SimSpirometer& Plug(const spirosim::SimModelIds& model = spirosim::kSimMx35rpls);

    static void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    // The result of call, made on a thread of its own, for a call that may
    // wait on a run. One that does not give up fails the test, and the
    // device is unplugged so that the run's reads end; a call still held
    // then ends the tests rather than leave them waiting.
    int WithinGuard(const char* what, const std::function<int()>& call);

    spirosim::FakeHidBus bus;
    // The device's answers use the toy's state: the device goes first.
    std::unique_ptr<ToySimulator> toy;
    std::unique_ptr<spirosim::SimSpirometer> sim;
};
