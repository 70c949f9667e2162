#pragma once

#include "app/PatientDatabase.h"
#include "patients/VisitRecords.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QTextEdit;

// The fields of a visit card, as the visit card and the patient dialog's
// first visit hold them; the dialogs make and place them.
struct VisitFormFields {
    QLineEdit* visitId = nullptr;
    QLineEdit* height = nullptr;
    QLineEdit* weight = nullptr;
    QComboBox* reason = nullptr;
    QButtonGroup* smoke = nullptr;
    QTextEdit* symptoms = nullptr;
    QTextEdit* risks = nullptr;
    QTextEdit* prescriptions = nullptr;
    QTextEdit* lungDiseases = nullptr;
    QTextEdit* otherDiseases = nullptr;
    QTextEdit* notes = nullptr;
    QLineEdit* department = nullptr;
    QLineEdit* bed = nullptr;

    // Every field but BASE_ID and VISIT_DATE into visit; a height or weight
    // that is no number reads as 0.
    void Collect(PatientVisit& visit) const;
    // True when height and weight are whole numbers from 10 to 300; otherwise
    // shows the fitting text (HeightWeightProblem) and returns false.
    bool CheckMeasures(const MeasureTexts& texts) const;
    // Fills the fields from visit; a height or weight of 0 shows an empty field.
    void Show(const PatientVisit& visit) const;
};
