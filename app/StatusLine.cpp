/*
 * Creates hidden status labels and shows text in them, red for an alarm and black otherwise,
 * making the label visible when first used.
 */
#include "app/StatusLine.h"

#include <QLabel>
#include <QPalette>

QLabel* NewStatusLine()
{
    auto* line = new QLabel;
    line->setObjectName(QStringLiteral("statusLabel"));
    line->hide();
    return line;
}

void ShowState(QLabel& line, const QString& text, bool alarm)
{
    QPalette palette = line.palette();
    palette.setBrush(QPalette::WindowText, QBrush(alarm ? Qt::red : Qt::black));
    line.setPalette(palette);
    line.setText(text);
    line.show();
}
