#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// Every message box and file dialog of the program goes through here, so a
// test can answer them without a display.

enum class PromptIcon { None, Information, Warning, Question };

struct Prompt {
    enum class Kind { Message, Confirmation, OpenFile, SaveFile, OpenFolder };
    Kind kind = Kind::Message;
    PromptIcon icon = PromptIcon::None;
    QString title;
    QString text;       // message text, or the dialog's caption
    QString details;    // message boxes: text shown on request below the message
    QString directory;  // file dialogs: the starting folder or file
    QString filter;     // file dialogs: e.g. "PDF (*.pdf)"
    bool confirmOverwrite = true;  // save dialogs: ask before a chosen file is replaced
};

struct PromptAnswer {
    bool accepted = true;  // "OK" / a path chosen
    QString path;          // file dialogs: the chosen path, empty when cancelled
};

// A box titled tr("Diruvidari") with one "OK" button.
void ShowMessage(const QString& text, PromptIcon icon = PromptIcon::None, QWidget* parent = nullptr);
// The same for a long message, in a wider box, with details that the box
// shows on request in a pane of bounded size: for what may be long, such as
// a path.
void ShowDetailedMessage(const QString& text, const QString& details, PromptIcon icon = PromptIcon::None,
                         QWidget* parent = nullptr);
// ShowMessage's box without a title.
void ShowUntitledMessage(const QString& text, QWidget* parent = nullptr);
// "OK" and "Cancel" (the default and escape button); true for "OK".
bool AskConfirmation(const QString& text, PromptIcon icon = PromptIcon::None, QWidget* parent = nullptr);

// Empty text when cancelled.
QString AskOpenFileName(QWidget* parent, const QString& caption, const QString& directory, const QString& filter);
// Asks before a file that exists is chosen, as it will be replaced.
QString AskSaveFileName(QWidget* parent, const QString& caption, const QString& directory, const QString& filter);
// For a file written at its end: a file that exists is chosen without asking.
QString AskAppendFileName(QWidget* parent, const QString& caption, const QString& directory, const QString& filter);
QString AskExistingFolder(QWidget* parent, const QString& caption, const QString& directory);

// Test hook: while a responder is installed it answers every prompt instead of
// a window. An empty function restores the windows.
using PromptResponder = std::function<PromptAnswer(const Prompt&)>;
void SetPromptResponder(PromptResponder responder);

// Installs a responder for its lifetime that records every prompt and gives the
// queued answers in order (an accepting answer once the queue is empty).
class ScopedPromptResponder {
public:
    ScopedPromptResponder();
    ~ScopedPromptResponder();
    ScopedPromptResponder(const ScopedPromptResponder&) = delete;
    ScopedPromptResponder& operator=(const ScopedPromptResponder&) = delete;

    void queue(const PromptAnswer& answer);
    const QList<Prompt>& asked() const { return prompts; }
    QStringList askedTexts() const;

private:
    QList<Prompt> prompts;
    QList<PromptAnswer> answers;
};
