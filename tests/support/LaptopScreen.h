#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSize>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStringList>
#include <QWidget>

// A 1366 x 768 laptop screen less a 40-pixel task bar: the room a window has.
const QSize LaptopWorkArea(1366, 728);
// What the window system draws around a dialog: two borders and the title bar.
const QSize DialogFrame(16, 39);
// The inside of a main window maximised on that screen: the work area less the title bar.
const QSize LaptopMaximisedSize(1366, 728 - 31);

// True when the dialog, with its frame, fits the work area.
inline bool FitsLaptopScreen(const QWidget& dialog)
{
    const QSize framed = dialog.size() + DialogFrame;
    return framed.width() <= LaptopWorkArea.width() && framed.height() <= LaptopWorkArea.height();
}

// The width a line edit needs to show its text whole.
inline int LineEditWidth(const QLineEdit& edit)
{
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.lineWidth = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
    const QMargins margins = edit.textMargins();
    const int text = edit.fontMetrics().horizontalAdvance(edit.text()) + 2 * 2 + margins.left() + margins.right();
    return edit.style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(text, edit.height()), &edit).width();
}

// The visible labels, buttons, fields and boxes of the window that are
// smaller than their contents need (a line edit: than its text) or reach
// beyond the window: what a user would see cut, each named by its text or
// object name.
inline QStringList CutItems(const QWidget& window)
{
    QStringList cut;
    for (QWidget* child : window.findChildren<QWidget*>()) {
        if (!child->isVisibleTo(&window))
            continue;
        const QWidget* parent = child->parentWidget();
        if (qobject_cast<const QAbstractItemView*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent)
            || qobject_cast<const QComboBox*>(parent))
            continue;  // the parts of a view, a spin box or a combo box
        // Texts must show whole; a picture or an icon keeps the size it is given.
        QString name;
        bool whole = true;
        if (auto* label = qobject_cast<QLabel*>(child)) {
            name = label->text();
            whole = !name.isEmpty();
        } else if (auto* button = qobject_cast<QAbstractButton*>(child)) {
            name = button->text();
            whole = !name.isEmpty();
        } else if (auto* group = qobject_cast<QGroupBox*>(child)) {
            name = group->title();
        } else if (qobject_cast<QComboBox*>(child) || qobject_cast<QLineEdit*>(child)
                   || qobject_cast<QAbstractSpinBox*>(child)) {
            name = child->objectName();
        } else {
            continue;
        }
        const QRect place(child->mapTo(&window, QPoint()), child->size());
        QSize needed = whole ? child->minimumSizeHint() : QSize(0, 0);
        if (auto* edit = qobject_cast<QLineEdit*>(child))
            needed.setWidth(qMax(needed.width(), LineEditWidth(*edit)));
        if (!window.rect().contains(place) || child->width() < needed.width() || child->height() < needed.height())
            cut << QStringLiteral("%1 %2x%3 needs %4x%5")
                       .arg(name.isEmpty() ? QString::fromLatin1(child->metaObject()->className()) : name)
                       .arg(child->width())
                       .arg(child->height())
                       .arg(needed.width())
                       .arg(needed.height());
    }
    return cut;
}

// The cells of the view that it does not show whole: beyond its viewport, or
// narrower than their text.
inline QStringList CutCells(const QAbstractItemView& view)
{
    QStringList cut;
    const QAbstractItemModel* model = view.model();
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            const QRect cell = view.visualRect(index);
            if (cell.isEmpty())
                continue;  // a hidden row or column
            if (!view.viewport()->rect().contains(cell) || cell.width() < view.sizeHintForIndex(index).width())
                cut << QStringLiteral("%1,%2 %3").arg(row).arg(column).arg(index.data().toString());
        }
    }
    return cut;
}
