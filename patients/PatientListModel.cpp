/*
 * Serves the patient list from a list of ids. SetIds makes the first block of ids into rows and
 * starts a zero-interval timer. Each tick calls fetchMore until every id is a row, and then
 * AllRowsListed is emitted. Cells come from Patient, which reads records through Page. Page loads
 * PageSize ids with one IN query and keeps up to KeptPages pages, dropping the oldest fetched page
 * first. The id column needs no query.
 */
#include "patients/PatientListModel.h"

#include "app/AppPaths.h"
#include "patients/PatientCodes.h"

#include <QCoreApplication>
#include <QTimerEvent>

namespace {

// Pages kept at once: the thousand rows a header measures a column by
// (QHeaderView::resizeContentsPrecision), fetched once however often it
// measures, with the rows on screen and the chosen one.
constexpr int KeptPages = 16;

const char* const Headers[] = {
    QT_TRANSLATE_NOOP("ManageWidget", "NO."), QT_TRANSLATE_NOOP("ManageWidget", "Name"),
    QT_TRANSLATE_NOOP("ManageWidget", "Age"), QT_TRANSLATE_NOOP("ManageWidget", "Sex"),
    QT_TRANSLATE_NOOP("ManageWidget", "Nation")};

const char* const Sexes[] = {QT_TRANSLATE_NOOP("ManageWidget", "Male"), QT_TRANSLATE_NOOP("ManageWidget", "Female")};

QString ListText(const char* text)
{
    return QCoreApplication::translate("ManageWidget", text);
}

}  // namespace

QString PatientCellText(const PATIENT_INFO& patient, int column)
{
    switch (column) {
    case PatientListModel::ColumnId:
        return patient.BASE_ID;
    case PatientListModel::ColumnName:
        return patient.NAME;
    case PatientListModel::ColumnAge:
        return AgeText(patient.BIRTHDAY);
    case PatientListModel::ColumnSex:
        // GENDER indexes Sexes, which has two entries; a GENDER of 2 or more gives an empty cell.
        return patient.GENDER < 2 ? ListText(Sexes[patient.GENDER]) : QString();
    case PatientListModel::ColumnNation:
        return NationText(patient.NATION);
    default:
        return QString();
    }
}

PatientListModel::PatientListModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void PatientListModel::SetIds(const PatientIdList& loaded)
{
    beginResetModel();
    ids = loaded;
    // Only the first block becomes rows at once. For example, 250000 ids with the default block of
    // 100000 start with 100000 rows, and the timer adds the rest.
    listed = qMin(ids.size(), blockSize);
    pages.clear();
    pageOrder.clear();
    endResetModel();
    // A zero interval fires on every turn of the event loop. Starting it after each reset restarts
    // the listing for the new ids.
    nextStep.start(0, this);
}

void PatientListModel::SetBlockSize(int rows)
{
    // A block of at least one row, so each fetchMore call adds rows while any are left.
    blockSize = qMax(1, rows);
}

bool PatientListModel::IsListing() const
{
    return nextStep.isActive();
}

bool PatientListModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && listed < ids.size();
}

void PatientListModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    // Worked: with listed 100000, blockSize 100000 and 250000 ids, last is 199999, so rows 100000
    // to 199999 are inserted; the next call stops at 249999.
    const int last = qMin(ids.size(), listed + blockSize) - 1;
    beginInsertRows(QModelIndex(), listed, last);
    listed = last + 1;
    endInsertRows();
}

void PatientListModel::timerEvent(QTimerEvent* event)
{
    // Other timers go to the base class. The listing timer adds one block per tick, and the tick
    // that finds nothing left stops it and emits AllRowsListed, so the signal comes one turn after
    // the last block.
    if (event->timerId() != nextStep.timerId()) {
        QAbstractTableModel::timerEvent(event);
    } else if (canFetchMore(QModelIndex())) {
        fetchMore(QModelIndex());
    } else {
        nextStep.stop();
        emit AllRowsListed();
    }
}

PATIENT_INFO PatientListModel::Patient(int row) const
{
    if (row < 0 || row >= ids.size())
        return PATIENT_INFO();
    const QString id = ids.at(row);
    // An id missing from the table leaves a default record; BASE_ID is set from the list so the
    // row still shows its id.
    PATIENT_INFO patient = Page(row).value(id);
    patient.BASE_ID = id;
    return patient;
}

const QHash<QString, PATIENT_INFO>& PatientListModel::Page(int row) const
{
    // Row 250 lies in page 2, which holds ids 200 to 299; the last page may be shorter.
    const int page = row / PageSize;
    auto kept = pages.find(page);
    if (kept != pages.end())
        return *kept;
    const QVariantList pageIds = ids.mid(page * PageSize, PageSize);
    // One placeholder per id, so three ids give "?,?,?"; the ids themselves go as the query's
    // values.
    const QString placeholders = QStringLiteral("?,").repeated(pageIds.size()).chopped(1);
    QHash<QString, PATIENT_INFO> records;
    const QList<PATIENT_INFO> patients = QueryPatients(
        QStringLiteral("SELECT * FROM BASE_PATIENT_INFO WHERE BASE_ID IN (%1)").arg(placeholders), pageIds);
    for (const PATIENT_INFO& patient : patients)
        records.insert(patient.BASE_ID, patient);
    // A page with no stored record is not kept, so it is queried again the next time it is asked
    // for.
    if (records.isEmpty()) {
        static const QHash<QString, PATIENT_INFO> none;  // not kept: asked again next time
        return none;
    }
    // Eviction follows fetch order, not last use, so a page read often is still dropped once
    // KeptPages newer pages have been fetched.
    if (pageOrder.size() >= KeptPages)
        pages.remove(pageOrder.takeFirst());
    pageOrder.append(page);
    return *pages.insert(page, records);
}

void PatientListModel::Retranslate()
{
    // The headers and every listed cell are announced as changed, so views ask again and get texts
    // translated through ListText.
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    if (listed > 0)
        emit dataChanged(index(0, 0), index(listed - 1, ColumnCount - 1), {Qt::DisplayRole});
}

int PatientListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : listed;
}

int PatientListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PatientListModel::data(const QModelIndex& index, int role) const
{
    // Rows beyond listed are not yet known to the views and get no data.
    if (!index.isValid() || index.row() >= listed)
        return QVariant();
    // The whole name also where the cell elides it.
    if (role == Qt::ToolTipRole && index.column() == ColumnName)
        return Patient(index.row()).NAME;
    if (role != Qt::DisplayRole)
        return QVariant();
    // The id column is answered from ids alone, with no page query.
    if (index.column() == ColumnId)
        return ids.at(index.row());
    return PatientCellText(Patient(index.row()), index.column());
}

QVariant PatientListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    return ListText(Headers[section]);
}

Qt::ItemFlags PatientListModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
