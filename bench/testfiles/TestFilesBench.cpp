// Reading test files back, beside the raw read of the same bytes
// (QFile::readAll of the same files): a visit folder of 24 tests (15 s
// curves at 500 samples a second plus their result files) and a result
// folder of 1,000 files.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/AppPaths.h"
#include "app/CurveFile.h"
#include "app/ResultFile.h"
#include "app/ResultFileReader.h"

namespace {

constexpr int VisitTests = 24;
constexpr int SamplesPerTest = 15 * 500;
constexpr int FolderFiles = 1000;

TEST_INFO SampleTest(int kind, int n)
{
    TEST_INFO test;
    test.testKind = kind;
    test.patient.testTime = QStringLiteral("2024-01-01 08:%1:00").arg(n % 60, 2, 10, QLatin1Char('0'));
    for (const RESULT_PARAM& p : ResultParams(kind))
        test.params[p.slot] = QStringLiteral("%1.%2").arg(p.slot).arg(n % 100, 2, 10, QLatin1Char('0'));
    return test;
}

QList<CURVE_POINT> Recording()
{
    QList<CURVE_POINT> samples;
    samples.reserve(SamplesPerTest);
    for (int i = 0; i < SamplesPerTest; ++i) {
        const float t = i * 0.002f;
        samples.append({t, 4.5f * (1 - 1 / (1 + t)), i < 3000 ? 8.0f - t : -0.5f});
    }
    return samples;
}

// Folders made once for the whole run.
struct Folders
{
    QTemporaryDir root;
    QString visit;
    QString results;

    Folders()
    {
        visit = root.filePath(QStringLiteral("visit"));
        results = root.filePath(QStringLiteral("results"));
        const QList<CURVE_POINT> samples = Recording();
        const char* kinds[] = {"fvc/pre", "fvc/after", "vc/pre", "mvv/pre"};
        for (int n = 0; n < VisitTests; ++n) {
            const int kind = n % 4 + 1;
            const QString folder = visit + QLatin1Char('/') + QLatin1String(kinds[n % 4]);
            MakeDir(folder);
            const QString stem = folder + QStringLiteral("/%1").arg(n);
            WriteDtFile(samples, stem + QStringLiteral(".dt"), 100, SamplesPerTest - 1);
            WriteResultXml(stem + QStringLiteral(".xml"), kind, false, SampleTest(kind, n));
        }
        for (int n = 0; n < FolderFiles; ++n) {
            const QString folder = results + QStringLiteral("/2024-01-%1/fvc/pre").arg(n % 28 + 1, 2, 10, QLatin1Char('0'));
            MakeDir(folder);
            WriteResultXml(folder + QStringLiteral("/%1.xml").arg(n), 1, false, SampleTest(1, n));
        }
    }
};

Folders& Data()
{
    static Folders folders;
    return folders;
}

QStringList Files(const QString& folder, const char* pattern)
{
    QStringList files;
    ListFilesRecursive(folder, QStringList{QString::fromLatin1(pattern)}, files);
    return files;
}

qint64 RawRead(const QStringList& files)
{
    qint64 bytes = 0;
    for (const QString& path : files) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            bytes += file.readAll().size();
    }
    return bytes;
}

void BM_VisitFolder_Read(benchmark::State& state)
{
    const QString visit = Data().visit;
    for (auto _ : state) {
        QVector<XML_INFO> results;
        ReadResultXmlFolder(visit, results, QString());
        int samples = 0;
        for (const QString& path : Files(visit, "*.dt")) {
            CURVE_FILE curve;
            ReadCurveFile(path, curve);
            samples += curve.samples.size();
        }
        if (results.size() != VisitTests || samples != VisitTests * SamplesPerTest)
            state.SkipWithError("visit folder read incompletely");
        benchmark::DoNotOptimize(results);
    }
    state.SetItemsProcessed(state.iterations() * VisitTests);
}
BENCHMARK(BM_VisitFolder_Read)->Unit(benchmark::kMillisecond);

void BM_VisitFolder_RawReadAll(benchmark::State& state)
{
    const QString visit = Data().visit;
    for (auto _ : state) {
        const QStringList files = Files(visit, "*.xml") + Files(visit, "*.dt");
        benchmark::DoNotOptimize(RawRead(files));
    }
    state.SetItemsProcessed(state.iterations() * VisitTests);
}
BENCHMARK(BM_VisitFolder_RawReadAll)->Unit(benchmark::kMillisecond);

void BM_ResultFolder1000_Read(benchmark::State& state)
{
    const QString results = Data().results;
    for (auto _ : state) {
        QVector<XML_INFO> list;
        ReadResultXmlFolder(results, list, QStringLiteral("fvc"));
        if (list.size() != FolderFiles)
            state.SkipWithError("result folder read incompletely");
        benchmark::DoNotOptimize(list);
    }
    state.SetItemsProcessed(state.iterations() * FolderFiles);
}
BENCHMARK(BM_ResultFolder1000_Read)->Unit(benchmark::kMillisecond);

void BM_ResultFolder1000_RawReadAll(benchmark::State& state)
{
    const QString results = Data().results;
    for (auto _ : state)
        benchmark::DoNotOptimize(RawRead(Files(results, "*.xml")));
    state.SetItemsProcessed(state.iterations() * FolderFiles);
}
BENCHMARK(BM_ResultFolder1000_RawReadAll)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Data();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
