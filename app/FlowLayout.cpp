/*
 * Lays out items in rows at their size hints and wraps before an item that would pass the right
 * edge. setGeometry places the items, while heightForWidth runs the same pass only to measure. The
 * layout owns its items and deletes those still held when it is destroyed.
 */
#include "app/FlowLayout.h"

#include <QApplication>
#include <QWidget>

FlowLayout::FlowLayout(QWidget* parent, int margin, int hSpacing, int vSpacing)
    : QLayout(parent)
    , hSpace(hSpacing)
    , vSpace(vSpacing)
{
    setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::FlowLayout(int margin, int hSpacing, int vSpacing)
    : hSpace(hSpacing)
    , vSpace(vSpacing)
{
    setContentsMargins(margin, margin, margin, margin);
}

FlowLayout::~FlowLayout()
{
    // takeAt(0) returns null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

int FlowLayout::HorizontalSpacing() const
{
    return hSpace >= 0 ? hSpace : SmartSpacing(QStyle::PM_LayoutHorizontalSpacing);
}

int FlowLayout::VerticalSpacing() const
{
    return vSpace >= 0 ? vSpace : SmartSpacing(QStyle::PM_LayoutVerticalSpacing);
}

void FlowLayout::addItem(QLayoutItem* item)
{
    items.append(item);
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    // Returns no directions, so the layout is not counted as wanting extra space.
    return {};
}

QSize FlowLayout::minimumSize() const
{
    // Starts at (-1,-1) so the largest item minimum wins each way. With no items, the result is
    // the margins less one each way.
    QSize size(-1, -1);
    for (const QLayoutItem* item : items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    ArrangeItems(rect, false);
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    return items.value(index, nullptr);
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < items.size() ? items.takeAt(index) : nullptr;
}

int FlowLayout::count() const
{
    return items.size();
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    return ArrangeItems(QRect(0, 0, width, 0), true);
}

QSize FlowLayout::sizeHint() const
{
    return minimumSize();
}

int FlowLayout::ArrangeItems(const QRect& rect, bool testOnly) const
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    getContentsMargins(&left, &top, &right, &bottom);
    // area is the rect less the margins. x and y walk through it, and lineHeight holds the tallest
    // item of the current row.
    const QRect area = rect.adjusted(left, top, -right, -bottom);
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;

    for (QLayoutItem* item : items) {
        const QWidget* widget = item->widget();
        const QStyle* style = widget ? widget->style() : QApplication::style();
        int spaceX = HorizontalSpacing();
        if (spaceX == -1)
            spaceX = style->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Horizontal);
        int spaceY = VerticalSpacing();
        if (spaceY == -1)
            spaceY = style->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Vertical);

        const QSize hint = item->sizeHint();
        int nextX = x + hint.width() + spaceX;
        // With the area from x 0 to right edge 99, items 60 wide and spacing 10, the second item
        // would end at 130, so it wraps. A wrap needs lineHeight above zero, so an item wider than
        // the area stays on the row it starts.
        if (nextX - spaceX > area.right() && lineHeight > 0) {
            x = area.x();
            y = y + lineHeight + spaceY;
            nextX = x + hint.width() + spaceX;
            lineHeight = 0;
        }
        if (!testOnly)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x = nextX;
        lineHeight = qMax(lineHeight, hint.height());
    }
    // The height used, measured from the top of rect: the bottom of the last row plus the bottom
    // margin.
    return y + lineHeight - rect.y() + bottom;
}

int FlowLayout::SmartSpacing(QStyle::PixelMetric metric) const
{
    // Without a parent this returns -1, and ArrangeItems then takes the style's push-button
    // spacing.
    QObject* owner = parent();
    if (!owner)
        return -1;
    if (owner->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(owner);
        return widget->style()->pixelMetric(metric, nullptr, widget);
    }
    return static_cast<QLayout*>(owner)->spacing();
}
