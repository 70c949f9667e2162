#include "patients/ManageWidget.h"

ManageWidget::ManageWidget(bool /*full*/, QWidget* parent)
    : QWidget(parent)
{
}
