// Pictures of the parameter table of a full visit, as the case page and the
// FVC result window show it.

#include "TableProbe.h"
#include "VisitFixture.h"

#include "tests/support/Screens.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

class ParamListPictureTest : public ::testing::Test {
protected:
    // Each test starts from the test case, no stored settings and the full visit, so the pictures
    // do not depend on earlier tests.
    void SetUp() override
    {
        CurrentCase = TestCase();
        RemoveSettings();
        AddFullVisit(visit);
    }

    // Builds, sizes and shows the table, then saves its screen under name. A failed save is
    // reported but still returns a null image, which the callers assert on.
    QImage picture(quint16 kinds, quint32 flags, qint16 medication, const QSize& size, const QString& name)
    {
        list.SetTableInfo(TableInfo(kinds, visit.folder(), flags, medication), false);
        list.resize(size);
        list.show();
        const QString path = SaveScreen(&list, name);
        EXPECT_FALSE(path.isEmpty());
        return QImage(path);
    }

    VisitFixture visit;
    ParamList list;
    TableProbe probe{list};
};

// Pixels of the colour in the image.
int CountColour(const QImage& image, const QColor& colour)
{
    // Only the RGB part is compared, since QColor::rgb() is opaque, so alpha in the picture does
    // not matter; every pixel is visited.
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += QColor(image.pixel(x, y)).rgb() == colour.rgb() ? 1 : 0;
    }
    return count;
}

TEST_F(ParamListPictureTest, CasePageTableOfAFullVisit)
{
    const QImage image = picture(15, FlagsCasePage, 0, QSize(760, 380), "param_table_case_page");
    ASSERT_FALSE(image.isNull());
    // 17 rows: the eight default FVC rows and nine of the other kinds.
    EXPECT_EQ(probe.visibleRowNames().size(), 17);
    // Every row fits: the last one ends inside the picture.
    const QRect last = probe.table()->visualRect(probe.model()->index(16, 0));
    // The row's rectangle is in viewport coordinates, so it is mapped into the list before being
    // compared with the image height.
    EXPECT_LE(probe.table()->viewport()->mapTo(&list, last.bottomLeft()).y(), image.height());
}

TEST_F(ParamListPictureTest, FvcResultTablesBeforeAndAfterMedication)
{
    const QImage before = picture(1, FlagsResultBefore, 16, QSize(640, 210), "param_table_fvc_before");
    ASSERT_FALSE(before.isNull());
    // More than 50 pixels in the first curve colour stands for the bar of the top-ranked trial.
    EXPECT_GT(CountColour(before, CurveColors.at(0)), 50) << "the best trial's bar";
    const QImage after = picture(1, FlagsResultAfter, 32, QSize(940, 210), "param_table_fvc_after");
    ASSERT_FALSE(after.isNull());
    EXPECT_GT(CountColour(after, CurveColors.at(0)), 50);
}

}  // namespace
