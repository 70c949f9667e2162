#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include "app/PatientDatabase.h"

class ManageWidget;

// Attaches downloaded forced tests to a patient chosen in the patient list:
// on "OK" the tests of the given device record numbers, before and after
// medication, move from the staging folder into the patient's case folders.
class SelectPatientDlg : public QDialog
{
    Q_OBJECT

public:
    SelectPatientDlg(QList<QString> recordNumbers, QWidget* parent);

signals:
    // Every test moved.
    void SendSaveFinshed();

public slots:
    void GetSelectCase(PATIENT_INFO patient);
    void SaveSelectCase();

private:
    bool MoveDeviceFiles(const QString& kind, const QString& phase);

    PATIENT_INFO patient;
    QList<QString> recordNumbers;
};
