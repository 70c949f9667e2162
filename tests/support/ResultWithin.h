#pragma once

// Work that may hang (a call that waits on a thread or a device) runs on a
// thread of its own, so that a test whose code under test waits forever
// fails instead of hanging the suite. Needs nothing but the standard library.

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>

// The result of work when it returns within limit; none otherwise. Then
// unblock, when given, is called so that the thread can end, and is waited
// for once more; a thread still running after that is left behind, so work
// must own what it uses (capture by value).
template <typename Result>
std::optional<Result> ResultWithin(std::chrono::milliseconds limit, std::function<Result()> work,
                                   const std::function<void()>& unblock = {})
{
    auto promise = std::make_shared<std::promise<Result>>();
    std::future<Result> result = promise->get_future();
    std::thread thread([promise, work] { promise->set_value(work()); });
    if (result.wait_for(limit) == std::future_status::ready) {
        thread.join();
        return result.get();
    }
    if (unblock)
        unblock();
    if (result.wait_for(limit) == std::future_status::ready)
        thread.join();
    else
        thread.detach();
    return std::nullopt;
}
