// The parameter table's cell painter against the style's: the same pixels
// for every kind of cell.

#include "review/PlainCellDelegate.h"

#include <QFont>
#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// Builds one item with the text. Only when role is zero or more is value stored under that role,
// so the default of -1 leaves every other role unset; Cell("red", Qt::ForegroundRole,
// QBrush(Qt::red)) gives red text.
QStandardItem* Cell(const QString& text, int role = -1, const QVariant& value = QVariant())
{
    auto* item = new QStandardItem(text);
    if (role >= 0)
        item->setData(value, role);
    return item;
}

// Cells that fit, cells to elide, and cells the style must paint itself.
void FillCells(QStandardItemModel& model)
{
    QFont bold;
    bold.setBold(true);
    const int right = int(Qt::AlignRight | Qt::AlignVCenter);
    QFont tall;
    tall.setPixelSize(30);
    QPixmap icon(8, 8);
    icon.fill(Qt::red);
    // The checkable cell is made before the list because its check state must be set first; it
    // becomes the fifth row's second cell.
    auto* checkable = Cell(QStringLiteral("on"));
    checkable->setCheckable(true);
    checkable->setCheckState(Qt::Checked);
    // Nine rows of four cells each, so the model is 9 by 4.
    const QList<QList<QStandardItem*>> rows = {
        {Cell("3.60"), Cell("FEV1/FVC"), Cell(""), Cell("--")},
        {Cell("a value far too long for its column"), Cell("123456.789012"), Cell("L/s"), Cell("%")},
        {Cell("right", Qt::TextAlignmentRole, int(Qt::AlignRight | Qt::AlignVCenter)),
         Cell("centre", Qt::TextAlignmentRole, int(Qt::AlignCenter)),
         Cell("bottom", Qt::TextAlignmentRole, int(Qt::AlignLeft | Qt::AlignBottom)),
         Cell("top", Qt::TextAlignmentRole, int(Qt::AlignHCenter | Qt::AlignTop))},
        {Cell("red", Qt::ForegroundRole, QBrush(Qt::red)), Cell("tinted", Qt::BackgroundRole, QBrush(Qt::yellow)),
         Cell("bold", Qt::FontRole, bold), Cell("two\nlines")},
        {Cell("icon", Qt::DecorationRole, icon), checkable, Cell("FEF2575"), Cell("times/min")},
        {Cell("tall", Qt::FontRole, tall), Cell("Tall", Qt::FontRole, tall), Cell("x"), Cell("y")},
        // One text in other fonts, alignments and widths.
        {Cell("3.60", Qt::FontRole, bold), Cell("3.60", Qt::TextAlignmentRole, int(Qt::AlignCenter)),
         Cell("3.60"), Cell("3.60", Qt::TextAlignmentRole, right)},
        {Cell("3.60", Qt::TextAlignmentRole, right), Cell("3.60", Qt::TextAlignmentRole, right),
         Cell("3.60", Qt::TextAlignmentRole, int(Qt::AlignCenter)), Cell("3.60", Qt::TextAlignmentRole, right)},
        {Cell("12345.6789", Qt::TextAlignmentRole, right), Cell("12345.6789", Qt::TextAlignmentRole, right),
         Cell("12345.6789", Qt::TextAlignmentRole, right), Cell("12345.6789", Qt::TextAlignmentRole, right)},
    };
    for (const auto& row : rows)
        model.appendRow(row);
}

// A fresh model and view on every call, so between the two delegates' grabs only what a delegate
// keeps itself can carry over.
QImage Paint(QAbstractItemDelegate* delegate, bool enabled, bool select)
{
    QStandardItemModel model;
    FillCells(model);
    QTableView view;
    view.setItemDelegate(delegate);
    view.setAlternatingRowColors(true);
    view.verticalHeader()->hide();
    // Rows are fixed at 16 pixels, so the 30-pixel font of row six must be clipped the same way by
    // both delegates.
    view.verticalHeader()->setMinimumSectionSize(16);
    view.verticalHeader()->setDefaultSectionSize(16);
    // The view is painted inactive: its own text colour tells it.
    QPalette palette = view.palette();
    // The grabbed view is never shown and paints in its Inactive group; giving that group its own
    // text colour makes a delegate that took another group's colour paint other pixels.
    palette.setColor(QPalette::Inactive, QPalette::Text, Qt::darkCyan);
    view.setPalette(palette);
    // The selection model comes with setModel, so the rows are selected only after it.
    view.setModel(&model);
    // Widths 55, 64, 73 and 82 pixels: the long text in column 0 must be elided, and "12345.6789"
    // is painted at each width.
    for (int column = 0; column < model.columnCount(); ++column)
        view.setColumnWidth(column, 55 + 9 * column);
    view.setEnabled(enabled);
    if (select) {
        view.selectRow(1);
        view.selectColumn(2);
    }
    // The four columns, 274 pixels together, and nine 16-pixel rows fit inside 320 by 240.
    view.resize(320, 240);
    return view.grab().toImage();
}

TEST(PlainCellDelegateTest, PaintsEveryCellAsTheStyleDoes)
{
    PlainCellDelegate plain;  // one for all: what it keeps must not leak into other cells
    // The same PlainCellDelegate paints all four combinations in turn, each compared with a new
    // QStyledItemDelegate.
    for (bool enabled : {true, false}) {
        for (bool select : {false, true}) {
            QStyledItemDelegate styled;
            // QImage equality compares size, format and every pixel, so a single differing pixel
            // fails that combination.
            EXPECT_EQ(Paint(&plain, enabled, select), Paint(&styled, enabled, select))
                << "enabled " << enabled << ", selected " << select;
        }
    }
}

// A cell painted straight with the state given.
QImage PaintCell(QAbstractItemDelegate& delegate, QStyle::State state)
{
    QStandardItemModel model;
    model.appendRow(Cell("3.60"));
    QTableView view;
    view.setModel(&model);
    QStyleOptionViewItem option;
    // initFrom copies the view's palette, font and direction; the state is overwritten afterwards,
    // so only the flags passed in count.
    option.initFrom(&view);
    option.widget = &view;
    option.rect = QRect(0, 0, 60, 20);
    option.state = state;
    option.showDecorationSelected = true;
    QImage image(60, 20, QImage::Format_ARGB32_Premultiplied);
    // The image starts white so pixels the delegate leaves alone are equal in both images.
    image.fill(Qt::white);
    QPainter painter(&image);
    delegate.paint(&painter, option, model.index(0, 0));
    return image;
}

TEST(PlainCellDelegateTest, FocusedAndSelectedCellsAsTheStyleDoes)
{
    // State_Active selects the active palette; the four states are plain, focused, selected, and
    // selected with focus.
    const QStyle::State enabled = QStyle::State_Enabled | QStyle::State_Active;
    for (QStyle::State state : {enabled, enabled | QStyle::State_HasFocus, enabled | QStyle::State_Selected,
                                enabled | QStyle::State_Selected | QStyle::State_HasFocus}) {
        PlainCellDelegate plain;
        QStyledItemDelegate styled;
        EXPECT_EQ(PaintCell(plain, state), PaintCell(styled, state)) << "state " << int(state);
    }
}

}  // namespace
