#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include "device/StagedTestWriter.h"

class QEvent;
class QWidget;

// Disk work a window starts, done on the program's disk thread
// (ProgramStagedTestWriter) so that the window goes on answering. While it
// runs, the controls that would start it again are off and, when it is a
// window of its own, a close of it (its title bar's button, Escape, close())
// is held; once it ended they are on again and a close held meanwhile is done. Work handed to the disk
// thread is done also when the window goes first.
class WindowDiskWork : public QObject {
public:
    // starters: the controls that are off while the work runs.
    WindowDiskWork(QWidget* window, const QList<QWidget*>& starters);

    // Runs job on the disk thread after what was handed to it before, then
    // what it returns on the GUI thread unless the window went, and then ends.
    void Run(StagedTestWriter::Job job);
    // For work of several steps run otherwise: it begins, and it ended.
    void Begin();
    void End();
    bool Running() const { return running; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetStartersEnabled(bool enabled);

    QWidget* const window;
    const QList<QPointer<QWidget>> starters;
    bool running = false;
    bool closeHeld = false;
};
