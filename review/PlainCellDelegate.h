#pragma once

#include <QFont>
#include <QHash>
#include <QStyledItemDelegate>

#include <memory>

class QTextLayout;

// Paints cells of plain text that fits on one line as the fusion style does,
// with one text layout instead of the style's three (size, eliding,
// drawing). Cells with an icon, a check box or focus, text that wraps or must
// be elided, and every cell under another style, are painted by the style.
// Layouts are kept by text, font, width and alignment.
class PlainCellDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    struct LayoutKey {
        QString text;
        QFont font;
        int width;
        bool wrap;
        int alignment;
        bool operator==(const LayoutKey& other) const;
    };

private:
    // The option's text laid out in width as the style lays it out; null
    // when it takes more than one line or more than the width.
    const QTextLayout* OneLineLayout(const QStyleOptionViewItem& option, int width) const;

    static constexpr int MaxLayouts = 4096;
    mutable QHash<LayoutKey, std::shared_ptr<QTextLayout>> layouts;
};

uint qHash(const PlainCellDelegate::LayoutKey& key, uint seed = 0);
