/*
 * Shows a vector of tests in a table whose columns, widths and value slots all come from Columns.
 * Each refill builds a fresh model with headers and fills it while the table still shows the old
 * one; ShowModel then swaps it in and deletes the old model and its selection model. A delete
 * collects the selected rows' file paths and removes each test through DeleteFvcTest. It drops
 * from the owner's vector only the tests whose file is gone, then refills and emits
 * ListItemChanged.
 */
#include "reports/PeakParamListWidget.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>
#include <set>

#include "app/UserPrompts.h"
#include "reports/TrendTests.h"

namespace {

// One table column: its header text, which entry of a test's params it shows, and its width in
// pixels.
struct Column {
    const char* header;  // empty: the row number; null: the test time
    int slot;            // -1: not a value
    int width;
};

// The order here is the model's column order. A value cell reads params[slot], so every test shown
// needs more entries than the largest slot.
const Column Columns[] = {
    {"", -1, 40},          {nullptr, -1, 160},    {"PEF(L/s)", 4, 90},    {"FVC(L)", 0, 90},
    {"FEV1(L)", 1, 90},    {"FEV1/FVC(%)", 2, 100}, {"FEF25(%)", 8, 90}, {"FEF75(%)", 10, 90},
    {"FEF2575(%)", 5, 90},
};
constexpr int TimeColumn = 1;
// The FEV1/FVC column stays in the model but is hidden each time ShowModel runs.
constexpr int HiddenColumn = 5;

}  // namespace

PeakParamListWidget::PeakParamListWidget(QWidget* parent)
    : QWidget(parent)
    , table(new QTableView(this))
    , deleteButton(new QPushButton(tr("Delete")))
    , buttonBox(new QGroupBox)
{
    QFont font = table->font();
    font.setPointSize(10);
    table->setFont(font);
    InitHeader();

    // The button and the group box, made without a parent, get one through these layouts; both
    // start hidden.
    auto* buttonRow = new QHBoxLayout(buttonBox);
    buttonRow->addWidget(deleteButton, 1, Qt::AlignBottom);
    deleteButton->hide();
    auto* inner = new QHBoxLayout;
    inner->setSpacing(0);
    inner->addWidget(table);
    inner->addWidget(buttonBox, 0, Qt::AlignRight);
    buttonBox->hide();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(inner);
    connect(deleteButton, &QPushButton::clicked, this, &PeakParamListWidget::onClickDelete);
}

void PeakParamListWidget::InitHeader()
{
    ShowModel(NewModel());
}

QStandardItemModel* PeakParamListWidget::NewModel()
{
    QStandardItemModel* previous = model;
    model = new QStandardItemModel(this);
    for (int column = 0; column < int(std::size(Columns)); ++column) {
        const char* header = Columns[column].header;
        model->setHorizontalHeaderItem(column,
                                       new QStandardItem(header ? QLatin1String(header) : tr("Test time")));
    }
    return previous;
}

void PeakParamListWidget::ShowModel(QStandardItemModel* previous)
{
    // setModel does not delete the old selection model. So it is taken before the switch and
    // deleted after, together with the old model, once the table no longer refers to either.
    QItemSelectionModel* previousSelection = table->selectionModel();
    table->setModel(model);
    delete previousSelection;
    delete previous;
    for (int column = 0; column < int(std::size(Columns)); ++column)
        table->setColumnWidth(column, Columns[column].width);
    table->setColumnHidden(HiddenColumn, true);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(20);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Each click toggles its row without a modifier key.
    table->setSelectionMode(QAbstractItemView::MultiSelection);
}

void PeakParamListWidget::AddRow(int row, const XML_INFO& test)
{
    for (int column = 0; column < int(std::size(Columns)); ++column) {
        QString text;
        if (column == 0)
            text = QString::number(row + 1);
        else if (column == TimeColumn)
            text = test.testTime;
        else
            text = test.params[Columns[column].slot];
        model->setItem(row, column, new QStandardItem(text));
    }
}

void PeakParamListWidget::Refill()
{
    // The rows go in before the table has the model: told of each row in
    // turn, it would lay itself out again for each.
    QStandardItemModel* previous = NewModel();
    if (ownerTests) {
        model->setRowCount(ownerTests->size());
        for (int row = 0; row < ownerTests->size(); ++row)
            AddRow(row, ownerTests->at(row));
    }
    ShowModel(previous);
}

void PeakParamListWidget::SetData(QVector<XML_INFO>& tests)
{
    // Only the pointer is kept; later deletes change the caller's vector.
    ownerTests = &tests;
    Refill();
}

void PeakParamListWidget::onClickDelete()
{
    std::set<int> rows;
    // With whole rows selected there is one index per cell, so the set keeps each row once, in
    // ascending order.
    for (const QModelIndex& index : table->selectionModel()->selectedIndexes())
        rows.insert(index.row());
    if (rows.empty() || !ownerTests) {
        ShowMessage(tr("Please choose item in list"));
        return;
    }
    if (!AskConfirmation(tr("Are you sure to delete the items?")))
        return;
    QStringList paths;
    // Paths are gathered before any erase shifts the rows; value() yields a default test for a row
    // past the vector's end.
    for (int row : rows)
        paths.append(ownerTests->value(row).filePath);
    for (const QString& path : paths) {
        const auto found = std::find_if(ownerTests->begin(), ownerTests->end(),
                                        [&](const XML_INFO& test) { return test.filePath == path; });
        // Skipped when no test in the vector has this path any more.
        if (found == ownerTests->end())
            continue;
        // A failed delete is reported with the file's folder; the failure by itself neither keeps
        // nor drops the row.
        if (!DeleteFvcTest(path))
            ShowMessage(tr("The test could not be deleted from %1.")
                            .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath())),
                        PromptIcon::Warning, this);
        // The list shows the result files that are there.
        if (!QFileInfo::exists(path))
            ownerTests->erase(found);
    }
    // Refill rebuilds the table from the vector, so the selection is gone afterwards.
    Refill();
    emit ListItemChanged();
}

void PeakParamListWidget::LanguageChanged()
{
    deleteButton->setText(tr("Delete"));
    // Only the time header is translated; the other headers are fixed strings.
    model->setHorizontalHeaderItem(TimeColumn, new QStandardItem(tr("Test time")));
}

void PeakParamListWidget::ClickPointofLine(int row)
{
    table->clearSelection();
    table->selectRow(row);
}

void PeakParamListWidget::onClickHideOther()
{
    hideOther = !hideOther;
    emit SendHideOther(hideOther);
}

void PeakParamListWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        table->clearSelection();
    event->ignore();
}
