/*
 * Runs submitted requests in order on a thread that is started lazily, and cancels them by number.
 * Each request takes the next value of submitted, and CancelAll raises cancelledUpTo to the last
 * number handed out. A Gate compares its own number against that value. Gate::Pass and CancelAll
 * share gateMutex, so a cancel waits for a callback already under way.
 */
#include "RequestQueue.h"

bool RequestQueue::Gate::Open() const
{
    return number > queue.cancelledUpTo.load();
}

void RequestQueue::Gate::Pass(const std::function<void()>& call) const
{
    // The mutex is recursive so that a callback may call Pass or CancelAll again on the same
    // thread.
    std::lock_guard<std::recursive_mutex> lock(queue.gateMutex);
    if (Open())
        call();
}

RequestQueue::~RequestQueue()
{
    Shutdown();
}

void RequestQueue::Submit(Request request)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (ending)
        return;
    queue.emplace_back(++submitted, std::move(request));
    if (!thread.joinable())
        thread = std::thread([this] { Run(); });
    changed.notify_all();
}

void RequestQueue::CancelAll()
{
    std::lock_guard<std::recursive_mutex> gate(gateMutex);
    std::lock_guard<std::mutex> lock(mutex);
    cancelledUpTo = submitted;
    queue.clear();
}

void RequestQueue::Shutdown()
{
    CancelAll();
    {
        std::lock_guard<std::mutex> lock(mutex);
        ending = true;
    }
    changed.notify_all();
    // The join is skipped when Shutdown runs on the queue's own thread, for example from inside a
    // request, because a thread cannot join itself.
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
        thread.join();
}

void RequestQueue::Run()
{
    for (;;) {
        std::pair<std::uint64_t, Request> next;
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [this] { return ending || !queue.empty(); });
            // ending takes priority over pending requests, which CancelAll has already cleared.
            if (ending)
                return;
            next = std::move(queue.front());
            queue.pop_front();
        }
        const Gate gate(*this, next.first);
        if (gate.Open())
            next.second(gate);
    }
}
