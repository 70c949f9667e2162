#pragma once

#include <QModelIndex>
#include <QString>
#include <QVariantList>
#include <QWidget>

#include "app/PatientDatabase.h"
#include "patients/PatientQueries.h"

class PatientIdLoader;
class PatientListModel;
struct PatientDeletion;
struct PatientIdLoad;
class QAbstractButton;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QShowEvent;
class QTableView;
class WindowDiskWork;

// The patient list: the database's patients filtered by the period of their
// visits, or a search result. The full form (the case page) chooses a row
// after every load and has "More", "Delete" and "Visit"; the reduced form
// (assigning downloaded tests) chooses a patient only on a click. The list is
// read when it is first shown or asked to reload, on a thread of its own: a
// load asked for while another is read supersedes it. Its rows reach the
// table a block at a time; the row is chosen once all are in. Then the
// rows' names are gauged, on the same thread, and the name column fits them.
// A deletion runs on the program's disk thread (DeletePatient); "More",
// "Delete" and "Visit" are off until it ended, and no list chooses the
// patient meanwhile. Every list that was read reloads as a deletion ends.
class ManageWidget : public QWidget {
    Q_OBJECT
public:
    ManageWidget(bool full, QWidget* parent);
    ~ManageWidget() override;

    // The width at which every column shows whole, the names up to the
    // longest the patient dialog takes.
    int WholeRowsWidth() const;

signals:
    // The chosen patient, the whole record; an empty record when none is chosen.
    void SendSelectCase(PATIENT_INFO patient);
    // The rows of the load asked for last are shown (after SendSelectCase)
    // and the name column fits their names.
    void ListLoaded();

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
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The row a load chooses: the current one (clamped) or the last.
    enum class RowChoice { Keep, Last };

    void InitPatientTable();
    // At least the drawn widths, wide enough for an id, an age and the sexes.
    void SetColumnWidths();
    // The name column's least width: the drawn width, its header and the
    // widest name of the list, up to the longest the patient dialog takes.
    // It does not change with the rows in view.
    int NameWidth() const;
    // Gives the names the room the other columns leave, at least NameWidth(),
    // and keeps the list wide enough for the ids and the names.
    void FitNameColumn();
    // The table's frame and a vertical scroll bar.
    int TableEdges() const;
    // Asks for the rows of the query; once they are read and in the table,
    // FinishLoad chooses the row and then selects rowToSelect (when not -1).
    void LoadPatients(const PatientQuery& query, RowChoice choice, int rowToSelect = -1);
    void LoadPeriod(RowChoice choice, int rowToSelect = -1);
    // Hands the rows read to the table; a failure shows the database and the
    // reason in the list's place.
    void ShowPatients(const PatientIdLoad& load);
    // Once the table has every row and has laid them out: chooses the row
    // unless the user clicked one meanwhile, and has the rows' names gauged.
    void FinishLoad();
    // Fits the name column to the widest name of the rows in the table and
    // says the list is loaded.
    void ShowWidestName(int width);
    // Says why a deletion failed; the list reloads as any deletion ends.
    void ShowDeletion(const PatientDeletion& deletion);
    // Chooses and emits the current row (full form), or emits the empty record.
    void FillPatientList();
    // Selects and emits the row's patient; a patient being deleted is not
    // chosen: the empty record is emitted instead.
    void ChooseRow(int row);
    // Selects nothing and emits the empty record.
    void ChooseNobody();
    void ReadRecordIndex();
    void SetPeriodTexts();
    // The selected row, or -1 after telling the user to choose one.
    int SelectedRow();
    void CheckPeriodButton();

    bool full;
    int periodIndex = 3;
    int currentRow = 0;
    bool loadAsked = false;
    RowChoice pendingChoice = RowChoice::Keep;
    int pendingSelection = -1;
    // A row was clicked while the rows of a load were still handed to the table.
    bool clickedWhileListing = false;
    // The widest name of the rows gauged last, in the table's font.
    int widestName = 0;
    // The rows in the table were read, and their names are to be gauged.
    bool namesToGauge = false;

    PatientListModel* model = nullptr;
    PatientIdLoader* loader = nullptr;
    QTableView* table = nullptr;
    QLabel* loadError = nullptr;
    QGroupBox* periodGroup = nullptr;
    QButtonGroup* periodButtons = nullptr;
    QPushButton* moreButton = nullptr;
    QPushButton* searchButton = nullptr;
    QPushButton* deleteButton = nullptr;
    QPushButton* visitButton = nullptr;
    // A deletion under way.
    WindowDiskWork* deleting = nullptr;
};
