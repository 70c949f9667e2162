// Listing the visit dates of a patient and loading the patient list, each
// beside the same work done directly on the file system / the SQLite C API
// and the sqlite3 shell.

#include "app/AppPaths.h"
#include "app/PatientDatabase.h"
#include "bench/support/PatientDbGenerator.h"
#include "bench/support/RunBenchmarks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Number of dated visit folders MakeCaseTree creates; the date benchmarks count them as items and
// expect three quarters of them (750) to be listed.
constexpr int VisitCount = 1000;
// Row count main asks GeneratePatientDatabase for; each query benchmark checks its result against
// it.
constexpr int PatientCount = 100000;

// The one patient folder that MakeCaseTree fills and both date benchmarks list.
QString PatientFolder()
{
    return CaseRootPath() + QStringLiteral("/000000001");
}

// The database main generates; the raw SQLite and shell benchmarks open it by this path.
QString DatabasePath()
{
    return GetAppPath() + QStringLiteral("/Data.db");
}

// Writes a single byte so the file exists and is not empty.
void Touch(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("x");
}

// 1,000 visit folders; every fourth holds VC tests only.
void MakeCaseTree()
{
    // Each visit is one day after the previous one, so the 1,000 folder names are distinct dates,
    // e.g. i = 31 gives 2000-02-01.
    const QDate first(2000, 1, 1);
    for (int i = 0; i < VisitCount; ++i) {
        const QString visit = PatientFolder() + QLatin1Char('/') + first.addDays(i).toString(QStringLiteral("yyyy-MM-dd"));
        // i % 4 == 3 sends visits 3, 7, 11, … (250 of them) to vc/pre, leaving 750 with fvc/pre,
        // the count the date benchmarks expect.
        const QString kind = visit + (i % 4 == 3 ? QStringLiteral("/vc/pre") : QStringLiteral("/fvc/pre"));
        MakeDir(kind);
        // Each test folder gets two stems, each with a .dt and an .xml file.
        for (const char* stem : {"/t1", "/t2"}) {
            Touch(kind + QLatin1String(stem) + QStringLiteral(".dt"));
            Touch(kind + QLatin1String(stem) + QStringLiteral(".xml"));
        }
        // A plain file beside the test folders, which a listing must not take for a date.
        Touch(visit + QStringLiteral("/~print.ini"));
    }
    // A folder with no date name and no fvc/pre below it, so it must not be counted.
    MakeDir(PatientFolder() + QStringLiteral("/photo"));
}

void BM_ListTestDates(benchmark::State& state)
{
    const QString folder = PatientFolder();
    for (auto _ : state) {
        QStringList dates;
        // Only visits with a test under fvc/pre count as dates.
        ListTestDates(folder, dates, QStringLiteral("fvc/pre"));
        benchmark::DoNotOptimize(dates);
        if (dates.size() != VisitCount * 3 / 4)
            state.SkipWithError("wrong date count");
    }
    // Items are the visit folders scanned per iteration, not the dates found.
    state.SetItemsProcessed(state.iterations() * VisitCount);
}
BENCHMARK(BM_ListTestDates)->Unit(benchmark::kMillisecond);

// Returns true at the first regular .dt file anywhere below folder; the error_code overloads make
// a missing folder (the VC-only visits have no fvc) end the loop and return false instead of
// throwing.
bool HasCurveBelow(const fs::path& folder)
{
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // is_regular_file follows links, so the is_symlink test is what keeps linked files out.
        if (it->is_regular_file() && !it->is_symlink() && it->path().extension() == ".dt")
            return true;
    }
    return false;
}

void BM_ListTestDates_StdFilesystem(benchmark::State& state)
{
    const fs::path folder = PatientFolder().toStdString();
    for (auto _ : state) {
        std::vector<std::string> dates;
        // The photo folder is visited too, but HasCurveBelow finds no fvc/pre there and returns
        // false.
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            if (entry.is_directory() && HasCurveBelow(entry.path() / "fvc" / "pre"))
                dates.push_back(entry.path().filename().string());
        }
        // directory_iterator order is unspecified; sorting the yyyy-MM-dd names puts them in date
        // order.
        std::sort(dates.begin(), dates.end());
        benchmark::DoNotOptimize(dates);
        if (dates.size() != VisitCount * 3 / 4)
            state.SkipWithError("wrong date count");
    }
    state.SetItemsProcessed(state.iterations() * VisitCount);
}
BENCHMARK(BM_ListTestDates_StdFilesystem)->Unit(benchmark::kMillisecond);

void BM_QueryPatients(benchmark::State& state)
{
    const QString statement = QStringLiteral("SELECT * FROM BASE_PATIENT_INFO");
    for (auto _ : state) {
        const QList<PATIENT_INFO> patients = QueryPatients(statement);
        if (patients.size() != PatientCount)
            state.SkipWithError("wrong patient count");
    }
    state.SetItemsProcessed(state.iterations() * PatientCount);
}
// Three fixed iterations, since each one loads all 100,000 patients.
BENCHMARK(BM_QueryPatients)->Unit(benchmark::kMillisecond)->Iterations(3);

// Text of the first eight BASE_PATIENT_INFO columns and of the eight detail columns; fields[0] is
// used as the id.
struct RawPatient {
    std::string fields[8];
    std::string details[8];
};

// Copies by byte length, so the whole value is kept even with embedded NULs; a NULL column gives
// an empty string.
std::string Text(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, size_t(sqlite3_column_bytes(statement, column))) : std::string();
}

// The statements QueryPatients runs, on one connection opened for the call:
// the patient rows, then their detail rows looked up 250 ids at a time.
void BM_QueryPatients_RawSqlite(benchmark::State& state)
{
    // At 100,000 patients this makes 400 detail statements.
    constexpr size_t Batch = 250;
    const std::string path = DatabasePath().toStdString();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_stmt* rows = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM BASE_PATIENT_INFO", -1, &rows, nullptr);
        std::deque<RawPatient> patients;  // grows without moving rows
        while (sqlite3_step(rows) == SQLITE_ROW) {
            RawPatient patient;
            for (int column = 0; column < 8; ++column)
                patient.fields[column] = Text(rows, column);
            patients.push_back(std::move(patient));
        }
        sqlite3_finalize(rows);
        // Only the last batch can be short: count = min(250, size − start).
        for (size_t start = 0; start < patients.size(); start += Batch) {
            const size_t count = std::min(Batch, patients.size() - start);
            std::unordered_map<std::string, size_t> rowOfId;
            // One placeholder per id of the batch, so a full batch is prepared with 250 and a
            // short one with fewer.
            std::string sql = "SELECT BASE_ID, OCCUPATION, STREET_ADDR, ZIP_CODE, CITY, PROVINCE, COUNTRY, PHONE, "
                              "EMAIL FROM DETAIL_PATIENT_INFO WHERE BASE_ID IN (?";
            for (size_t i = 1; i < count; ++i)
                sql += ",?";
            sql += ")";
            sqlite3_stmt* detail = nullptr;
            sqlite3_prepare_v2(db, sql.c_str(), -1, &detail, nullptr);
            for (size_t i = 0; i < count; ++i) {
                const std::string& id = patients[start + i].fields[0];
                // Maps id text to the patient's deque index so detail rows, in whatever order they
                // come, land on their own patient; emplace keeps the first index of a repeated id.
                rowOfId.emplace(id, start + i);
                // SQLITE_STATIC relies on the id strings staying put until finalize; the deque
                // gets no new elements here, so they do.
                sqlite3_bind_text(detail, int(i + 1), id.c_str(), int(id.size()), SQLITE_STATIC);
            }
            while (sqlite3_step(detail) == SQLITE_ROW) {
                RawPatient& patient = patients[rowOfId.at(Text(detail, 0))];
                // Column 0 is BASE_ID, so columns 1 to 8 fill details[0] to details[7].
                for (int column = 1; column <= 8; ++column)
                    patient.details[column - 1] = Text(detail, column);
            }
            sqlite3_finalize(detail);
        }
        sqlite3_close(db);
        if (patients.size() != size_t(PatientCount))
            state.SkipWithError("wrong patient count");
    }
    state.SetItemsProcessed(state.iterations() * PatientCount);
}
BENCHMARK(BM_QueryPatients_RawSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same rows, details joined, printed by the sqlite3 shell to the null device.
void BM_QueryPatients_Sqlite3Shell(benchmark::State& state)
{
    // Searches PATH; without the shell the benchmark reports an error instead of a time.
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty()) {
        state.SkipWithError("no sqlite3 shell");
        return;
    }
    // A LEFT JOIN keeps patients that have no detail row.
    const QStringList arguments{
        QStringLiteral("-batch"), QStringLiteral("-readonly"), DatabasePath(),
        QStringLiteral("SELECT b.*, d.OCCUPATION, d.STREET_ADDR, d.ZIP_CODE, d.CITY, d.PROVINCE, d.COUNTRY, "
                       "d.PHONE, d.EMAIL FROM BASE_PATIENT_INFO b LEFT JOIN DETAIL_PATIENT_INFO d "
                       "ON d.BASE_ID = b.BASE_ID;")};
    for (auto _ : state) {
        QProcess process;
        // Output goes to the null device, so this process never reads the rows.
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(shell, arguments);
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
            state.SkipWithError("sqlite3 shell failed");
    }
    state.SetItemsProcessed(state.iterations() * PatientCount);
}
// The work runs in a child process, so wall time is measured instead of this process's CPU time.
BENCHMARK(BM_QueryPatients_Sqlite3Shell)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    // The temporary folder lives until main returns; the variable is set before QCoreApplication
    // is made and before any path is asked for.
    QTemporaryDir appDir;
    qputenv("DIRUVIDARI_APP_DIR", appDir.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    // The fixtures are built once, before any benchmark runs, and all benchmarks share them.
    MakeCaseTree();
    GeneratedPatients patients;
    patients.patientCount = PatientCount;
    GeneratePatientDatabase(DatabasePath(), patients);
    return RunBenchmarks(argc, argv);
}
