#pragma once

#include <QElapsedTimer>
#include <QStringList>
#include <QThread>

#include <atomic>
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
        state->timer.start();
        SetBeforeReplaceHook([state = state, gui = QThread::currentThread()](const QString& path) {
            if (QThread::currentThread() == gui) {
                std::lock_guard<std::mutex> lock(state->mutex);
                state->onGuiThread << path;
                return;
            }
            state->held = state->holding.load();
            while (state->holding && state->timer.elapsed() < 30000)
                QThread::msleep(5);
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
    bool Holding() const { return state->held; }
    void LetGo() { state->holding = false; }

private:
    struct State {
        std::mutex mutex;
        QStringList onGuiThread;
        std::atomic<bool> held{false};
        std::atomic<bool> holding{false};
        QElapsedTimer timer;
    };
    const std::shared_ptr<State> state = std::make_shared<State>();
};
