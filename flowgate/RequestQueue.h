// Requests that run one after another on a thread of their own, for callers
// that must not wait on the device. A cancelled request sends nothing more
// and makes no further callback.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class RequestQueue {
public:
    // What a running request calls back through.
    class Gate {
    public:
        // The request has not been cancelled.
        bool Open() const;
        // Runs call unless the request was cancelled. A cancellation waits
        // for a call under way.
        void Pass(const std::function<void()>& call) const;

    private:
        friend class RequestQueue;
        Gate(const RequestQueue& queue, std::uint64_t number) : queue(queue), number(number) {}
        const RequestQueue& queue;
        const std::uint64_t number;
    };
    using Request = std::function<void(const Gate& gate)>;

    RequestQueue() = default;
    RequestQueue(const RequestQueue&) = delete;
    RequestQueue& operator=(const RequestQueue&) = delete;
    ~RequestQueue();

    // Queues the request behind those before it; the thread starts with the first.
    void Submit(Request request);
    // Cancels every request submitted so far; once this returns none of them
    // calls back. Never waits for the device.
    void CancelAll();
    // Cancels everything and waits for the thread to end.
    void Shutdown();

private:
    void Run();

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::pair<std::uint64_t, Request>> queue;
    std::uint64_t submitted = 0;
    bool ending = false;
    std::thread thread;

    // Requests numbered up to this one are cancelled.
    std::atomic<std::uint64_t> cancelledUpTo{0};
    mutable std::recursive_mutex gateMutex;
};
