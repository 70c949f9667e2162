// The colour legend's pixels.
#include "app/CaseInfo.h"
#include "curves/ColorWidget.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

QImage Legend(int width)
{
    ColorWidget legend;
    legend.resize(width, 35);
    return legend.grab().toImage();
}

// The colour a box of c shows over the background.
QColor Over(const QColor& c, const QColor& background)
{
    const double a = c.alphaF();
    return QColor(qRound(c.red() * a + background.red() * (1 - a)), qRound(c.green() * a + background.green() * (1 - a)),
                  qRound(c.blue() * a + background.blue() * (1 - a)));
}

bool Near(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 && qAbs(a.blue() - b.blue()) <= 2;
}

// Whether any pixel of the columns from..to is much darker than the background.
bool HasText(const QImage& image, int from, int to, const QColor& background)
{
    for (int x = from; x <= to && x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < qGray(background.rgb()) - 80)
                return true;
    return false;
}

TEST(ColorWidget, SizeLimits)
{
    ColorWidget legend;
    EXPECT_EQ(legend.minimumHeight(), 35);
    EXPECT_EQ(legend.maximumHeight(), 35);
    EXPECT_EQ(legend.minimumWidth(), 100);
}

TEST(ColorWidget, BoxesAtEightHundredPixels)
{
    const QImage image = Legend(800);
    ASSERT_EQ(image.size(), QSize(800, 35));
    const QColor background = image.pixelColor(799, 0);
    for (int i = 0; i < 8; ++i) {
        const int left = 109 + 33 * i;
        for (const QPoint& p : {QPoint(left, 11), QPoint(left + 24, 21), QPoint(left + 12, 16)})
            EXPECT_TRUE(Near(image.pixelColor(p), CurveColors[i])) << "box " << i << " at " << p.x() << "," << p.y();
        EXPECT_FALSE(Near(image.pixelColor(left - 1, 16), CurveColors[i])) << i;
        EXPECT_FALSE(Near(image.pixelColor(left + 25, 16), CurveColors[i])) << i;
        EXPECT_FALSE(Near(image.pixelColor(left + 12, 10), CurveColors[i])) << i;
        EXPECT_FALSE(Near(image.pixelColor(left + 12, 22), CurveColors[i])) << i;
    }
    const QColor ignored = Over(CurveColors[8], background);
    EXPECT_TRUE(Near(image.pixelColor(473, 11), ignored));
    EXPECT_TRUE(Near(image.pixelColor(497, 21), ignored));
    EXPECT_FALSE(Near(image.pixelColor(472, 16), ignored));
    EXPECT_FALSE(Near(image.pixelColor(498, 16), ignored));

    EXPECT_TRUE(HasText(image, 50, 99, background));    // "Best", right-aligned in its box
    EXPECT_FALSE(HasText(image, 0, 20, background));
    EXPECT_TRUE(HasText(image, 374, 400, background));  // "Worst", from the box's left edge
    EXPECT_FALSE(HasText(image, 366, 373, background));
    EXPECT_TRUE(HasText(image, 507, 530, background));  // "Ignore"
    EXPECT_FALSE(HasText(image, 499, 506, background));
}

TEST(ColorWidget, ANarrowLegendShowsWorstWhole)
{
    const QImage image = Legend(250);
    const QColor background = image.pixelColor(249, 0);
    // The word lies between the last ranking box and the box of ignored curves.
    const int lastBox = [&] {
        int x = image.width() - 1;
        while (x > 0 && !Near(image.pixelColor(x, 16), CurveColors[7]))
            --x;
        return x;
    }();
    const QColor ignored = Over(CurveColors[8], background);
    // The box, not a grey edge of a letter: three columns of it, top to bottom.
    const auto boxAt = [&](int x) {
        for (int dx = 0; dx < 3; ++dx)
            for (int y : {11, 16, 21})
                if (!Near(image.pixelColor(x + dx, y), ignored))
                    return false;
        return true;
    };
    int ignoreBox = lastBox + 1;
    while (ignoreBox + 2 < image.width() && !boxAt(ignoreBox))
        ++ignoreBox;
    int first = -1;
    int last = -1;
    for (int x = lastBox + 1; x < ignoreBox; ++x) {
        if (HasText(image, x, x, background)) {
            first = first < 0 ? x : first;
            last = x;
        }
    }
    QFont font;
    font.setPointSize(10);
    ASSERT_GE(first, 0);
    EXPECT_GE(last - first + 1, QFontMetrics(font).tightBoundingRect("Worst").width() - 3);
}

TEST(ColorWidget, SmallestWidthKeepsThreePixelBoxesFourApart)
{
    const QImage image = Legend(100);
    for (int i = 0; i < 8; ++i) {
        const int left = 21 + 4 * i;  // w8 = 12: (12 - 1) + 10 + i x 4
        EXPECT_TRUE(Near(image.pixelColor(left, 16), CurveColors[i])) << i;
        EXPECT_TRUE(Near(image.pixelColor(left + 2, 16), CurveColors[i])) << i;
        EXPECT_FALSE(Near(image.pixelColor(left + 3, 16), CurveColors[i])) << i;
    }
    EXPECT_FALSE(Near(image.pixelColor(20, 16), CurveColors[0]));
}

} // namespace

// At its whole-text width the legend's first and last columns are clear of
// "Best" and "Ignore"; narrower, the words run off its edges.
TEST(ColorWidget, WholeTextWidthKeepsBestAndIgnoreInside)
{
    const int whole = ColorWidget().WholeTextWidth();
    EXPECT_GT(whole, 100);
    const auto cut = [](int width) {
        const QImage image = Legend(width);
        const QColor background = image.pixelColor(width / 2, 0);
        return HasText(image, 0, 0, background) || HasText(image, width - 1, width - 1, background);
    };
    EXPECT_FALSE(cut(whole));
    EXPECT_TRUE(cut(whole - 40));
}
