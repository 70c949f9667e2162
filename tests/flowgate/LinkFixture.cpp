/*
 * Recorder is a process-wide, mutex-guarded log of what the callbacks received. The Record
 * functions are the C callbacks handed to the exports. Each builds a CallbackRecord with the
 * calling thread's id and appends it. Add wakes a condition variable so that WaitFor can block
 * until enough records of a code arrive. LinkTest clears the log before each test and closes the
 * library after it. main installs short timeouts and the toy factories before any test runs.
 */
#include "LinkFixture.h"

#include <cstdlib>
#include <future>

#include "DeviceFactory.h"
#include "ShortTimeouts.h"

Recorder& Recorder::Instance()
{
    // A function-local static, built on first use; C++11 makes that first construction
    // thread-safe.
    static Recorder recorder;
    return recorder;
}

void Recorder::Reset()
{
    std::lock_guard<std::mutex> lock(mutex);
    records.clear();
}

void Recorder::Add(const CallbackRecord& record)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        records.push_back(record);
    }
    // Notified after the lock is released, so woken waiters do not block on it at once.
    added.notify_all();
}

std::vector<CallbackRecord> Recorder::Records() const
{
    std::lock_guard<std::mutex> lock(mutex);
    // A copy, so callers read it without holding the lock while callbacks keep adding.
    return records;
}

std::vector<int> Recorder::Codes() const
{
    std::vector<int> codes;
    for (const auto& record : Records())
        codes.push_back(record.code);
    return codes;
}

int Recorder::Count(int code) const
{
    int count = 0;
    for (const auto& record : Records())
        count += record.code == code;
    return count;
}

bool Recorder::WaitFor(int code, int count, int timeoutMs) const
{
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate is rechecked on every wake and counts the whole log since the last Reset, so
    // earlier runs count too; false means the timeout passed first.
    return added.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        int seen = 0;
        for (const auto& record : records)
            seen += record.code == code;
        return seen >= count;
    });
}

int RecordRealTime(int code, void* p1, void* p2)
{
    CallbackRecord record;
    record.code = code;
    record.thread = std::this_thread::get_id();
    // Only a sample carries three floats in p1; a null pointer leaves the zeros.
    if (code == REALTIME_SAMPLE && p1)
        std::copy_n(static_cast<const float*>(p1), 3, record.sample);
    if (code == REALTIME_RESULT && p2) {
        const auto* result = static_cast<const GATHER_RESULT*>(p2);
        // For a result, the test's kind is kept in recordNumber.
        record.value = result->test.values[0];
        record.temperature = result->temperature;
        record.recordNumber = result->test.kind;
    }
    Recorder::Instance().Add(record);
    return 1;
}

void RecordUpload(int code, DEVICE_PATIENT* patient, void* data, int pointCount, CURVE_POINT*)
{
    CallbackRecord record;
    record.code = code;
    record.thread = std::this_thread::get_id();
    record.pointCount = pointCount;
    if (code == UPLOAD_RECORD && patient && data) {
        record.recordNumber = patient->recordNumber;
        record.value = static_cast<const DEVICE_TEST*>(data)->values[0];
    }
    if (code == UPLOAD_COUNTS && data)
        record.value = static_cast<const int*>(data)[0];
    Recorder::Instance().Add(record);
}

void RecordCalibration(int code)
{
    CallbackRecord record;
    record.code = code;
    record.thread = std::this_thread::get_id();
    Recorder::Instance().Add(record);
}

void RecordRead(int item, int result, const DEVICE_READING* reading)
{
    CallbackRecord record;
    record.code = item;
    record.value = result;
    record.thread = std::this_thread::get_id();
    // Copied so the record keeps the reading after the callback returns.
    if (reading)
        record.reading = *reading;
    Recorder::Instance().Add(record);
}

void LinkTest::SetUp()
{
    Recorder::Instance().Reset();
}

void LinkTest::TearDown()
{
    CloseDevice();
}

int LinkTest::WithinGuard(const char* what, const std::function<int()>& call)
{
    auto result = std::async(std::launch::async, call);
    const auto guard = std::chrono::milliseconds(kWaitGuardMs);
    if (result.wait_for(guard) != std::future_status::ready) {
        ADD_FAILURE() << what << " waited on the run";
        if (sim)
            sim->node().unplug();
        // Returning now would block in the future's destructor, which waits for an async call to
        // finish, so the run is aborted instead.
        if (result.wait_for(guard) != std::future_status::ready)
            std::abort();
    }
    return result.get();
}

spirosim::SimSpirometer& LinkTest::Plug(const spirosim::SimModelIds& model)
{
    sim.reset();
    toy.reset();
    sim = std::make_unique<spirosim::SimSpirometer>(bus, model);
    // The toy is built on the new device, so it comes after it.
    toy = std::make_unique<ToySimulator>(*sim);
    return *sim;
}

int main(int argc, char** argv)
{
    // Set before any test, so the library's waits stay within the tests' guards.
    UseTestTimeouts();
    // The toy model stands in for two models; the others keep their own
    // classes when they are built in.
    RegisterFactory("MX35RPLS", std::make_unique<ToyFactory>());
    RegisterFactory("MXKN", std::make_unique<ToyFactory>());
    for (const char* name : {"MX35T", "MX35R"})
        if (!FindFactory(name))
            RegisterFactory(name, std::make_unique<ToyFactory>());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
