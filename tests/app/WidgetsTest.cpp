/*
 * Tests for Mylabel and FlowLayout, run offscreen. The Mylabel tests paint the label with grab()
 * and probe pixels by loose colour bands (dark, red) rather than exact colours, and compare whole
 * images where two states must look identical. The FlowLayout tests use FlowFixture to put
 * fixed-size child widgets in a container. They call setGeometry or heightForWidth and then check
 * each widget's rectangle, the size hints and item ownership.
 */
#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/FlowLayout.h"
#include "app/Mylabel.h"

namespace {

// ---- Mylabel -----------------------------------------------------------------

QImage Painted(QWidget& widget)
{
    // grab() renders the widget even though it is never shown, and the QImage allows pixel reads
    // and whole-image equality.
    return widget.grab().toImage();
}

// fromX limits the search to the columns from that x to the right edge; for example, 150 checks
// only the rightmost 50 columns of a 200-wide label.
bool HasPixel(const QImage& image, const std::function<bool(QColor)>& test, int fromX = 0)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = fromX; x < image.width(); ++x) {
            if (test(image.pixelColor(x, y)))
                return true;
        }
    }
    return false;
}

bool IsRed(QColor color)
{
    // The bands are loose so anti-aliased glyph pixels still count; (200, 40, 40) is red, (30, 30,
    // 30) is dark, and mid-tone edge pixels match neither.
    return color.red() > 150 && color.green() < 100 && color.blue() < 100;
}

bool IsDark(QColor color)
{
    return color.red() < 100 && color.green() < 100 && color.blue() < 100;
}

std::unique_ptr<Mylabel> Label(const QString& text, int pointSize)
{
    auto label = std::make_unique<Mylabel>(text, pointSize, nullptr);
    // A fixed 200×40 size makes every painted image the same size, so two labels' images can be
    // compared with ==.
    label->setFixedSize(200, 40);
    return label;
}

TEST(MylabelTest, EveryPressIsAClick)
{
    const auto label = Label("Change photo", 9);
    int clicks = 0;
    QObject::connect(label.get(), &Mylabel::clicked, [&clicks] { ++clicks; });
    // Left, right and middle presses each count, so the signal does not filter by button.
    QTest::mousePress(label.get(), Qt::LeftButton);
    QTest::mousePress(label.get(), Qt::RightButton);
    QTest::mousePress(label.get(), Qt::MiddleButton);
    EXPECT_EQ(clicks, 3);
}

TEST(MylabelTest, TurnsRedWithAPointingHandUnderTheMouse)
{
    const auto label = Label("Change photo", 12);
    const QImage idle = Painted(*label);
    EXPECT_TRUE(HasPixel(idle, IsDark));
    EXPECT_FALSE(HasPixel(idle, IsRed));

    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(label.get(), &enter);
    const QImage hovered = Painted(*label);
    EXPECT_TRUE(HasPixel(hovered, IsRed));
    EXPECT_FALSE(HasPixel(hovered, IsDark));
    EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(label.get(), &leave);
    // Leaving must restore the idle painting pixel for pixel, not just remove the red.
    EXPECT_EQ(Painted(*label), idle);
}

TEST(MylabelTest, TextSitsAtTheRightAndASizeOfZeroOrLessPaintsAtFivePoints)
{
    const auto five = Label("Abc", 5);
    const QImage atFive = Painted(*five);
    // The left 150 columns must hold no dark pixel, while the right 50 must hold some, so the text
    // is right-aligned.
    EXPECT_FALSE(HasPixel(atFive.copy(0, 0, 150, 40), IsDark));
    EXPECT_TRUE(HasPixel(atFive, IsDark, 150));
    // Sizes 0 and -3 must paint exactly like size 5; size 12 must differ, which shows the point
    // size really takes effect.
    for (int size : {0, -3}) {
        const auto label = Label("Abc", size);
        EXPECT_EQ(Painted(*label), atFive) << size;
    }
    const auto twelve = Label("Abc", 12);
    EXPECT_NE(Painted(*twelve), atFive);
}

// ---- FlowLayout --------------------------------------------------------------

// A widget of a fixed size inside a container laid out by a flow layout.
class FlowFixture : public ::testing::Test {
protected:
    FlowLayout* Layout(int margin, int spacing)
    {
        // The one spacing is passed as both the horizontal and the vertical spacing; the layout is
        // owned by container.
        layout = new FlowLayout(&container, margin, spacing, spacing);
        return layout;
    }
    QWidget* Add(int width, int height = 30)
    {
        // Parented to container, so the widget is deleted with the fixture.
        auto* widget = new QWidget(&container);
        widget->setFixedSize(width, height);
        layout->addWidget(widget);
        return widget;
    }

    QWidget container;
    FlowLayout* layout = nullptr;
};

TEST_F(FlowFixture, ItemsWrapOntoANewLineAtTheRightEdge)
{
    Layout(0, 10);
    QWidget* first = Add(100);
    QWidget* second = Add(100);
    QWidget* third = Add(100, 20);
    // With width 250 and spacing 10, first takes x 0–99 and second takes 110–209. Third would need
    // 220–319, past 249, so it wraps to y 30 + 10 = 40. That makes heightForWidth(250) 40 + 20 =
    // 60, while at 400 all three fit on one 30-high line.
    layout->setGeometry(QRect(0, 0, 250, 200));
    EXPECT_EQ(first->geometry(), QRect(0, 0, 100, 30));
    EXPECT_EQ(second->geometry(), QRect(110, 0, 100, 30));
    EXPECT_EQ(third->geometry(), QRect(0, 40, 100, 20));
    EXPECT_EQ(layout->heightForWidth(250), 60);
    EXPECT_EQ(layout->heightForWidth(400), 30);
}

TEST_F(FlowFixture, MarginsMoveTheAreaAndAWideItemKeepsItsWidthOnItsOwnLine)
{
    Layout(7, 10);
    QWidget* wide = Add(300);
    QWidget* next = Add(100);
    QWidget* last = Add(100);
    // Margin 7 puts the area's corner at (27, 17). The 300-wide item overflows but keeps its width
    // on its own line, and the next line starts at 17 + 30 + 10 = 57.
    layout->setGeometry(QRect(20, 10, 250, 100));
    EXPECT_EQ(wide->geometry(), QRect(27, 17, 300, 30));
    EXPECT_EQ(next->geometry(), QRect(27, 57, 100, 30));
    // The right edge is 20 + 249 - 7 = 262: 137 + 99 fits.
    EXPECT_EQ(last->geometry(), QRect(137, 57, 100, 30));
}

TEST_F(FlowFixture, HeightForWidthMeasuresWithoutPlacing)
{
    Layout(5, 10);
    QWidget* first = Add(100);
    QWidget* second = Add(100);
    // The widgets are parked far away first, so any move made by heightForWidth would show.
    first->setGeometry(400, 400, 100, 30);
    second->setGeometry(400, 400, 100, 30);
    const int height = layout->heightForWidth(150);
    EXPECT_EQ(first->geometry(), QRect(400, 400, 100, 30));
    EXPECT_EQ(second->geometry(), QRect(400, 400, 100, 30));
    // Two lines of 30 with a gap of 10, and the margins.
    EXPECT_EQ(height, 5 + 30 + 10 + 30 + 5);
    layout->setGeometry(QRect(0, 0, 150, 300));
    // bottom() is inclusive: second sits at y 45 with bottom 74, and 74 + 1 + 5 = 80 matches the
    // measured height.
    EXPECT_EQ(second->geometry().bottom() + 1 + 5, height);
}

TEST(FlowLayoutTest, AnEmptyLayoutIsItsMargins)
{
    FlowLayout layout(6, 2, 2);
    EXPECT_EQ(layout.count(), 0);
    // With no items, heightForWidth is the two 6-pixel margins, 12.
    EXPECT_EQ(layout.heightForWidth(300), 12);
    EXPECT_EQ(layout.minimumSize(), QSize(11, 11));
    EXPECT_EQ(layout.sizeHint(), layout.minimumSize());
    EXPECT_EQ(layout.expandingDirections(), Qt::Orientations());
    EXPECT_TRUE(layout.hasHeightForWidth());
}

TEST_F(FlowFixture, MinimumSizeIsTheLargestItemMinimumWithTheMargins)
{
    Layout(4, 0);
    Add(100, 20);
    Add(60, 45);
    // The sizes are maxima, not sums: 108 = widest minimum 100 + 2×4, and 53 = tallest 45 + 2×4.
    EXPECT_EQ(layout->minimumSize(), QSize(108, 53));
}

TEST_F(FlowFixture, IndexesOutsideTheItemsGiveNothing)
{
    Layout(0, 0);
    QWidget* widget = Add(10);
    // Out-of-range indexes on either side give null and remove nothing, as the unchanged count
    // shows.
    EXPECT_EQ(layout->itemAt(-1), nullptr);
    EXPECT_EQ(layout->itemAt(1), nullptr);
    EXPECT_EQ(layout->takeAt(1), nullptr);
    EXPECT_EQ(layout->takeAt(-1), nullptr);
    EXPECT_EQ(layout->count(), 1);
    // takeAt hands the item to the caller; the unique_ptr deletes the layout item, while the
    // widget stays with container.
    std::unique_ptr<QLayoutItem> taken(layout->takeAt(0));
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->widget(), widget);
    EXPECT_EQ(layout->count(), 0);
}

TEST(FlowLayoutTest, NegativeSpacingsComeFromTheParent)
{
    QWidget parent;
    // -1 spacings are resolved from the parent widget's style metrics.
    FlowLayout own(&parent, -1, -1, -1);
    EXPECT_EQ(own.HorizontalSpacing(), parent.style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, &parent));
    EXPECT_EQ(own.VerticalSpacing(), parent.style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing, nullptr, &parent));

    QWidget outer;
    auto* column = new QVBoxLayout(&outer);
    column->setSpacing(13);
    // A layout with no parent widget, nested in a QVBoxLayout, takes its spacing from that outer
    // layout: 13.
    auto* nested = new FlowLayout(-1, -1, -1);
    column->addLayout(nested);
    EXPECT_EQ(nested->HorizontalSpacing(), 13);
    EXPECT_EQ(nested->VerticalSpacing(), 13);

    // With no parent at all, -1 stays -1, while an explicit 4 is kept as given.
    FlowLayout alone(0, -1, 4);
    EXPECT_EQ(alone.HorizontalSpacing(), -1);
    EXPECT_EQ(alone.VerticalSpacing(), 4);
}

// A global counter, reset at the start of the test that reads it.
int deletedItems = 0;

struct CountedItem : QSpacerItem {
    CountedItem()
        : QSpacerItem(10, 10)
    {
    }
    ~CountedItem() override { ++deletedItems; }
};

TEST(FlowLayoutTest, TheLayoutDeletesItsItems)
{
    deletedItems = 0;
    {
        FlowLayout layout(0, 0, 0);
        for (int i = 0; i < 3; ++i)
            layout.addItem(new CountedItem);
        EXPECT_EQ(layout.count(), 3);
    }
    // Leaving the scope destroys the layout, which must delete all three items it was given.
    EXPECT_EQ(deletedItems, 3);
}

}  // namespace
