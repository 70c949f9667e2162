#include "patients/WindowDiskWork.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace {

QList<QPointer<QWidget>> Guarded(const QList<QWidget*>& widgets)
{
    QList<QPointer<QWidget>> guarded;
    for (QWidget* widget : widgets)
        guarded << widget;
    return guarded;
}

}  // namespace

WindowDiskWork::WindowDiskWork(QWidget* window, const QList<QWidget*>& starters)
    : QObject(window)
    , window(window)
    , starters(Guarded(starters))
{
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
    SetStartersEnabled(false);
}

void WindowDiskWork::End()
{
    running = false;
    SetStartersEnabled(true);
    if (closeHeld) {
        closeHeld = false;
        window->close();
    }
}

void WindowDiskWork::SetStartersEnabled(bool enabled)
{
    for (const QPointer<QWidget>& starter : starters) {
        if (starter)
            starter->setEnabled(enabled);
    }
}

bool WindowDiskWork::eventFilter(QObject* watched, QEvent* event)
{
    const bool closing = event->type() == QEvent::Close
        || (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape);
    // A widget placed in a window closes with it, not on its own.
    if (!running || watched != window || !window->isWindow() || !closing)
        return QObject::eventFilter(watched, event);
    closeHeld = true;
    event->ignore();
    return true;
}
