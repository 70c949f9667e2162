#pragma once

#include <QLabel>

// A label that paints its text right-aligned at its own point size, turns red
// under the mouse, shows the pointing hand and reports every press.
class Mylabel : public QLabel {
    Q_OBJECT
public:
    // A point size of 0 or less paints at 5 points.
    Mylabel(const QString& text, int pointSize, QWidget* parent);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int pointSize;
    bool hovered = false;
};
