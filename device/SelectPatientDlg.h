#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include "app/PatientDatabase.h"

class ManageWidget;
class QLabel;
class QPushButton;
struct Distribution;
struct RecordAssignment;

// Attaches downloaded tests to a patient chosen in the patient list: on "OK"
// every test of the given device record numbers (all kinds, before and after
// medication) moves from the staging folder into the patient's case folders.
// The moves run on the program's writer of downloaded tests, after the tests
// it is still writing; meanwhile the window says so and takes no other
// choice, and a close waits for them: once they ended, each failure is named
// and the window closes.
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

protected:
    // Held while the tests move, and with it a close.
    void reject() override;

private:
    // Widens the dialog, within its screen, until the list's rows show whole.
    void ShowWholeRows(const ManageWidget& patients);
    void ShowMoving();
    // The moves ended: shows what they came to, reports the records that
    // moved and closes.
    void ShowDistribution(const Distribution& done);
    // Shows each path of the record that failed, or names the record when it
    // had no test to move.
    void ShowFailures(const RecordAssignment& record);

    ManageWidget* list = nullptr;
    QPushButton* okButton = nullptr;
    QLabel* statusLabel = nullptr;
    PATIENT_INFO patient;
    QList<QString> recordNumbers;
    bool moving = false;
};
