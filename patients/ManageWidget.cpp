/*
 * Lists patients for a chosen period or search, and reports the chosen patient to the case page. A
 * period button or the search dialog sets a query. PatientIdLoader reads the ids, and the model
 * lists the rows and signals AllRowsListed. FinishLoad then chooses a row and asks the loader to
 * gauge name widths, which ShowWidestName uses to size the name column before ListLoaded is
 * emitted. pendingChoice and pendingSelection carry the caller's row choice across the load, and
 * clickedWhileListing lets a click made meanwhile win. A deletion disables the buttons that act on
 * a patient, and the end of any deletion reloads the list.
 */
#include "patients/ManageWidget.h"

#include "app/AppPaths.h"
#include "app/AppSettings.h"
#include "app/Clock.h"
#include "app/DialogRunner.h"
#include "app/FlowLayout.h"
#include "app/IniFile.h"
#include "app/PatientFolderCheck.h"
#include "app/UserPrompts.h"
#include "patients/FormFields.h"
#include "patients/PatientIdLoader.h"
#include "patients/PatientInfoDlg.h"
#include "patients/PatientListModel.h"
#include "patients/PatientRecords.h"
#include "patients/SearchCaseDlg.h"
#include "patients/VisitDlg.h"
#include "patients/WindowDiskWork.h"

#include <QButtonGroup>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// Settings key under which the chosen period button's id is kept.
const QString RecordIndexKey = QStringLiteral("record/index");

// Listed in the order of the button ids 0 to 3, which periodIndex uses.
const char* const PeriodNames[] = {
    QT_TRANSLATE_NOOP("ManageWidget", "Current day"), QT_TRANSLATE_NOOP("ManageWidget", "Current week"),
    QT_TRANSLATE_NOOP("ManageWidget", "Current month"), QT_TRANSLATE_NOOP("ManageWidget", "All")};

// Indexed by PatientListModel's columns. Each entry is a floor that a wider header or sample text
// raises.
constexpr int ColumnWidths[] = {80, 100, 40, 40, 80};
// Room around a cell's text.
constexpr int CellPadding = 12;

}  // namespace

ManageWidget::ManageWidget(bool full, QWidget* parent)
    : QWidget(parent)
    , full(full)
{
    setFocusPolicy(Qt::TabFocus);
    // Read before the buttons are made, so the saved period's button starts checked.
    ReadRecordIndex();

    table = new QTableView;
    QFont font = table->font();
    font.setPointSize(10);
    table->setFont(font);
    loadError = new QLabel;
    loadError->setWordWrap(true);
    loadError->setMargin(6);
    loadError->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    loadError->setTextInteractionFlags(Qt::TextSelectableByMouse);
    loadError->hide();
    table->setObjectName(QStringLiteral("patients"));
    loadError->setObjectName(QStringLiteral("loadError"));

    periodGroup = new QGroupBox;
    auto* periodLayout = new FlowLayout(periodGroup, -1, -1, -1);
    periodButtons = new QButtonGroup(this);
    periodButtons->setExclusive(true);
    for (int id = 0; id < 4; ++id) {
        auto* button = new QRadioButton(this);
        button->setChecked(id == periodIndex);
        periodLayout->addWidget(button);
        periodButtons->addButton(button, id);
    }

    auto* buttonGroup = new QGroupBox;
    auto* buttonLayout = new FlowLayout(buttonGroup, -1, -1, -1);
    moreButton = new QPushButton;
    searchButton = new QPushButton;
    deleteButton = new QPushButton;
    visitButton = new QPushButton;
    for (QPushButton* button : {moreButton, searchButton, deleteButton, visitButton}) {
        buttonLayout->addWidget(button);
        // Outside full mode, only the search button shows.
        button->setVisible(full || button == searchButton);
    }
    // The buttons that act on the chosen patient wait for a deletion.
    deleting = new WindowDiskWork(this, {moreButton, deleteButton, visitButton});

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(periodGroup);
    layout->addWidget(table);
    // When the database cannot be read, the error label takes the height of the hidden table.
    layout->addWidget(loadError, 1);
    layout->addWidget(buttonGroup);
    layout->setContentsMargins(0, 0, 0, 0);

    // The model must exist before it is connected below, and the buttons before their texts are
    // set.
    InitPatientTable();
    SetPeriodTexts();

    connect(periodButtons, qOverload<QAbstractButton*>(&QButtonGroup::buttonClicked), this,
            &ManageWidget::onButtonClicked);
    connect(table, &QTableView::clicked, this, &ManageWidget::RowClicked);
    connect(moreButton, &QPushButton::clicked, this, &ManageWidget::onBtnModifyPatientInfo);
    connect(searchButton, &QPushButton::clicked, this, &ManageWidget::SearchCase);
    connect(deleteButton, &QPushButton::clicked, this, &ManageWidget::DeleteCase);
    connect(visitButton, &QPushButton::clicked, this, &ManageWidget::onBtnClickedVisitInfo);

    connect(model, &PatientListModel::AllRowsListed, this, &ManageWidget::FinishLoad);
    loader = new PatientIdLoader(
        this, ReadPatientIds,
        [nameFont = table->font().toString()](const PatientQuery& query, const std::function<bool()>& keepOn) {
            return GaugePatientNames(query, nameFont, keepOn);
        });
    connect(loader, &PatientIdLoader::Loaded, this, &ManageWidget::ShowPatients);
    connect(loader, &PatientIdLoader::NamesGauged, this, &ManageWidget::ShowWidestName);
    // A list read before a deletion ended may still list the patient.
    connect(&ProgramPatientDeletions(), &PatientDeletions::Ended, this, [this] {
        // Nothing loads before the first show has asked for a load.
        if (loadAsked)
            LoadPeriod(RowChoice::Keep);
    });
}

ManageWidget::~ManageWidget() = default;

void ManageWidget::ReadRecordIndex()
{
    // Defaults to the PeriodAll button when no period is saved.
    periodIndex = IniFile(SettingsFilePath()).readInt(RecordIndexKey, PeriodAll);
}

void ManageWidget::InitPatientTable()
{
    model = new PatientListModel(this);
    table->setModel(model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed 20-pixel rows, whatever the font.
    table->verticalHeader()->setDefaultSectionSize(20);
    // The nations shown fit their column, and the names take the room the
    // other columns leave, never less than the names of the list need.
    QHeaderView* header = table->horizontalHeader();
    header->setSectionResizeMode(PatientListModel::ColumnNation, QHeaderView::ResizeToContents);
    SetColumnWidths();
    // A resize of the viewport refits the name column.
    table->viewport()->installEventFilter(this);
    connect(header, &QHeaderView::sectionResized, this, [this](int column) {
        // The name column's own resize is skipped. FitNameColumn sets that width, so reacting to
        // it would only call FitNameColumn again.
        if (column != PatientListModel::ColumnName)
            FitNameColumn();
    });
}

int ManageWidget::NameWidth() const
{
    const QFontMetrics metrics(table->font());
    const QString header = model->headerData(PatientListModel::ColumnName, Qt::Horizontal).toString();
    // A name the patient dialog takes shows whole; a longer one, from an
    // older database, is elided.
    const int names = qMin(widestName, NameWidthLetters * metrics.horizontalAdvance(QLatin1Char('A')));
    return std::max({ColumnWidths[PatientListModel::ColumnName], metrics.horizontalAdvance(header) + CellPadding,
                     names + CellPadding});
}

void ManageWidget::FitNameColumn()
{
    const QHeaderView* header = table->horizontalHeader();
    const int needed = NameWidth();
    int others = 0;
    for (int column = 0; column < PatientListModel::ColumnCount; ++column) {
        if (column != PatientListModel::ColumnName)
            others += header->sectionSize(column);
    }
    // The names fill what the other columns leave, but never less than needed. With a 400 px
    // viewport, 240 px of other columns and 130 needed, the column gets 160. With a 300 px
    // viewport it gets 130, and the rest scrolls.
    table->setColumnWidth(PatientListModel::ColumnName, qMax(needed, table->viewport()->width() - others));
    // The list keeps room for the ids and whole names; the columns after them scroll.
    table->setMinimumWidth(TableEdges() + header->sectionSize(PatientListModel::ColumnId) + needed);
}

int ManageWidget::TableEdges() const
{
    // A frame on each side plus a vertical scroll bar.
    return 2 * table->frameWidth() + table->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, table);
}

int ManageWidget::WholeRowsWidth() const
{
    const QHeaderView* header = table->horizontalHeader();
    const QAbstractItemView* view = table;
    int columns = 0;
    for (int column = 0; column < PatientListModel::ColumnCount; ++column) {
        if (column == PatientListModel::ColumnName)
            columns += NameWidth();
        else if (header->sectionResizeMode(column) == QHeaderView::ResizeToContents)
            columns += qMax(header->sectionSizeHint(column), view->sizeHintForColumn(column));
        else
            columns += header->sectionSize(column);
    }
    return width() - table->width() + TableEdges() + columns;
}

bool ManageWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == table->viewport() && event->type() == QEvent::Resize)
        FitNameColumn();
    // The event is passed on, so the viewport still gets its resize.
    return QWidget::eventFilter(watched, event);
}

void ManageWidget::SetColumnWidths()
{
    // The widths are for the narrow fonts the list was drawn with; a wider
    // font still shows a whole id, age and sex.
    const QFontMetrics metrics(table->font());
    // Sample texts in column order; the empty lists leave only the header to count.
    const QStringList widest[] = {{QStringLiteral("000000000")},
                                  {},
                                  {QStringLiteral("100")},
                                  {tr("Male"), tr("Female")},
                                  {}};
    for (int column = 0; column < PatientListModel::ColumnCount; ++column) {
        // The names' width is FitNameColumn's.
        if (column == PatientListModel::ColumnName)
            continue;
        int width = ColumnWidths[column];
        QStringList texts = widest[column];
        texts << model->headerData(column, Qt::Horizontal).toString();
        for (const QString& text : qAsConst(texts))
            width = qMax(width, metrics.horizontalAdvance(text) + CellPadding);
        table->setColumnWidth(column, width);
    }
    // The name column goes last, because its width depends on the others.
    FitNameColumn();
}

void ManageWidget::SetPeriodTexts()
{
    periodGroup->setTitle(tr("Visit records"));
    for (int id = 0; id < 4; ++id)
        periodButtons->button(id)->setText(tr(PeriodNames[id]));
    moreButton->setText(tr("More"));
    searchButton->setText(tr("Search"));
    deleteButton->setText(tr("Delete"));
    visitButton->setText(tr("Visit"));
}

void ManageWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show loads, choosing the last row; later shows keep what is listed.
    if (!loadAsked)
        LoadPeriod(RowChoice::Last);
}

void ManageWidget::LoadPatients(const PatientQuery& query, RowChoice choice, int rowToSelect)
{
    loadAsked = true;
    // Kept until FinishLoad, which runs only once the model has listed the rows.
    pendingChoice = choice;
    pendingSelection = rowToSelect;
    loader->Load(query);
}

void ManageWidget::LoadPeriod(RowChoice choice, int rowToSelect)
{
    LoadPatients(PeriodQuery(periodIndex, Today()), choice, rowToSelect);
}

void ManageWidget::ShowPatients(const PatientIdLoad& load)
{
    if (!load.ok) {
        loadError->setText(tr("The patient database %1 cannot be read:\n%2")
                               .arg(QDir::toNativeSeparators(PatientDatabasePath()), load.error));
    }
    table->setVisible(load.ok);
    loadError->setVisible(!load.ok);
    // Reset for each new list, so only a click during this listing counts.
    clickedWhileListing = false;
    // Rows that could not be read have no names to gauge.
    namesToGauge = load.ok;
    // Listing the ids leads to AllRowsListed, and so to FinishLoad.
    model->SetIds(load.ids);
}

void ManageWidget::FinishLoad()
{
    // A row the user clicked while the list was filling is left chosen; neither the row choice nor
    // the selection is applied.
    if (!clickedWhileListing) {
        // Last picks the final row. Keep leaves currentRow, which FillPatientList clamps.
        if (pendingChoice == RowChoice::Last)
            currentRow = model->rowCount() - 1;
        FillPatientList();
        if (pendingSelection >= 0 && pendingSelection < model->rowCount())
            table->selectRow(pendingSelection);
    }
    // The names are read once the rows are in, so that the rows do not
    // wait for them.
    if (namesToGauge)
        loader->GaugeNames();
    else
        emit ListLoaded();
}

void ManageWidget::ShowWidestName(int width)
{
    widestName = width;
    FitNameColumn();
    emit ListLoaded();
}

void ManageWidget::FillPatientList()
{
    const int count = model->rowCount();
    // Outside full mode, or with no rows, the case page is told that nobody is chosen.
    if (!full || count == 0) {
        ChooseNobody();
        return;
    }
    // For example, row 7 of a list that shrank to 5 rows becomes row 4.
    currentRow = qBound(0, currentRow, count - 1);
    table->scrollTo(model->index(currentRow, 0));
    ChooseRow(currentRow);
}

void ManageWidget::ChooseRow(int row)
{
    const PATIENT_INFO patient = model->Patient(row);
    // A patient being deleted is never chosen, so nothing starts work on it.
    if (ProgramPatientDeletions().IsUnderWay(patient.BASE_ID)) {
        ChooseNobody();
        return;
    }
    table->selectRow(row);
    emit SendSelectCase(patient);
}

void ManageWidget::ChooseNobody()
{
    table->clearSelection();
    emit SendSelectCase(PATIENT_INFO());
}

void ManageWidget::RowClicked(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // Recorded so that FinishLoad does not move the selection from this row.
    clickedWhileListing = model->IsListing();
    currentRow = index.row();
    ChooseRow(currentRow);
}

void ManageWidget::onButtonClicked(QAbstractButton* button)
{
    // Restores the exclusivity that SearchCase lifted to clear every button.
    periodButtons->setExclusive(true);
    button->setChecked(true);
    periodIndex = periodButtons->id(button);
    LoadPeriod(RowChoice::Keep);
    // The period is saved after its load has started.
    IniFile(SettingsFilePath()).setValue(RecordIndexKey, periodIndex);
}

void ManageWidget::SearchCase()
{
    SearchCaseDlg dialog(nullptr);
    connect(&dialog, &SearchCaseDlg::SendSearchSql, this, &ManageWidget::SearchSql);
    RunDialog(dialog);
    // A search result belongs to no period, so every period button is cleared. An exclusive group
    // would keep one of them checked.
    periodButtons->setExclusive(false);
    for (QAbstractButton* button : periodButtons->buttons())
        button->setChecked(false);
}

void ManageWidget::SearchSql(const QString& statement, const QVariantList& values)
{
    LoadPatients({statement, values}, RowChoice::Last);
}

void ManageWidget::UpdatePatientList(QString id)
{
    // A new patient's id makes the reload choose the last row; no id keeps the current row.
    LoadPeriod(id.isEmpty() ? RowChoice::Keep : RowChoice::Last);
}

void ManageWidget::UpdatePatientList()
{
    UpdatePatientList(QString());
}

int ManageWidget::SelectedRow()
{
    // Single selection gives at most one selected row.
    const QModelIndexList rows = table->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        ShowMessage(tr("Please choose item in list"));
        return -1;
    }
    return rows.first().row();
}

void ManageWidget::CheckPeriodButton()
{
    periodButtons->setExclusive(true);
    if (QAbstractButton* button = periodButtons->button(periodIndex))
        button->setChecked(true);
}

void ManageWidget::onBtnModifyPatientInfo()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    {
        // The dialog lives only in this block, so it is gone before the list reloads.
        PatientInfoDlg dialog(false, nullptr);
        dialog.SetPatientInfo(model->Patient(row));
        RunDialog(dialog);
    }
    // Reloads the period and selects the edited row again.
    LoadPeriod(RowChoice::Keep, row);
    // After a search cleared the buttons, the reload still uses periodIndex, so its button is
    // checked again to match.
    CheckPeriodButton();
}

void ManageWidget::onBtnClickedVisitInfo()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    const PATIENT_INFO patient = model->Patient(row);
    if (!CheckPatientId(patient.BASE_ID))
        return;
    {
        VisitDlg dialog(patient.BASE_ID, patient.NAME, nullptr);
        RunDialog(dialog);
    }
    // Sends the patient again, so the case page reads the visits once the dialog has closed.
    emit SendSelectCase(model->Patient(currentRow));
}

void ManageWidget::DeleteCase()
{
    // This panel runs one deletion at a time.
    if (deleting->Running())
        return;
    const int row = SelectedRow();
    if (row < 0)
        return;
    const QString baseId = model->Patient(row).BASE_ID;
    if (!AskConfirmation(tr("Are you sure delete the patient's info?")))
        return;
    deleting->Begin();
    // Nothing starts on the patient meanwhile: no list chooses it.
    DeletePatient(baseId, this, [this](const PatientDeletion& deletion) {
        deleting->End();
        ShowDeletion(deletion);
    });
    // The case page drops the patient as soon as the deletion starts.
    ChooseNobody();
}

void ManageWidget::ShowDeletion(const PatientDeletion& deletion)
{
    // A message appears only on failure. The row error is added only for Failure::Rows; a move
    // error is added whenever there is one.
    if (deletion.failure != PatientDeletion::Failure::None) {
        QStringList lines{tr("Failed to delete the patient's info")};
        if (deletion.failure == PatientDeletion::Failure::Rows)
            lines << deletion.rowsError;
        if (!deletion.moveError.isEmpty()) {
            lines << tr("Failed to move %1 to %2")
                         .arg(QDir::toNativeSeparators(deletion.moveFrom), QDir::toNativeSeparators(deletion.moveTo))
                  << deletion.moveError;
        }
        ShowMessage(lines.join(QLatin1Char('\n')));
    }
}

void ManageWidget::LanguageChanged()
{
    SetPeriodTexts();
    model->Retranslate();
    // Widths are measured again, because the header texts and the "Male" and "Female" samples
    // change with the language.
    SetColumnWidths();
}
