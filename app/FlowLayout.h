#pragma once

#include <QLayout>
#include <QList>
#include <QStyle>

// Places its items left to right at their size hints and starts a new line
// when the next item would pass the right edge. A margin or spacing of -1
// takes the style's value.
class FlowLayout : public QLayout {
public:
    FlowLayout(QWidget* parent, int margin = -1, int hSpacing = -1, int vSpacing = -1);
    explicit FlowLayout(int margin = -1, int hSpacing = -1, int vSpacing = -1);
    ~FlowLayout() override;

    int HorizontalSpacing() const;
    int VerticalSpacing() const;

    void addItem(QLayoutItem* item) override;
    Qt::Orientations expandingDirections() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

private:
    // Lays the items out in rect (only measures when testOnly); returns the height used.
    int ArrangeItems(const QRect& rect, bool testOnly) const;
    // The gap of the parent: a widget's style metric or a layout's spacing; -1 without a parent.
    int SmartSpacing(QStyle::PixelMetric metric) const;

    QList<QLayoutItem*> items;
    int hSpace;
    int vSpace;
};
