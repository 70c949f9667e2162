#pragma once

#include <QModelIndex>
#include <QString>
#include <QVariantList>
#include <QWidget>

#include "app/PatientDatabase.h"
#include "patients/PatientQueries.h"

class PatientListModel;
class QAbstractButton;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableView;
class QTimerEvent;

// The patient list: the database's patients filtered by the period of their
// visits, or a search result. The full form (the case page) chooses a row
// after every load and has "More", "Delete" and "Visit"; the reduced form
// (assigning downloaded tests) chooses a patient only on a click.
class ManageWidget : public QWidget {
    Q_OBJECT
public:
    ManageWidget(bool full, QWidget* parent);
    ~ManageWidget() override;

signals:
    // The chosen patient, the whole record; an empty record when none is chosen.
    void SendSelectCase(PATIENT_INFO patient);

public slots:
    // Reloads the period; a non-empty id (a new patient) chooses the last row.
    void UpdatePatientList(QString id);
    void UpdatePatientList();
    void LanguageChanged();
    void RowClicked(const QModelIndex& index);
    void DeleteCase();
    void SearchCase();
    void onButtonClicked(QAbstractButton* button);
    void onBtnClickedVisitInfo();
    void onBtnModifyPatientInfo();
    void SearchSql(const QString& statement, const QVariantList& values);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void InitPatientTable();
    // At least the drawn widths, wide enough for an id, an age and the sexes.
    void SetColumnWidths();
    // Loads the rows of the query; a failure shows the database and the reason in the list's place.
    void LoadPatients(const PatientQuery& query);
    // Chooses and emits the current row (full form), or emits the empty record.
    void FillPatientList();
    void ReadRecordIndex();
    void SetPeriodTexts();
    // The selected row, or -1 after telling the user to choose one.
    int SelectedRow();
    void CheckPeriodButton();

    bool full;
    int periodIndex = 3;
    int currentRow = 0;
    int loadTimer = 0;

    PatientListModel* model = nullptr;
    QTableView* table = nullptr;
    QLabel* loadError = nullptr;
    QGroupBox* periodGroup = nullptr;
    QButtonGroup* periodButtons = nullptr;
    QPushButton* moreButton = nullptr;
    QPushButton* searchButton = nullptr;
    QPushButton* deleteButton = nullptr;
    QPushButton* visitButton = nullptr;
};
