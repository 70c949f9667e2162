#include "device/SelectPatientDlg.h"

#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/PatientFolderCheck.h"
#include "app/UserPrompts.h"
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

    auto* list = new ManageWidget(false, nullptr);
    auto* ok = new QPushButton(tr("OK"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list, 0);
    layout->addWidget(ok, 1, Qt::AlignRight);

    connect(list, &ManageWidget::SendSelectCase, this, &SelectPatientDlg::GetSelectCase);
    connect(list, &ManageWidget::ListLoaded, this, [this, list] { ShowWholeRows(*list); });
    connect(ok, &QPushButton::clicked, this, &SelectPatientDlg::SaveSelectCase);
}

void SelectPatientDlg::ShowWholeRows(const ManageWidget& list)
{
    int wanted = width() - list.width() + list.WholeRowsWidth();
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
    if (!NamesPatient(patient.BASE_ID, patient.NAME)) {
        ShowMessage(tr("Please choose item in list"));
        return;
    }
    // Only a patient whose id names a folder can receive the tests.
    if (!CheckPatientId(patient.BASE_ID))
        return;
    // A move cut short and not yet settled: no other test moves until it is.
    if (!RecoverTestMove()) {
        ShowMessage(UnsettledMoveText());
        close();
        return;
    }
    QStringList records = recordNumbers;
    records.removeDuplicates();
    QList<QString> moved;
    for (const QString& record : qAsConst(records)) {
        if (MoveDeviceFiles(record))
            moved << record;
    }
    if (!moved.isEmpty())
        emit SendSaveFinshed(moved);
    close();
}

bool SelectPatientDlg::MoveDeviceFiles(const QString& recordNumber)
{
    QStringList failed;
    const bool moved = AssignStagedRecord(recordNumber, patient.BASE_ID, failed);
    for (const QString& path : qAsConst(failed))
        ShowMessage(QDir::toNativeSeparators(path));
    if (!moved && failed.isEmpty()) {
        ShowMessage(tr("No test of device patient %1 was found in %2 to move: it was moved or removed before. "
                       "Its row stays in the list until \"Get data\" downloads the tests again.")
                        .arg(recordNumber, QDir::toNativeSeparators(StagingRootPath())));
    }
    return moved;
}
