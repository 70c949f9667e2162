/*
 * Runs one body at a time on a worker thread and coordinates it with other threads through four
 * separate locks. threadMutex covers starting and joining the thread, and deviceMutex covers the
 * start and stop state on the device. gateMutex covers callbacks, and quietMutex covers waiting
 * until the run makes no more callbacks. Start resets all of this state for each run and bumps
 * runNumber so JoinRun can tell runs apart; when the body returns, the thread quiesces and clears
 * running.
 */
#include "Worker.h"

#include <system_error>

namespace {
// Set at the start of each worker thread; null on every other thread.
thread_local const Worker* currentWorker = nullptr;
}

Worker::~Worker()
{
    Cancel();
    Join();
    // Join does nothing on the worker's own thread, so a Worker destroyed there detaches its
    // thread instead of destroying it while still joinable.
    if (thread.joinable())
        thread.detach();
}

bool Worker::Start(std::function<void()> body)
{
    std::lock_guard<std::mutex> threadLock(threadMutex);
    if (thread.joinable() && !OnThisThread())
        thread.join();
    ++runNumber;
    ended = false;
    stopRequested = false;
    cancelled = false;
    interrupted = false;
    windingDown = false;
    stopSent = false;
    stopTicks = 0;
    {
        std::lock_guard<std::mutex> lock(deviceMutex);
        onDevice = OnDevice::Idle;
        owedStop = nullptr;
    }
    {
        std::lock_guard<std::mutex> lock(quietMutex);
        quiet = false;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(gateMutex);
        gateOpen = true;
        lastOnly = false;
    }
    // running is set before the thread exists, so Busy is true from Start on; the thread clears it
    // only after Quiesce.
    running = true;
    try {
        thread = std::thread([this, body = std::move(body)] {
            currentWorker = this;
            body();
            Quiesce();
            running = false;
        });
    } catch (const std::system_error&) {
        // If no thread can be made, the run is ended at once so that WaitQuiet callers return and
        // Busy is false.
        Quiesce();
        running = false;
        return false;
    }
    return true;
}

void Worker::MarkStop()
{
    Clock::rep none = 0;
    // Only the first stop records its time, because the exchange succeeds only while stopTicks is
    // still 0.
    stopTicks.compare_exchange_strong(none, Clock::now().time_since_epoch().count());
}

void Worker::RequestStop()
{
    MarkStop();
    stopRequested = true;
}

void Worker::WindDown()
{
    MarkStop();
    windingDown = true;
}

bool Worker::StopOverdue(std::chrono::milliseconds limit) const
{
    const Clock::rep ticks = stopTicks.load();
    return ticks != 0 && Clock::now() - Clock::time_point(Clock::duration(ticks)) > limit;
}

bool Worker::Stopping() const
{
    return stopRequested || interrupted || windingDown || stopSent;
}

bool Worker::StartOnDevice(const std::function<bool()>& start)
{
    {
        std::lock_guard<std::mutex> lock(deviceMutex);
        if (onDevice == OnDevice::Stopped)
            return false;
        onDevice = OnDevice::Starting;
    }
    // start() runs outside deviceMutex, so StopOnDevice never waits for it; a stop that arrives
    // meanwhile sets the state to Stopped and leaves its call in owedStop.
    const bool started = start();
    std::function<int()> owed;
    {
        std::lock_guard<std::mutex> lock(deviceMutex);
        if (onDevice == OnDevice::Starting) {
            onDevice = started ? OnDevice::Running : OnDevice::Idle;
            return started;
        }
        owed = std::move(owedStop);
        owedStop = nullptr;
    }
    // The owed stop is sent only if the start succeeded, and its result is discarded.
    if (started && owed)
        owed();
    return started;
}

void Worker::EndedOnDevice()
{
    std::lock_guard<std::mutex> lock(deviceMutex);
    if (onDevice == OnDevice::Running)
        onDevice = OnDevice::Idle;
}

bool Worker::StoppedOnDevice()
{
    std::lock_guard<std::mutex> lock(deviceMutex);
    return onDevice == OnDevice::Stopped;
}

int Worker::StopOnDevice(std::function<int()> stop)
{
    MarkStop();
    stopSent = true;
    // stop() is called while deviceMutex is held, so a concurrent StartOnDevice cannot finish its
    // bookkeeping until the stop has gone out.
    std::lock_guard<std::mutex> lock(deviceMutex);
    const OnDevice was = onDevice;
    onDevice = OnDevice::Stopped;
    if (was == OnDevice::Running)
        return stop();
    if (was == OnDevice::Starting)
        owedStop = std::move(stop);
    return 1;
}

bool Worker::LastCallbackOnly()
{
    std::lock_guard<std::recursive_mutex> lock(gateMutex);
    lastOnly = true;
    return gateOpen;
}

void Worker::ShutGate()
{
    std::lock_guard<std::recursive_mutex> lock(gateMutex);
    gateOpen = false;
}

void Worker::Quiesce()
{
    ShutGate();
    {
        std::lock_guard<std::mutex> lock(quietMutex);
        quiet = true;
    }
    quietChanged.notify_all();
}

bool Worker::WaitQuiet(std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> lock(quietMutex);
    return quietChanged.wait_for(lock, limit, [this] { return quiet; });
}

void Worker::WaitQuiet()
{
    std::unique_lock<std::mutex> lock(quietMutex);
    quietChanged.wait(lock, [this] { return quiet; });
}

void Worker::Join()
{
    JoinRun(runNumber.load());
}

void Worker::JoinRun(std::uint64_t number)
{
    std::lock_guard<std::mutex> lock(threadMutex);
    // A number from an older run means Start has already joined and replaced that thread, so there
    // is nothing to wait for.
    if (number == runNumber.load() && thread.joinable() && !OnThisThread())
        thread.join();
}

const Worker* Worker::Current()
{
    return currentWorker;
}
