// The runs a curve is painted in: where they start and end, which samples
// they pass over, and which points simplification leaves.
#include "curves/CurvePainters.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// One run the test expects: its points in plot pixels, and whether the run begins at the plot's
// origin.
struct Run {
    QVector<QPointF> points;
    bool fromOrigin;
};

// One table case: the curve form and origin given to Plot, the samples fed in, and the runs
// expected back, in order.
struct Row {
    const char* name;
    CurveForm form;
    QPointF origin;
    QVector<CURVE_POINT> samples;  // time, volume, flow
    QVector<Run> runs;
};

// A plot of 100 x 100 pixels at 10 pixels a unit.
PLOT_INFO Plot(const QPointF& origin)
{
    // Each test origin is the pixel where the data's zero lies. For flow-volume rows a sample maps
    // to x = originX + volume × 10 and y = originY − flow × 10, so sample {0, 1, 1} with origin
    // (10, 90) lands on (20, 80).
    PLOT_INFO plot;
    plot.plotRect = QRectF(0, 0, 100, 100);
    plot.xScale = 10;
    plot.yScale = 10;
    plot.originX = float(origin.x());
    plot.originY = float(origin.y());
    return plot;
}

// Marks a sample whose volume or flow has no finite value, so it yields no point.
const float NaN = std::numeric_limits<float>::quiet_NaN();

TEST(CurveRuns, RunsAndTheirPoints)
{
    const QPointF flowVolumeOrigin(10, 90);
    // In the row that leaves the plot, volume 20 maps to x = 210, beyond the 100-pixel width. The
    // first run ends on that first outside point and the second starts on the last outside point
    // (310, 80), so each run keeps one point past the edge. For volume-time rows, x grows with
    // time and y grows downward with volume.
    const Row rows[] = {
        {"corners all stay, the run starts at the origin", CurveForm::FlowVolume, flowVolumeOrigin,
         {{0, 1, 1}, {0, 4, 1}, {0, 4, 4}},
         {{{{10, 90}, {20, 80}, {50, 80}, {50, 50}}, true}}},
        {"points on the line are left out, the last stays", CurveForm::FlowVolume, flowVolumeOrigin,
         {{0, 1, 1}, {0, 2, 1}, {0, 3, 1}, {0, 3.01f, 1.01f}},
         {{{{10, 90}, {20, 80}, {40.1, 79.9}}, true}}},
        {"a sample without a finite point is passed over", CurveForm::FlowVolume, flowVolumeOrigin,
         {{0, 1, 1}, {0, NaN, 3}, {0, 4, 1}, {0, 4, NaN}, {0, 4, 4}},
         {{{{10, 90}, {20, 80}, {50, 80}, {50, 50}}, true}}},
        {"leaving the plot and coming back makes two runs", CurveForm::FlowVolume, flowVolumeOrigin,
         {{0, 1, 1}, {0, 20, 1}, {0, 30, 1}, {0, 4, 4}, {0, 4, 5}},
         {{{{10, 90}, {20, 80}, {210, 80}}, true}, {{{310, 80}, {50, 50}, {50, 40}}, false}}},
        {"an origin beyond the plot starts no run", CurveForm::FlowVolume, QPointF(-50, 90),
         {{0, 1, 0}, {0, 7, 1}, {0, 7, 2}},
         {{{{-40, 90}, {20, 80}, {20, 70}}, false}}},
        {"a curve wholly beyond the plot has none", CurveForm::FlowVolume, QPointF(-50, 90),
         {{0, 1, 0}, {0, 2, 5}},
         {}},
        {"no samples, no run", CurveForm::FlowVolume, flowVolumeOrigin, {}, {}},
        {"volume grows downward over time", CurveForm::VolumeTime, QPointF(10, 10),
         {{1, 1, 0}, {4, 3, -1}},
         {{{{10, 10}, {20, 20}, {50, 40}}, true}}},
        {"the expiration keeps only flow above zero", CurveForm::VolumeTimeExpiration, QPointF(10, 10),
         {{1, 1, 2}, {2, 1.5f, 0}, {3, 2, -1}, {4, 3, 1}},
         {{{{10, 10}, {20, 20}, {50, 40}}, true}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row passes the same final argument, 2, and the simplification rows' expectations
        // depend on it.
        const QVector<CurveRun> runs = VisibleCurve(row.form, row.samples, Plot(row.origin), 2);
        // The sizes are checked with ASSERT first so the index loops below never read past either
        // vector.
        ASSERT_EQ(runs.size(), row.runs.size());
        for (int r = 0; r < runs.size(); ++r) {
            EXPECT_EQ(runs[r].fromOrigin, row.runs[r].fromOrigin) << "run " << r;
            ASSERT_EQ(runs[r].points.size(), row.runs[r].points.size()) << "run " << r;
            for (int i = 0; i < runs[r].points.size(); ++i) {
                // The 1e-3 tolerance absorbs float rounding, for example 3.01f scaled by 10 and
                // offset by 10 is not exactly 40.1.
                EXPECT_NEAR(runs[r].points[i].x(), row.runs[r].points[i].x(), 1e-3) << "run " << r << " point " << i;
                EXPECT_NEAR(runs[r].points[i].y(), row.runs[r].points[i].y(), 1e-3) << "run " << r << " point " << i;
            }
        }
    }
}

} // namespace
