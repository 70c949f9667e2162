#pragma once

#include <QString>
#include <QWidget>

#include "app/PatientDatabase.h"

class ManageWidget;
class ParamList;
class QComboBox;
class QGroupBox;
class QLabel;
class ReviewFVCWidget;

// The case page: the patient list, the chosen patient's test dates with the
// parameter table of the chosen date, and the FVC curves of that date before
// or after medication. Choosing a patient or a date decides the case in focus
// (CurrentCase): patient, visit date, age on that date, height and weight.
class CaseManagerWidget : public QWidget {
    Q_OBJECT
public:
    explicit CaseManagerWidget(QWidget* parent);

    ManageWidget* PatientList() const { return patientList; }
    QComboBox* VisitCombo() const { return visitCombo; }
    QGroupBox* VisitBox() const { return visitBox; }
    ParamList* Table() const { return paramList; }
    QComboBox* MedicationCombo() const { return medicationCombo; }
    ReviewFVCWidget* FvcPane() const { return fvcPane; }

signals:
    // Tells the patient list to reload for a new patient.
    void SendUpdatePatientList(QString baseId);
    // The chosen patient, once the case in focus is written; empty for none.
    void SendSelectCase(PATIENT_INFO patient);
    // Tells the patient list, the table and the review pane to re-translate.
    void SendLanguageChanged();
    // The FVC curves to show: 0 before, 1 after medication, 2 both.
    void SendMedicalIndex(int index);
    // As each refresh by Update starts.
    void Updating(bool writePrintValues);

public slots:
    void LanguageChanged();
    // A patient was added with this id: the list reloads for it.
    void AddNewCase(QString baseId);
    // Stores the medication choice and passes it to the FVC pane.
    void ChangeShow(int index);
    // Reloads the case views (the date list too while CaseDataChanged is set,
    // which it clears); writePrintValues makes the parameter table rewrite
    // the visit's report values.
    void Update(bool writePrintValues);
    void Update();
    void ReciveSelectCase(PATIENT_INFO patient);
    // A visit date was chosen: text starts with "yyyy-MM-dd", or is "--".
    void onCurrentIndexChanged(QString text);

private:
    // Writes the visit of the date text into CurrentCase and the box title.
    void ShowVisit(const QString& text);
    // Refills the dates (when refresh is set) without reloading.
    void FillDates(bool refresh);
    // Rebuilds the parameter table and the FVC pane for the date shown.
    void RefreshVisitResults(bool savePrint);
    void SetMedicationTexts();

    ManageWidget* patientList = nullptr;
    PATIENT_INFO patient;
    QString baseId;
    QGroupBox* visitBox = nullptr;
    QLabel* visitLabel = nullptr;
    QComboBox* visitCombo = nullptr;
    ParamList* paramList = nullptr;
    QComboBox* medicationCombo = nullptr;
    ReviewFVCWidget* fvcPane = nullptr;
};
