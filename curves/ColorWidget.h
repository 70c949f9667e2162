#pragma once

#include <QWidget>

// The legend of the curve colours: "Best", the eight ranking colours,
// "Worst", the colour of ignored tests and "Ignore".
class ColorWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ColorWidget(QWidget* parent = nullptr);

    // The narrowest width at which "Best", "Worst" and "Ignore" show whole.
    int WholeTextWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
