#include "patients/CaseManagerWidget.h"

CaseManagerWidget::CaseManagerWidget(QWidget* parent)
    : QWidget(parent)
{
}

void CaseManagerWidget::AddNewCase(QString /*baseId*/)
{
}

void CaseManagerWidget::LanguageChanged()
{
    emit SendLanguageChanged();
}

void CaseManagerWidget::Update(bool writePrintValues)
{
    emit Updating(writePrintValues);
}
