/*
 * A label whose own paintEvent replaces QLabel's drawing. Entering and leaving the label set
 * hovered and repaint, so the text turns red under the mouse, and every press emits clicked.
 */
#include "app/Mylabel.h"

#include <QPainter>

namespace {

constexpr int FallbackPointSize = 5;

}  // namespace

Mylabel::Mylabel(const QString& text, int pointSize, QWidget* parent)
    : QLabel(parent)
    , pointSize(pointSize)
{
    setText(text);
}

void Mylabel::mousePressEvent(QMouseEvent* /*event*/)
{
    emit clicked();
}

void Mylabel::enterEvent(QEvent* /*event*/)
{
    hovered = true;
    setCursor(Qt::PointingHandCursor);
    update();
}

void Mylabel::leaveEvent(QEvent* /*event*/)
{
    hovered = false;
    update();
}

void Mylabel::paintEvent(QPaintEvent* /*event*/)
{
    // A non-positive size is replaced in the member, so later paints keep 5 points.
    if (pointSize <= 0)
        pointSize = FallbackPointSize;
    QPainter painter(this);
    QFont font;
    font.setPointSize(pointSize);
    painter.setFont(font);
    painter.setPen(hovered ? Qt::red : Qt::black);
    painter.drawText(rect(), Qt::AlignRight, text());
}
