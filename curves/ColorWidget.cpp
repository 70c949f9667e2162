#include "curves/ColorWidget.h"

#include "app/CaseInfo.h"

#include <QPainter>

ColorWidget::ColorWidget(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(35);
    setMinimumWidth(100);
}

void ColorWidget::paintEvent(QPaintEvent*)
{
    const int w = width();
    const int h = height();
    const int w8 = w / 8;
    const int boxWidth = w8 / 4;
    const int boxTop = h / 3;
    const int boxHeight = 2 * (h / 3) - boxTop;
    QPainter painter(this);
    QFont font = painter.font();
    font.setPointSize(10);
    painter.setFont(font);
    const QPen textPen = painter.pen();

    painter.drawText(QRect(0, 0, w8, h), Qt::AlignRight | Qt::AlignVCenter, tr("Best"));
    auto colorBox = [&](int left, const QColor& color) {
        painter.setPen(QPen(Qt::transparent));
        painter.fillRect(QRect(left, boxTop, boxWidth, boxHeight), color);
        return left + boxWidth - 1;
    };
    int right = 0;  // the last pixel column of the box painted last
    for (int i = 0; i < 8; ++i)
        right = colorBox((w8 - 1) + 10 + i * (w8 / 3), CurveColors.at(i));

    painter.setPen(textPen);
    // A tenth of the width, or the word's own on a narrow legend.
    const QRect worst(right + 10, 0, qMax(w / 10, painter.fontMetrics().horizontalAdvance(tr("Worst"))), h);
    painter.drawText(worst, Qt::AlignLeft | Qt::AlignVCenter, tr("Worst"));
    right = colorBox(worst.right() + w8 / 10 + 10, CurveColors.at(8));
    painter.setPen(textPen);
    painter.drawText(QRect(right + 10, 0, 2 * w, h), Qt::AlignLeft | Qt::AlignVCenter, tr("Ignore"));
}
