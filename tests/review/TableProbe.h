/*
 * TableProbe finds the first QTableView child of a ParamList and reads its QStandardItemModel the
 * way a user sees it: cell texts, whole columns, header texts and colours, and which rows and
 * columns are hidden. It keeps only the view pointer, taken once in the constructor, so the list
 * must already hold its table and must outlive the probe. Every reader asks the model anew, so it
 * always sees the table's current contents.
 */
#pragma once

#include "review/ParamList.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

// Reads a ParamList as a user sees it.
class TableProbe {
public:
    explicit TableProbe(ParamList& list)
        : view(list.findChild<QTableView*>())
    {
    }

    QStandardItemModel* model() const { return qobject_cast<QStandardItemModel*>(view->model()); }
    QTableView* table() const { return view; }

    int rows() const { return model()->rowCount(); }
    int columns() const { return model()->columnCount(); }

    // The cell's text; "<none>" where no item was set.
    QString cell(int row, int column) const
    {
        const QStandardItem* item = model()->item(row, column);
        return item ? item->text() : QStringLiteral("<none>");
    }

    QStringList column(int column) const
    {
        QStringList texts;
        for (int row = 0; row < rows(); ++row)
            texts << cell(row, column);
        return texts;
    }

    QString header(int column) const { return model()->headerData(column, Qt::Horizontal).toString(); }

    QStringList visibleHeaders() const
    {
        QStringList headers;
        for (int column = 0; column < columns(); ++column) {
            // Columns from 14 on read "trial" instead of their header, so tests can compare trial
            // columns without their names.
            if (!view->isColumnHidden(column))
                headers << (column >= 14 ? QStringLiteral("trial") : header(column));
        }
        return headers;
    }

    QStringList visibleRowNames() const
    {
        QStringList names;
        for (int row = 0; row < rows(); ++row) {
            // A row's name is its text in column 0.
            if (!view->isRowHidden(row))
                names << cell(row, 0);
        }
        return names;
    }

    QColor headerColour(int column) const
    {
        return model()->headerData(column, Qt::Horizontal, Qt::ForegroundRole).value<QBrush>().color();
    }

    bool headerHasColour(int column) const
    {
        // An invalid variant means no colour was set; headerColour would then report a default
        // brush's colour.
        return model()->headerData(column, Qt::Horizontal, Qt::ForegroundRole).isValid();
    }

private:
    QTableView* view;
};
