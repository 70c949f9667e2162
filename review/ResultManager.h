#pragma once

#include "app/CaseInfo.h"
#include "review/ResultKinds.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>

class DrawWidget;
class ParamList;
class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QPushButton;

// What every result window's manager shares: the case in focus copied at
// construction, the test-date combo, the parameter table and the curve views
// of the chosen date, and the commands "Test", "Export", "Delete",
// "Conclusion" and "Close". The chosen date's visit is the one in focus
// (CurrentCase: date, age on that day, height and weight), from which the
// predicted values, the export and the conclusion take it. Derived managers
// build their widgets with the New... helpers, lay them out and call Start()
// last.
class ResultManager : public QWidget {
    Q_OBJECT
public:
    const ResultKind& Kind() const { return kind; }
    const CASE_INFO& Case() const { return caseInfo; }
    // 32 for an FVC window after medication, else 16.
    int Medication() const { return medication; }
    QComboBox* DateCombo() const { return dateCombo; }
    ParamList* Table() const { return paramList; }
    const QList<DrawWidget*>& Views() const { return views; }
    QPushButton* TestButton() const { return testButton; }
    // The first ten characters of the chosen combo item: the date, or "--".
    QString ShownDate() const;

signals:
    // "Close" was pressed; the window holding the manager closes.
    void CloseRequested();

public slots:
    // Reloads the table (savePrint passed on) and the views for the chosen date.
    void UpdateInterface(bool savePrint);
    void UpdateInterface();
    // A view changed the folder's files or ranking: reloads, and refills the
    // dates (their counts change) keeping the chosen one.
    void UpdateItem(QString name);
    // A new test today, after the visit card when today has no visit.
    void NewTest();
    void CloseWindow();
    void WriteConclusion();

protected:
    ResultManager(const ResultKind& kind, QWidget* parent);

    // The box titled with the patient's name holding "Test time" and the date combo.
    QGroupBox* NewCaseBox();
    // A curve view of the chosen date's test folder, context menus on, no link.
    DrawWidget* NewView(int chartType);
    // "Test" (inside the box when testInBox, else hidden and in no layout),
    // "Export", "Delete", "Conclusion" and "Close".
    QDialogButtonBox* NewButtons(bool testInBox);
    // Fills the dates, chooses the case's visit date and loads it.
    void Start();

private:
    // Refills the date combo without reloading.
    void FillDates(bool refresh);
    // The first item containing date becomes current; none when no item does.
    void SelectDate(const QString& date);

    const ResultKind& kind;
    CASE_INFO caseInfo;
    QDate birthday;  // of the patient in focus
    int medication = MedicationBefore;
    QComboBox* dateCombo = nullptr;
    ParamList* paramList = nullptr;
    QList<DrawWidget*> views;
    QPushButton* testButton = nullptr;
};
