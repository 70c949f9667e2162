#include "patients/PatientListModel.h"

#include "app/AppPaths.h"
#include "patients/PatientCodes.h"

#include <QCoreApplication>

namespace {

// Pages kept at once: the rows on screen and the chosen one, with room to scroll back.
constexpr int KeptPages = 8;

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
    pages.clear();
    pageOrder.clear();
    endResetModel();
}

PATIENT_INFO PatientListModel::Patient(int row) const
{
    if (row < 0 || row >= ids.size())
        return PATIENT_INFO();
    const QString id = ids.at(row);
    PATIENT_INFO patient = Page(row).value(id);
    patient.BASE_ID = id;
    return patient;
}

const QHash<QString, PATIENT_INFO>& PatientListModel::Page(int row) const
{
    const int page = row / PageSize;
    auto kept = pages.find(page);
    if (kept != pages.end())
        return *kept;
    const QVariantList pageIds = ids.mid(page * PageSize, PageSize);
    const QString placeholders = QStringLiteral("?,").repeated(pageIds.size()).chopped(1);
    QHash<QString, PATIENT_INFO> records;
    const QList<PATIENT_INFO> patients = QueryPatients(
        QStringLiteral("SELECT * FROM BASE_PATIENT_INFO WHERE BASE_ID IN (%1)").arg(placeholders), pageIds);
    for (const PATIENT_INFO& patient : patients)
        records.insert(patient.BASE_ID, patient);
    if (records.isEmpty()) {
        static const QHash<QString, PATIENT_INFO> none;  // not kept: asked again next time
        return none;
    }
    if (pageOrder.size() >= KeptPages)
        pages.remove(pageOrder.takeFirst());
    pageOrder.append(page);
    return *pages.insert(page, records);
}

void PatientListModel::Retranslate()
{
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    if (!ids.isEmpty())
        emit dataChanged(index(0, 0), index(ids.size() - 1, ColumnCount - 1), {Qt::DisplayRole});
}

int PatientListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ids.size();
}

int PatientListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PatientListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= ids.size())
        return QVariant();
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
