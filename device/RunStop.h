#pragma once

#include <QTimer>

#include <functional>

class QWidget;

// Stops a run of the device link for a window that must not wait on it: the
// stop is asked for, and what is to follow it runs once the run's last
// callback has arrived, or once the stop's bound has passed without it.
class RunStop
{
public:
    // The library's bound of a stop at its default read time-out (two read
    // time-outs and half a second) and a moment for the run's end to arrive.
    static constexpr int DefaultLimitMs = 2 * 2000 + 500 + 500;

    // An export that stops a run: asks without waiting, or waits (bounded).
    using StopCall = int (*)();

    explicit RunStop(int limitMs = DefaultLimitMs);

    // Asks the run to stop through request. True while its last callback is
    // still to come: then runs once it came (Ended) or the limit passed; a
    // stop asked for meanwhile only replaces what is to follow. False when
    // nothing is to come: no run was going, or request is not bound and the
    // waiting stop (when given) has stopped the run; then does not run.
    bool Request(StopCall request, StopCall waitingStop, std::function<void()> then);

    // For a window's closeEvent: asks as Request does, and true while the
    // close waits for the run's end; the window closes then, and that close
    // is not held again (a run going on by then is not the window's).
    bool HoldClose(StopCall request, StopCall waitingStop, QWidget& window);

    // A stop was asked for and the run's end has not come yet.
    bool Stopping() const { return stopping; }

    // The run's last callback arrived: what was to follow a stop runs.
    void Ended();

private:
    QTimer limit;
    std::function<void()> next;
    bool stopping = false;
    bool closeReleased = false;
};
