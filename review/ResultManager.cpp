/*
 * Provides the shared machinery of a result window: the constructor copies the case in focus,
 * looks up the patient's birthday, and creates the date combo and the parameter table. Derived
 * managers add the New... widgets and then call Start. Start fills the dates with signals blocked,
 * selects the case's visit date and loads it. After that, any change of the combo's text runs
 * UpdateInterface. UpdateInterface moves CurrentCase to the chosen date's visit and points the
 * table and every view at that date's folders. Curve edits and new tests refill the dates and keep
 * the date that was chosen.
 */
#include "review/ResultManager.h"

#include "app/AppPaths.h"
#include "app/Clock.h"
#include "app/DialogRunner.h"
#include "app/PatientDatabase.h"
#include "app/PatientFolderCheck.h"
#include "curves/DrawWidget.h"
#include "patients/CaseFocus.h"
#include "reports/MainReportConclusionDlg.h"
#include "review/ResultManage.h"
#include "review/ParamList.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

ResultManager::ResultManager(const ResultKind& kind, QWidget* parent)
    : QWidget(parent)
    , kind(kind)
{
    // The copy is taken once. UpdateInterface later moves CurrentCase between visits, but caseInfo
    // keeps the visit the window opened on, and Start selects that visit.
    GetCurrentCase(caseInfo);
    birthday = PatientOfId(caseInfo.baseId).BIRTHDAY;
    // Only the FVC kind follows the case's medication; every other kind stays at MedicationBefore.
    if (kind.kind == KindFvc && caseInfo.medication == MedicationAfter)
        medication = MedicationAfter;
    dateCombo = new QComboBox;
    dateCombo->setMinimumWidth(200);
    dateCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    dateCombo->setStyleSheet(QStringLiteral("QComboBox QAbstractItemView{}"));
    paramList = new ParamList;
    // Every change of the text reloads, so FillDates and SelectDate block the combo's signals to
    // avoid reloading halfway through.
    connect(dateCombo, &QComboBox::currentTextChanged, this, qOverload<>(&ResultManager::UpdateInterface));
}

QString ResultManager::ShownDate() const
{
    return dateCombo->currentText().left(10);
}

QGroupBox* ResultManager::NewCaseBox()
{
    // Doubled, an "&" of the name shows as itself rather than as a shortcut mark.
    auto* box = new QGroupBox(QStringLiteral("%1").arg(caseInfo.name).replace(QLatin1Char('&'), QLatin1String("&&")));
    auto* row = new QHBoxLayout(box);
    row->addWidget(new QLabel(tr("Test time")));
    row->addWidget(dateCombo);
    row->addStretch();
    return box;
}

DrawWidget* ResultManager::NewView(int chartType)
{
    auto* view = new DrawWidget;
    view->SetDrawType(chartType, 1, 0);
    // Deleting, ignoring or promoting a curve changes the folder, so each of these refills the
    // dates and reloads.
    for (auto changed : {&DrawWidget::Delete, &DrawWidget::Ignore, &DrawWidget::SetBest})
        connect(view, changed, this, &ResultManager::UpdateItem);
    connect(view, &DrawWidget::SelectLine, paramList, &ParamList::SelectLine);
    // Only the first view receives the table's Delete, so a deleted column's curve is removed
    // once, even though every view shows the same folder.
    if (views.isEmpty())
        connect(paramList, &ParamList::Delete, view, qOverload<QString>(&DrawWidget::DeleteLine));
    views.append(view);
    return view;
}

QDialogButtonBox* ResultManager::NewButtons(bool testInBox)
{
    auto* buttons = new QDialogButtonBox(Qt::Horizontal);
    testButton = new QPushButton(tr("Test"));
    connect(testButton, &QPushButton::clicked, this, &ResultManager::NewTest);
    if (testInBox) {
        buttons->addButton(testButton, QDialogButtonBox::ActionRole);
    } else {
        // With the manager as its parent, the hidden button is still deleted with it and can still
        // be reached through TestButton().
        testButton->setParent(this);
        testButton->hide();
    }
    QPushButton* exportButton = buttons->addButton(tr("Export"), QDialogButtonBox::ActionRole);
    connect(exportButton, &QPushButton::clicked, paramList, kind.exportTable);
    QPushButton* deleteButton = buttons->addButton(tr("Delete"), QDialogButtonBox::ActionRole);
    deleteButton->setToolTip(tr("Select the test column in list to delete"));
    connect(deleteButton, &QPushButton::clicked, paramList, &ParamList::DeleteSelect);
    connect(buttons->addButton(tr("Conclusion"), QDialogButtonBox::ActionRole), &QPushButton::clicked, this,
            &ResultManager::WriteConclusion);
    connect(buttons->addButton(tr("Close"), QDialogButtonBox::ActionRole), &QPushButton::clicked, this,
            &ResultManager::CloseWindow);
    return buttons;
}

void ResultManager::Start()
{
    FillDates(true);
    // Signals are blocked here, so choosing the date does not load anything yet.
    SelectDate(caseInfo.visitDate);
    UpdateInterface(true);
}

void ResultManager::FillDates(bool refresh)
{
    const QSignalBlocker blocker(dateCombo);
    FillTestDateCombo(ResultDateMask(kind, medication), refresh, PatientFolderPath(caseInfo.baseId), dateCombo);
}

void ResultManager::SelectDate(const QString& date)
{
    const QSignalBlocker blocker(dateCombo);
    // When no item text contains date, findData gives -1, which clears the selection and leaves
    // ShownDate empty.
    dateCombo->setCurrentIndex(dateCombo->findData(date, Qt::DisplayRole, Qt::MatchContains));
}

void ResultManager::UpdateInterface(bool savePrint)
{
    const QString date = ShownDate();
    // Without a chosen date the visit the window was opened for stays in focus.
    if (!date.isEmpty())
        SetCaseVisit(CurrentCase, birthday, date);
    PARAM_TABLE_INFO info;
    info.kinds = kind.kind;
    // Every view below gets this same folder, so all of them show the chosen date.
    info.caseFolder = VisitFolderPath(caseInfo.baseId, date);
    info.columnFlags = medication == MedicationAfter ? FlagsResultAfter : FlagsResultBefore;
    info.medication = qint16(medication);
    paramList->SetTableInfo(info, savePrint);
    const QString folder = ResultFolder(kind, caseInfo.baseId, date, medication);
    for (DrawWidget* view : qAsConst(views))
        view->SetFilePath(folder);
}

void ResultManager::UpdateInterface()
{
    UpdateInterface(true);
}

void ResultManager::UpdateItem(QString)
{
    const QString date = ShownDate();
    // Refilling may change an item's text, but not its first ten characters, so the date saved
    // before is found again.
    FillDates(true);
    SelectDate(date);
    UpdateInterface(true);
}

void ResultManager::NewTest()
{
    if (!CheckPatientId(caseInfo.baseId))
        return;
    // False means today still has no visit, so there is nothing to reload.
    if (!RunTodaysTest(PatientOfId(caseInfo.baseId), caseInfo.name, kind.testCode, medication, this))
        return;
    // The global CaseDataChanged is passed on as refresh and then cleared, so this call uses up
    // the flag.
    FillDates(CaseDataChanged);
    CaseDataChanged = false;
    UpdateInterface(true);
}

void ResultManager::CloseWindow()
{
    // Closing comes first, so the window is already closed when the holder of the manager handles
    // the request.
    close();
    emit CloseRequested();
}

void ResultManager::WriteConclusion()
{
    // The dialog has no parent. It takes the visit in focus, which is the shown date's visit that
    // UpdateInterface set.
    MainReportConclusionDlg conclusion(nullptr);
    RunDialog(conclusion);
}
