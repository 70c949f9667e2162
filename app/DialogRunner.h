#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QDialog;

// Every modal dialog a command opens runs through here, so a test can answer
// it without a display, as UserPrompts does for message boxes.

// Runs the dialog modally (exec()) and returns its result code, or the
// responder's answer while one is installed.
int RunDialog(QDialog& dialog);

// Test hook: while set, it receives each constructed dialog instead of exec()
// and returns the result code. An empty function restores exec().
using DialogResponder = std::function<int(QDialog&)>;
void SetDialogResponder(DialogResponder responder);

// The name a responder knows a dialog by: its object name when set (dialogs
// standing in for one not built yet carry that dialog's class name), else its
// class name.
QString DialogName(const QDialog& dialog);

// Installs a responder for its lifetime that records the name of every dialog
// run and hands the dialog to the handler, whose result it returns (0 without
// a handler).
class ScopedDialogResponder {
public:
    explicit ScopedDialogResponder(DialogResponder handler = DialogResponder());
    ~ScopedDialogResponder();
    ScopedDialogResponder(const ScopedDialogResponder&) = delete;
    ScopedDialogResponder& operator=(const ScopedDialogResponder&) = delete;

    const QStringList& ran() const { return names; }

private:
    QStringList names;
};
