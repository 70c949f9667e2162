#pragma once

#include <QStringList>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "app/DataFileWriter.h"

// The files written under the data folder while it lives, seen just before
// each replaces the old file: the paths written on the GUI thread (its
// maker's) are noted and never held; writes on other threads are held until
// let go (or for half a minute) when it holds them.
class DiskWrites
{
public:
    enum class Others { GoOn, Held };

    explicit DiskWrites(Others others = Others::GoOn)
    {
        state->holding = others == Others::Held;
        SetBeforeReplaceHook([state = state, gui = QThread::currentThread()](const QString& path) {
            if (QThread::currentThread() == gui) {
                std::lock_guard<std::mutex> lock(state->mutex);
                state->onGuiThread << path;
                return;
            }
            std::unique_lock<std::mutex> lock(state->mutex);
            state->held = state->holding;
            state->letGo.wait_until(lock, state->bound, [&state] { return !state->holding; });
        });
    }
    ~DiskWrites()
    {
        LetGo();
        SetBeforeReplaceHook({});
    }
    DiskWrites(const DiskWrites&) = delete;
    DiskWrites& operator=(const DiskWrites&) = delete;

    QStringList OnGuiThread() const
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        return state->onGuiThread;
    }
    // A write off the GUI thread is held.
    bool Holding() const
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        return state->held;
    }
    void LetGo()
    {
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->holding = false;
        }
        state->letGo.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable letGo;
        QStringList onGuiThread;
        bool held = false;
        bool holding = false;
        // A write is held for half a minute at the most.
        const std::chrono::steady_clock::time_point bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    };
    const std::shared_ptr<State> state = std::make_shared<State>();
};
