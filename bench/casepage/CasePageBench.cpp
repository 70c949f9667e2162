// Choosing a patient on the shown case page until it is painted: the test
// dates, the visit card, the parameter table of all four kinds (result files,
// ranking, predicted values) and the FVC pane's curves before and after
// medication, for a visit with 1, 8 or 40 trials in each of its five test
// folders. Beside it, the table's loading of the trials alone, and reading the
// files that the choice reads, with the program's readers and as raw bytes
// (the floor). Each choice is one stall of
// the GUI thread: the "stall_ms" counter is the longest.
#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QFile>
#include <QSqlQuery>

#include <map>

#include "app/AppPaths.h"
#include "app/CurveFile.h"
#include "app/PatientDatabase.h"
#include "app/ResultFileReader.h"
#include "bench/support/BenchmarkApplication.h"
#include "bench/support/LongestStep.h"
#include "bench/support/RunBenchmarks.h"
#include "curves/CurveFileCache.h"
#include "patients/CaseManagerWidget.h"
#include "review/ReviewFVCWidget.h"
#include "review/TrialRanking.h"
#include "tests/review/VisitFixture.h"
#include "tests/support/SyntheticCurves.h"

namespace {

const QString VisitDay = QStringLiteral("2024-05-06");

// A patient with a visit card and the visit's trials in each test folder;
// the forced tests carry 15 s recordings at 500 Hz.
struct Patient {
    PATIENT_INFO record;
    QStringList testFolders;

    Patient(const QString& id, int trialsPerFolder)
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
        testFolders = AddTrialsInEveryFolder(visit, trialsPerFolder);
        for (const char* sub : {"fvc/pre", "fvc/after"}) {
            for (int n = 0; n < trialsPerFolder; ++n)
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

// Two patients for each number of trials a kind, made on first use.
std::map<int, std::vector<std::unique_ptr<Patient>>> PatientsByTrials;

// The patients of the state's size in turn, so that every choice reads its
// curves anew.
class Turns {
public:
    explicit Turns(const benchmark::State& state)
        : trialsPerFolder(int(state.range(0)))
        , patients(PatientsByTrials[trialsPerFolder])
    {
        if (patients.empty()) {
            for (int n = 1; n <= 2; ++n)
                patients.push_back(std::make_unique<Patient>(PatientIdText(trialsPerFolder * 10 + n), trialsPerFolder));
        }
    }
    const Patient& Take()
    {
        const Patient& patient = *patients[next];
        next = (next + 1) % patients.size();
        return patient;
    }
    // Every trial of the five folders.
    int Trials() const { return trialsPerFolder * 5; }

private:
    const int trialsPerFolder;
    std::vector<std::unique_ptr<Patient>>& patients;
    std::size_t next = 0;
};

void Sizes(benchmark::internal::Benchmark* bench)
{
    bench->ArgName("trials")->Arg(1)->Arg(8)->Arg(40)->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_ChoosePatient(benchmark::State& state)
{
    Turns turns(state);
    CaseManagerWidget page(nullptr);
    page.MedicationCombo()->setCurrentIndex(ShowBoth);
    page.resize(1366, 700);
    page.show();
    QCoreApplication::processEvents();
    LongestStep step;
    for (auto _ : state) {
        step.Start();
        page.ReciveSelectCase(turns.Take().record);
        page.repaint();
        step.Stop();
    }
    step.Report(state);
    state.SetItemsProcessed(state.iterations() * turns.Trials());
}
BENCHMARK(BM_ChoosePatient)->Apply(Sizes);

// The parameter table's part of a choice: the trials and rankings of the
// visit's five test folders.
void BM_LoadTrials(benchmark::State& state)
{
    Turns turns(state);
    const QVector<RankingKind> kinds = {RankingKind::Fvc, RankingKind::Fvc, RankingKind::Vc, RankingKind::Mvv,
                                        RankingKind::Mv};
    for (auto _ : state) {
        const QVector<TestFolderTrials> loaded = LoadTrials(turns.Take().testFolders, kinds);
        int trials = 0;
        for (const TestFolderTrials& folder : loaded)
            trials += folder.trials.size();
        if (trials != turns.Trials())
            state.SkipWithError("trials missing");
    }
    state.SetItemsProcessed(state.iterations() * turns.Trials());
}
BENCHMARK(BM_LoadTrials)->Apply(Sizes);

// The same files with the program's readers: the result files of every
// folder and the forced tests' curve files.
void BM_VisitFilesRead(benchmark::State& state)
{
    Turns turns(state);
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
        if (results != turns.Trials() || samples == 0)
            state.SkipWithError("visit read incompletely");
    }
    state.SetItemsProcessed(state.iterations() * turns.Trials());
}
BENCHMARK(BM_VisitFilesRead)->Apply(Sizes);

// The same files as raw bytes: the listing and QFile::readAll.
void BM_VisitFilesRawRead(benchmark::State& state)
{
    Turns turns(state);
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
    state.SetItemsProcessed(state.iterations() * turns.Trials());
}
BENCHMARK(BM_VisitFilesRawRead)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv)
{
    BenchmarkApplication app(argc, argv);
    if (!CreatePatientTables())
        qFatal("cannot create the patient database");
    const int result = RunBenchmarks(argc, argv);
    PatientsByTrials.clear();
    return result;
}
