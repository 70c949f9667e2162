// What one save of a patient costs, from the call until it returns, on a
// database of 10,000 patients: InsertNewPatient (a new patient with its details
// and first visit card, as "OK" of the New form stores it) and UpdatePatient
// (both rows of a patient, as "Save" of the Modify form), each on this
// machine's disk (sync_ms 0) and on a slow disk whose every sync, of a file or
// of a folder, takes "sync_ms" more.
//
// Beside them, the same statements through SQLite's C API on the same data, a
// connection opened for each save as the program does, with synchronous FULL
// (SQLite's default, 2) and EXTRA (3, what the program sets: the folder is
// synced once the commit has removed its journal); and one fsync of the data
// folder alone. "syncs" is the number of syncs one save makes.
#include <benchmark/benchmark.h>

#include <QDate>
#include <QFile>
#include <QThread>

#include <atomic>
#include <initializer_list>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "app/AppPaths.h"
#include "app/PatientDatabase.h"
#include "bench/support/BenchmarkApplication.h"
#include "bench/support/PatientDbGenerator.h"
#include "bench/support/RunBenchmarks.h"
#include "patients/PatientRecords.h"

namespace {

constexpr int kPatients = 10000;
constexpr int kSyncMs = 100;
// The patient every edit changes: an even one, with a detail row.
const char kEditedId[] = "000000002";

std::atomic<int> slowSyncMs{0};
std::atomic<int> syncsMade{0};

// Every sync, of a file or a folder, takes ms more while it lives.
struct SlowSyncs {
    explicit SlowSyncs(int ms) { slowSyncMs = ms; }
    ~SlowSyncs() { slowSyncMs = 0; }
};

// Runs the benchmark's saves on a disk whose syncs take its argument in ms,
// then prints that and the syncs each save made.
template <typename Save>
void OnSlowDisk(benchmark::State& state, int msArgument, Save save)
{
    const int before = syncsMade;
    {
        const SlowSyncs disk(int(state.range(msArgument)));
        for (auto _ : state) {
            if (!save()) {
                state.SkipWithError("the save failed");
                return;
            }
        }
    }
    if (syncsMade == before) {
        state.SkipWithError("no sync reached the stand-in");
        return;
    }
    state.counters["sync_ms"] = double(state.range(msArgument));
    state.counters["syncs"] = double(syncsMade - before) / double(state.iterations());
}

// ---- the program's saves ----------------------------------------------------------

void SaveNewPatient(benchmark::State& state)
{
    OnSlowDisk(state, 0, [] {
        PATIENT_INFO patient;
        patient.NAME = QStringLiteral("New Person");
        patient.BIRTHDAY = QDate(1980, 3, 4);
        patient.STANDARD = 1;
        patient.CITY = QStringLiteral("Town");
        PatientVisit visit;
        visit.HEIGHT = 160;
        visit.WEIGHT = 50;
        QString error;
        return InsertNewPatient(patient, visit, &error) == NewPatientFailure::None;
    });
}

void SaveEdit(benchmark::State& state)
{
    int edits = 0;
    OnSlowDisk(state, 0, [&edits] {
        PATIENT_INFO patient = PatientOfId(QLatin1String(kEditedId));
        patient.NAME = QStringLiteral("Edited %1").arg(++edits);
        patient.CITY = QStringLiteral("City %1").arg(edits);
        QString error;
        return UpdatePatient(patient, &error);
    });
}

// ---- the same statements through SQLite's C API -----------------------------------

// Runs one statement with its values bound (whole numbers as numbers, others
// as texts); its first column's text, if it gives a row, goes to *first.
bool Run(sqlite3* db, const char* sql, std::initializer_list<QVariant> values = {}, QByteArray* first = nullptr)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return false;
    int index = 0;
    for (const QVariant& value : values) {
        if (value.type() == QVariant::Int) {
            sqlite3_bind_int(statement, ++index, value.toInt());
        } else {
            const QByteArray text = value.toString().toUtf8();
            sqlite3_bind_text(statement, ++index, text.constData(), text.size(), SQLITE_TRANSIENT);
        }
    }
    const int step = sqlite3_step(statement);
    if (first && step == SQLITE_ROW)
        *first = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    return step == SQLITE_ROW || step == SQLITE_DONE;
}

// Opens the database, sets synchronous, runs work in one BEGIN IMMEDIATE
// transaction, commits and closes.
template <typename Work>
bool SqliteSave(int synchronous, Work work)
{
    sqlite3* db = nullptr;
    bool saved = sqlite3_open_v2(QFile::encodeName(PatientDatabasePath()).constData(), &db, SQLITE_OPEN_READWRITE,
                                 nullptr)
            == SQLITE_OK
        && Run(db, QByteArray("PRAGMA synchronous = " + QByteArray::number(synchronous)).constData())
        && Run(db, "BEGIN IMMEDIATE") && work(db) && Run(db, "COMMIT");
    sqlite3_close(db);
    return saved;
}

// Arguments: synchronous, sync_ms.
void SqliteNewPatient(benchmark::State& state)
{
    OnSlowDisk(state, 1, [synchronous = int(state.range(0))] {
        return SqliteSave(synchronous, [](sqlite3* db) {
            QByteArray largest;
            if (!Run(db, "SELECT MAX(BASE_ID) FROM BASE_PATIENT_INFO", {}, &largest))
                return false;
            const QString id = PatientIdText(largest.toInt() + 1);
            return Run(db,
                       "INSERT INTO BASE_PATIENT_INFO (BASE_ID, NAME, BIRTHDAY, GENDER, NATION, STANDARD, IDCARD, "
                       "MEDICALCARD) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                       {id, QStringLiteral("New Person"), QStringLiteral("1980-03-04"), 0, 0, 1, QString(), QString()})
                && Run(db,
                       "INSERT INTO DETAIL_PATIENT_INFO (BASE_ID, OCCUPATION, STREET_ADDR, ZIP_CODE, CITY, PROVINCE, "
                       "COUNTRY, PHONE, EMAIL) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       {id, QString(), QString(), QString(), QStringLiteral("Town"), QString(), QString(), QString(),
                        QString()})
                && Run(db,
                       "INSERT INTO VISIT_INFO (BASE_ID, ID, VISIT_DATE, HEIGHT, WEIGHT, VISIT_CAUSE, SMOKING, "
                       "DISEASE, RISK, PRESCRIPTION, LUNG_DISEASE, OTHER_DISEASE, NOTE, DEPARTMENT, BED) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       {id, QString(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), 160, 50, 0, 0,
                        QString(), QString(), QString(), QString(), QString(), QString(), QString(), QString()});
        });
    });
}

// Arguments: synchronous, sync_ms.
void SqliteEdit(benchmark::State& state)
{
    int edits = 0;
    OnSlowDisk(state, 1, [synchronous = int(state.range(0)), &edits] {
        ++edits;
        return SqliteSave(synchronous, [edits](sqlite3* db) {
            return Run(db,
                       "UPDATE BASE_PATIENT_INFO SET NAME = ?, BIRTHDAY = ?, GENDER = ?, NATION = ?, STANDARD = ?, "
                       "IDCARD = ? WHERE BASE_ID = ?",
                       {QStringLiteral("Edited %1").arg(edits), QStringLiteral("1970-06-15"), 0, 0, 1, QString(),
                        QLatin1String(kEditedId)})
                && Run(db,
                       "UPDATE DETAIL_PATIENT_INFO SET OCCUPATION = ?, STREET_ADDR = ?, ZIP_CODE = ?, CITY = ?, "
                       "PROVINCE = ?, COUNTRY = ?, PHONE = ?, EMAIL = ? WHERE BASE_ID = ?",
                       {QString(), QString(), QString(), QStringLiteral("City %1").arg(edits), QString(), QString(),
                        QString(), QString(), QLatin1String(kEditedId)});
        });
    });
}

// One fsync of the data folder after a file was made in it: what EXTRA adds
// to each commit.
void FolderFsync(benchmark::State& state)
{
    const QByteArray folder = QFile::encodeName(GetAppPath());
    const QByteArray file = folder + "/made";
    OnSlowDisk(state, 0, [&] {
        ::close(::open(file.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        ::unlink(file.constData());
        const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool synced = ::fsync(fd) == 0;
        ::close(fd);
        return synced;
    });
}

void SyncArgs(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(0)->Arg(kSyncMs)->ArgName("sync_ms");
}

void SynchronousAndSyncArgs(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({"synchronous", "sync_ms"});
    for (const int synchronous : {2, 3})
        for (const int ms : {0, kSyncMs})
            benchmark->Args({synchronous, ms});
}

BENCHMARK(SaveNewPatient)->Apply(SyncArgs)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(SqliteNewPatient)->Apply(SynchronousAndSyncArgs)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(SaveEdit)->Apply(SyncArgs)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(SqliteEdit)->Apply(SynchronousAndSyncArgs)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(FolderFsync)->Apply(SyncArgs)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

// The disk's syncs, counted, and slowed while a SlowSyncs lives.
extern "C" int fsync(int fd)
{
    ++syncsMade;
    if (const int ms = slowSyncMs)
        QThread::msleep(ms);
    return int(::syscall(SYS_fsync, fd));
}

extern "C" int fdatasync(int fd)
{
    ++syncsMade;
    if (const int ms = slowSyncMs)
        QThread::msleep(ms);
    return int(::syscall(SYS_fdatasync, fd));
}

int main(int argc, char** argv)
{
    BenchmarkApplication app(argc, argv);
    GeneratedPatients data;
    data.patientCount = kPatients;
    data.visitsPerPatient = 1;
    data.lastVisitDay = QDate::currentDate();
    GeneratePatientDatabase(PatientDatabasePath(), data);
    return RunBenchmarks(argc, argv);
}
