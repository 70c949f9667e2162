/*
 * A maximised dialog for downloads from the device. It holds a table of the device's patient
 * headers with a check box per row, and a page with a before-medication and an after-medication
 * group, each with a flow-volume chart, a volume-time chart, a visit-date combo and a parameter
 * table. Get data runs a progress dialog whose SendAllPatient fills the table. A row click makes
 * that header the current case and refills both date combos, and a date change points the charts
 * and the table at that visit's staging folder. Distribute passes the ticked record numbers to a
 * patient selection dialog and drops those it reports as moved.
 */
#include "device/GetDataDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "app/AppPaths.h"
#include "app/DialogRunner.h"
#include "app/UserPrompts.h"
#include "curves/DrawWidget.h"
#include "device/DevicePatients.h"
#include "device/GetDataProgressDlg.h"
#include "device/SelectPatientDlg.h"
#include "device/StagingFolder.h"
#include "review/ParamList.h"

namespace {

constexpr int CheckColumn = 6;
constexpr int WeightColumn = 5;
// One width per header label, indexed by column in InitPatientTable, so its length must match the
// seven labels.
const int ColumnWidths[] = {40, 50, 90, 50, 50, 60, 30};
constexpr int DateComboWidth = 230;
constexpr int ButtonBarMargin = 4;

// The visit date of a date combo's item: its first ten characters.
QString DateOf(const QString& item)
{
    return item.left(10);
}

} // namespace

GetDataDlg::GetDataDlg(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowState(Qt::WindowMaximized);
    setWindowTitle(tr("Download device data"));

    auto* getData = new QPushButton(tr("Get data"));
    selectAllButton = new QPushButton(tr("Select all"));
    auto* distribute = new QPushButton(tr("Distribute"));
    auto* closeButton = new QPushButton(tr("Close"));
    tableView = new QTableView;
    tableView->setObjectName(QStringLiteral("devicePatients"));
    tableView->setMaximumWidth(420);

    auto* tabs = new QTabWidget;
    // CreateFvcPage sets the chart, combo and table pointers, so it runs before the connects below
    // that use them.
    tabs->addTab(CreateFvcPage(), QStringLiteral("FVC"));

    auto* buttons = new QGroupBox;
    auto* buttonRow = new QHBoxLayout(buttons);
    // A narrow bar leaves the curves the height.
    buttonRow->setContentsMargins(ButtonBarMargin, ButtonBarMargin, ButtonBarMargin, ButtonBarMargin);
    buttonRow->addStretch();
    buttonRow->addWidget(getData);
    buttonRow->addWidget(distribute);
    buttonRow->addWidget(closeButton);

    auto* layout = new QGridLayout(this);
    // The patient table spans rows 0 to 2, and the tabs span rows 0 to 4 to its right. Row 0 takes
    // the spare height, and the button bar sits alone on row 6.
    layout->addWidget(tableView, 0, 0, 3, 1);
    layout->addWidget(selectAllButton, 4, 0, Qt::AlignRight);
    layout->addWidget(tabs, 0, 1, 5, -1);
    layout->setRowStretch(0, 1);
    layout->addWidget(buttons, 6, 0, 1, -1);

    connect(getData, &QPushButton::clicked, this, &GetDataDlg::OnBtnGetData);
    // Creates the model before any fill; FillAllPatient and the check boxes rely on it.
    InitPatientTable();
    connect(tableView, &QTableView::clicked, this, &GetDataDlg::RowClicked);
    connect(preDates, &QComboBox::currentTextChanged, this, &GetDataDlg::UpdatePre);
    connect(afterDates, &QComboBox::currentTextChanged, this, &GetDataDlg::UpdateAfter);
    connect(preFlowVolume, &DrawWidget::SelectLine, preTable, &ParamList::SelectLine);
    connect(afterFlowVolume, &DrawWidget::SelectLine, afterTable, &ParamList::SelectLine);
    connect(distribute, &QPushButton::clicked, this, &GetDataDlg::ConnectToPatient);
    connect(closeButton, &QPushButton::clicked, this, &GetDataDlg::close);
    connect(selectAllButton, &QPushButton::clicked, this, &GetDataDlg::SelectAll);
}

void GetDataDlg::InitPatientTable()
{
    model = new QStandardItemModel(this);
    model->setHorizontalHeaderLabels(
        {tr("ID"), tr("Gender"), tr("Standard"), tr("Age"), tr("Height"), tr("Weight"), tr("Distribute")});
    tableView->setModel(model);
    tableView->verticalHeader()->hide();
    tableView->verticalHeader()->setDefaultSectionSize(20);
    for (int column = 0; column < model->columnCount(); ++column)
        tableView->setColumnWidth(column, ColumnWidths[column]);
    tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The weight stays in the model but is not shown.
    tableView->setColumnHidden(WeightColumn, true);
    tableView->horizontalHeader()->setStretchLastSection(true);
}

QWidget* GetDataDlg::CreateFvcPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(CreateGroup(tr("Pre medical"), preFlowVolume, preVolumeTime, preDates, preTable,
                                  MedicationBefore));
    layout->addWidget(CreateGroup(tr("After medical"), afterFlowVolume, afterVolumeTime, afterDates, afterTable,
                                  MedicationAfter));
    return page;
}

QWidget* GetDataDlg::CreateGroup(const QString& title, DrawWidget*& flowVolume, DrawWidget*& volumeTime,
                                 QComboBox*& dates, ParamList*& table, qint16 medication)
{
    const bool before = medication == MedicationBefore;
    flowVolume = new DrawWidget;
    // Types 3 and 8 are review charts with menus and the More link off. Until a date is chosen
    // they have no folder.
    flowVolume->SetDrawType(3, 0, 0);
    flowVolume->SetFilePath(QString());
    volumeTime = new DrawWidget;
    volumeTime->SetDrawType(8, 0, 0);
    volumeTime->SetFilePath(QString());
    volumeTime->setMinimumSize(200, 150);
    dates = new QComboBox;
    dates->setObjectName(before ? QStringLiteral("preDates") : QStringLiteral("afterDates"));
    dates->setMinimumWidth(DateComboWidth);
    dates->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    table = new ParamList(nullptr);
    // The after group keeps its chart and table at least this size; both
    // groups share the height a laptop's screen leaves them.
    if (!before) {
        flowVolume->setMinimumSize(200, 250);
        table->setMinimumSize(200, 250);
    }
    PARAM_TABLE_INFO& info = before ? preInfo : afterInfo;
    // The case folder stays empty until ShowDate sets it for a chosen visit.
    info = PARAM_TABLE_INFO{KindFvc, QString(), FlagsDownload, medication};
    table->SetTableInfo(info, false);

    // "Test time" above its date: the curves' table keeps the width for three trials.
    auto* middle = new QGridLayout;
    middle->addWidget(new QLabel(tr("Test time")), 0, 0);
    middle->addWidget(dates, 1, 0, Qt::AlignLeft);
    middle->addWidget(volumeTime, 2, 0);
    middle->setRowStretch(2, 1);

    auto* group = new QGroupBox(title);
    auto* row = new QHBoxLayout(group);
    row->addWidget(flowVolume, 1);
    row->addLayout(middle, 1);
    row->addWidget(table, 2);
    return group;
}

void GetDataDlg::FillAllPatient(QList<MY_PATINFO> list)
{
    patients = list;
    model->removeRows(0, model->rowCount());
    for (int row = 0; row < patients.size(); ++row) {
        QList<QStandardItem*> cells;
        for (const QString& text : DevicePatientCells(patients[row]))
            cells << new QStandardItem(text);
        // The seventh cell stays empty, because SetCheckBoxes puts a check box widget over it.
        cells << new QStandardItem;
        model->appendRow(cells);
    }
    // Every box starts clear, and the button ticks them all.
    SetCheckBoxes(false);
    ShowSelectAll(true);
    // Wide enough for the headers and the standards' names.
    tableView->resizeColumnsToContents();
    // The last header becomes the selected row and the case in focus. With an empty list, the
    // previous record stays current and the combos are refilled for it.
    if (!patients.isEmpty()) {
        tableView->selectRow(patients.size() - 1);
        SetCaseToDevicePatient(patients.last());
        currentRecord = patients.last().recordNoText;
    }
    UpdateAllDateCmb();
}

void GetDataDlg::SetCheckBoxes(bool ticked)
{
    for (int row = 0; row < model->rowCount(); ++row) {
        // Each call makes new boxes. The view deletes the widget it replaces, so earlier ticks are
        // lost.
        auto* box = new QCheckBox;
        box->setFixedWidth(20);
        box->setChecked(ticked);
        tableView->setIndexWidget(model->index(row, CheckColumn), box);
    }
}

void GetDataDlg::RowClicked(QModelIndex index)
{
    // Guards against a click on a row past the stored headers.
    if (!index.isValid() || index.row() >= patients.size())
        return;
    const MY_PATINFO& header = patients[index.row()];
    currentRecord = header.recordNoText;
    SetCaseToDevicePatient(header);
    UpdateAllDateCmb();
}

void GetDataDlg::UpdateAllDateCmb()
{
    const QString caseFolder = StagingRecordPath(currentRecord);
    // One combo lists the record's FVC visits before medication, the other those after medication.
    FillTestDateCombo(MaskFvc | MaskPre, true, caseFolder, preDates);
    FillTestDateCombo(MaskFvc | MaskAfter, true, caseFolder, afterDates);
    // At least the usual width, and as wide as the longest date with its counts.
    for (QComboBox* dates : {preDates, afterDates})
        dates->setMinimumWidth(qMax(DateComboWidth, dates->sizeHint().width()));
}

void GetDataDlg::UpdatePre(QString text)
{
    ShowDate(text, MedicationBefore);
}

void GetDataDlg::UpdateAfter(QString text)
{
    ShowDate(text, MedicationAfter);
}

void GetDataDlg::ShowDate(const QString& text, qint16 medication)
{
    const bool before = medication == MedicationBefore;
    // "--" stands for no date: nothing to show.
    const QString date = DateOf(text) == QLatin1String("--") ? QString() : DateOf(text);
    const QString visit = date.isEmpty() ? QString() : StagingVisitPath(currentRecord, date);
    PARAM_TABLE_INFO& info = before ? preInfo : afterInfo;
    info.caseFolder = visit;
    (before ? preTable : afterTable)->SetTableInfo(info, false);
    // Both charts of the group read the same pre or after subfolder of the visit; no visit gives
    // them an empty folder.
    const QString folder =
        visit.isEmpty() ? QString() : visit + (before ? QStringLiteral("/fvc/pre") : QStringLiteral("/fvc/after"));
    (before ? preFlowVolume : afterFlowVolume)->SetFilePath(folder);
    (before ? preVolumeTime : afterVolumeTime)->SetFilePath(folder);
}

void GetDataDlg::SelectAll()
{
    // selectAllState says what the next click does. True ticks all boxes and turns the button to
    // "Cancel all"; false clears all boxes and turns it back.
    SetCheckBoxes(selectAllState);
    ShowSelectAll(!selectAllState);
}

void GetDataDlg::ShowSelectAll(bool ticks)
{
    selectAllState = ticks;
    selectAllButton->setText(ticks ? tr("Select all") : tr("Cancel all"));
}

void GetDataDlg::ConnectToPatient()
{
    chosen.clear();
    // The loop is bounded by both the model and the header list, so a row without a header is
    // never read. A row without a check box counts as unticked.
    for (int row = 0; row < model->rowCount() && row < patients.size(); ++row) {
        const auto* box = qobject_cast<QCheckBox*>(tableView->indexWidget(model->index(row, CheckColumn)));
        if (box && box->isChecked())
            chosen << patients[row].recordNoText;
    }
    if (chosen.isEmpty()) {
        ShowMessage(tr("Please click on check box in list"));
        return;
    }
    // The connection lasts only while this local dialog exists. Its SendSaveFinshed reports the
    // records it moved.
    SelectPatientDlg dialog(chosen, nullptr);
    connect(&dialog, &SelectPatientDlg::SendSaveFinshed, this, &GetDataDlg::UpdataPatientList);
    RunDialog(dialog);
}

void GetDataDlg::UpdataPatientList(QList<QString> movedRecords)
{
    QList<QString> distributed;
    // Only records that were both ticked and reported as moved leave the list. The rebuilt table
    // clears every tick and reselects the last header.
    for (const QString& record : qAsConst(chosen)) {
        if (movedRecords.contains(record))
            distributed << record;
    }
    FillAllPatient(RemainingPatients(patients, distributed));
}

void GetDataDlg::OnBtnGetData()
{
    GetDataProgressDlg progress(nullptr);
    // The progress dialog's SendAllPatient replaces the whole list through FillAllPatient.
    connect(&progress, &GetDataProgressDlg::SendAllPatient, this, &GetDataDlg::FillAllPatient);
    RunDialog(progress);
}
