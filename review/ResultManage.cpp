/*
 * Opens the result window of one test kind, and runs today's real-time test for a patient. Both
 * entry points save the global CurrentCase before their modal dialog and restore it afterwards, so
 * the dialog can move the focus without the change lasting.
 */
#include "review/ResultManage.h"

#include "app/AppPaths.h"
#include "app/CaseInfo.h"
#include "app/Clock.h"
#include "app/DialogRunner.h"
#include "app/PatientFolderCheck.h"
#include "device/RealTimeDlg.h"
#include "patients/CaseFocus.h"
#include "patients/VisitDlg.h"
#include "review/ManageFVC.h"
#include "review/ManageSingleChart.h"

#include <QVBoxLayout>

namespace {

ResultManager* NewManager(int kind)
{
    switch (kind) {
    case KindFvc: return new ManageFVC(nullptr);
    case KindVc: return new ManageVC(nullptr);
    case KindMvv: return new ManageMVV(nullptr);
    case KindMv: return new ManageMV(nullptr);
    // Any other code gives no manager, and the dialog then opens with an empty layout.
    default: return nullptr;
    }
}

}  // namespace

ResultManage::ResultManage(const char& kind, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("%1").arg(QObject::tr("Diruvidari")));
    setWindowState(Qt::WindowMaximized);
    auto* layout = new QVBoxLayout(this);
    manager = NewManager(kind);
    if (manager) {
        layout->addWidget(manager);
        // The manager's close request ends the modal run that RunResultWindow starts.
        connect(manager, &ResultManager::CloseRequested, this, &QDialog::close);
    }
}

void RunResultWindow(int kind)
{
    if (!CheckNamedPatientId(CurrentCase.baseId, CurrentCase.name))
        return;
    const CASE_INFO focus = CurrentCase;
    ResultManage results(char(kind), nullptr);
    RunDialog(results);
    CurrentCase = focus;
}

bool RunTodaysTest(const PATIENT_INFO& patient, const QString& visitCardName, int testKind, int medication,
                   QWidget* parent)
{
    if (!HasVisitToday(patient.BASE_ID)) {
        VisitDlg visitCard(patient.BASE_ID, visitCardName, nullptr);
        RunDialog(visitCard);
    }
    // Checked again because the visit card may close without adding today's visit; then no test
    // runs.
    if (!HasVisitToday(patient.BASE_ID))
        return false;
    const CASE_INFO focus = CurrentCase;
    const QString today = Today().toString(QStringLiteral("yyyy-MM-dd"));
    SetCasePatient(CurrentCase, patient);
    SetCaseVisit(CurrentCase, patient.BIRTHDAY, today);
    {
        RealTimeDlg test(VisitFolderPath(patient.BASE_ID, today), testKind, parent, medication);
        RunDialog(test);
    }
    CurrentCase = focus;
    return true;
}
