#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStringList>
#include <QTableView>
#include <QTextEdit>
#include <QTranslator>
#include <QWidget>

#include <gtest/gtest.h>

#include "app/InterfaceLanguage.h"
#include "app/UserPrompts.h"
#include "tests/support/ScopedLocale.h"

// A laptop's 1366 x 768 screen with a task bar: every window must fit it and
// show whole what the user reads. Windows are measured by what the program
// lays out, so the tests run on the offscreen platform.
namespace laptop {

constexpr int ScreenWidth = 1366;
constexpr int ScreenHeight = 768;
constexpr int TaskBarHeight = 40;
constexpr int WorkHeight = ScreenHeight - TaskBarHeight;
// A window's frame: borders and a title bar.
constexpr int BorderWidth = 8;
constexpr int TitleHeight = 31;
constexpr int FrameWidth = 2 * BorderWidth;
constexpr int FrameHeight = TitleHeight + BorderWidth;

// The inside of a maximised window of a work area: its borders lie off the
// screen, its title bar takes the top.
inline QSize MaximisedInside(const QSize& workArea = QSize(ScreenWidth, WorkHeight))
{
    return {workArea.width(), workArea.height() - TitleHeight};
}

inline void Settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The interface in a language while it lives: "English" (no translation) or
// "Chinese", from the translation beside the test program.
class ScopedLanguage {
public:
    explicit ScopedLanguage(const QString& language)
        : locale(InterfaceLocale(language == QLatin1String("English") ? 0 : 1))
    {
        if (language == QLatin1String("English"))
            return;
        loaded = translator.load(QCoreApplication::applicationDirPath() + QLatin1Char('/') + language
                                 + QStringLiteral(".qm"));
        EXPECT_TRUE(loaded) << language.toStdString();
        if (loaded)
            QCoreApplication::installTranslator(&translator);
    }
    ~ScopedLanguage()
    {
        if (loaded)
            QCoreApplication::removeTranslator(&translator);
    }
    ScopedLanguage(const ScopedLanguage&) = delete;
    ScopedLanguage& operator=(const ScopedLanguage&) = delete;

private:
    ScopedDefaultLocale locale;  // dates as the interface shows them
    QTranslator translator;
    bool loaded = false;
};

inline const QStringList& Languages()
{
    static const QStringList languages{QStringLiteral("English"), QStringLiteral("Chinese")};
    return languages;
}

// Lays the window out as a maximised window of the work area; a failure
// when its layout needs more room than that.
inline ::testing::AssertionResult ShowMaximised(QWidget& window,
                                                const QSize& workArea = QSize(ScreenWidth, WorkHeight))
{
    const QSize inside = MaximisedInside(workArea);
    window.setWindowState(Qt::WindowNoState);
    window.resize(inside);
    window.show();
    Settle();
    if (window.size() == inside)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "laid out at " << window.width() << "x" << window.height()
                                         << " in a maximised inside of " << inside.width() << "x"
                                         << inside.height();
}

// Shows a dialog at its own size.
inline void ShowAtOwnSize(QWidget& dialog)
{
    dialog.setWindowState(Qt::WindowNoState);
    dialog.show();
    Settle();
}

inline QString Describe(const QWidget& widget)
{
    QString text;
    if (auto* label = qobject_cast<const QLabel*>(&widget))
        text = label->text();
    else if (auto* button = qobject_cast<const QAbstractButton*>(&widget))
        text = button->text();
    else if (auto* combo = qobject_cast<const QComboBox*>(&widget))
        text = combo->currentText();
    return QStringLiteral("%1 \"%2\" (%3)")
        .arg(QLatin1String(widget.metaObject()->className()), text, widget.objectName());
}

// True for the texts and controls a user reads or works.
inline bool IsReadItem(const QWidget& widget)
{
    if (auto* label = qobject_cast<const QLabel*>(&widget))
        return !label->text().isEmpty() || !label->pixmap(Qt::ReturnByValue).isNull();
    if (auto* text = qobject_cast<const QTextEdit*>(&widget))
        return !text->document()->isEmpty();
    // A button without text is an icon, which keeps the size it is given.
    if (auto* button = qobject_cast<const QAbstractButton*>(&widget))
        return !button->text().isEmpty();
    return qobject_cast<const QComboBox*>(&widget)
        || qobject_cast<const QAbstractSpinBox*>(&widget) || qobject_cast<const QLineEdit*>(&widget);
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

// The size the item needs to show its text whole.
inline QSize NeededSize(const QWidget& widget)
{
    if (auto* label = qobject_cast<const QLabel*>(&widget)) {
        if (label->wordWrap())
            return {label->minimumSizeHint().width(), label->heightForWidth(label->width())};
        return label->sizeHint();
    }
    if (auto* edit = qobject_cast<const QLineEdit*>(&widget))
        return {qMax(widget.minimumSizeHint().width(), LineEditWidth(*edit)), widget.minimumSizeHint().height()};
    return widget.sizeHint().expandedTo(widget.minimumSizeHint());
}

inline void CollectCut(const QWidget& root, const QWidget& widget, QStringList& cut);

// The visible children of the widget, each inside it; a scroll area's
// contents need only lie inside the contents, which scroll into view.
inline void CollectChildren(const QWidget& root, const QWidget& widget, QStringList& cut)
{
    if (auto* area = qobject_cast<const QScrollArea*>(&widget)) {
        if (QWidget* contents = area->widget())
            CollectCut(*contents, *contents, cut);
        return;
    }
    // Controls made of parts lay their parts out themselves.
    if (qobject_cast<const QAbstractScrollArea*>(&widget) || qobject_cast<const QAbstractSpinBox*>(&widget)
        || qobject_cast<const QComboBox*>(&widget))
        return;
    QList<const QWidget*> shown;
    for (QObject* object : widget.children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isWindow() || !child->isVisible())
            continue;
        // One covers the other where siblings overlap.
        for (const QWidget* other : qAsConst(shown)) {
            if (other->geometry().intersects(child->geometry()))
                cut << QStringLiteral("%1 overlaps %2").arg(Describe(*child), Describe(*other));
        }
        shown << child;
        CollectCut(root, *child, cut);
    }
}

// Why the item does not show whole in its own rectangle; empty when it does.
inline QString ItemCut(const QWidget& widget)
{
    if (!IsReadItem(widget))
        return QString();
    if (auto* text = qobject_cast<const QTextEdit*>(&widget)) {
        return text->verticalScrollBar()->maximum() > 0
            ? QStringLiteral("%1 scrolls its text \"%2\"").arg(Describe(widget), text->toPlainText())
            : QString();
    }
    const QSize needed = NeededSize(widget);
    if (widget.width() >= needed.width() && widget.height() >= needed.height())
        return QString();
    return QStringLiteral("%1 is %2x%3, needs %4x%5")
        .arg(Describe(widget))
        .arg(widget.width())
        .arg(widget.height())
        .arg(needed.width())
        .arg(needed.height());
}

inline void CollectCut(const QWidget& root, const QWidget& widget, QStringList& cut)
{
    if (&widget != &root) {
        const QRect place = widget.geometry();
        const QRect room = widget.parentWidget()->rect();
        if (!room.intersects(place))
            cut << QStringLiteral("%1 outside its parent").arg(Describe(widget));
        else if (!room.contains(place))
            cut << QStringLiteral("%1 cut by its parent: %2,%3 %4x%5 in %6x%7")
                       .arg(Describe(widget))
                       .arg(place.x())
                       .arg(place.y())
                       .arg(place.width())
                       .arg(place.height())
                       .arg(room.width())
                       .arg(room.height());
        const QString itemCut = ItemCut(widget);
        if (!itemCut.isEmpty())
            cut << itemCut;
    }
    CollectChildren(root, widget, cut);
}

// What of the shown window is cut: items outside or across their parents'
// edges and texts narrower than they need; empty when everything shows whole.
inline QStringList CutItems(const QWidget& window)
{
    QStringList cut;
    CollectCut(window, window, cut);
    return cut;
}

inline ::testing::AssertionResult NoneOf(const QStringList& faults)
{
    if (faults.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << faults.join(QLatin1Char('\n')).toStdString();
}

// Nothing of the shown window is cut.
inline ::testing::AssertionResult ShowsWhole(const QWidget& window)
{
    return NoneOf(CutItems(window));
}

// Lines are added to the first in the dialog's editor until the report has
// no room for one more; the longest text the editor keeps shows whole.
inline ::testing::AssertionResult ShowsLongestTextWhole(QWidget& dialog, QTextEdit& editor, QString text)
{
    ScopedPromptResponder prompts;
    for (int line = 2; line < 40 && prompts.askedTexts().isEmpty(); ++line) {
        const QString longer = text + QStringLiteral("\nLine %1.").arg(line);
        editor.setPlainText(longer);
        if (editor.toPlainText() == longer)
            text = longer;
    }
    if (prompts.askedTexts() != QStringList{QStringLiteral("Exceed report display.")} || editor.toPlainText() != text)
        return ::testing::AssertionFailure() << "the editor did not refuse the text past the report's room";
    Settle();
    return ShowsWhole(dialog);
}

// The dialog with its frame fits the work area.
inline ::testing::AssertionResult FitsWorkArea(const QWidget& dialog)
{
    if (dialog.width() + FrameWidth <= ScreenWidth && dialog.height() + FrameHeight <= WorkHeight)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << dialog.width() << "x" << dialog.height() << " with its frame exceeds "
                                         << ScreenWidth << "x" << WorkHeight;
}

// A trial column's header: bars in the trial's colour, as wide as the column.
inline bool IsColourBar(const QString& title)
{
    return !title.isEmpty() && title.count(QLatin1Char('|')) == title.size();
}

// The columns of the table (those listed, or all) that do not show whole
// without scrolling sideways, and headers and cells of the rows in view whose
// text is cut.
inline QStringList CutColumns(const QTableView& table, const QList<int>& only = {})
{
    QStringList cut;
    const QHeaderView* header = table.horizontalHeader();
    const QAbstractItemModel* model = table.model();
    const int room = table.viewport()->width();
    const int headerMargins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int cellMargins = 2 * (table.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &table) + 1);
    for (int column = 0; column < header->count(); ++column) {
        if (header->isSectionHidden(column) || (!only.isEmpty() && !only.contains(column)))
            continue;
        const int width = header->sectionSize(column);
        const int end = header->sectionPosition(column) + width;
        const QString title = model->headerData(column, Qt::Horizontal).toString();
        if (end > room) {
            cut << QStringLiteral("column %1 \"%2\" ends at %3 of %4").arg(column).arg(title).arg(end).arg(room);
            continue;
        }
        if (!IsColourBar(title) && width < header->fontMetrics().horizontalAdvance(title) + headerMargins)
            cut << QStringLiteral("column %1 \"%2\" is %3 wide for its header").arg(column).arg(title).arg(width);
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, column);
            const QString text = index.data().toString();
            if (table.isRowHidden(row) || !table.viewport()->rect().intersects(table.visualRect(index)))
                continue;
            const QVariant font = index.data(Qt::FontRole);
            const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : table.font());
            if (width < metrics.horizontalAdvance(text) + cellMargins)
                cut << QStringLiteral("column %1 \"%2\" is %3 wide for \"%4\"")
                           .arg(column)
                           .arg(title)
                           .arg(width)
                           .arg(text);
        }
    }
    return cut;
}

inline ::testing::AssertionResult ColumnsWhole(const QTableView& table, const QList<int>& only = {})
{
    return NoneOf(CutColumns(table, only));
}

// The cells of a list or other view that it does not show whole: beyond its
// viewport, or narrower than their text.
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

}  // namespace laptop
