#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include "app/PatientDatabase.h"

class ManageWidget;

// Attaches downloaded tests to a patient chosen in the patient list: on "OK"
// every test of the given device record numbers (all kinds, before and after
// medication) moves from the staging folder into the patient's case folders.
class SelectPatientDlg : public QDialog
{
    Q_OBJECT

public:
    SelectPatientDlg(QList<QString> recordNumbers, QWidget* parent);

signals:
    // After the moves: the record numbers whose every test moved; not
    // emitted when none did.
    void SendSaveFinshed(QList<QString> movedRecords);

public slots:
    void GetSelectCase(PATIENT_INFO patient);
    void SaveSelectCase();

private:
    // Widens the dialog, within its screen, until the list's rows show whole.
    void ShowWholeRows(const ManageWidget& list);
    // Moves every test of the record and shows each path that failed, or
    // names the record when it had no test to move; true when all moved.
    bool MoveDeviceFiles(const QString& recordNumber);

    PATIENT_INFO patient;
    QList<QString> recordNumbers;
};
