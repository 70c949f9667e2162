/*
 * Builds the FVC result window on the FVC kind's ResultManager. The case box, the flow-volume view
 * and its legend form the left column. The volume-time view and the grading box sit above the
 * parameter table on the right. The table's SendRepeat and SendQuality signals fill the two
 * read-only text boxes, and each view's ThickLineColor signal recolours the bar of bar characters.
 * Start runs last, once every widget and connection exists.
 */
#include "review/ManageFVC.h"

#include "curves/ColorWidget.h"
#include "curves/DrawWidget.h"
#include "review/ParamList.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Bars that close up into one at 12 % letter spacing.
const QString ColourBarText = QStringLiteral("|||||||||||||||||||||||||");
// The chart type given to NewView for the second view.
constexpr int VolumeTimeChart = 8;
// A flow-volume chart about as tall as wide shows a whole expiration.
constexpr double FlowVolumeHeightPerWidth = 0.75;
constexpr int GradingHeight = 200;

QTextEdit* NewGradingText()
{
    // Read-only: the texts come only from the table's signals.
    auto* text = new QTextEdit;
    text->setReadOnly(true);
    return text;
}

}  // namespace

ManageFVC::ManageFVC(QWidget* parent)
    : ResultManager(*FindResultKind(KindFvc), parent)
{
    QGroupBox* caseBox = NewCaseBox();
    DrawWidget* flowVolume = NewView(Kind().chartType);
    auto* legend = new ColorWidget;
    DrawWidget* volumeTime = NewView(VolumeTimeChart);

    auto* grading = new QGroupBox(tr("Test qulity"));
    grading->setMinimumHeight(GradingHeight);
    repeatBox = NewGradingText();
    qualityBox = NewGradingText();
    colourBar = new QLabel(ColourBarText);
    QFont barFont = colourBar->font();
    // The spacing narrows the bars until they read as one coloured strip.
    barFont.setLetterSpacing(QFont::PercentageSpacing, 12);
    colourBar->setFont(barFont);
    auto* barRow = new QHBoxLayout;
    barRow->addWidget(colourBar);
    barRow->addStretch();
    auto* gradingLayout = new QVBoxLayout(grading);
    gradingLayout->addWidget(new QLabel(tr("Repeat")));
    gradingLayout->addWidget(repeatBox);
    gradingLayout->addLayout(barRow);
    gradingLayout->addWidget(qualityBox);

    QDialogButtonBox* buttons = NewButtons(false);

    auto* left = new QVBoxLayout;
    // Height follows width at 0.75, e.g. 400 pixels wide gives 300 tall.
    flowVolume->SetHeightForWidth(FlowVolumeHeightPerWidth);
    left->addWidget(caseBox);
    left->addWidget(flowVolume);
    left->addWidget(legend);
    left->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(volumeTime, 1);
    // As tall as the chart: the grading texts show whole.
    top->addWidget(grading, 1);
    // The volume-time chart as tall as the table's room.
    auto* right = new QVBoxLayout;
    // The chart row and the table share the right column's height equally, and the buttons take
    // only what they need.
    right->addLayout(top, 1);
    right->addWidget(Table(), 1);
    right->addWidget(buttons);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    // The right column gets twice the left column's width.
    columns->addLayout(right, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);

    for (DrawWidget* view : Views())
        connect(view, &DrawWidget::ThickLineColor, this, &ManageFVC::GetThickLineColor);
    // setText replaces the box's text, so each signal shows only its latest text.
    connect(Table(), &ParamList::SendRepeat, repeatBox, &QTextEdit::setText);
    connect(Table(), &ParamList::SendQuality, qualityBox, &QTextEdit::setText);

    // After the connections, so any text the table sends during start-up already reaches the
    // boxes.
    Start();
}

void ManageFVC::GetThickLineColor(QColor colour)
{
    QPalette palette = colourBar->palette();
    // Set for all colour groups, so the bar keeps the colour while the window is inactive or
    // disabled.
    palette.setBrush(QPalette::All, QPalette::WindowText, QBrush(colour, Qt::SolidPattern));
    colourBar->setPalette(palette);
}
