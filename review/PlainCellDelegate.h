#pragma once

#include <QStyledItemDelegate>

// Paints cells of plain text that fits on one line as the fusion style does,
// with one text layout instead of the style's three (size, eliding,
// drawing). Cells with an icon, a check box or focus, text that wraps or must
// be elided, and every cell under another style, are painted by the style.
class PlainCellDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
