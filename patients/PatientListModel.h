#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>

#include "app/PatientDatabase.h"
#include "patients/PatientIdList.h"

// The rows of the patient list: the ordered ids of a query (PatientIdLoader
// reads them); the full records come through QueryPatients a page at a time,
// when a row of the page is shown or asked for, and the cell texts are made
// on demand.
class PatientListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColumnId, ColumnName, ColumnAge, ColumnSex, ColumnNation, ColumnCount };
    static constexpr int PageSize = 100;

    explicit PatientListModel(QObject* parent = nullptr);

    // Replaces the rows by the patients of these ids.
    void SetIds(const PatientIdList& ids);

    // The whole record of a row as QueryPatients reads it (only the id when
    // the row is no longer stored); an empty record for a row outside the list.
    PATIENT_INFO Patient(int row) const;

    // Makes the headers and the translated cells be asked for anew.
    void Retranslate();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // The records of the page holding row, fetched when they are not kept.
    const QHash<QString, PATIENT_INFO>& Page(int row) const;

    PatientIdList ids;
    // Fetched pages by page number, and their numbers oldest first; a few are kept.
    mutable QHash<int, QHash<QString, PATIENT_INFO>> pages;
    mutable QList<int> pageOrder;
};

// The texts of the list's cells and headers (ManageWidget's translations).
QString PatientCellText(const PATIENT_INFO& patient, int column);
