#pragma once

#include <QDate>
#include <QDialog>
#include <QString>
#include <QVariantList>

#include "patients/PatientQueries.h"

class QComboBox;
class QDateEdit;
class QLineEdit;

// The patient search: at every change of a criterion it hands the patient
// list a query of all criteria, so the list follows them while the dialog is
// open. "OK" searches once more and closes; "Close" only closes.
class SearchCaseDlg : public QDialog {
    Q_OBJECT
public:
    explicit SearchCaseDlg(QWidget* parent);

signals:
    // The search statement and the values of its placeholders in order.
    void SendSearchSql(QString statement, QVariantList values);

public slots:
    void GetID(const QString& text);
    void GetName(const QString& text);
    void GetSex(int index);
    void GetNation(int index);
    void GetIDCard(const QString& text);
    void GetStartVist(const QDate& date);
    void GetEndVist(const QDate& date);
    void OK();
    void Cancel();
    void GetStartBirth(const QDate& date);
    void GetEndBirth(const QDate& date);

private:
    // A date edit showing "yyyy-MM-dd" at date.
    static QDateEdit* NewDateEdit(const QDate& date);
    // Takes date as the start (or end) of range when the range stays ordered
    // and searches; otherwise puts the stored date back into the edit.
    bool TakeRangeDate(DateRange& range, bool start, const QDate& date, QDateEdit* edit);
    void BuildSearchSql();

    SearchCriteria criteria;

    QLineEdit* nameEdit = nullptr;
    QLineEdit* idEdit = nullptr;
    QComboBox* sexBox = nullptr;
    QDateEdit* birthStartEdit = nullptr;
    QDateEdit* birthEndEdit = nullptr;
    QComboBox* nationBox = nullptr;
    QLineEdit* idCardEdit = nullptr;
    QDateEdit* visitStartEdit = nullptr;
    QDateEdit* visitEndEdit = nullptr;
};
