#pragma once

#include <QStringList>
#include <QThread>
#include <QtTest/QTest>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "app/DataFileWriter.h"
#include "device/StagedTestWriter.h"

// The calls of one disk step of the program (a file replaced, a folder
// synced) while it lives, through the step's test hook, told apart by the
// thread that made them: the GUI thread, its maker's, or another. Calls on
// the GUI thread are noted and go on; when it holds them, calls on other
// threads wait until let go (or for half a minute). It goes only once no
// call waits in it.
class HeldDiskSteps
{
public:
    using Hook = std::function<void(const QString& path)>;
    using SetHook = void (*)(Hook);
    enum class Others { GoOn, Held };

    HeldDiskSteps(SetHook setHook, Others others) : setHook(setHook)
    {
        state->holding = others == Others::Held;
        setHook([state = state, gui = QThread::currentThread()](const QString& path) {
            std::unique_lock<std::mutex> lock(state->mutex);
            if (QThread::currentThread() == gui) {
                state->onGuiThread << path;
                return;
            }
            state->offGuiThread << path;
            state->held = state->holding;
            ++state->inside;
            state->changed.wait_until(lock, state->bound, [&state] { return !state->holding; });
            --state->inside;
            state->changed.notify_all();
        });
    }
    ~HeldDiskSteps()
    {
        LetGo();
        {
            std::unique_lock<std::mutex> lock(state->mutex);
            state->changed.wait_for(lock, std::chrono::minutes(1), [this] { return state->inside == 0; });
        }
        setHook({});
    }
    HeldDiskSteps(const HeldDiskSteps&) = delete;
    HeldDiskSteps& operator=(const HeldDiskSteps&) = delete;

    QStringList OnGuiThread() const
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        return state->onGuiThread;
    }
    QStringList OffGuiThread() const
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        return state->offGuiThread;
    }
    // A call off the GUI thread is held.
    bool Holding() const
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        return state->held;
    }
    // Waits until a call off the GUI thread is held, or one was made on the
    // GUI thread (which is not held); true when one is held.
    bool WaitUntilHolding() const
    {
        return QTest::qWaitFor([this] { return Holding() || !OnGuiThread().isEmpty(); }, 20000) && Holding();
    }
    void LetGo()
    {
        {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->holding = false;
        }
        state->changed.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        QStringList onGuiThread;
        QStringList offGuiThread;
        bool held = false;
        bool holding = false;
        int inside = 0; // calls waiting in the hook
        const std::chrono::steady_clock::time_point bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    };
    const SetHook setHook;
    const std::shared_ptr<State> state = std::make_shared<State>();
};

// The files written under the data folder, seen just before each replaces
// the old file.
class DiskWrites : public HeldDiskSteps
{
public:
    explicit DiskWrites(Others others = Others::GoOn) : HeldDiskSteps(SetBeforeReplaceHook, others) {}
};

// The folders synced (SyncFolder: a name made, moved or replaced under the
// data folder lasts once its folder is synced). Let it go only once the work
// that makes them is done (ProgramDiskWorkDone).
class FolderSyncs : public HeldDiskSteps
{
public:
    explicit FolderSyncs(Others others = Others::GoOn) : HeldDiskSteps(SetFolderSyncHook, others) {}
};

// Waits until the program's disk thread has done, and reported on the GUI
// thread, all handed to it; false when it has not within a generous bound.
inline bool ProgramDiskWorkDone()
{
    return QTest::qWaitFor([] { return !ProgramStagedTestWriter().Pending(); }, 20000);
}
