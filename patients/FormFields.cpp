/*
 * Builds the small widgets and size rules that the patient, visit and search forms share. Each New
 * function returns a widget without a parent, for the caller's layout to take. The two length
 * guards work after the fact: they react to textChanged and then undo or cut the new text. The
 * size helpers never fix a widget smaller than its contents need.
 */
#include "patients/FormFields.h"

#include "app/AppPaths.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QRadioButton>
#include <QTextEdit>

namespace {

constexpr int GuardPointSize = 10;
constexpr int NoteLength = 200;

}  // namespace

void GuardTextWidth(QLineEdit* edit, int count)
{
    QObject::connect(edit, &QLineEdit::textChanged, edit,
                     [edit, count, accepted = edit->text()](const QString& text) mutable {
                         if (EditExceedsWidth(accepted, text, GuardPointSize, count))
                             edit->setText(accepted);
                         else
                             accepted = text;
                     });
}

QLineEdit* NewLineEdit(int maxLength)
{
    auto* edit = new QLineEdit;
    edit->setMaxLength(maxLength);
    return edit;
}

QTextEdit* NewNoteEdit(int height)
{
    auto* edit = new QTextEdit;
    edit->setFixedHeight(height);
    // The edit is also the connection's context, so the connection ends when the edit is
    // destroyed.
    QObject::connect(edit, &QTextEdit::textChanged, edit, [edit] { LimitTextEditLength(edit, NoteLength); });
    return edit;
}

QLabel* NewRequiredMark()
{
    auto* mark = new QLabel(QStringLiteral("*"));
    QPalette palette = mark->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    mark->setPalette(palette);
    return mark;
}

QComboBox* NewChoiceBox(const QStringList& items)
{
    auto* box = new QComboBox;
    box->setStyleSheet(QStringLiteral("QComboBox QAbstractItemView{}"));
    box->addItems(items);
    return box;
}

QWidget* NewRadioRow(QButtonGroup* group, const QStringList& texts)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Button ids follow the order of texts, so callers can map ids straight to list indexes.
    for (int id = 0; id < texts.size(); ++id) {
        auto* button = new QRadioButton(texts.at(id));
        group->addButton(button, id);
        layout->addWidget(button);
    }
    layout->addStretch();
    group->setExclusive(true);
    // The first button, with id 0, starts checked.
    group->button(0)->setChecked(true);
    return row;
}

void FixSizeAtLeast(QWidget* window, const QSize& size)
{
    // Each dimension is widened on its own. For example, a size of 400x300 with a minimum hint of
    // 450x280 fixes the window at 450x300.
    window->setFixedSize(size.expandedTo(window->minimumSizeHint()));
}

void FixWidthAtLeast(QWidget* widget, int width)
{
    // For example, 120 with a minimum width of 150 fixes 150, and 200 with 150 fixes 200.
    widget->setFixedWidth(qMax(width, widget->minimumSizeHint().width()));
}

void CheckGroupButton(QButtonGroup* group, int id)
{
    if (QAbstractButton* button = group->button(id)) {
        button->setChecked(true);
        return;
    }
    // An exclusive group will not uncheck its last checked button. Exclusivity is lifted while
    // every button is cleared, then set again.
    group->setExclusive(false);
    for (QAbstractButton* button : group->buttons())
        button->setChecked(false);
    group->setExclusive(true);
}
