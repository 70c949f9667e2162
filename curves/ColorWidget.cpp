#include "curves/ColorWidget.h"

#include "app/CaseInfo.h"

#include <QPainter>

namespace {

// Where the legend's words and colour boxes stand at a width and height.
struct LegendPlaces {
    QRect best;
    QRect boxes[9];  // the eight ranking colours, then the ignored tests' colour
    QRect worst;
    QRect ignore;    // starts where "Ignore" starts; as wide as the legend may hold
};

LegendPlaces PlaceLegend(int w, int h, const QFontMetrics& metrics, const QString& worstText)
{
    const int w8 = w / 8;
    const int boxWidth = w8 / 4;
    const int boxTop = h / 3;
    const int boxHeight = 2 * (h / 3) - boxTop;
    LegendPlaces places;
    places.best = QRect(0, 0, w8, h);
    for (int i = 0; i < 8; ++i)
        places.boxes[i] = QRect((w8 - 1) + 10 + i * (w8 / 3), boxTop, boxWidth, boxHeight);
    // A tenth of the width, or the word's own on a narrow legend.
    places.worst = QRect(places.boxes[7].right() + 10, 0, qMax(w / 10, metrics.horizontalAdvance(worstText)), h);
    places.boxes[8] = QRect(places.worst.right() + w8 / 10 + 10, boxTop, boxWidth, boxHeight);
    places.ignore = QRect(places.boxes[8].right() + 10, 0, 2 * w, h);
    return places;
}

QFont LegendFont(QFont font)
{
    font.setPointSize(10);
    return font;
}

}  // namespace

ColorWidget::ColorWidget(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(35);
    setMinimumWidth(100);
}

int ColorWidget::WholeTextWidth() const
{
    const QFontMetrics metrics(LegendFont(font()));
    const int best = metrics.horizontalAdvance(tr("Best"));
    const int ignore = metrics.horizontalAdvance(tr("Ignore"));
    int w = minimumWidth();
    for (;; ++w) {
        const LegendPlaces places = PlaceLegend(w, height(), metrics, tr("Worst"));
        if (places.best.width() >= best && places.ignore.left() + ignore <= w)
            return w;
    }
}

void ColorWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(LegendFont(painter.font()));
    const LegendPlaces places = PlaceLegend(width(), height(), painter.fontMetrics(), tr("Worst"));

    painter.drawText(places.best, Qt::AlignRight | Qt::AlignVCenter, tr("Best"));
    for (int i = 0; i < 9; ++i)
        painter.fillRect(places.boxes[i], CurveColors.at(i));
    painter.drawText(places.worst, Qt::AlignLeft | Qt::AlignVCenter, tr("Worst"));
    painter.drawText(places.ignore, Qt::AlignLeft | Qt::AlignVCenter, tr("Ignore"));
}
