/*
 * Paints plain one-line text cells with a cached QTextLayout and hands every other cell to
 * QStyledItemDelegate. paint first checks IsPlainCell, then asks OneLineLayout for the text laid
 * out in the cell's inner width; a null result also falls back to the style. Layouts, and null
 * results too, are cached by LayoutKey until MaxLayouts entries, when the cache is emptied whole.
 */
#include "review/PlainCellDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QTextLayout>

namespace {

bool IsPlainCell(const QStyleOptionViewItem& option, const QStyle* style)
{
    const auto otherFeatures = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
    return style->objectName() == QLatin1String("fusion") && option.showDecorationSelected
        && option.direction == Qt::LeftToRight && !(option.features & otherFeatures)
        && !(option.state & (QStyle::State_HasFocus | QStyle::State_Editing))
        && !option.text.contains(QChar::LineSeparator);
}

}  // namespace

bool PlainCellDelegate::LayoutKey::operator==(const LayoutKey& other) const
{
    return text == other.text && font == other.font && width == other.width && wrap == other.wrap
        && alignment == other.alignment;
}

uint qHash(const PlainCellDelegate::LayoutKey& key, uint seed)
{
    // Width and wrap are folded into one integer, width*2+wrap, so width 100 hashes as 201 with
    // wrap and as 200 without.
    return qHash(key.text, seed) ^ qHash(key.font, seed) ^ qHash(key.width * 2 + int(key.wrap), seed)
        ^ qHash(key.alignment, seed);
}

const QTextLayout* PlainCellDelegate::OneLineLayout(const QStyleOptionViewItem& option, int width) const
{
    const bool wrap = option.features & QStyleOptionViewItem::WrapText;
    const Qt::Alignment alignment = QStyle::visualAlignment(option.direction, option.displayAlignment);
    const LayoutKey key{option.text, option.font, width, wrap, int(alignment)};
    const auto known = layouts.constFind(key);
    if (known != layouts.cend())
        return known->get();
    // The whole cache is cleared at 4096 entries; a returned pointer is used only within one
    // paint, before any further lookup.
    if (layouts.size() >= MaxLayouts)
        layouts.clear();

    auto layout = std::make_shared<QTextLayout>(option.text, option.font);
    QTextOption textOption;
    textOption.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
    textOption.setTextDirection(option.direction);
    textOption.setAlignment(alignment);
    layout->setTextOption(textOption);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid())
        line.setLineWidth(width);
    // Empty text yields no valid line and counts as one line; a second valid line means the text
    // wraps.
    const bool oneLine = !line.isValid() || !layout->createLine().isValid();
    layout->endLayout();
    // A layout that wraps, or is wider than width and would need eliding, is replaced by null, and
    // the null is cached so later lookups of the same key fall back at once.
    if (!oneLine || (line.isValid() && line.naturalTextWidth() > width))
        layout.reset();
    return layouts.insert(key, layout)->get();
}

void PlainCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    if (!IsPlainCell(opt, style)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The text rect is the cell inset horizontally by the focus frame margin plus one pixel on
    // each side.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
    const QTextLayout* layout = OneLineLayout(opt, textRect.width());
    if (!layout) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    painter->save();
    painter->setClipRect(opt.rect);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
    if (!opt.text.isEmpty()) {
        // Disabled cells use the Disabled group, enabled cells in an inactive window the Inactive
        // group, the rest Normal; selected cells take HighlightedText.
        QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
            group = QPalette::Inactive;
        painter->setPen(opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                     : QPalette::Text));
        // alignedRect supplies only the vertical position; horizontal alignment is already in the
        // layout's line width and text option, so x stays at the text rect's left edge.
        const QRect lineRect = QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment,
                                                   layout->boundingRect().size().toSize(), textRect);
        layout->draw(painter, QPointF(textRect.x(), lineRect.top()));
    }
    painter->restore();
}
