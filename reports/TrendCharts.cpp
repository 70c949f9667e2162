/*
 * Draws the trend charts on screen. Each TrendWidget paints one parameter into its own pixmap
 * whenever its tests change or the mouse moves onto a point; its paint event only copies that
 * pixmap. MyTrendWidget holds one chart per parameter number in a flow layout and passes the same
 * tests and patient to all of them. trendBoxWidget offers parameter check boxes and sends the
 * texts of the checked ones.
 */
#include "reports/TrendCharts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDebug>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "app/FlowLayout.h"

namespace {

constexpr int ChartWidth = 400;
constexpr int ChartHeight = 200;
// The dots per inch given to the chart layout, for drawing on the screen.
constexpr int ScreenResolution = 96;

}  // namespace

TrendWidget::TrendWidget(const int& number, QWidget* parent)
    : QWidget(parent)
    , pixmap(ChartWidth, ChartHeight)
    , trendDraw(new TrendDraw(this))
    , parameterNumber(number)
{
    setAttribute(Qt::WA_MouseTracking);
    setFixedSize(ChartWidth, ChartHeight);
    pixmap.fill(Qt::white);
    layout.resolution = ScreenResolution;
}

void TrendWidget::GetDrawInfo(QStringList names, bool /*show*/)
{
    drawNames = names;
    Redraw();
    update();
}

void TrendWidget::SetData(QVector<XML_INFO> newTests, PATIENT_INFO newPatient)
{
    tests = newTests;
    patient = newPatient;
    Redraw();
    update();
}

void TrendWidget::Redraw()
{
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    layout.rect = QRectF(0, 0, width(), height());
    trendDraw->DrawAxes(&painter, layout);
    // DrawTrend returns the hit box of each drawn point; mouseMoveEvent tests the cursor against
    // these boxes.
    squares = trendDraw->DrawTrend(&painter, parameterNumber, tests, selected);
}

void TrendWidget::mousePressEvent(QMouseEvent* /*event*/)
{
}

void TrendWidget::mouseMoveEvent(QMouseEvent* event)
{
    // Mouse tracking is on, so this runs without a pressed button. The first box under the cursor
    // becomes selected and the chart is redrawn; moving off every box keeps the last selection.
    const QPoint position(qRound(event->localPos().x()), qRound(event->localPos().y()));
    for (int i = 0; i < squares.size(); ++i) {
        if (squares.at(i).contains(position)) {
            selected = i;
            Redraw();
            update();
            return;
        }
    }
}

void TrendWidget::wheelEvent(QWheelEvent* /*event*/)
{
}

void TrendWidget::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.drawPixmap(QRect(0, 0, width(), height()), pixmap);
}

void TrendWidget::resizeEvent(QResizeEvent* /*event*/)
{
    // With no tests there is nothing to redraw.
    if (tests.isEmpty())
        return;
    Redraw();
    update();
}

MyTrendWidget::MyTrendWidget(QWidget* parent)
    : QWidget(parent)
{
    auto* flow = new FlowLayout(-1, -1, -1);
    for (int number = 1; number <= TrendParameterCount; ++number) {
        auto* chart = new TrendWidget(number, this);
        flow->addWidget(chart);
        // Every chart listens to the one SendData signal, so a single SetData reaches each of
        // them.
        connect(this, &MyTrendWidget::SendData, chart, &TrendWidget::SetData);
    }
    setLayout(flow);
}

void MyTrendWidget::SetData(QVector<XML_INFO> tests, PATIENT_INFO patient)
{
    emit SendData(tests, patient);
}

trendBoxWidget::trendBoxWidget(QWidget* parent)
    : QWidget(parent)
    , group(new QButtonGroup(this))
{
    static const char* const names[] = {"FVC", "FEV1", "FEV1/FVC", "PEF", "FEF25", "FEF50", "FEF75", "FEF2575"};
    static const char* const objectNames[] = {"FVC(L)",     "FEV1(L)",    "FEV1/FVC(%)", "PEF(L/s)",
                                              "FEF25(L/s)", "FEF50(L/s)", "FEF75(L/s)",  "FEF2575(L/s)"};
    group->setExclusive(false);
    auto* column = new QVBoxLayout;
    for (int i = 0; i < 8; ++i) {
        auto* box = new QCheckBox(QStringLiteral("%1[--]").arg(QLatin1String(names[i])), this);
        box->setObjectName(QLatin1String(objectNames[i]));
        // Checked before joining the group and before the connection is made, so no toggle signal
        // goes out for the starting state.
        box->setChecked(i == 0);
        group->addButton(box, i);
        column->addWidget(box);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(column);
    // This box is outside the group, so toggling it does not call SetData.
    layout->addWidget(new QCheckBox(tr("Show predict"), this));
    connect(group, QOverload<QAbstractButton*, bool>::of(&QButtonGroup::buttonToggled), this,
            &trendBoxWidget::SetData);
}

void trendBoxWidget::SetData(QAbstractButton* /*button*/, bool /*checked*/)
{
    QStringList names;
    for (QAbstractButton* box : group->buttons()) {
        if (!box->isChecked())
            continue;
        qDebug().noquote() << box->objectName();
        // Sends the displayed texts, such as "FVC[--]", not the object names logged above.
        names.append(box->text());
    }
    emit SendDrawInfo(names, true);
}
