/*
 * Moves a visit card between the form's widgets and a PatientVisit record, and checks the typed
 * height and weight before a save. Collect reads each widget into the record, and Show writes a
 * record back into the widgets. CheckMeasures leaves the range rules to HeightWeightProblem and
 * only shows the message it returns. The owning dialog must set every widget pointer before any of
 * these run, since each is used without a null check.
 */
#include "patients/VisitForm.h"

#include "app/UserPrompts.h"
#include "patients/FormFields.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QTextEdit>

void VisitFormFields::Collect(PatientVisit& visit) const
{
    visit.ID = visitId->text();
    // Base-10 toInt needs the whole text to be a number, so a decimal such as "170.5" also stores
    // 0, not 170.
    visit.HEIGHT = height->text().toInt(nullptr, 10);
    visit.WEIGHT = weight->text().toInt(nullptr, 10);
    // The combo's index is stored, not its text, so reordering the combo's items changes what
    // every stored number means.
    visit.VISIT_CAUSE = reason->currentIndex();
    // QButtonGroup gives -1 when no button is checked, and that -1 is stored as it is.
    visit.SMOKING = smoke->checkedId();
    visit.DISEASE = symptoms->toPlainText();
    visit.RISK = risks->toPlainText();
    visit.PRESCRIPTION = prescriptions->toPlainText();
    visit.LUNG_DISEASE = lungDiseases->toPlainText();
    visit.OTHER_DISEASE = otherDiseases->toPlainText();
    visit.NOTE = notes->toPlainText();
    visit.DEPARTMENT = department->text();
    visit.BED = bed->text();
}

bool VisitFormFields::CheckMeasures(const MeasureTexts& texts) const
{
    const QString problem = HeightWeightProblem(height->text(), weight->text(), texts);
    if (problem.isEmpty())
        return true;
    ShowMessage(problem);
    return false;
}

void VisitFormFields::Show(const PatientVisit& visit) const
{
    // Without this, a card whose height was read as 0 would reopen showing "0", and CheckMeasures
    // would reject that as out of range.
    const auto measure = [](int value) { return value == 0 ? QString() : QString::number(value); };
    visitId->setText(visit.ID);
    height->setText(measure(visit.HEIGHT));
    weight->setText(measure(visit.WEIGHT));
    reason->setCurrentIndex(visit.VISIT_CAUSE);
    CheckGroupButton(smoke, visit.SMOKING);
    symptoms->setPlainText(visit.DISEASE);
    risks->setPlainText(visit.RISK);
    prescriptions->setPlainText(visit.PRESCRIPTION);
    lungDiseases->setPlainText(visit.LUNG_DISEASE);
    otherDiseases->setPlainText(visit.OTHER_DISEASE);
    notes->setPlainText(visit.NOTE);
    department->setText(visit.DEPARTMENT);
    bed->setText(visit.BED);
}
