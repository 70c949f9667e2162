/*
 * Edits the main report's conclusion of the visit in focus, starting from the stored text. Every
 * edit runs CheckConclusion, which cuts the length with the editor's signals blocked and, when the
 * laid-out text grows too tall, puts back lastAccepted. SetText also blocks signals, so restoring
 * or appending never re-enters the check. Save stores the text and closes only on success.
 */
#include "reports/MainReportConclusionDlg.h"

#include "app/AppPaths.h"
#include "app/AutoDiagnosis.h"
#include "app/CaseInfo.h"
#include "app/ReportFont.h"
#include "app/UserPrompts.h"
#include "reports/ConclusionFile.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// What the main report's conclusion section holds.
constexpr int MaxLength = 200;
// Compared with the height of the editor's laid-out document.
constexpr qreal MaxHeight = 128;
// The text is laid out in the report's family at a fixed size, so that the
// height check means the same whatever the desktop's font.
constexpr int EditPointSize = 9;
// The dialog's width is fixed, so the width the height is measured at does not change.
constexpr int DialogWidth = 400;
constexpr int DialogHeight = 200;

}  // namespace

MainReportConclusionDlg::MainReportConclusionDlg(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint)
    , edit(new QTextEdit)
{
    setWindowTitle(tr("Conclusion"));
    QFont font{QLatin1String(ReportFontFamily)};
    font.setPointSize(EditPointSize);
    edit->setFont(font);
    // Room for all the report shows.
    edit->setMinimumHeight(int(MaxHeight) + 2 * edit->frameWidth());

    CASE_INFO visit;
    GetCurrentCase(visit);
    // Loaded before the textChanged connection below, so the stored text is not checked on
    // opening; it is what the first refusal restores.
    lastAccepted = ReadMainConclusion(visit.baseId, visit.visitDate);
    edit->setPlainText(lastAccepted);

    auto* save = new QPushButton(tr("Save"));
    auto* autoDiagnosis = new QPushButton(tr("Auto diagnosis"));
    autoDiagnosis->setFixedWidth(qMax(120, autoDiagnosis->sizeHint().width()));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(autoDiagnosis);
    buttons->addWidget(save);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Conclusion")));
    layout->addWidget(edit);
    layout->addLayout(buttons);
    // The width the text is measured at; at least the usual height.
    setFixedSize(DialogWidth, qMax(DialogHeight, minimumSizeHint().height()));

    connect(autoDiagnosis, &QPushButton::clicked, this, &MainReportConclusionDlg::GetAuto);
    connect(save, &QPushButton::clicked, this, &MainReportConclusionDlg::Save);
    connect(edit, &QTextEdit::textChanged, this, &MainReportConclusionDlg::CheckConclusion);
}

// Closes only when the conclusion was saved; otherwise it warns and stays open with the text.
void MainReportConclusionDlg::Save()
{
    CASE_INFO visit;
    GetCurrentCase(visit);
    switch (SaveMainConclusion(visit.baseId, visit.visitDate, edit->toPlainText())) {
    case ConclusionSave::Saved:
        accept();
        return;
    case ConclusionSave::NoVisit:
        ShowMessage(tr("Choose a visit with tests to save its conclusion."), PromptIcon::Warning);
        return;
    case ConclusionSave::NotWritten:
        ShowMessage(tr("The conclusion could not be saved to %1.")
                        .arg(QDir::toNativeSeparators(ConclusionFilePath(visit.baseId, visit.visitDate))),
                    PromptIcon::Warning);
        return;
    }
}

void MainReportConclusionDlg::CheckConclusion()
{
    {
        // The length cut changes the text, and blocking keeps it from re-entering this slot.
        const QSignalBlocker blocker(edit);
        LimitTextEditLength(edit, MaxLength);
    }
    // The comparison is >=, so a text exactly 128 high is refused too.
    if (edit->document()->size().height() >= MaxHeight) {
        ShowMessage(tr("Exceed report display."));
        SetText(lastAccepted);
        return;
    }
    lastAccepted = edit->toPlainText();
}

// Appends the automatic interpretation on a new line, or uses it alone when the editor is empty.
void MainReportConclusionDlg::GetAuto()
{
    const QString text = edit->toPlainText();
    const QString interpretation = AutoDiagnosis();
    SetText(text.isEmpty() ? interpretation : text + QLatin1String("\r\n") + interpretation);
    // Called by hand because SetText blocks textChanged; a text that grows too tall is reverted.
    CheckConclusion();
}

void MainReportConclusionDlg::SetText(const QString& text)
{
    const QSignalBlocker blocker(edit);
    edit->setPlainText(text);
    edit->moveCursor(QTextCursor::End);
}
