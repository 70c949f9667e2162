#include "Worker.h"

#include <system_error>

namespace {
thread_local const Worker* currentWorker = nullptr;
}

Worker::~Worker()
{
    Cancel();
    Join();
    if (thread.joinable())
        thread.detach();
}

bool Worker::Start(std::function<void()> body)
{
    Join();
    stopRequested = false;
    cancelled = false;
    interrupted = false;
    {
        std::lock_guard<std::mutex> lock(deviceMutex);
        onDevice = OnDevice::Idle;
    }
    {
        std::lock_guard<std::mutex> lock(quietMutex);
        quiet = false;
    }
    {
        std::lock_guard<std::recursive_mutex> lock(gateMutex);
        gateOpen = true;
    }
    running = true;
    try {
        thread = std::thread([this, body = std::move(body)] {
            currentWorker = this;
            body();
            Quiesce();
            running = false;
        });
    } catch (const std::system_error&) {
        Quiesce();
        running = false;
        return false;
    }
    return true;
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
    if (thread.joinable() && !OnThisThread())
        thread.join();
}

const Worker* Worker::Current()
{
    return currentWorker;
}
