// The case page's table rebuild (kinds 15, flags 255, saving "~print.ini") of
// a visit with 8 trials in each of its five test folders, beside reading the
// same result files alone with the result-file reader and as raw bytes.
#include <benchmark/benchmark.h>

#include <QFile>

#include "app/AppPaths.h"
#include "app/ResultFileReader.h"
#include "bench/support/BenchmarkApplication.h"
#include "bench/support/RunBenchmarks.h"
#include "review/ParamList.h"
#include "tests/review/VisitFixture.h"

namespace {

constexpr int TrialsPerFolder = 8;
constexpr int Trials = TrialsPerFolder * 5;

// Eight trials in each test folder.
struct Visit {
    VisitFixture fixture;
    QStringList testFolders = AddTrialsInEveryFolder(fixture, TrialsPerFolder);
};

Visit* TheVisit = nullptr;

void BM_CasePageRebuild(benchmark::State& state)
{
    CurrentCase = TestCase();
    ParamList list;
    const PARAM_TABLE_INFO info =
        TableInfo(KindFvc | KindVc | KindMvv | KindMv, TheVisit->fixture.folder(), FlagsCasePage, 0);
    const bool save = true;
    list.SetTableInfo(info, save);  // ranks the folders once, as the first visit would
    for (auto _ : state)
        list.SetTableInfo(info, save);
    state.SetItemsProcessed(state.iterations() * Trials);
}
BENCHMARK(BM_CasePageRebuild)->Unit(benchmark::kMillisecond);

// What the rebuild reads of the result files: every folder with the reader.
void BM_ResultFilesRead(benchmark::State& state)
{
    for (auto _ : state) {
        int read = 0;
        for (const QString& folder : TheVisit->testFolders) {
            QVector<XML_INFO> results;
            ReadResultXmlFolder(folder, results, QString());
            read += results.size();
        }
        if (read != Trials)
            state.SkipWithError("result files read incompletely");
    }
    state.SetItemsProcessed(state.iterations() * Trials);
}
BENCHMARK(BM_ResultFilesRead)->Unit(benchmark::kMillisecond);

// The same files as raw bytes: the listing and QFile::readAll.
void BM_ResultFilesRawRead(benchmark::State& state)
{
    for (auto _ : state) {
        qint64 bytes = 0;
        for (const QString& folder : TheVisit->testFolders) {
            QStringList files;
            ListFilesRecursive(folder, QStringList{QStringLiteral("*.xml")}, files);
            for (const QString& path : qAsConst(files)) {
                QFile file(path);
                if (file.open(QIODevice::ReadOnly))
                    bytes += file.readAll().size();
            }
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * Trials);
}
BENCHMARK(BM_ResultFilesRawRead)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    BenchmarkApplication app(argc, argv);
    Visit visit;
    TheVisit = &visit;
    return RunBenchmarks(argc, argv);
}
