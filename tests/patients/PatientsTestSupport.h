#pragma once

#include <QDate>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include "app/PatientDatabase.h"
#include "tests/core/TestSupport.h"
#include "tests/support/DatabaseRows.h"
#include "tests/support/Widgets.h"

// A Wednesday: its week runs from Sunday 2024-05-19 to Saturday 2024-05-25.
const QDate Wednesday(2024, 5, 22);

// An empty data folder with the patient tables, the clock fixed on Wednesday.
class PatientsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// Rows written straight into the database.
void AddPatient(const QString& id, const QString& name, const QString& birthday = QStringLiteral("1980-01-01"),
                int gender = 0, int nation = 2, const QString& idCard = QString());
void AddDetail(const QString& id, const QString& city);
void AddVisit(const QString& id, const QString& date, const QString& visitId = QStringLiteral("V1"),
              int height = 170, int weight = 65);
// Makes every statement of that kind (INSERT, UPDATE, DELETE) on the table fail.
void RefuseStatements(const QString& kind, const QString& table);

// Counts of the rows of the three tables for a patient.
int CountRows(const QString& table, const QString& id);

// The ids of the rows a whole-row query selects, in order.
QStringList IdsOf(const QString& statement, const QVariantList& values);

// Writes a picture of one colour in the format (24 x 30 unless a size is
// given); returns its path.
QString WritePicture(const QString& path, Qt::GlobalColor colour, const char* format,
                     const QSize& size = QSize(24, 30));

// Writes a PNG of black pixels at one bit each whose rows compress to almost
// nothing: a few kB hold a picture of any size. Returns its path.
QString WriteBlankPng(const QString& path, const QSize& size);

// While it lives another connection reads Data.db in a transaction, as the
// patient list's reader does, so a commit of the program's connection waits
// for it; the program's connection stays open and waits 100 ms at most.
class ReaderHoldingTheDatabase {
public:
    ReaderHoldingTheDatabase();
    ~ReaderHoldingTheDatabase();
    ReaderHoldingTheDatabase(const ReaderHoldingTheDatabase&) = delete;
    ReaderHoldingTheDatabase& operator=(const ReaderHoldingTheDatabase&) = delete;

private:
    PatientDbConnection programConnection;
    QSqlDatabase reader;
};
