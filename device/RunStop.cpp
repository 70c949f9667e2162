/*
 * Holds one follow-up for a run being stopped. Request asks for the stop and arms a single-shot
 * bound. Ended, reached from the run's last callback or from the bound's timeout, clears the state
 * and runs that follow-up once.
 */
#include "device/RunStop.h"

#include <QWidget>

RunStop::RunStop(int limitMs)
{
    limit.setSingleShot(true);
    limit.setInterval(limitMs);
    QObject::connect(&limit, &QTimer::timeout, [this] { Ended(); });
}

bool RunStop::Request(StopCall request, StopCall waitingStop, std::function<void()> then)
{
    if (stopping) {
        next = std::move(then);
        return true;
    }
    if (!request) {
        if (waitingStop)
            waitingStop();
        return false;
    }
    if (!request())
        return false;
    stopping = true;
    next = std::move(then);
    limit.start();
    return true;
}

bool RunStop::HoldClose(StopCall request, StopCall waitingStop, QWidget& window)
{
    if (closeReleased)
        return false;
    return Request(request, waitingStop, [this, &window] {
        // Lets the closeEvent raised by this close pass HoldClose, so the window really closes.
        closeReleased = true;
        window.close();
        closeReleased = false;
    });
}

void RunStop::Ended()
{
    if (!stopping)
        return;
    stopping = false;
    limit.stop();
    // Taken out first, so a follow-up that starts a new stop keeps its own.
    const std::function<void()> then = std::move(next);
    next = nullptr;
    if (then)
        then();
}
