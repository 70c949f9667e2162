#include "curves/ChartFrame.h"

#include "app/ReportFont.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>

namespace {

// A length in font pixels, num/den of fp.
struct Fraction {
    int num;
    int den;
};

// The label step by the scale: atHigh when scale >= high, between when
// low < scale < high, atLow when scale <= low.
struct StepRule {
    double high;
    double low;
    int atHigh;
    int between;
    int atLow;

    int of(double scale) const { return scale >= high ? atHigh : (scale > low ? between : atLow); }
};

StepRule Always(int step)
{
    return {0, 0, step, step, step};
}

enum class WidthRule { RightMargin, AreaLess4Fp, FiveSecondBlocks };
enum class OriginAt { BottomLeft, TopLeft, Centre, LeftMiddle };
// Where y grid lines may lie: strictly inside the plot; below its top; below
// the top on the upward pass and above the bottom on the downward pass.
enum class GridRange { Inside, BelowTop, PassEdge };
enum class ZeroLine { Inside, None, Always };

// What one frame painter does. PatternRule() is the FVC flow-volume review
// frame; the others change what differs.
struct FrameRule {
    QColor tint;
    bool wholeFp = true;  // fractions of fp in integer arithmetic
    int leftFp = 4;       // L = area left + leftFp x fp
    WidthRule width = WidthRule::RightMargin;
    Fraction top = {2, 1};      // T = area top + top
    Fraction vMargin = {5, 1};  // height = area height - vMargin
    OriginAt origin = OriginAt::BottomLeft;
    float xPerY = 2.5f;         // xScale / yScale
    const char* yWord = QT_TRANSLATE_NOOP("Draw", "Flow speed");
    const char* yUnit = "L/s";
    const char* xWord = QT_TRANSLATE_NOOP("Draw", "Volume");
    const char* xUnit = "L";

    StepRule yStep = {10, 5, 2, 5, 10};
    int upwardSign = 1;  // label sign of the ticks above the origin
    Fraction yLabelLeft = {3, 1};       // label box from L - left ...
    Fraction yLabelRight = {1, 2};      // ... to L - right,
    Fraction yLabelHalfHeight = {1, 1}; // y -/+ half height
    Qt::Alignment yLabelAlign = Qt::AlignCenter;
    Fraction yMajorFrom = {3, 5};  // tick from L - from to L - to
    Fraction yMinorFrom = {2, 5};
    Fraction yTickTo = {1, 5};
    bool yGridEveryTick = false;
    GridRange yGrid = GridRange::Inside;
    bool yTicksOutside = false;

    StepRule xStep = {20, 10, 1, 5, 10};
    Fraction xLabelTop = {3, 5};  // label box top B + xLabelTop
    bool xTicksOutside = false;
    ZeroLine zeroLine = ZeroLine::Inside;
};

FrameRule PatternRule(const QColor& tint)
{
    FrameRule rule;
    rule.tint = tint;
    return rule;
}

// Volume over time: the curves are drawn with volume growing downward, so
// the labels below the origin are the positive ones.
void UseVolumeTimeAxes(FrameRule& rule)
{
    rule.upwardSign = -1;
    rule.yWord = QT_TRANSLATE_NOOP("Draw", "Volume");
    rule.yUnit = "L";
    rule.xWord = QT_TRANSLATE_NOOP("Draw", "Time");
    rule.xUnit = "s";
}

FrameRule VolumeTimeReviewRule()
{
    FrameRule rule = PatternRule(FvcFrameTint());
    rule.leftFp = 3;
    rule.width = WidthRule::AreaLess4Fp;
    rule.origin = OriginAt::TopLeft;
    rule.xPerY = 2.0f;
    UseVolumeTimeAxes(rule);
    rule.yLabelLeft = {2, 1};
    rule.yLabelRight = {3, 5};
    rule.yLabelHalfHeight = {1, 2};
    rule.yGrid = GridRange::BelowTop;
    rule.zeroLine = ZeroLine::None;
    return rule;
}

// The live charts label every second y tick, grid every tick, draw ticks
// beyond the plot and always the zero line.
void UseLiveYAxis(FrameRule& rule)
{
    rule.yStep = Always(2);
    rule.yGridEveryTick = true;
    rule.yGrid = GridRange::PassEdge;
    rule.yTicksOutside = true;
    rule.zeroLine = ZeroLine::Always;
}

FrameRule FlowVolumeLiveRule()
{
    FrameRule rule = PatternRule(FvcFrameTint());
    rule.wholeFp = false;
    rule.origin = OriginAt::Centre;
    UseLiveYAxis(rule);
    rule.yLabelRight = {1, 1};
    rule.yLabelHalfHeight = {1, 2};
    rule.yLabelAlign = Qt::AlignRight | Qt::AlignVCenter;
    rule.yMajorFrom = {1, 2};
    rule.yMinorFrom = {1, 3};
    rule.yTickTo = {1, 6};
    rule.xStep = Always(1);
    return rule;
}

FrameRule VolumeTimeLiveRule()
{
    FrameRule rule = PatternRule(FvcFrameTint());
    rule.leftFp = 3;
    rule.width = WidthRule::FiveSecondBlocks;
    rule.top = {3, 2};
    rule.vMargin = {9, 2};
    rule.origin = OriginAt::LeftMiddle;
    rule.xPerY = 0.5f;
    UseVolumeTimeAxes(rule);
    UseLiveYAxis(rule);
    rule.yLabelLeft = {2, 1};
    rule.yLabelRight = {3, 5};
    rule.yLabelHalfHeight = {1, 2};
    rule.yMajorFrom = {2, 5};
    rule.xStep = Always(5);
    rule.xTicksOutside = true;
    return rule;
}

FrameRule VcRule(const QColor& tint)
{
    FrameRule rule = PatternRule(tint);
    rule.wholeFp = false;
    rule.origin = OriginAt::LeftMiddle;
    rule.xPerY = 0.5f;
    UseVolumeTimeAxes(rule);
    rule.yLabelRight = {1, 1};
    rule.yGrid = GridRange::PassEdge;
    rule.xStep = {10, 5, 5, 10, 50};
    return rule;
}

FrameRule BreathingRule(const QColor& tint)
{
    FrameRule rule = VcRule(tint);
    rule.xPerY = 1.2f;
    rule.xLabelTop = {1, 2};
    return rule;
}

constexpr double ScreenDpi = 96;

bool PositiveFinite(float scale)
{
    return std::isfinite(scale) && scale > 0;
}

// A fraction of fp, in integers when the rule says so.
double FpFraction(const FrameRule& rule, int fp, Fraction f)
{
    return rule.wholeFp ? double(f.num * fp / f.den) : double(f.num) * fp / f.den;
}

// The frame's geometry in area by its rule: plot rectangle, scales and
// origin written to plot; returns the plot rectangle.
QRectF LayOutFrame(const QRect& area, PLOT_INFO& plot, const FrameRule& rule)
{
    const int fp = FontPixelSize(plot);
    const auto frac = [&](Fraction f) { return FpFraction(rule, fp, f); };
    const double L = area.left() + rule.leftFp * fp;
    const double T = area.top() + frac(rule.top);
    const double height = qMax(0.0, area.height() - frac(rule.vMargin));
    plot.yScale = float(std::trunc(height)) / float(plot.divisions) * plot.zoom;
    plot.xScale = rule.xPerY * plot.yScale;
    double width = 0;
    switch (rule.width) {
    case WidthRule::RightMargin: width = area.right() - fp - L; break;
    case WidthRule::AreaLess4Fp: width = area.width() - 4 * fp; break;
    case WidthRule::FiveSecondBlocks:
        if (PositiveFinite(plot.xScale)) {
            const double block = 5.0 * plot.xScale;
            width = block * std::floor((area.width() - 3 * fp) / block);
        }
        break;
    }
    width = qMax(0.0, width);
    plot.plotRect = QRectF(L, T, width, height);
    double x = L;
    double y = T + height;
    switch (rule.origin) {
    case OriginAt::BottomLeft: break;
    case OriginAt::TopLeft: y = T; break;
    case OriginAt::Centre: x = L + width / 2; y = T + height / 2; break;
    case OriginAt::LeftMiddle: y = T + height / 2; break;
    }
    plot.originX = float(x + plot.xOffset);
    plot.originY = float(y + plot.yOffset);
    return plot.plotRect;
}

// Paints one frame by its rule and writes the geometry into the descriptor.
class FramePainter
{
public:
    FramePainter(QPainter* painter, const QRect& area, PLOT_INFO& plot, const FrameRule& rule)
        : p(painter), area(area), plot(plot), rule(rule), fp(FontPixelSize(plot)),
          axisPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin), gridPen(Qt::gray, 1, Qt::DotLine)
    {
    }

    void paint()
    {
        QFont font(QString::fromLatin1(ReportFontFamily));
        font.setPointSize(plot.fontPointSize);
        font.setWeight(QFont::Normal);
        p->setFont(font);
        p->setPen(axisPen);
        p->setClipRect(area, Qt::ReplaceClip);
        p->drawText(area, Qt::AlignHCenter | Qt::AlignTop, plot.title);
        layOut();
        paintPlotRect();
        paintAxisTitles();
        line(L - frac({1, 5}), T, L - frac({1, 5}), B);
        if (PositiveFinite(plot.yScale))
            paintYTicks();
        if (PositiveFinite(plot.xScale))
            paintXTicks();
        paintZeroLine();
        p->setBrush(Qt::NoBrush);
    }

private:
    double frac(Fraction f) const { return FpFraction(rule, fp, f); }

    void line(double x1, double y1, double x2, double y2)
    {
        p->drawLine(int(x1), int(y1), int(x2), int(y2));
    }

    void text(double x1, double y1, double x2, double y2, Qt::Alignment align, const QString& label)
    {
        p->drawText(QRect(QPoint(int(x1), int(y1)), QPoint(int(x2), int(y2))), int(align), label);
    }

    void layOut()
    {
        const QRectF rect = LayOutFrame(area, plot, rule);
        L = rect.left();
        T = rect.top();
        R = L + rect.width();
        B = T + rect.height();
    }

    void paintPlotRect()
    {
        const QRectF rect = plot.plotRect;
        if (plot.onScreen) {
            QLinearGradient first(rect.topLeft(), rect.bottomRight());
            first.setColorAt(0, Qt::white);
            first.setColorAt(0.1, Qt::white);
            first.setColorAt(0.5, rule.tint);
            first.setColorAt(0.9, Qt::white);
            first.setColorAt(1, Qt::white);
            p->setBrush(first);
        }
        p->drawRect(rect);
        p->setBrush(Qt::NoBrush);
        if (plot.onScreen) {
            const QColor paleWhite(255, 255, 255, 200);
            QLinearGradient second(rect.topRight(), rect.bottomLeft());
            second.setColorAt(0, Qt::white);
            second.setColorAt(0.1, paleWhite);
            second.setColorAt(0.5, rule.tint);
            second.setColorAt(0.9, paleWhite);
            second.setColorAt(1, Qt::white);
            p->setBrush(second);
        }
        p->drawRect(rect);
        p->setBrush(Qt::NoBrush);
    }

    static QString Title(const char* word, const char* unit)
    {
        return QStringLiteral("%1(%2)").arg(QCoreApplication::translate("Draw", word), QLatin1String(unit));
    }

    void paintAxisTitles()
    {
        // The y title reads upward from the area's middle, or from lower down
        // where the upper half is too short to hold it.
        const QString yTitle = Title(rule.yWord, rule.yUnit);
        const int middle = area.top() + area.height() / 2;
        const int length = int(std::ceil(QFontMetricsF(p->font(), p->device()).horizontalAdvance(yTitle)));
        const int start = qMin(area.bottom(), qMax(middle, area.top() + length));
        p->rotate(-90);
        p->drawText(QPoint(-start, area.left() + fp), yTitle);
        p->rotate(90);
        text(L, B + fp, R, area.bottom(), Qt::AlignRight | Qt::AlignBottom, Title(rule.xWord, rule.xUnit));
    }

    bool yGridAt(double y, bool upward) const
    {
        switch (rule.yGrid) {
        case GridRange::Inside: return T < y && y < B;
        case GridRange::BelowTop: return y > T;
        case GridRange::PassEdge: return upward ? y > T : y < B;
        }
        return false;
    }

    void yTick(int k, double y, bool upward, int step)
    {
        const bool major = k % step == 0;
        line(L - frac(major ? rule.yMajorFrom : rule.yMinorFrom), y, L - frac(rule.yTickTo), y);
        if (major) {
            const int label = (upward ? rule.upwardSign : -rule.upwardSign) * k;
            const double half = frac(rule.yLabelHalfHeight);
            text(L - frac(rule.yLabelLeft), y - half, L - frac(rule.yLabelRight), y + half, rule.yLabelAlign,
                 QString::number(label));
        }
        if (plot.onScreen && (major || rule.yGridEveryTick) && yGridAt(y, upward)) {
            p->setPen(gridPen);
            line(L, y, R, y);
            p->setPen(axisPen);
        }
    }

    // One pass of ticks from the origin toward low (direction -1) or high
    // (+1), k counting from 0: it runs only when the origin is not beyond its
    // far edge, ends past that edge, and visits the ticks from low - 1 to
    // high + 1, or every tick when outside is set.
    template <typename Visit>
    static void TickPass(double origin, double scale, int direction, double low, double high, bool outside,
                         Visit visit)
    {
        const double first = low - 1;
        const double last = high + 1;
        if (direction < 0 ? origin < first : origin > last)
            return;
        for (int k = 0;; ++k) {
            const double at = origin + direction * k * scale;
            if (direction < 0 ? at < first : at > last)
                break;
            if (outside || (direction < 0 ? at <= last : at >= first))
                visit(k, at);
        }
    }

    // The label steps are chosen by the spacing a tick has on a 96-dpi
    // screen, so that printed labels are as far apart as on the screen.
    double ScreenScale(float scale) const
    {
        return plot.dpi > 0 ? double(scale) * ScreenDpi / plot.dpi : double(scale);
    }

    void paintYTicks()
    {
        const int step = rule.yStep.of(ScreenScale(plot.yScale));
        const bool outside = rule.yTicksOutside;
        TickPass(plot.originY, plot.yScale, -1, T, B, outside, [&](int k, double y) { yTick(k, y, true, step); });
        TickPass(plot.originY, plot.yScale, 1, T, B, outside, [&](int k, double y) { yTick(k, y, false, step); });
    }

    void xTick(int k, int label, double x, int step)
    {
        const bool major = k % step == 0;
        line(x, B, x, B + frac(major ? Fraction{2, 5} : Fraction{1, 5}));
        if (!major)
            return;
        text(x - fp, B + frac(rule.xLabelTop), x + fp, B + 2 * fp, Qt::AlignHCenter | Qt::AlignTop,
             QString::number(label));
        if (plot.onScreen && L < x && x < R) {
            p->setPen(gridPen);
            line(x, B, x, T);
            p->setPen(axisPen);
        }
    }

    void paintXTicks()
    {
        const int step = rule.xStep.of(ScreenScale(plot.xScale));
        const bool outside = rule.xTicksOutside;
        TickPass(plot.originX, plot.xScale, 1, L, R, outside, [&](int k, double x) { xTick(k, k, x, step); });
        TickPass(plot.originX, plot.xScale, -1, L, R, outside, [&](int k, double x) { xTick(k, -k, x, step); });
    }

    void paintZeroLine()
    {
        const double y = plot.originY;
        const bool draw = rule.zeroLine == ZeroLine::Always || (rule.zeroLine == ZeroLine::Inside && T <= y && y <= B);
        if (draw)
            line(L, y, R, y);
    }

    QPainter* p;
    const QRect area;
    PLOT_INFO& plot;
    const FrameRule& rule;
    const int fp;
    const QPen axisPen;
    const QPen gridPen;
    double L = 0;
    double T = 0;
    double R = 0;
    double B = 0;
};

void PaintFrame(QPainter* painter, const QRect& area, PLOT_INFO& plot, const FrameRule& rule)
{
    FramePainter(painter, area, plot, rule).paint();
}

} // namespace

QColor FvcFrameTint()
{
    return QColor(255, 255, 120, 40);
}

QColor VcFrameTint()
{
    return QColor(255, 120, 255, 20);
}

QColor MvvFrameTint()
{
    return QColor(120, 255, 255, 30);
}

QColor MvFrameTint()
{
    return QColor(200, 0, 0, 20);
}

void DrawFrameFlowVolumeReview(QPainter* painter, const QRect& area, PLOT_INFO& plot)
{
    PaintFrame(painter, area, plot, PatternRule(FvcFrameTint()));
}

void DrawFrameVolumeTimeReview(QPainter* painter, const QRect& area, PLOT_INFO& plot)
{
    PaintFrame(painter, area, plot, VolumeTimeReviewRule());
}

void DrawFrameFlowVolumeLive(QPainter* painter, const QRect& area, PLOT_INFO& plot)
{
    PaintFrame(painter, area, plot, FlowVolumeLiveRule());
}

void DrawFrameVolumeTimeLive(QPainter* painter, const QRect& area, PLOT_INFO& plot)
{
    PaintFrame(painter, area, plot, VolumeTimeLiveRule());
}

void DrawFrameVC(QPainter* painter, const QRect& area, PLOT_INFO& plot, const QColor& tint)
{
    PaintFrame(painter, area, plot, VcRule(tint));
}

void DrawFrameBreathing(QPainter* painter, const QRect& area, PLOT_INFO& plot, const QColor& tint)
{
    PaintFrame(painter, area, plot, BreathingRule(tint));
}

namespace {

// The rule of a chart type's frame; false for a type without one.
bool RuleOfChart(int chartType, FrameRule& rule)
{
    switch (chartType) {
    case 1: rule = FlowVolumeLiveRule(); break;
    case 2: rule = VolumeTimeLiveRule(); break;
    case 3: rule = PatternRule(FvcFrameTint()); break;
    case 8: rule = VolumeTimeReviewRule(); break;
    case 4:
    case 5: rule = VcRule(VcFrameTint()); break;
    case 6:
    case 7: rule = BreathingRule(MvvFrameTint()); break;
    case 9:
    case 10: rule = BreathingRule(MvFrameTint()); break;
    default: return false;
    }
    return true;
}

} // namespace

bool DrawChartFrame(int chartType, QPainter* painter, const QRect& area, PLOT_INFO& plot)
{
    FrameRule rule;
    if (!RuleOfChart(chartType, rule))
        return false;
    PaintFrame(painter, area, plot, rule);
    return true;
}

bool ChartFrameGeometry(int chartType, const QRect& area, PLOT_INFO& plot)
{
    FrameRule rule;
    if (!RuleOfChart(chartType, rule))
        return false;
    LayOutFrame(area, plot, rule);
    return true;
}
