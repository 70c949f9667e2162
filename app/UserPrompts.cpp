/*
 * Routes every message box and file dialog through one function-local responder. When that
 * responder holds a function, RunBox and RunFileDialog hand it the Prompt and return its answer
 * instead of opening a window. The public helpers only build a Prompt with MakePrompt or
 * MakeFilePrompt and pass it on, so a test sees the same fields a window would get.
 * ScopedPromptResponder installs a recording responder in its constructor and clears it in its
 * destructor, so its lifetime bounds the time when windows are replaced.
 */
#include "app/UserPrompts.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QObject>
#include <QPushButton>

namespace {

PromptResponder& Responder()
{
    // A function-local static is created on first use, so it exists before any prompt. It stays
    // empty until SetPromptResponder installs a function.
    static PromptResponder responder;
    return responder;
}

QMessageBox::Icon BoxIcon(PromptIcon icon)
{
    switch (icon) {
    case PromptIcon::Information: return QMessageBox::Information;
    case PromptIcon::Warning: return QMessageBox::Warning;
    case PromptIcon::Question: return QMessageBox::Question;
    // None breaks out of the switch to the NoIcon return below, which also catches any value
    // outside the enum.
    case PromptIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// A message with details is a long one: the box is made as wide as lines of
// 80 average characters, as a wrapped label would take them, where Qt keeps a
// box narrow for short messages.
void WidenForLongText(QMessageBox& box)
{
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        // The spacer fills a new row spanning every column, so it sets a minimum width without
        // moving the icon, text or buttons; an average width of 7 px gives 560 px.
        grid->addItem(new QSpacerItem(box.fontMetrics().averageCharWidth() * 80, 0, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
}

// Runs a modal box with "OK" (and "Cancel" as the default and escape button
// for a confirmation); true when "OK" ended it.
bool RunBox(const Prompt& prompt, QWidget* parent)
{
    // With a responder installed, only its accepted flag counts: no box is built and the parent is
    // not used.
    if (Responder())
        return Responder()(prompt).accepted;
    QMessageBox box(parent);
    box.setIcon(BoxIcon(prompt.icon));
    box.setWindowTitle(prompt.title);
    box.setText(prompt.text);
    if (!prompt.details.isEmpty()) {
        box.setDetailedText(prompt.details);
        WidenForLongText(box);
    }
    // Both buttons take ActionRole, so the outcome is read from clickedButton rather than from
    // exec's return value.
    QPushButton* ok = box.addButton(QObject::tr("OK"), QMessageBox::ActionRole);
    if (prompt.kind == Prompt::Kind::Confirmation) {
        QPushButton* cancel = box.addButton(QObject::tr("Cancel"), QMessageBox::ActionRole);
        box.setEscapeButton(cancel);
        box.setDefaultButton(cancel);
    }
    box.exec();
    // True only when OK is the button that ended the box; for a confirmation, Escape ends it on
    // Cancel.
    return box.clickedButton() == ok;
}

QString RunFileDialog(const Prompt& prompt, QWidget* parent)
{
    if (Responder()) {
        const PromptAnswer answer = Responder()(prompt);
        // A refusing answer gives an empty path even when the responder set one, the same as a
        // cancelled dialog.
        return answer.accepted ? answer.path : QString();
    }
    switch (prompt.kind) {
    case Prompt::Kind::OpenFile:
        return QFileDialog::getOpenFileName(parent, prompt.text, prompt.directory, prompt.filter);
    case Prompt::Kind::SaveFile:
        // An empty Options() keeps Qt's overwrite question; DontConfirmOverwrite drops it, which
        // is how AskAppendFileName differs from AskSaveFileName.
        return QFileDialog::getSaveFileName(parent, prompt.text, prompt.directory, prompt.filter, nullptr,
                                            prompt.confirmOverwrite ? QFileDialog::Options()
                                                                    : QFileDialog::DontConfirmOverwrite);
    default:
        // OpenFolder, and any kind not matched above, reaches the folder picker, where the filter
        // does not apply.
        return QFileDialog::getExistingDirectory(parent, prompt.text, prompt.directory);
    }
}

Prompt MakePrompt(Prompt::Kind kind, PromptIcon icon, const QString& title, const QString& text)
{
    Prompt prompt;
    prompt.kind = kind;
    prompt.icon = icon;
    prompt.title = title;
    prompt.text = text;
    return prompt;
}

Prompt MakeFilePrompt(Prompt::Kind kind, const QString& caption, const QString& directory, const QString& filter)
{
    // The caption serves as both title and text, so a responder finds it in text, and askedTexts
    // lists it.
    Prompt prompt = MakePrompt(kind, PromptIcon::None, caption, caption);
    prompt.directory = directory;
    prompt.filter = filter;
    return prompt;
}

}  // namespace

void ShowMessage(const QString& text, PromptIcon icon, QWidget* parent)
{
    // Empty details leave the box at Qt's own size, because RunBox widens the box only when
    // details are given.
    ShowDetailedMessage(text, QString(), icon, parent);
}

void ShowDetailedMessage(const QString& text, const QString& details, PromptIcon icon, QWidget* parent)
{
    Prompt prompt = MakePrompt(Prompt::Kind::Message, icon, QObject::tr("Diruvidari"), text);
    prompt.details = details;
    RunBox(prompt, parent);
}

void ShowUntitledMessage(const QString& text, QWidget* parent)
{
    RunBox(MakePrompt(Prompt::Kind::Message, PromptIcon::None, QString(), text), parent);
}

bool AskConfirmation(const QString& text, PromptIcon icon, QWidget* parent)
{
    return RunBox(MakePrompt(Prompt::Kind::Confirmation, icon, QObject::tr("Diruvidari"), text), parent);
}

QString AskOpenFileName(QWidget* parent, const QString& caption, const QString& directory, const QString& filter)
{
    return RunFileDialog(MakeFilePrompt(Prompt::Kind::OpenFile, caption, directory, filter), parent);
}

QString AskSaveFileName(QWidget* parent, const QString& caption, const QString& directory, const QString& filter)
{
    return RunFileDialog(MakeFilePrompt(Prompt::Kind::SaveFile, caption, directory, filter), parent);
}

QString AskAppendFileName(QWidget* parent, const QString& caption, const QString& directory, const QString& filter)
{
    Prompt prompt = MakeFilePrompt(Prompt::Kind::SaveFile, caption, directory, filter);
    prompt.confirmOverwrite = false;
    return RunFileDialog(prompt, parent);
}

QString AskExistingFolder(QWidget* parent, const QString& caption, const QString& directory)
{
    return RunFileDialog(MakeFilePrompt(Prompt::Kind::OpenFolder, caption, directory, QString()), parent);
}

void SetPromptResponder(PromptResponder responder)
{
    // Replaces any responder already installed; moving in an empty function makes RunBox and
    // RunFileDialog open windows again.
    Responder() = std::move(responder);
}

ScopedPromptResponder::ScopedPromptResponder()
{
    // The lambda captures this, so the destructor must clear it, and deleted copying keeps any
    // copy from pointing at this object.
    SetPromptResponder([this](const Prompt& prompt) {
        prompts.append(prompt);
        // With nothing queued, a default PromptAnswer accepts with an empty path, so a file prompt
        // then returns an empty string.
        return answers.isEmpty() ? PromptAnswer() : answers.takeFirst();
    });
}

ScopedPromptResponder::~ScopedPromptResponder()
{
    // Clears whatever responder is installed at that moment, even one set after this object was
    // made.
    SetPromptResponder(PromptResponder());
}

void ScopedPromptResponder::queue(const PromptAnswer& answer)
{
    answers.append(answer);
}

QStringList ScopedPromptResponder::askedTexts() const
{
    QStringList texts;
    // Texts come in the order the prompts were asked; file prompts contribute their caption.
    for (const Prompt& prompt : prompts)
        texts.append(prompt.text);
    return texts;
}
