/*
 * Lays out the result window for the one-chart kinds. The chart is beside the top-aligned case
 * box, the parameter table below shares the height with it, and the legend and buttons sit at the
 * bottom. ManageVC, ManageMVV and ManageMV differ only in the kind they pass on. Start runs once
 * the layout is complete.
 */
#include "review/ManageSingleChart.h"

#include "curves/ColorWidget.h"
#include "curves/DrawWidget.h"
#include "review/ParamList.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

ManageSingleChart::ManageSingleChart(TableKind kind, QWidget* parent)
    : ResultManager(*FindResultKind(kind), parent)
{
    QGroupBox* caseBox = NewCaseBox();
    DrawWidget* view = NewView(Kind().chartType);
    view->setMinimumHeight(300);
    auto* legend = new ColorWidget;
    legend->setFixedWidth(400);
    QDialogButtonBox* buttons = NewButtons(true);

    auto* top = new QHBoxLayout;
    // Stretch 5 against the case box's 0: the chart takes all spare width.
    top->addWidget(view, 5);
    top->addWidget(caseBox, 0, Qt::AlignTop);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(legend);
    bottom->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(Table(), 1);
    layout->addLayout(bottom);

    Start();
}

ManageVC::ManageVC(QWidget* parent)
    : ManageSingleChart(KindVc, parent)
{
}

ManageMVV::ManageMVV(QWidget* parent)
    : ManageSingleChart(KindMvv, parent)
{
}

ManageMV::ManageMV(QWidget* parent)
    : ManageSingleChart(KindMv, parent)
{
}
