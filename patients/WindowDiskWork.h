#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "device/StagedTestWriter.h"

class QEvent;
class QLabel;
class QWidget;

// Disk work a window starts, done on the program's disk thread
// (ProgramStagedTestWriter) so that the window goes on answering. While it
// runs, the controls that would start it again are off, a status line may
// say what runs and, when it is a window of its own, a close of it (its title
// bar's button, Escape, close()) is held; once it ended the controls are on
// again, the line is hidden and a close held meanwhile is done. Work handed
// to the disk thread is done also when the window goes first.
class WindowDiskWork : public QObject {
public:
    // controls: off while the work runs, those that would start it again and
    // the fields whose edits it would not take. statusLine, when given, says
    // statusText meanwhile.
    WindowDiskWork(QWidget* window, const QList<QWidget*>& controls, QLabel* statusLine = nullptr,
                   const QString& statusText = QString());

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
    void SetControlsEnabled(bool enabled);

    QWidget* const window;
    const QList<QPointer<QWidget>> controls;
    const QPointer<QLabel> statusLine;
    const QString statusText;
    bool running = false;
    bool closeHeld = false;
};
