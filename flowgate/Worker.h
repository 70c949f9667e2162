// One operation's worker thread with its stop requests and the gate its
// callbacks pass through.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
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
    // No run is going, or the run is at its last callback and only the end of
    // its thread is left, which the next Start waits for.
    bool Startable() const { return !running.load() || ended.load(); }
    // Joins a thread left from the previous run, then runs body on a new
    // thread with the stop requests cleared and the gate open. False when
    // no thread could be made.
    bool Start(std::function<void()> body);

    // A stop asked by the caller: the run winds down at its next step.
    void RequestStop();
    bool StopRequested() const { return stopRequested.load(); }
    // The link under the run is being replaced: the run stops as its own
    // Stop would stop it, reading the device's answer, and reports its end
    // like a lost link.
    void Interrupt() { interrupted = true; }
    bool Interrupted() const { return interrupted.load(); }
    // The run did not wind down in time: it gives up at its next step.
    void Cancel() { cancelled = true; }
    bool Cancelled() const { return cancelled.load(); }
    // More than limit has passed since the run was asked to stop.
    bool StopOverdue(std::chrono::milliseconds limit) const;
    // The run sends its end to the device itself, after its last step; the
    // stop's clock starts, unless a stop started it already.
    void WindDown();
    // The device is being stopped: asked, interrupted, sent the stop, or
    // winding down. A device silent for a moment then has stopped.
    bool Stopping() const;

    // The run's start command on the device and a stop sent from another
    // thread go out one at a time: a stop is sent once, and no start follows
    // it. StartOnDevice sends start() unless a stop went out; true when it
    // succeeded. A stop asked for while the start is under way goes out
    // right after it, from the run's thread.
    bool StartOnDevice(const std::function<bool()>& start);
    // The device ended the run by itself: there is nothing left to stop.
    void EndedOnDevice();
    // A stop went out, or was settled before the start.
    bool StoppedOnDevice();
    // Sends stop() while the device runs the run; during its start, stop()
    // goes out once the start is through; before the start, the run will not
    // start. Never waits for a start under way. stop()'s result, else 1.
    int StopOnDevice(std::function<int()> stop);

    // Calls call unless the gate was shut or only the last callback may
    // still pass. Calls made by the run's thread and the shutting of the
    // gate exclude each other.
    template <class Call>
    void Deliver(Call&& call)
    {
        std::lock_guard<std::recursive_mutex> lock(gateMutex);
        if (gateOpen && !lastOnly)
            call();
    }
    // The run's last callback, its last step: calls call unless the gate was
    // shut, then shuts it.
    template <class Call>
    void DeliverLast(Call&& call)
    {
        std::lock_guard<std::recursive_mutex> lock(gateMutex);
        ended = true;
        if (gateOpen)
            call();
        gateOpen = false;
    }
    // From now on only the run's last callback passes the gate; true when
    // that is still to come.
    bool LastCallbackOnly();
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
    // Counts the runs started; the current or last run's number.
    std::uint64_t RunNumber() const { return runNumber.load(); }
    // Waits for the thread of that run to end, unless a later run has
    // started since; does nothing on the thread itself.
    void JoinRun(std::uint64_t number);
    bool OnThisThread() const { return Current() == this; }
    // The worker whose thread is calling; null on other threads.
    static const Worker* Current();
    static bool OnAnyWorkerThread() { return Current() != nullptr; }

private:
    using Clock = std::chrono::steady_clock;
    // Starts the stop's clock the first time.
    void MarkStop();

    // Guards the thread against a join and a start at once.
    std::mutex threadMutex;
    std::thread thread;
    std::atomic<std::uint64_t> runNumber{0};
    std::atomic<bool> running{false};
    // The run is at its last callback.
    std::atomic<bool> ended{false};
    std::atomic<bool> stopRequested{false};
    std::atomic<bool> cancelled{false};
    std::atomic<bool> interrupted{false};
    std::atomic<bool> windingDown{false};
    std::atomic<bool> stopSent{false};
    // When the run was first asked to stop; 0 before.
    std::atomic<Clock::rep> stopTicks{0};

    enum class OnDevice { Idle, Starting, Running, Stopped };
    std::mutex deviceMutex;
    OnDevice onDevice = OnDevice::Idle;
    // A stop that came during the start.
    std::function<int()> owedStop;

    std::recursive_mutex gateMutex;
    bool gateOpen = false;
    bool lastOnly = false;

    std::mutex quietMutex;
    std::condition_variable quietChanged;
    bool quiet = true;
};
