// One operation's worker thread with its stop requests and the gate its
// callbacks pass through.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class Worker {
public:
    Worker() = default;
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;
    ~Worker();

    // A run is going: from Start until the body returns.
    bool Busy() const { return running.load(); }
    // Joins a thread left from the previous run, then runs body on a new
    // thread with the stop requests cleared and the gate open. False when
    // no thread could be made.
    bool Start(std::function<void()> body);

    // A stop asked by the caller: the run winds down at its next step.
    void RequestStop() { stopRequested = true; }
    bool StopRequested() const { return stopRequested.load(); }
    // The link under the run is being replaced: the run stops as its own
    // Stop would stop it, reading the device's answer, and reports its end
    // like a lost link.
    void Interrupt() { interrupted = true; }
    bool Interrupted() const { return interrupted.load(); }
    // The run did not wind down in time: it gives up at its next step.
    void Cancel() { cancelled = true; }
    bool Cancelled() const { return cancelled.load(); }

    // The run's start command on the device and a stop sent from another
    // thread go out one at a time: a stop is sent once, and no start follows
    // it. StartOnDevice sends start() unless a stop went out; true when it
    // succeeded.
    template <class Send>
    bool StartOnDevice(Send&& start)
    {
        std::lock_guard<std::mutex> lock(deviceMutex);
        if (onDevice == OnDevice::Stopped)
            return false;
        const bool started = start();
        if (started)
            onDevice = OnDevice::Running;
        return started;
    }
    // The device ended the run by itself: there is nothing left to stop.
    void EndedOnDevice();
    // A stop went out, or was settled before the start.
    bool StoppedOnDevice();
    // Sends stop() while the device runs the run; before the start, the run
    // will not start. stop()'s result, else 1.
    template <class Send>
    int StopOnDevice(Send&& stop)
    {
        std::lock_guard<std::mutex> lock(deviceMutex);
        const bool send = onDevice == OnDevice::Running;
        onDevice = OnDevice::Stopped;
        return send ? stop() : 1;
    }

    // Calls call unless the gate was shut. Calls made by the run's thread
    // and the shutting of the gate exclude each other.
    template <class Call>
    void Deliver(Call&& call)
    {
        std::lock_guard<std::recursive_mutex> lock(gateMutex);
        if (gateOpen)
            call();
    }
    // After this returns no callback of the current run is made any more.
    void ShutGate();

    // The run makes no further callback (it may still be winding down):
    // shuts the gate and wakes those waiting for the run to be quiet.
    void Quiesce();
    // Waits until the run is quiet; false when the time ran out first.
    bool WaitQuiet(std::chrono::milliseconds limit);
    void WaitQuiet();

    // Waits for the thread to end; does nothing on the thread itself.
    void Join();
    bool OnThisThread() const { return Current() == this; }
    // The worker whose thread is calling; null on other threads.
    static const Worker* Current();
    static bool OnAnyWorkerThread() { return Current() != nullptr; }

private:
    std::thread thread;
    std::atomic<bool> running{false};
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> cancelled{false};
    std::atomic<bool> interrupted{false};

    enum class OnDevice { Idle, Running, Stopped };
    std::mutex deviceMutex;
    OnDevice onDevice = OnDevice::Idle;

    std::recursive_mutex gateMutex;
    bool gateOpen = false;

    std::mutex quietMutex;
    std::condition_variable quietChanged;
    bool quiet = true;
};
