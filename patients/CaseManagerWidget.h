#pragma once

#include <QString>
#include <QWidget>

#include "app/PatientDatabase.h"

class ManageWidget;

// The case page: patient list, visit history, parameter table and review panes.
class CaseManagerWidget : public QWidget {
    Q_OBJECT
public:
    explicit CaseManagerWidget(QWidget* parent);

signals:
    // The patient chosen in the page's own list, once its visits are loaded.
    void SendSelectCase(PATIENT_INFO patient);
    // Tells the patient list to reload for a new patient.
    void SendUpdatePatientList(QString baseId);
    // Tells the review panes to re-translate.
    void SendLanguageChanged();
    // As each refresh by Update starts.
    void Updating(bool writePrintValues);

public slots:
    // A patient was added with this id: the list reloads for it.
    void AddNewCase(QString baseId);
    void LanguageChanged();
    // Reloads the case views (the date list too while CaseDataChanged is set,
    // which it clears); writePrintValues makes the parameter table rewrite
    // the visit's report values.
    void Update(bool writePrintValues);

private:
    ManageWidget* patientList = nullptr;
};
