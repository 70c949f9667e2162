/*
 * Shows a parameter table in a QTableView. Refresh has ParamTableBuilder fill an off-screen model,
 * ShowBuilt moves that into the shown model, and column widths and hidden rows and columns are
 * then set again, because clearing the model drops them. Grading texts leave through SendRepeat
 * and SendQuality. SelectLine and DeleteSelect map trial names to table columns through
 * TRIAL_INFO::column. The SaveCSV slots export the held values of the table's medication. Fixed
 * columns up to ColFirstTrial take their header text, colour and width from HeaderColumns, and
 * trial columns follow them.
 */
#include "review/ParamList.h"

#include "app/CaseInfo.h"
#include "app/UserPrompts.h"
#include "review/CsvExport.h"
#include "review/Grading.h"
#include "review/ReportValues.h"
#include "review/PlainCellDelegate.h"
#include "review/TrialRanking.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

struct HeaderColumn {
    const char* text;
    int width;
    Qt::GlobalColor colour;  // Qt::color0: the default
};

// Indexed by column, one row per fixed column; the three starred Best columns are always hidden by
// HideColumns.
const HeaderColumn HeaderColumns[ColFirstTrial] = {
    {QT_TRANSLATE_NOOP("QObject", "Param"), 90, Qt::color0},
    {QT_TRANSLATE_NOOP("QObject", "Unit"), 60, Qt::color0},
    {QT_TRANSLATE_NOOP("QObject", "Predict"), 50, Qt::color0},
    {QT_TRANSLATE_NOOP("QObject", "Best"), 60, Qt::darkRed},
    {QT_TRANSLATE_NOOP("QObject", "%Predict"), 60, Qt::darkRed},
    {QT_TRANSLATE_NOOP("QObject", "Best*"), 60, Qt::darkGreen},
    {QT_TRANSLATE_NOOP("QObject", "%Predict*"), 60, Qt::darkGreen},
    {QT_TRANSLATE_NOOP("QObject", "%Change"), 60, Qt::darkBlue},
    {QT_TRANSLATE_NOOP("QObject", "Best1"), 50, Qt::color0},
    {QT_TRANSLATE_NOOP("QObject", "Best2"), 50, Qt::color0},
    {QT_TRANSLATE_NOOP("QObject", "Best3"), 50, Qt::color0},
    {QT_TRANSLATE_NOOP("QObject", "Best1*"), 50, Qt::color0},
    {QT_TRANSLATE_NOOP("QObject", "Best2*"), 50, Qt::color0},
    {QT_TRANSLATE_NOOP("QObject", "Best3*"), 50, Qt::color0},
};

constexpr int RowHeight = 20;
// Trial columns start at this width; FitColumns may only widen them.
constexpr int TrialColumnWidth = 55;
// Added to a measured text width, e.g. a text of 40 pixels asks for 52.
constexpr int CellPadding = 12;  // room around a text inside its cell

// The bit of the column-flag word that shows each value column.
const QPair<int, quint32> ColumnBits[] = {
    {ColBest, FlagBest},           {ColPercent, FlagPercent}, {ColBestAfter, FlagBestAfter},
    {ColPercentAfter, FlagPercentAfter}, {ColChange, FlagChange}};

}  // namespace

ParamList::ParamList(QWidget* parent)
    : QWidget(parent)
    , view(new QTableView(this))
    , unreadableLabel(new QLabel(this))
{
    view->setAlternatingRowColors(true);
    view->setItemDelegate(new PlainCellDelegate(view));
    unreadableLabel->setObjectName(QStringLiteral("unreadableFiles"));
    unreadableLabel->setWordWrap(true);
    QPalette palette = unreadableLabel->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    unreadableLabel->setPalette(palette);
    unreadableLabel->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view);
    layout->addWidget(unreadableLabel);
    layout->setContentsMargins(0, 0, 0, 0);
    // Header items exist before InitColumns, which colours them; they would otherwise be null.
    model = new QStandardItemModel(this);
    SetHeaderTexts();
    view->setModel(model);
    view->verticalHeader()->hide();
    // The style's minimum would otherwise hold rows above 20 pixels.
    view->verticalHeader()->setMinimumSectionSize(RowHeight);
    view->verticalHeader()->setDefaultSectionSize(RowHeight);
    // The table is read-only; values change only through Refresh.
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    InitColumns();
}

void ParamList::SetTableInfo(const PARAM_TABLE_INFO& info, const bool& save)
{
    tableInfo = info;
    savePrint = save;
    // Refresh receives the flags cut to 16 bits; savePrint decides whether the build also writes
    // the report values file.
    Refresh(quint16(info.columnFlags));
}

void ParamList::SizeToContents()
{
    view->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
}

void ParamList::changeEvent(QEvent* event)
{
    // Keeps the header on the widget's font. FitColumns keys its header-width cache by font, so a
    // new font is measured afresh.
    if (event->type() == QEvent::FontChange)
        view->horizontalHeader()->setFont(font());
    QWidget::changeEvent(event);
}

void ParamList::Refresh(quint16 flags)
{
    // Settings are reloaded on every refresh, so a changed setting shows at the next one.
    LoadAppSettings(settings);
    // Values are reset and both boxes emptied first, so a table without a case folder shows
    // nothing from an earlier case.
    values = ParamTableValues();
    emit SendRepeat(QString());
    emit SendQuality(QString());

    built.clear();
    ParamTableLayout layout;
    // With no case folder nothing is built, the layout stays empty, and only the fixed headers
    // show.
    if (!tableInfo.caseFolder.isEmpty()) {
        PARAM_TABLE_INFO info = tableInfo;
        // The flags override those in a copy only; tableInfo keeps its own flags for later calls.
        info.columnFlags = flags;
        ReportValuesFile print(tableInfo.caseFolder);
        ParamTableBuilder builder(info, settings, CurrentCase, built, values, savePrint ? &print : nullptr);
        builder.Build();
        // A failed write only warns; the table is still shown.
        if (savePrint && !print.sync())
            ShowMessage(tr("The report values could not be saved to %1.")
                            .arg(QDir::toNativeSeparators(ReportValuesPath(tableInfo.caseFolder))),
                        PromptIcon::Warning, this);
        layout = builder.layout();
    }
    // ShowBuilt clears the model, which drops widths and hidden state, so the column setup must
    // come after it.
    ShowBuilt();
    InitColumns();
    HideColumns(flags);
    for (int row : qAsConst(layout.hiddenRows))
        view->setRowHidden(row, true);
    // Set before FitColumns, which only widens, so a trial column is at least this wide.
    for (int column : layout.trialColumns)
        view->setColumnWidth(column, TrialColumnWidth);
    FitColumns();
    ShowUnreadableFiles();
    // Sent after the boxes were emptied; a QTextEdit connected with setText keeps only the last
    // text.
    for (const QString& text : layout.repeatTexts)
        emit SendRepeat(text);
}

void ParamList::ShowUnreadableFiles()
{
    const QString text = UnreadableFilesText(tableInfo.caseFolder, values.unreadableFiles);
    unreadableLabel->setText(text);
    // An empty text hides the label, so it takes no room.
    unreadableLabel->setVisible(!text.isEmpty());
}

// Moves the built table into the shown model a row at a time: setting its
// cells one by one would make the view lay itself out again for each.
// Clearing the model resets the view too: widths, hidden rows and columns
// and the selection of the last build go with its cells.
void ParamList::ShowBuilt()
{
    model->clear();
    // At least the fixed columns, so their header items exist even when nothing was built.
    model->setColumnCount(qMax(int(ColFirstTrial), built.columnCount()));
    SetHeaderTexts();
    for (int column = ColFirstTrial; column < built.columnCount(); ++column)
        model->setHorizontalHeaderItem(column, built.takeHorizontalHeaderItem(column));
    // Takes row 0 until none is left: built ends empty and the model owns the items.
    while (built.rowCount() > 0)
        model->appendRow(built.takeRow(0));
}

// The header colours and the set widths of the fixed columns.
void ParamList::InitColumns()
{
    for (int column = 0; column < ColFirstTrial; ++column) {
        // color0 marks a column that keeps the default header colour.
        if (HeaderColumns[column].colour != Qt::color0)
            model->horizontalHeaderItem(column)->setForeground(QBrush(HeaderColumns[column].colour));
        view->setColumnWidth(column, HeaderColumns[column].width);
    }
}

void ParamList::SetHeaderTexts()
{
    for (int column = 0; column < ColFirstTrial; ++column) {
        // The model takes ownership of each new item; every call, e.g. on a language change, makes
        // fresh translated items.
        model->setHorizontalHeaderItem(
            column, new QStandardItem(QCoreApplication::translate("QObject", HeaderColumns[column].text)));
    }
}

void ParamList::LanguageChanged()
{
    // Widths only grow, so a shorter translation leaves columns as wide as before.
    SetHeaderTexts();
    FitColumns();
    ShowUnreadableFiles();
}

void ParamList::FitColumns()
{
    // Cells are measured by the advances of their characters, which spares
    // shaping every value; headers are measured whole.
    const QFontMetrics cells = view->fontMetrics();
    const QFont headerFont = view->horizontalHeader()->font();
    for (int column = 0; column < model->columnCount(); ++column) {
        if (view->isColumnHidden(column))
            continue;
        int width = 0;
        // Only the fixed columns' headers are measured; trial headers are not.
        if (column < ColFirstTrial) {
            // Header texts change only with the language: measured once each.
            const QString text = model->horizontalHeaderItem(column)->text();
            // The font key in the key makes a font change measure anew. Entries are never removed.
            const QString key = headerFont.key() + QLatin1Char('\n') + text;
            auto known = headerWidths.find(key);
            if (known == headerWidths.end())
                known = headerWidths.insert(key, QFontMetrics(headerFont).horizontalAdvance(text));
            width = *known;
        }
        for (int row = 0; row < model->rowCount(); ++row) {
            const QStandardItem* item = model->item(row, column);
            if (!item)
                continue;
            int advance = 0;
            for (const QChar ch : item->text())
                advance += cells.horizontalAdvance(ch);
            width = qMax(width, advance);
        }
        // Never narrows: a column at 60 whose text needs 52 stays 60, while one needing 82 becomes
        // 82.
        view->setColumnWidth(column, qMax(view->columnWidth(column), width + CellPadding));
    }
}

void ParamList::HideColumns(quint16 flags)
{
    // A column whose bit is clear in flags is hidden, e.g. without FlagChange the %Change column
    // disappears.
    for (const auto& column : ColumnBits)
        view->setColumnHidden(column.first, !(flags & column.second));
    // Best1 to Best3* are hidden whatever the flags say.
    for (int column = ColBest1; column < ColFirstTrial; ++column)
        view->setColumnHidden(column, true);
}

const TrialList* ParamList::MedicationTrials() const
{
    switch (tableInfo.medication) {
    case MedicationBefore: return &values.preTrials;
    case MedicationAfter: return &values.afterTrials;
    // Callers treat null as "nothing to do" and return.
    default: return nullptr;
    }
}

void ParamList::SelectLine(QString name)
{
    // Unlike MedicationTrials, any medication other than before reads the after-medication list.
    const TrialList& trials = tableInfo.medication == MedicationBefore ? values.preTrials : values.afterTrials;
    for (const TRIAL_INFO& trial : trials) {
        // Names must match exactly; a name with no trial changes neither selection nor quality
        // text.
        if (trial.name != name)
            continue;
        view->selectColumn(trial.column);
        // An unreadable curve gives 0 s, so the quality text then reports the expiration as too
        // short.
        const float seconds = ReadExpirationTime(TrialCurvePath(tableInfo, name));
        emit SendQuality(QualityText(trial, seconds, CurrentCase.age));
        return;
    }
}

void ParamList::DeleteSelect()
{
    // Only columns whose cells are all selected count; a partly selected column is ignored.
    const QModelIndexList columns = view->selectionModel()->selectedColumns(0);
    if (columns.isEmpty()) {
        ShowMessage(tr("Select the test column in list to delete"));
        return;
    }
    const TrialList* trials = MedicationTrials();
    if (!trials)
        return;
    // Named first: a receiver that deletes a trial may rebuild the table.
    QStringList names;
    // Selected columns with no trial, such as the fixed ones, add no name.
    for (const QModelIndex& index : columns) {
        const auto trial = std::find_if(trials->cbegin(), trials->cend(),
                                        [&index](const TRIAL_INFO& t) { return t.column == index.column(); });
        if (trial != trials->cend())
            names.append(trial->name);
    }
    for (const QString& name : qAsConst(names))
        emit Delete(name);
}

void ParamList::SaveCSVFVC()
{
    // Each SaveCSV slot only names its kind; ExportCsv decides whether that kind and medication
    // export at all.
    ExportCsv(KindFvc);
}

void ParamList::SaveCSVVC()
{
    ExportCsv(KindVc);
}

void ParamList::SaveCSVMVV()
{
    ExportCsv(KindMvv);
}

void ParamList::SaveCSVMV()
{
    ExportCsv(KindMv);
}

void ParamList::ExportCsv(TableKind kind)
{
    const TrialList* trials = MedicationTrials();
    // Returns without a message when the medication has no list or the kind has no export.
    if (!trials || !HasCsvExport(kind, tableInfo.medication))
        return;
    // The table is added at the end of a file that exists.
    const QString path = AskAppendFileName(this, tr("Save"), QStringLiteral("diruvidari_table.csv"),
                                           QStringLiteral("*.csv"));
    // An empty path ends the export with nothing written.
    if (path.isEmpty())
        return;
    CsvTable table;
    table.patient = CurrentCase;
    // The visit date is the last component of the case folder's path.
    table.visitDate = QFileInfo(tableInfo.caseFolder).fileName();
    table.medication = tableInfo.medication;
    table.predicted = values.predictedText;
    table.bestPre = values.bestPre;
    table.bestAfter = values.bestAfter;
    table.percentPre = values.percentPre;
    table.percentAfter = values.percentAfter;
    table.changePercent = values.changePercent;
    // Only the trials of the table's own medication are written.
    table.trials = *trials;
    const QString file = QFileInfo(path).absoluteFilePath();
    // A failed append only warns; the values held here are unchanged.
    if (!AppendCsvFile(file, CsvBlock(kind, table)))
        ShowMessage(tr("The table could not be saved to %1.").arg(QDir::toNativeSeparators(file)),
                    PromptIcon::Warning);
}
