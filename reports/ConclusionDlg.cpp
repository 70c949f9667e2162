/*
 * Edits the trend conclusion of the current case's visit and stores it in that visit's conclusion
 * file. The constructor loads the stored text and point size. Each edit passes through
 * CheckConclusion, which trims the length and restores the last accepted text when the document
 * grows too tall. onClickOk saves the text with the size that was loaded and, only on success,
 * emits it and closes.
 */
#include "reports/ConclusionDlg.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/AppPaths.h"
#include "app/CaseInfo.h"
#include "app/UserPrompts.h"
#include "reports/ConclusionFile.h"

namespace {

constexpr int MaxConclusionLength = 200;
constexpr qreal MaxConclusionHeight = 128;

}  // namespace

ConclusionDlg::ConclusionDlg(QString id, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint)
    , editor(new QTextEdit(this))
    , patientId(id)
{
    setFixedSize(400, 200);
    setWindowTitle(tr("Conclusion"));
    // The visit is taken from the current case, not from patientId; patientId is used only to
    // refuse saving when it is empty.
    CASE_INFO visit;
    GetCurrentCase(visit);
    const TrendConclusion stored = ReadTrendConclusion(visit.baseId, visit.visitDate);
    fontSize = stored.fontSize;
    acceptedText = stored.text;
    QFont font;
    font.setPointSize(fontSize);
    editor->setFont(font);
    editor->setPlainText(stored.text);

    auto* buttons = new QDialogButtonBox(Qt::Horizontal, this);
    QPushButton* save = buttons->addButton(tr("Save"), QDialogButtonBox::ActionRole);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(editor);
    layout->addWidget(buttons);
    connect(save, &QPushButton::clicked, this, &ConclusionDlg::onClickOk);
    connect(editor, &QTextEdit::textChanged, this, &ConclusionDlg::CheckConclusion);
}

void ConclusionDlg::CheckConclusion()
{
    // Guards against re-entry if the edits below emit textChanged again.
    if (checking)
        return;
    checking = true;
    LimitTextEditLength(editor, MaxConclusionLength);
    // Height is measured after trimming, so a text under 200 characters can still be rejected when
    // its wrapped lines pass 128 pixels.
    if (editor->document()->size().height() >= MaxConclusionHeight) {
        ShowMessage(QObject::tr("Exceed report display."));
        // The blocker keeps the restore from triggering another check.
        const QSignalBlocker blocker(editor);
        editor->setPlainText(acceptedText);
        editor->moveCursor(QTextCursor::End);
    } else {
        // Kept as the text to fall back on when a later edit is rejected.
        acceptedText = editor->toPlainText();
    }
    checking = false;
}

void ConclusionDlg::onClickOk()
{
    if (patientId.isEmpty())
        return;
    CASE_INFO visit;
    GetCurrentCase(visit);
    // Nothing in the dialog changes fontSize, so the size that was loaded is written back
    // unchanged.
    const TrendConclusion conclusion{editor->toPlainText(), fontSize};
    switch (SaveTrendConclusion(visit.baseId, visit.visitDate, conclusion)) {
    // No message is shown here, so the dialog simply stays open.
    case ConclusionSave::NoVisit:
        return;
    case ConclusionSave::NotWritten:
        ShowMessage(tr("The conclusion could not be saved."), PromptIcon::Warning);
        return;
    case ConclusionSave::Saved:
        emit SendConclusionInfo(conclusion.text, conclusion.fontSize);
        accept();
        return;
    }
}
