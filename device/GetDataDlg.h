#pragma once

#include <QDialog>
#include <QList>
#include <QModelIndex>
#include <QString>

#include "app/ResultFile.h"
#include "review/ParamTableInfo.h"

class DrawWidget;
class ParamList;
class QComboBox;
class QPushButton;
class QStandardItemModel;
class QTableView;

// The workplace for the tests stored in the device: "Get data" downloads
// them into the staging folder; the device patients are listed one row per
// test; a row shows that device patient's forced tests of a date, before and
// after medication, with curves and parameter tables (the device patient is
// the case in focus meanwhile); "Distribute" assigns the ticked rows' tests
// to a patient of the database.
class GetDataDlg : public QDialog
{
    Q_OBJECT

public:
    explicit GetDataDlg(QWidget* parent = nullptr);

    const QList<MY_PATINFO>& Patients() const { return patients; }
    const QString& CurrentRecord() const { return currentRecord; }

public slots:
    void OnBtnGetData();
    void RowClicked(QModelIndex index);
    void UpdatePre(QString text);
    void UpdateAfter(QString text);
    void ConnectToPatient();
    void UpdateAllDateCmb();
    void FillAllPatient(QList<MY_PATINFO> list);
    // Drops one entry per ticked row whose record's tests all moved.
    void UpdataPatientList(QList<QString> movedRecords);
    void SelectAll();

private:
    void InitPatientTable();
    QWidget* CreateFvcPage();
    // One medication group: its curves, date combo and parameter table.
    QWidget* CreateGroup(const QString& title, DrawWidget*& flowVolume, DrawWidget*& volumeTime, QComboBox*& dates,
                         ParamList*& table, qint16 medication);
    void ShowDate(const QString& text, qint16 medication);
    void SetCheckBoxes(bool ticked);
    // The select-all button ticks every box (true) or clears them.
    void ShowSelectAll(bool ticks);

    DrawWidget* preFlowVolume = nullptr;
    DrawWidget* preVolumeTime = nullptr;
    DrawWidget* afterFlowVolume = nullptr;
    DrawWidget* afterVolumeTime = nullptr;
    ParamList* preTable = nullptr;
    ParamList* afterTable = nullptr;
    QStandardItemModel* model = nullptr;
    QTableView* tableView = nullptr;
    QString currentRecord;
    QComboBox* preDates = nullptr;
    PARAM_TABLE_INFO preInfo;
    PARAM_TABLE_INFO afterInfo;
    QComboBox* afterDates = nullptr;
    QList<MY_PATINFO> patients;
    QList<QString> chosen;
    QPushButton* selectAllButton = nullptr;
    bool selectAllState = true;
};
