// How long a caller waits in each Stop call against the simulated device, at
// the library's own read time-out: a device that answers the stop, and one
// that falls silent instead. The time of each call is the iteration's time;
// "longest ms" is the longest call of the run. For the RequestStop calls,
// "longest end ms" is the longest time from the call to the run's end code.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Flowgate.h"
#include "SimMxkn.h"
#include "SimOnDeviceModels.h"

using namespace spirosim;

namespace {

// Codes the callbacks brought, for waiting until a run is under way.
class Codes {
public:
    static Codes& Instance()
    {
        static Codes codes;
        return codes;
    }
    void Reset()
    {
        std::lock_guard<std::mutex> lock(mutex);
        counts.assign(64, 0);
    }
    void Add(int code)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (code >= 0 && code < int(counts.size()))
                ++counts[std::size_t(code)];
        }
        changed.notify_all();
    }
    bool WaitFor(int code, int count = 1)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30),
                                [&] { return counts[std::size_t(code)] >= count; });
    }
    // Waits for any of the codes.
    bool WaitForAny(std::initializer_list<int> codes)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), [&] {
            return std::any_of(codes.begin(), codes.end(), [&](int code) { return counts[std::size_t(code)] > 0; });
        });
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> counts = std::vector<int>(64, 0);
};

int OnRealTime(int code, void*, void*)
{
    Codes::Instance().Add(code);
    return 1;
}

void OnUpload(int code, DEVICE_PATIENT*, void*, int, CURVE_POINT*)
{
    Codes::Instance().Add(code);
}

void OnCalibration(int code)
{
    Codes::Instance().Add(code);
}

// One case: makes the device, starts the run and waits until it is under way;
// false when it did not start.
using Setup = std::function<bool(FakeHidBus&, std::unique_ptr<SimOnDeviceSpirometer>&,
                                 std::unique_ptr<SimSpirometer>&, std::unique_ptr<SimMxkn>&)>;

// The end codes of each kind of run, for a requested stop.
struct EndCodes {
    std::initializer_list<int> codes;
};
const EndCodes kRealTimeEnd{{REALTIME_START_FAILED, REALTIME_LINK_LOST, REALTIME_ENDED}};
const EndCodes kUploadEnd{{UPLOAD_STOPPED}};
const EndCodes kCalibrationEnd{{37, CALIBRATION_FAILED}};

void MeasureStop(benchmark::State& state, const Setup& setup, int (*stop)(), const EndCodes* end = nullptr)
{
    double longest = 0;
    double longestEnd = 0;
    for (auto _ : state) {
        FakeHidBus bus;
        std::unique_ptr<SimOnDeviceSpirometer> onDevice;
        std::unique_ptr<SimSpirometer> raw;
        std::unique_ptr<SimMxkn> mxkn;
        Codes::Instance().Reset();
        if (!setup(bus, onDevice, raw, mxkn)) {
            state.SkipWithError("the run did not start");
            break;
        }
        const auto begin = std::chrono::steady_clock::now();
        stop();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        state.SetIterationTime(seconds);
        longest = std::max(longest, seconds);
        if (end) {
            if (!Codes::Instance().WaitForAny(end->codes)) {
                state.SkipWithError("no end code");
                break;
            }
            longestEnd = std::max(longestEnd,
                                  std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
        }
        CloseDevice();
        mxkn.reset();
        raw.reset();
        onDevice.reset();
    }
    state.counters["longest ms"] = benchmark::Counter(longest * 1000.0);
    if (end)
        state.counters["longest end ms"] = benchmark::Counter(longestEnd * 1000.0);
}

GATHER_PARAM FvcRun() { return GATHER_PARAM{0, DEVICE_KIND_FVC, 0, 170}; }

// ---- Real time ------------------------------------------------------------------

// Streams until told to stop, and says it stopped.
bool StreamingDevice(FakeHidBus& bus, std::unique_ptr<SimOnDeviceSpirometer>& device,
                     std::unique_ptr<SimSpirometer>&, std::unique_ptr<SimMxkn>&)
{
    device = std::make_unique<SimOnDeviceSpirometer>(bus, kSimOnDeviceMx35rpls);
    device->device().configure([](SimDeviceState& s) { s.runsHoldTheDevice = true; });
    GATHER_PARAM run = FvcRun();
    return StartRealGather(OnRealTime, &run) && Codes::Instance().WaitFor(REALTIME_SAMPLE);
}

// Sends its last samples, then falls silent and takes no stop: the end of a
// test on a device that does not confirm the stop.
bool SilentDevice(FakeHidBus& bus, std::unique_ptr<SimOnDeviceSpirometer>& device,
                  std::unique_ptr<SimSpirometer>&, std::unique_ptr<SimMxkn>&)
{
    device = std::make_unique<SimOnDeviceSpirometer>(bus, kSimOnDeviceMx35rpls);
    device->device().setHandler(0xA0, [](SimSpirometer& d, const Bytes& request) {
        if (request[1] != 0)
            return;
        d.answer(MakePacket(0xD0, {0}));
        for (int i = 1; i <= 3; ++i)
            d.send(SamplePacket(i, SimSample{20 * i, 100, 50 * i}));
    });
    GATHER_PARAM run = FvcRun();
    return StartRealGather(OnRealTime, &run) && Codes::Instance().WaitFor(REALTIME_SAMPLE, 3);
}

// The raw-stream model: streams until told to stop, answers the stop, then is silent.
bool RawStreamDevice(FakeHidBus& bus, std::unique_ptr<SimOnDeviceSpirometer>&,
                     std::unique_ptr<SimSpirometer>& device, std::unique_ptr<SimMxkn>& mxkn)
{
    device = std::make_unique<SimSpirometer>(bus, kSimMxkn);
    mxkn = std::make_unique<SimMxkn>(*device);
    device->configure([](SimDeviceState& s) { s.runsHoldTheDevice = true; });
    GATHER_PARAM run = FvcRun();
    return StartRealGather(OnRealTime, &run) && Codes::Instance().WaitFor(REALTIME_SAMPLE);
}

void StopRealGatherAnswered(benchmark::State& state) { MeasureStop(state, StreamingDevice, StopRealGather); }
void StopRealGatherSilent(benchmark::State& state) { MeasureStop(state, SilentDevice, StopRealGather); }
void StopRealGatherRawStream(benchmark::State& state) { MeasureStop(state, RawStreamDevice, StopRealGather); }
void RequestStopRealGatherAnswered(benchmark::State& state)
{
    MeasureStop(state, StreamingDevice, RequestStopRealGather, &kRealTimeEnd);
}
void RequestStopRealGatherSilent(benchmark::State& state)
{
    MeasureStop(state, SilentDevice, RequestStopRealGather, &kRealTimeEnd);
}

// ---- Upload ---------------------------------------------------------------------

// A curve of 250 reports, one every 80 ms: the stop comes early in it.
bool LongCurve(FakeHidBus& bus, std::unique_ptr<SimOnDeviceSpirometer>& device,
               std::unique_ptr<SimSpirometer>&, std::unique_ptr<SimMxkn>&)
{
    device = std::make_unique<SimOnDeviceSpirometer>(bus, kSimOnDeviceMx35rpls);
    SimRecord record;
    record.values.assign(13, 100);
    for (int i = 0; i < 250 * 8 - 1; ++i)
        record.curve.push_back(SimSample{20 * i, 1000, 10 * i});
    device->store({record, record});
    device->setCurvePace(80);
    if (!StartUpLoadData(OnUpload, 0))
        return false;
    for (int waited = 0; waited < 5000 && device->curveReportsSent() < 5; waited += 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return device->curveReportsSent() >= 5;
}

// A device slow to answer a record request: the stop comes while the request waits.
bool SlowRecord(FakeHidBus& bus, std::unique_ptr<SimOnDeviceSpirometer>& device,
                std::unique_ptr<SimSpirometer>&, std::unique_ptr<SimMxkn>&)
{
    device = std::make_unique<SimOnDeviceSpirometer>(bus, kSimOnDeviceMx35rpls);
    SimRecord record;
    record.values.assign(13, 100);
    device->store({record, record, record});
    if (!StartUpLoadData(OnUpload, 0) || !Codes::Instance().WaitFor(UPLOAD_RECORD))
        return false;
    device->setRecordDelay(1900);
    return device->device().waitForRequests(0x91, 2, 5000);
}

void StopUpLoadDataLongCurve(benchmark::State& state) { MeasureStop(state, LongCurve, StopUpLoadData); }
void StopUpLoadDataSlowRecord(benchmark::State& state) { MeasureStop(state, SlowRecord, StopUpLoadData); }
void RequestStopUpLoadDataLongCurve(benchmark::State& state)
{
    MeasureStop(state, LongCurve, RequestStopUpLoadData, &kUploadEnd);
}
void RequestStopUpLoadDataSlowRecord(benchmark::State& state)
{
    MeasureStop(state, SlowRecord, RequestStopUpLoadData, &kUploadEnd);
}

// ---- Calibration ------------------------------------------------------------------

// Reports one state, then waits for the syringe; answers the stop.
bool CalibratingDevice(FakeHidBus& bus, std::unique_ptr<SimOnDeviceSpirometer>& device,
                       std::unique_ptr<SimSpirometer>&, std::unique_ptr<SimMxkn>&)
{
    device = std::make_unique<SimOnDeviceSpirometer>(bus, kSimOnDeviceMx35rpls);
    device->device().configure([](SimDeviceState& s) { s.calibrationStates = {1}; });
    return StartScaler(OnCalibration, 3) && Codes::Instance().WaitFor(31);
}

// Reports one state, then takes no stop and stays silent.
bool SilentCalibration(FakeHidBus& bus, std::unique_ptr<SimOnDeviceSpirometer>& device,
                       std::unique_ptr<SimSpirometer>&, std::unique_ptr<SimMxkn>&)
{
    device = std::make_unique<SimOnDeviceSpirometer>(bus, kSimOnDeviceMx35rpls);
    device->device().setHandler(0x8A, [](SimSpirometer& d, const Bytes& request) {
        if (request[1] == 0)
            d.answer(MakePacket(0xFA, {0, 1}));
    });
    return StartScaler(OnCalibration, 3) && Codes::Instance().WaitFor(31);
}

void StopScalerAnswered(benchmark::State& state) { MeasureStop(state, CalibratingDevice, StopScaler); }
void StopScalerSilent(benchmark::State& state) { MeasureStop(state, SilentCalibration, StopScaler); }
void RequestStopScalerAnswered(benchmark::State& state)
{
    MeasureStop(state, CalibratingDevice, RequestStopScaler, &kCalibrationEnd);
}
void RequestStopScalerSilent(benchmark::State& state)
{
    MeasureStop(state, SilentCalibration, RequestStopScaler, &kCalibrationEnd);
}

#define STOP_BENCHMARK(name) BENCHMARK(name)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3)

STOP_BENCHMARK(StopRealGatherAnswered);
STOP_BENCHMARK(StopRealGatherSilent);
STOP_BENCHMARK(StopRealGatherRawStream);
STOP_BENCHMARK(StopUpLoadDataLongCurve);
STOP_BENCHMARK(StopUpLoadDataSlowRecord);
STOP_BENCHMARK(StopScalerAnswered);
STOP_BENCHMARK(StopScalerSilent);
STOP_BENCHMARK(RequestStopRealGatherAnswered);
STOP_BENCHMARK(RequestStopRealGatherSilent);
STOP_BENCHMARK(RequestStopUpLoadDataLongCurve);
STOP_BENCHMARK(RequestStopUpLoadDataSlowRecord);
STOP_BENCHMARK(RequestStopScalerAnswered);
STOP_BENCHMARK(RequestStopScalerSilent);

} // namespace

BENCHMARK_MAIN();
