#include "patients/CaseManagerWidget.h"

#include "patients/ManageWidget.h"

#include <QHBoxLayout>

CaseManagerWidget::CaseManagerWidget(QWidget* parent)
    : QWidget(parent)
{
    patientList = new ManageWidget(true, nullptr);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(patientList);

    connect(patientList, &ManageWidget::SendSelectCase, this, &CaseManagerWidget::SendSelectCase);
    connect(this, &CaseManagerWidget::SendUpdatePatientList, patientList,
            qOverload<QString>(&ManageWidget::UpdatePatientList));
    connect(this, &CaseManagerWidget::SendLanguageChanged, patientList, &ManageWidget::LanguageChanged);
}

void CaseManagerWidget::AddNewCase(QString baseId)
{
    emit SendUpdatePatientList(baseId);
}

void CaseManagerWidget::LanguageChanged()
{
    emit SendLanguageChanged();
}

void CaseManagerWidget::Update(bool writePrintValues)
{
    emit Updating(writePrintValues);
}
