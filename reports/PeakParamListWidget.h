#pragma once

#include <QList>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include "app/ResultFileReader.h"

class QGroupBox;
class QPushButton;
class QStandardItemModel;
class QTableView;

// The table of a period's forced tests (time, PEF, FVC, FEV1, FEF25, FEF75,
// FEF2575) with a delete command. It works on its owner's vector of tests,
// which must outlive it: a delete removes the tests from that vector and
// from their folders.
class PeakParamListWidget : public QWidget {
    Q_OBJECT
public:
    explicit PeakParamListWidget(QWidget* parent = nullptr);

    QTableView* Table() const { return table; }
    QStandardItemModel* Model() const { return model; }

signals:
    void SendHideOther(bool hide);
    void ListItemChanged();

public slots:
    void onClickHideOther();
    void SetData(QVector<XML_INFO>& tests);
    // Deletes the selected tests after a confirmation.
    void onClickDelete();
    void ClickPointofLine(int row);
    void LanguageChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void InitHeader();
    // A model of the header items alone becomes the model; returns the one before.
    QStandardItemModel* NewModel();
    // The table shows the model, in the columns' widths; the one before goes.
    void ShowModel(QStandardItemModel* previous);
    void AddRow(int row, const XML_INFO& test);
    void Refill();

    QStandardItemModel* model = nullptr;
    QTableView* table;
    bool hideOther = false;
    QVector<XML_INFO>* ownerTests = nullptr;
    QPushButton* deleteButton;
    QGroupBox* buttonBox;
};
