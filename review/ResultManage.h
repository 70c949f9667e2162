#pragma once

#include <QDialog>

#include "app/PatientDatabase.h"

class ResultManager;

// The maximised result window of one test kind: 1 FVC, 2 VC, 4 MVV or 8 MV
// hold ManageFVC, ManageVC, ManageMVV or ManageMV; any other kind stays empty.
// The manager's "Close" closes it.
class ResultManage : public QDialog {
    Q_OBJECT
public:
    ResultManage(const char& kind, QWidget* parent);

    // Null for a kind without a manager.
    ResultManager* Manager() const { return manager; }

private:
    ResultManager* manager = nullptr;
};

// Runs the result window of the kind for the case in focus; a patient whose id
// names no case folder gets no window, only the message CheckPatientId gives.
// The visit the window focused while it ran gives the focus back afterwards.
void RunResultWindow(int kind);

// Runs a real-time test (1 FVC, 2 VC, 3 MVV, 4 MV) of the patient today: the
// visit card first when today has no visit (named visitCardName), then the
// test with today's visit in focus, so its predicted values take the age and
// measures of today; the visit in focus before comes back afterwards. False
// when today still has no visit and nothing was tested.
bool RunTodaysTest(const PATIENT_INFO& patient, const QString& visitCardName, int testKind, int medication,
                   QWidget* parent);
