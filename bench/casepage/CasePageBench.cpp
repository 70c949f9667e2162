// Choosing a patient on the case page: the test dates, the visit card, the
// parameter table of all four kinds (result files, ranking, predicted values)
// and the FVC pane's curves before and after medication, for a visit with 8
// trials in each of its five test folders. Beside it, reading the files that
// the choice reads, with the program's readers and as raw bytes.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QSqlQuery>

#include "app/AppPaths.h"
#include "app/CurveFile.h"
#include "app/PatientDatabase.h"
#include "app/ResultFileReader.h"
#include "bench/support/BenchmarkApplication.h"
#include "bench/support/RunBenchmarks.h"
#include "curves/CurveFileCache.h"
#include "patients/CaseManagerWidget.h"
#include "tests/review/VisitFixture.h"
#include "tests/support/SyntheticCurves.h"

namespace {

constexpr int TrialsPerFolder = 8;
constexpr int Trials = TrialsPerFolder * 5;
const QString VisitDay = QStringLiteral("2024-05-06");

// A patient with a visit card and the visit's eight trials in each test
// folder; the forced tests carry 15 s recordings at 500 Hz.
struct Patient {
    PATIENT_INFO record;
    QStringList testFolders;

    explicit Patient(const QString& id)
    {
        record.BASE_ID = id;
        record.NAME = QStringLiteral("Patient %1").arg(id);
        record.BIRTHDAY = QDate(1980, 5, 10);
        record.STANDARD = 1;
        Exec(QStringLiteral("INSERT INTO BASE_PATIENT_INFO VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
             {id, record.NAME, QStringLiteral("1980-05-10"), 0, 2, 1, QString(), QString()});
        Exec(QStringLiteral("INSERT INTO VISIT_INFO (BASE_ID, ID, VISIT_DATE, HEIGHT, WEIGHT) VALUES (?, ?, ?, ?, ?)"),
             {id, QStringLiteral("V1"), VisitDay, 175, 75});
        VisitFixture visit(VisitFolderPath(id, VisitDay));
        testFolders = AddTrialsInEveryFolder(visit, TrialsPerFolder);
        for (const char* sub : {"fvc/pre", "fvc/after"}) {
            for (int n = 0; n < TrialsPerFolder; ++n)
                visit.writeCurve(QLatin1String(sub), QStringLiteral("t%1").arg(n), SyntheticFvc(3.5 + 0.05 * n, 0.5));
        }
    }

    static void Exec(const QString& statement, const QVariantList& values)
    {
        PatientDbConnection connection;
        QSqlQuery query(connection.database());
        if (!ExecStatement(query, statement, values))
            qFatal("cannot write the patient database");
    }

    // The files a choice reads: every result file and the FVC curves.
    QStringList Files(const QString& pattern) const
    {
        QStringList files;
        for (const QString& folder : testFolders) {
            if (pattern == QLatin1String("*.xml") || folder.contains(QLatin1String("/fvc/")))
                ListFilesRecursive(folder, {pattern}, files);
        }
        return files;
    }
};

std::vector<std::unique_ptr<Patient>>* Patients = nullptr;

// The patients in turn, so that every choice reads its curves anew.
class Turns {
public:
    const Patient& Take()
    {
        const Patient& patient = *(*Patients)[next];
        next = (next + 1) % Patients->size();
        return patient;
    }

private:
    std::size_t next = 0;
};

void BM_ChoosePatient(benchmark::State& state)
{
    CaseManagerWidget page(nullptr);
    page.resize(1366, 700);
    Turns turns;
    for (auto _ : state)
        page.ReciveSelectCase(turns.Take().record);
    state.SetItemsProcessed(state.iterations() * Trials);
}
BENCHMARK(BM_ChoosePatient)->Unit(benchmark::kMillisecond);

// The same files with the program's readers: the result files of every
// folder and the forced tests' curve files.
void BM_VisitFilesRead(benchmark::State& state)
{
    Turns turns;
    for (auto _ : state) {
        const Patient& patient = turns.Take();
        int results = 0;
        for (const QString& folder : patient.testFolders) {
            QVector<XML_INFO> read;
            ReadResultXmlFolder(folder, read, QString());
            results += read.size();
        }
        qint64 samples = 0;
        for (const QString& path : patient.Files(QStringLiteral("*.dt"))) {
            QVector<CURVE_POINT> curve;
            ReadDtFile(path, curve);
            samples += curve.size();
        }
        if (results != Trials || samples == 0)
            state.SkipWithError("visit read incompletely");
    }
    state.SetItemsProcessed(state.iterations() * Trials);
}
BENCHMARK(BM_VisitFilesRead)->Unit(benchmark::kMillisecond);

// The same files as raw bytes: the listing and QFile::readAll.
void BM_VisitFilesRawRead(benchmark::State& state)
{
    Turns turns;
    for (auto _ : state) {
        const Patient& patient = turns.Take();
        qint64 bytes = 0;
        for (const QString& pattern : {QStringLiteral("*.xml"), QStringLiteral("*.dt")}) {
            for (const QString& path : patient.Files(pattern)) {
                QFile file(path);
                if (file.open(QIODevice::ReadOnly))
                    bytes += file.readAll().size();
            }
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * Trials);
}
BENCHMARK(BM_VisitFilesRawRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    BenchmarkApplication app(argc, argv);
    if (!CreatePatientTables())
        qFatal("cannot create the patient database");
    std::vector<std::unique_ptr<Patient>> patients;
    for (const char* id : {"000000001", "000000002"})
        patients.push_back(std::make_unique<Patient>(QLatin1String(id)));
    Patients = &patients;
    return RunBenchmarks(argc, argv);
}
