/*
 * Times each event handled on the GUI thread, counting only the outermost notify call so nested
 * sends fall within it, and keeps the longest in a file-wide value that Reset clears and LongestMs
 * reports in milliseconds.
 */
#include "bench/support/StallProbe.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>

namespace {

qint64 longestNs = 0;

}  // namespace

StallProbeApplication::StallProbeApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool StallProbeApplication::notify(QObject* receiver, QEvent* event)
{
    if (QThread::currentThread() != thread())
        return QApplication::notify(receiver, event);
    QElapsedTimer timer;
    timer.start();
    ++depth;
    const bool handled = QApplication::notify(receiver, event);
    if (--depth == 0)
        longestNs = std::max(longestNs, timer.nsecsElapsed());
    return handled;
}

void StallProbeApplication::Reset()
{
    longestNs = 0;
}

double StallProbeApplication::LongestMs()
{
    return longestNs / 1e6;
}
