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
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
    QTextOption textOption;
    textOption.setWrapMode(opt.features & QStyleOptionViewItem::WrapText ? QTextOption::WordWrap
                                                                         : QTextOption::ManualWrap);
    textOption.setTextDirection(opt.direction);
    textOption.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
    QTextLayout layout(opt.text, opt.font);
    layout.setTextOption(textOption);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(textRect.width());
    const bool oneLine = !line.isValid() || !layout.createLine().isValid();
    layout.endLayout();
    if (!oneLine || (line.isValid() && line.naturalTextWidth() > textRect.width())) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    painter->save();
    painter->setClipRect(opt.rect);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
    if (!opt.text.isEmpty()) {
        QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
            group = QPalette::Inactive;
        painter->setPen(opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                     : QPalette::Text));
        const QRect lineRect = QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment,
                                                   layout.boundingRect().size().toSize(), textRect);
        layout.draw(painter, QPointF(textRect.x(), lineRect.top()));
    }
    painter->restore();
}
