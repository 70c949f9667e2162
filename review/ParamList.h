#pragma once

#include "app/AppSettings.h"
#include "review/ParamTableBuilder.h"

#include <QHash>
#include <QStandardItemModel>
#include <QWidget>

class QLabel;
class QTableView;

// The parameter table of a visit: one row per parameter, the columns Param,
// Unit, Predict, Best, %Predict, Best*, %Predict*, %Change, the hidden top
// three trials before and after medication, and one column per trial, whose
// header bar takes the trial's curve colour. SetTableInfo rebuilds it from the
// visit folder; it grades repeatability while it builds and a trial's quality
// when its curve is selected, and exports itself as CSV. Below the table a
// line names the test files of the build that could not be read.
class ParamList : public QWidget {
    Q_OBJECT

public:
    explicit ParamList(QWidget* parent = nullptr);

    // Rebuilds the whole table for info; with savePrint the visit's
    // "~print.ini" also receives the columns Predict to Best3*.
    void SetTableInfo(const PARAM_TABLE_INFO& info, const bool& savePrint);
    // Asks the layout for the room that shows every row and column whole.
    void SizeToContents();

signals:
    void SendRepeat(QString text);
    void SendQuality(QString text);
    void Delete(QString name);

public slots:
    void SelectLine(QString name);
    void LanguageChanged();
    void SaveCSVFVC();
    void SaveCSVVC();
    void SaveCSVMVV();
    void SaveCSVMV();
    void DeleteSelect();

protected:
    // A new font reaches the header too, which Qt does not always pass it on to.
    void changeEvent(QEvent* event) override;

private:
    void Refresh(quint16 flags);
    void ShowBuilt();
    void InitColumns();
    void SetHeaderTexts();
    void HideColumns(quint16 flags);
    void ShowUnreadableFiles();
    // Widens the columns whose header or cells would be cut off.
    void FitColumns();
    void ExportCsv(TableKind kind);
    const TrialList* MedicationTrials() const;

    QStandardItemModel* model = nullptr;  // shown
    QStandardItemModel built;             // filled by a build
    QTableView* view = nullptr;
    QLabel* unreadableLabel = nullptr;
    PARAM_TABLE_INFO tableInfo;
    ParamTableValues values;
    bool savePrint = false;
    SETTINGS_INFO settings;
    QHash<QString, int> headerWidths;  // by header font and text
};
