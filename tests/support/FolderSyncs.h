#pragma once

#include <QElapsedTimer>
#include <QStringList>
#include <QThread>
#include <QtTest/QTest>

#include <atomic>
#include <memory>
#include <mutex>

#include "app/DataFileWriter.h"
#include "device/StagedTestWriter.h"

// The folders synced while it lives (SyncFolder: a name made, moved or
// replaced under the data folder lasts once its folder is synced), told apart
// by the thread that synced them: the GUI thread, its maker's, or another.
// When it holds them, syncs off the GUI thread wait until let go (or for half
// a minute). Let it go only once the syncs it holds were let go and the work
// that makes them is done (ProgramDiskWorkDone).
class FolderSyncs
{
public:
    enum class Others { GoOn, Held };

    explicit FolderSyncs(Others others = Others::GoOn)
    {
        state->holding = others == Others::Held;
        state->timer.start();
        SetFolderSyncHook([state = state, gui = QThread::currentThread()](const QString& folder) {
            {
                std::lock_guard<std::mutex> lock(state->mutex);
                (QThread::currentThread() == gui ? state->onGuiThread : state->offGuiThread) << folder;
            }
            if (QThread::currentThread() == gui)
                return;
            ++state->inside;
            state->held = state->holding.load();
            while (state->holding && state->timer.elapsed() < 30000)
                QThread::msleep(5);
            --state->inside;
        });
    }
    // The hook goes once no sync is held in it.
    ~FolderSyncs()
    {
        LetGo();
        while (state->inside > 0 && state->timer.elapsed() < 60000)
            QThread::msleep(1);
        SetFolderSyncHook({});
    }
    FolderSyncs(const FolderSyncs&) = delete;
    FolderSyncs& operator=(const FolderSyncs&) = delete;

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
    // A sync off the GUI thread is held.
    bool Holding() const { return state->held; }
    // Waits until a sync off the GUI thread is held, or one was done on the
    // GUI thread (which is not held); true when one is held.
    bool WaitUntilHolding() const
    {
        return QTest::qWaitFor([this] { return Holding() || !OnGuiThread().isEmpty(); }, 20000) && Holding();
    }
    void LetGo() { state->holding = false; }

private:
    struct State {
        std::mutex mutex;
        QStringList onGuiThread;
        QStringList offGuiThread;
        std::atomic<bool> held{false};
        std::atomic<bool> holding{false};
        std::atomic<int> inside{0};
        QElapsedTimer timer;
    };
    const std::shared_ptr<State> state = std::make_shared<State>();
};

// Waits until the program's disk thread has done, and reported on the GUI
// thread, all handed to it; false when it has not within a generous bound.
inline bool ProgramDiskWorkDone()
{
    return QTest::qWaitFor([] { return !ProgramStagedTestWriter().Pending(); }, 20000);
}
