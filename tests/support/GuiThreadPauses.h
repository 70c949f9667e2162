#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

// The longest pause of the GUI thread while it lives: a timer on the GUI
// thread ticks every tickMs, and the longest time between two ticks, or since
// the last one, is kept. It is at least one tick.
class GuiThreadPauses {
public:
    explicit GuiThreadPauses(int tickMs = 20)
    {
        clock.start();
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.elapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
        timer.setTimerType(Qt::PreciseTimer);
        timer.start(tickMs);
    }
    qint64 LongestMs() const { return std::max(longest, clock.elapsed() - last); }

private:
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
};
