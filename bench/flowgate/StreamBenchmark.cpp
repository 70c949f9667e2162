// Reports per second through CHID -> transport -> protocol -> worker ->
// callback, beside the ceiling of the device's full-speed HID link (one
// report per 1 ms frame), and the worker's CPU time per report.

#include <benchmark/benchmark.h>

#include <time.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>

#include "Flowgate.h"
#include "SimOnDeviceModels.h"

using namespace spirosim;

namespace {

constexpr int kSamples = 6000;                // a 12 s manoeuvre at 500 samples per second
constexpr double kDeviceReportsPerSecond = 1000.0;

// Reads the CPU time of the calling thread; OnRealTime calls it, so the figures are the worker
// thread's and leave out this benchmark thread's waiting.
double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// What the callback sees of one run, measured on the worker's thread.
struct RunClock {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::chrono::steady_clock::time_point start, end;
    double cpuStart = 0, cpuEnd = 0;
    // Counted on the worker thread and read here only after done is seen under the mutex.
    std::atomic<int> samples{0};
};

// Set before each StartRealGather, because OnRealTime dereferences it on the first callback.
RunClock* currentRun = nullptr;

int OnRealTime(int code, void*, void*)
{
    RunClock& run = *currentRun;
    if (code == REALTIME_STREAMING) {
        // Stamped at REALTIME_STREAMING, so opening the device and starting the run stay out of
        // the timed span.
        run.cpuStart = ThreadCpuSeconds();
        run.start = std::chrono::steady_clock::now();
    } else if (code == REALTIME_SAMPLE) {
        ++run.samples;
    } else if (code == REALTIME_ENDED || code == REALTIME_LINK_LOST || code == REALTIME_START_FAILED) {
        run.end = std::chrono::steady_clock::now();
        run.cpuEnd = ThreadCpuSeconds();
        // end and cpuEnd are written before done is set under the lock, so the thread that wakes
        // on done reads them complete.
        std::lock_guard<std::mutex> lock(run.mutex);
        run.done = true;
        run.ended.notify_all();
    }
    return 1;
}

// A recorded forced expiration: samples every 2 ms, then the result and the end.
std::vector<Bytes> RecordedStream()
{
    std::vector<Bytes> packets;
    int volume = 0;
    for (int i = 1; i <= kSamples; ++i) {
        const double t = i * 0.002;
        // A rise and fall that peaks at t = 1/1.5 s, about 0.667 s, where the flow is 8000 * 0.667
        // * e^-1, about 1962; volume adds flow times 2 ms, in integer steps.
        const int flow = int(8000.0 * t * std::exp(-t * 1.5));
        volume += flow / 500;
        // Sequence numbers run 1 to 16383 and then start again at 1; these 6000 samples stay
        // within that range.
        packets.push_back(SamplePacket((i - 1) % 16383 + 1, SimSample{i * 20, flow, volume}));
    }
    packets.push_back(ResultPacket(1, 1, kSamples, {452, 371, 82}));
    // The counters below count these reports, not the packets, so samples/report shows how many
    // samples each report carries.
    std::vector<Bytes> reports = StreamReports(packets);
    reports.push_back(EndOfTestPacket());
    return reports;
}

void StreamDecoding(benchmark::State& state)
{
    FakeHidBus bus;
    SimOnDeviceSpirometer device(bus, kSimOnDeviceMx35rpls);
    const std::vector<Bytes> reports = RecordedStream();
    device.setRun(reports);

    double seconds = 0, cpu = 0;
    int samples = 0;
    for (auto _ : state) {
        RunClock run;
        currentRun = &run;
        GATHER_PARAM params{0, DEVICE_KIND_FVC, 0, 175};
        if (!StartRealGather(OnRealTime, &params)) {
            state.SkipWithError("the run did not start");
            break;
        }
        // Held while the run's figures are read, then released before StopRealGather, so an end
        // callback during the stop does not wait on this thread.
        std::unique_lock<std::mutex> lock(run.mutex);
        if (!run.ended.wait_for(lock, std::chrono::seconds(30), [&] { return run.done; })) {
            state.SkipWithError("the run did not end");
            break;
        }
        const double elapsed = std::chrono::duration<double>(run.end - run.start).count();
        state.SetIterationTime(elapsed);
        seconds += elapsed;
        cpu += run.cpuEnd - run.cpuStart;
        samples += run.samples;
        lock.unlock();
        StopRealGather();
    }
    const double runs = double(state.iterations());
    const double reportsPerRun = double(reports.size());
    // For example, 1500 reports per run over 5 runs in 5 s of streaming gives 1500 reports/s.
    state.counters["reports/s"] = benchmark::Counter(reportsPerRun * runs / seconds);
    state.counters["device ceiling reports/s"] = benchmark::Counter(kDeviceReportsPerSecond);
    // Worker CPU seconds over every report of every run, in microseconds.
    state.counters["CPU us/report"] = benchmark::Counter(cpu / (reportsPerRun * runs) * 1e6);
    state.counters["samples/report"] = benchmark::Counter(double(samples) / (reportsPerRun * runs));
    state.SetItemsProcessed(int64_t(reportsPerRun * runs));
}

// Each iteration's time is the streaming span that SetIterationTime gives, over five fixed runs.
BENCHMARK(StreamDecoding)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
