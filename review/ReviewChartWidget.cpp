/*
 * Shows one chart kind's curves for the visit in focus. LoadCase points the view at that visit's
 * before-medication folder. Curve edits emit FinishUpdate, and the "More" link runs the kind's
 * result window before emitting it. The three subclasses only fix the kind.
 */
#include "review/ReviewChartWidget.h"

#include "app/CaseInfo.h"
#include "curves/DrawWidget.h"
#include "review/ResultKinds.h"
#include "review/ResultManage.h"

#include <QVBoxLayout>

namespace {

constexpr int ViewHeight = 300;
constexpr int LinkBefore = 1;

}  // namespace

ReviewChartWidget::ReviewChartWidget(TableKind tableKind, QWidget* parent)
    : QWidget(parent)
    , kind(*FindResultKind(tableKind))
    , view(new DrawWidget(this))
{
    view->SetDrawType(kind.chartType, 1, LinkBefore);
    view->setFixedHeight(ViewHeight);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view);
    layout->addStretch();
    for (auto changed : {&DrawWidget::Delete, &DrawWidget::Ignore, &DrawWidget::SetBest})
        connect(view, changed, this, &ReviewChartWidget::Update);
    connect(view, &DrawWidget::ClickedDetail, this, &ReviewChartWidget::DetailPre);
}

void ReviewChartWidget::LoadCase()
{
    CASE_INFO visit;
    GetCurrentCase(visit);
    // These kinds have a single view, so only the before-medication folder is shown.
    view->SetFilePath(ResultFolder(kind, visit.baseId, visit.visitDate, MedicationBefore));
}

void ReviewChartWidget::LanguageChanged()
{
    view->update();
}

void ReviewChartWidget::Update()
{
    emit FinishUpdate();
}

void ReviewChartWidget::DetailPre()
{
    // RunResultWindow gives the focus back to the visit it started with, so FinishUpdate reloads
    // the same visit.
    RunResultWindow(kind.kind);
    emit FinishUpdate();
}

ReviewVCWidget::ReviewVCWidget(QWidget* parent)
    : ReviewChartWidget(KindVc, parent)
{
}

ReviewMVVWidget::ReviewMVVWidget(QWidget* parent)
    : ReviewChartWidget(KindMvv, parent)
{
}

ReviewMVWidget::ReviewMVWidget(QWidget* parent)
    : ReviewChartWidget(KindMv, parent)
{
}
