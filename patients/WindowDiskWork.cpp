/*
 * Runs a window's disk job on the shared StagedTestWriter thread and keeps the window consistent
 * meanwhile. Begin disables the controls and shows the status line. The reply that Run builds
 * clears running, runs the job's follow-up and then calls End. End restores the controls, hides
 * the line and carries out any close the event filter held back, which the filter does only while
 * running is set.
 */
#include "patients/WindowDiskWork.h"

#include "app/StatusLine.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QWidget>

namespace {

// QPointer makes a control that is deleted while the work runs read as null, so SetControlsEnabled
// skips it.
QList<QPointer<QWidget>> Guarded(const QList<QWidget*>& widgets)
{
    QList<QPointer<QWidget>> guarded;
    for (QWidget* widget : widgets)
        guarded << widget;
    return guarded;
}

}  // namespace

WindowDiskWork::WindowDiskWork(QWidget* window, const QList<QWidget*>& controls, QLabel* statusLine,
                               const QString& statusText)
    : QObject(window)
    , window(window)
    , controls(Guarded(controls))
    , statusLine(statusLine)
    , statusText(statusText)
{
    // The window is also this object's parent, so the filter is destroyed along with the window.
    window->installEventFilter(this);
}

void WindowDiskWork::Run(StagedTestWriter::Job job)
{
    Begin();
    ProgramStagedTestWriter().Run(
        [this, job = std::move(job)]() -> std::function<void()> {
            // Only the reply, run while this lives, uses this.
            std::function<void()> then = job();
            return [this, then = std::move(then)] {
                // The reply may close the window itself.
                running = false;
                if (then)
                    then();
                End();
            };
        },
        this);
}

void WindowDiskWork::Begin()
{
    running = true;
    SetControlsEnabled(false);
    if (statusLine)
        ShowState(*statusLine, statusText, false);
}

void WindowDiskWork::End()
{
    running = false;
    SetControlsEnabled(true);
    if (statusLine)
        statusLine->hide();
    if (closeHeld) {
        closeHeld = false;
        // running is false by now, so the event filter lets this replayed close through.
        window->close();
    }
}

void WindowDiskWork::SetControlsEnabled(bool enabled)
{
    for (const QPointer<QWidget>& control : controls) {
        if (control)
            control->setEnabled(enabled);
    }
}

bool WindowDiskWork::eventFilter(QObject* watched, QEvent* event)
{
    // Escape is counted because a QDialog closes on it; Close covers the title-bar button and
    // close().
    const bool closing = event->type() == QEvent::Close
        || (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape);
    // A widget placed in a window closes with it, not on its own.
    if (!running || watched != window || !window->isWindow() || !closing)
        return QObject::eventFilter(watched, event);
    // Both ignoring and consuming the event keep the window open until End replays the close.
    closeHeld = true;
    event->ignore();
    return true;
}
