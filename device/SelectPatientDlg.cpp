#include "device/SelectPatientDlg.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/PatientFolderCheck.h"
#include "app/StatusLine.h"
#include "app/UserPrompts.h"
#include "device/StagedTestWriter.h"
#include "device/StagingFolder.h"
#include "device/TestAssignment.h"
#include "device/TestFileMove.h"
#include "patients/ManageWidget.h"

SelectPatientDlg::SelectPatientDlg(QList<QString> recordNumbers, QWidget* parent)
    : QDialog(parent), recordNumbers(recordNumbers)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("%1").arg(tr("Diruvidari")));
    // At least 400 x 500, wider when the patients' rows need it.
    setMinimumSize(400, 500);
    resize(minimumSize());

    list = new ManageWidget(false, nullptr);
    okButton = new QPushButton(tr("OK"));
    statusLabel = NewStatusLine();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list, 0);
    layout->addWidget(statusLabel);
    layout->addWidget(okButton, 1, Qt::AlignRight);

    connect(list, &ManageWidget::SendSelectCase, this, &SelectPatientDlg::GetSelectCase);
    connect(list, &ManageWidget::ListLoaded, this, [this] { ShowWholeRows(*list); });
    connect(okButton, &QPushButton::clicked, this, &SelectPatientDlg::SaveSelectCase);
}

void SelectPatientDlg::ShowWholeRows(const ManageWidget& patients)
{
    int wanted = width() - patients.width() + patients.WholeRowsWidth();
    if (const QScreen* shown = screen())
        wanted = qMin(wanted, shown->availableGeometry().width() - (frameGeometry().width() - width()));
    if (wanted > width())
        resize(wanted, height());
}

void SelectPatientDlg::GetSelectCase(PATIENT_INFO chosen)
{
    patient = chosen;
}

void SelectPatientDlg::SaveSelectCase()
{
    if (moving)
        return;
    if (!NamesPatient(patient.BASE_ID, patient.NAME)) {
        ShowMessage(tr("Please choose item in list"));
        return;
    }
    // Only a patient whose id names a folder can receive the tests.
    if (!CheckPatientId(patient.BASE_ID))
        return;
    ShowMoving();
    // After the tests the writer is still staging; a move cut short is
    // settled there first, and no other test moves until it is.
    ProgramStagedTestWriter().Run(
        [this, records = recordNumbers, patientId = patient.BASE_ID]() -> std::function<void()> {
            const Distribution done = DistributeRecords(records, patientId);
            return [this, done] { ShowDistribution(done); };
        },
        this);
}

void SelectPatientDlg::ShowMoving()
{
    moving = true;
    list->setEnabled(false);
    okButton->setEnabled(false);
    ShowState(*statusLabel, tr("Moving the tests..."), false);
}

void SelectPatientDlg::ShowDistribution(const Distribution& done)
{
    moving = false;
    // What settling a move cut short has to say comes first.
    ShowSetAsideJournals(done.setAside, this);
    if (!done.settled) {
        ShowUnsettledMove(this);
        close();
        return;
    }
    QList<QString> moved;
    for (const RecordAssignment& record : done.records) {
        ShowFailures(record);
        if (record.moved)
            moved << record.record;
    }
    if (!moved.isEmpty())
        emit SendSaveFinshed(moved);
    close();
}

void SelectPatientDlg::ShowFailures(const RecordAssignment& record)
{
    for (const QString& path : record.failedPaths)
        ShowMessage(QDir::toNativeSeparators(path));
    if (!record.moved && record.failedPaths.isEmpty()) {
        ShowMessage(tr("No test of device patient %1 was found in %2 to move: it was moved or removed before. "
                       "Its row stays in the list until \"Get data\" downloads the tests again.")
                        .arg(record.record, QDir::toNativeSeparators(StagingRootPath())));
    }
}

void SelectPatientDlg::reject()
{
    // A close or Escape while the tests move: they go on to their end, and
    // the window closes then.
    if (!moving)
        QDialog::reject();
}
