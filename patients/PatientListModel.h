#pragma once

#include <QAbstractTableModel>
#include <QBasicTimer>
#include <QHash>
#include <QList>

#include "app/PatientDatabase.h"
#include "patients/PatientIdList.h"

// The rows of the patient list: the ordered ids of a query (PatientIdLoader
// reads them); the full records come through QueryPatients a page at a time,
// when a row of the page is shown or asked for, and the cell texts are made
// on demand.
//
// A view keeps a little for every row, and setting that up for a million rows
// at once holds the GUI thread too long: the rows are handed to the views a
// block at a time, the first block at once and one more each turn of the event
// loop (or when a view fetches more), until every row is in; the turn after
// the last block says so.
class PatientListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColumnId, ColumnName, ColumnAge, ColumnSex, ColumnNation, ColumnCount };
    static constexpr int PageSize = 100;
    static constexpr int DefaultBlockSize = 100000;

    explicit PatientListModel(QObject* parent = nullptr);

    // Replaces the rows by the patients of these ids. AllRowsListed follows
    // from the event loop once every row is handed to the views.
    void SetIds(const PatientIdList& ids);
    // The rows handed to the views in one step.
    void SetBlockSize(int rows);
    // True from SetIds until AllRowsListed.
    bool IsListing() const;

    // The whole record of a row as QueryPatients reads it (only the id when
    // the row is no longer stored); an empty record for a row outside the
    // list. Rows not yet handed to the views are answered too.
    PATIENT_INFO Patient(int row) const;

    // Makes the headers and the translated cells be asked for anew.
    void Retranslate();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // True while rows are still to be handed to the views.
    bool canFetchMore(const QModelIndex& parent) const override;
    // Hands the views the next block of rows.
    void fetchMore(const QModelIndex& parent) override;

signals:
    // Every row of the ids set last is in the model's rows.
    void AllRowsListed();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    // The records of the page holding row, fetched when they are not kept.
    const QHash<QString, PATIENT_INFO>& Page(int row) const;

    PatientIdList ids;
    int listed = 0;  // the rows handed to the views, the first ones of ids
    int blockSize = DefaultBlockSize;
    QBasicTimer nextStep;  // runs while listing
    // Fetched pages by page number, and their numbers oldest first; a few are kept.
    mutable QHash<int, QHash<QString, PATIENT_INFO>> pages;
    mutable QList<int> pageOrder;
};

// The texts of the list's cells and headers (ManageWidget's translations).
QString PatientCellText(const PATIENT_INFO& patient, int column);
