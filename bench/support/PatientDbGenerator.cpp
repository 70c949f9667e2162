/*
 * Fills a patient database through the SQLite C API inside one transaction.
 * GeneratePatientDatabase creates the program's tables, prepares one insert for each of the three
 * tables, then for each patient index binds and steps a patient row, a detail row for even
 * indexes, and that patient's visit rows. Each prepared statement is reused for every row, so Step
 * resets it after each insert before the next bindings are made. A failure to run or prepare SQL
 * prints SQLite's message and ends the process.
 */
#include "bench/support/PatientDbGenerator.h"

#include "app/PatientDatabase.h"

#include <sqlite3.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

constexpr int VisitSpanDays = 3 * 365;

void Exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        fprintf(stderr, "%s\n", error);
        sqlite3_free(error);
        std::exit(1);
    }
}

sqlite3_stmt* Prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    return statement;
}

// Resetting after each step lets the same prepared statement insert the next row with new
// bindings.
void Step(sqlite3_stmt* statement)
{
    sqlite3_step(statement);
    sqlite3_reset(statement);
}

void AddPatient(sqlite3_stmt* patient, sqlite3_stmt* detail, int i, const std::string& id)
{
    const std::string name = "Patient " + std::to_string(i);
    // id and name are locals that die before the statement runs again, so SQLITE_TRANSIENT makes
    // SQLite copy them; the string literals below last for the whole program and can be bound
    // SQLITE_STATIC.
    sqlite3_bind_text(patient, 1, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(patient, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(patient, 3, "1970-06-15", -1, SQLITE_STATIC);
    // Columns 4 to 6 cycle with i through 0..1, 0..9 and 1..3; for i = 7 they are 1, 7 and 2.
    sqlite3_bind_int(patient, 4, i % 2);
    sqlite3_bind_int(patient, 5, i % 10);
    sqlite3_bind_int(patient, 6, 1 + i % 3);
    sqlite3_bind_text(patient, 7, "110101197006150011", -1, SQLITE_STATIC);
    sqlite3_bind_text(patient, 8, "MC-0042", -1, SQLITE_STATIC);
    Step(patient);
    // Only even i get a detail row, so half the patients, rounded down, have one.
    if (i % 2 == 0) {
        sqlite3_bind_text(detail, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        for (int column = 2; column <= 9; ++column)
            sqlite3_bind_text(detail, column, "some detail text", -1, SQLITE_STATIC);
        Step(detail);
    }
}

// Visits k of patient i fall on different days spread over the span.
void AddVisits(sqlite3_stmt* visit, int i, const std::string& id, const GeneratedPatients& data)
{
    // The span is split into visitsPerPatient equal slots with one visit in each; max keeps the
    // division away from zero when visitsPerPatient is 0, and the loop then runs no times. With 3
    // visits, slot = 1095 / 3 = 365.
    const int slot = VisitSpanDays / std::max(1, data.visitsPerPatient);
    for (int k = 0; k < data.visitsPerPatient; ++k) {
        // Visit k lands in slot k at an offset below slot that depends on i, so one patient's
        // visits fall on different days; the product is taken in 64 bits. For i = 1 and slot 365
        // the offset is 7919 % 365 = 254, giving 254, 619 and 984 days back.
        const int daysBack = k * slot + int((long long)i * 7919 % slot);
        const std::string date =
            data.lastVisitDay.addDays(-daysBack).toString(QStringLiteral("yyyy-MM-dd")).toStdString();
        sqlite3_bind_text(visit, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(visit, 2, ("V" + std::to_string(i)).c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(visit, 3, date.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(visit, 4, 150 + i % 40);
        sqlite3_bind_int(visit, 5, 50 + i % 30);
        sqlite3_bind_int(visit, 6, i % 3);
        sqlite3_bind_int(visit, 7, i % 3);
        for (int column = 8; column <= 15; ++column)
            sqlite3_bind_text(visit, column, "", -1, SQLITE_STATIC);
        Step(visit);
    }
}

}  // namespace

void GeneratePatientDatabase(const QString& databasePath, const GeneratedPatients& data)
{
    // The tables must exist before the prepares below, which end the process on an unknown table.
    CreatePatientTables();
    sqlite3* db = nullptr;
    sqlite3_open(databasePath.toUtf8().constData(), &db);
    // One transaction around all inserts, committed at the end, so SQLite commits once rather than
    // once per row.
    Exec(db, "BEGIN");
    sqlite3_stmt* patient = Prepare(db, "INSERT INTO BASE_PATIENT_INFO VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    sqlite3_stmt* detail = Prepare(db, "INSERT INTO DETAIL_PATIENT_INFO VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    sqlite3_stmt* visit =
        Prepare(db, "INSERT INTO VISIT_INFO VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (int i = 1; i <= data.patientCount; ++i) {
        const std::string id = PatientIdText(i).toStdString();
        AddPatient(patient, detail, i, id);
        AddVisits(visit, i, id, data);
    }
    // Statements are finalized before COMMIT and close, since sqlite3_close refuses to close a
    // connection with unfinalized statements.
    sqlite3_finalize(patient);
    sqlite3_finalize(detail);
    sqlite3_finalize(visit);
    Exec(db, "COMMIT");
    sqlite3_close(db);
}
