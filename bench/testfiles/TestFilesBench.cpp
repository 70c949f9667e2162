// Reading test files back, beside two raw reads of the same bytes (the same
// Qt listing with QFile::readAll; a std::filesystem walk with read(2)): the
// 24 curve files of a visit folder (15 s at 500 samples a second), the whole
// visit folder with its result files, and a result folder of 1,000 files.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/AppPaths.h"
#include "app/CurveFile.h"
#include "app/ResultFile.h"
#include "app/ResultFileReader.h"

namespace {

// The four kind folders are cycled, so each of them holds 6 of the 24 tests.
constexpr int VisitTests = 24;
// 15 seconds at 500 samples a second: 7,500 samples per curve file.
constexpr int SamplesPerTest = 15 * 500;
constexpr int FolderFiles = 1000;

TEST_INFO SampleTest(int kind, int n)
{
    TEST_INFO test;
    test.testKind = kind;
    // The minute is n % 60, zero-padded, so n = 7 gives 08:07:00; each result parameter of the
    // kind gets "<slot>.<n % 100, padded>", so slot 3 with n = 105 gives 3.05.
    test.patient.testTime = QStringLiteral("2024-01-01 08:%1:00").arg(n % 60, 2, 10, QLatin1Char('0'));
    for (const RESULT_PARAM& p : ResultParams(kind))
        test.params[p.slot] = QStringLiteral("%1.%2").arg(p.slot).arg(n % 100, 2, 10, QLatin1Char('0'));
    return test;
}

QVector<CURVE_POINT> Recording()
{
    QVector<CURVE_POINT> samples;
    samples.reserve(SamplesPerTest);
    for (int i = 0; i < SamplesPerTest; ++i) {
        // t steps by 2 ms and ends at 14.998 s; the second value rises toward 4.5, and the third
        // falls from 8 over the first 3,000 samples (6 s) and stays at -0.5 after them.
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
        // Both folders sit under the temporary root and go with it when the static Folders is
        // destroyed at exit.
        visit = root.filePath(QStringLiteral("visit"));
        results = root.filePath(QStringLiteral("results"));
        const QVector<CURVE_POINT> samples = Recording();
        const char* kinds[] = {"fvc/pre", "fvc/after", "vc/pre", "mvv/pre"};
        for (int n = 0; n < VisitTests; ++n) {
            // kind runs 1 to 4 along with kinds[n % 4]: n = 5 writes kind 2 into fvc/after as 5.dt
            // and 5.xml.
            const int kind = n % 4 + 1;
            const QString folder = visit + QLatin1Char('/') + QLatin1String(kinds[n % 4]);
            MakeDir(folder);
            const QString stem = folder + QStringLiteral("/%1").arg(n);
            WriteDtFile(samples, stem + QStringLiteral(".dt"), 100, SamplesPerTest - 1);
            WriteResultXml(stem + QStringLiteral(".xml"), kind, false, SampleTest(kind, n));
        }
        for (int n = 0; n < FolderFiles; ++n) {
            // The 1,000 results spread over 28 day folders numbered 01 to 28, each under fvc/pre;
            // n = 29 goes into day 02.
            const QString folder = results + QStringLiteral("/2024-01-%1/fvc/pre").arg(n % 28 + 1, 2, 10, QLatin1Char('0'));
            MakeDir(folder);
            WriteResultXml(folder + QStringLiteral("/%1.xml").arg(n), 1, false, SampleTest(1, n));
        }
    }
};

Folders& Data()
{
    // Built once on first call; main calls it before running the benchmarks so that writing the
    // files is not timed.
    static Folders folders;
    return folders;
}

QStringList Files(const QString& folder, const char* pattern)
{
    QStringList files;
    ListFilesRecursive(folder, QStringList{QString::fromLatin1(pattern)}, files);
    return files;
}

// The raw read beside ours: the same Qt listing, then QFile::readAll.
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

// The plainest read of the same bytes: a std::filesystem walk and one
// read(2) per file into a reused buffer.
qint64 PosixRead(const QString& folder, const std::vector<std::string>& suffixes)
{
    // std::filesystem gives extensions with their dot, hence suffixes such as ".dt"; files that
    // fail to open are passed over.
    qint64 bytes = 0;
    std::vector<char> buffer;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.toStdString())) {
        if (!entry.is_regular_file()
            || std::find(suffixes.begin(), suffixes.end(), entry.path().extension()) == suffixes.end())
            continue;
        const int fd = ::open(entry.path().c_str(), O_RDONLY);
        if (fd < 0)
            continue;
        struct stat st;
        if (::fstat(fd, &st) == 0) {
            // The buffer is sized to each file by fstat and reused, so it holds the largest file
            // seen; whatever read returns is added as it stands.
            buffer.resize(size_t(st.st_size));
            bytes += ::read(fd, buffer.data(), buffer.size());
        }
        ::close(fd);
    }
    return bytes;
}

int ReadCurves(const QString& folder)
{
    int samples = 0;
    // Sums the sample counts of every .dt file below the folder; callers compare the sum to
    // VisitTests * SamplesPerTest = 180,000.
    for (const QString& path : Files(folder, "*.dt")) {
        CURVE_FILE curve;
        ReadCurveFile(path, curve);
        samples += curve.samples.size();
    }
    return samples;
}

// The two raw reads of the files of a folder with the given suffixes.
void BM_RawReadAll(benchmark::State& state, QString Folders::*folder, const std::vector<std::string>& suffixes,
                   int items)
{
    // folder points to a Folders member, so one function serves the visit and the result folder;
    // items is what each iteration counts as processed.
    const QString path = Data().*folder;
    for (auto _ : state) {
        QStringList files;
        // The listing is timed as well, one pass per suffix, as the reader has to list the folder
        // too.
        for (const std::string& suffix : suffixes)
            files += Files(path, ("*" + suffix).c_str());
        benchmark::DoNotOptimize(RawRead(files));
    }
    state.SetItemsProcessed(state.iterations() * items);
}

void BM_PosixReadAll(benchmark::State& state, QString Folders::*folder, const std::vector<std::string>& suffixes,
                     int items)
{
    const QString path = Data().*folder;
    for (auto _ : state)
        benchmark::DoNotOptimize(PosixRead(path, suffixes));
    state.SetItemsProcessed(state.iterations() * items);
}

const std::vector<std::string> CurveSuffix = {".dt"};
const std::vector<std::string> ResultSuffix = {".xml"};
// Both file kinds of the visit folder, so the raw reads cover the bytes that the result reader and
// ReadCurves read together.
const std::vector<std::string> TestSuffixes = {".xml", ".dt"};

// The 24 curve files of the visit folder.
void BM_CurveFiles_Read(benchmark::State& state)
{
    const QString visit = Data().visit;
    for (auto _ : state) {
        if (ReadCurves(visit) != VisitTests * SamplesPerTest)
            state.SkipWithError("curve files read incompletely");
    }
    state.SetItemsProcessed(state.iterations() * VisitTests);
}
BENCHMARK(BM_CurveFiles_Read)->Unit(benchmark::kMillisecond);
// Registers the raw reads named after CurveFiles with these arguments, so they report beside
// BM_CurveFiles_Read.
BENCHMARK_CAPTURE(BM_RawReadAll, CurveFiles, &Folders::visit, CurveSuffix, VisitTests)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PosixReadAll, CurveFiles, &Folders::visit, CurveSuffix, VisitTests)->Unit(benchmark::kMillisecond);

// The whole visit folder: its result files and its curve files.
void BM_VisitFolder_Read(benchmark::State& state)
{
    const QString visit = Data().visit;
    for (auto _ : state) {
        QVector<XML_INFO> results;
        ReadResultXmlFolder(visit, results, QString());
        // Each iteration reads both the result files and the curve files, so this timing holds the
        // work of BM_CurveFiles_Read as well.
        if (results.size() != VisitTests || ReadCurves(visit) != VisitTests * SamplesPerTest)
            state.SkipWithError("visit folder read incompletely");
        benchmark::DoNotOptimize(results);
    }
    state.SetItemsProcessed(state.iterations() * VisitTests);
}
BENCHMARK(BM_VisitFolder_Read)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RawReadAll, VisitFolder, &Folders::visit, TestSuffixes, VisitTests)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PosixReadAll, VisitFolder, &Folders::visit, TestSuffixes, VisitTests)->Unit(benchmark::kMillisecond);

void BM_ResultFolder1000_Read(benchmark::State& state)
{
    const QString results = Data().results;
    for (auto _ : state) {
        QVector<XML_INFO> list;
        ReadResultXmlFolder(results, list, QStringLiteral("fvc"));
        // Every file lies under an fvc folder, so the read with "fvc" is expected to return all
        // 1,000.
        if (list.size() != FolderFiles)
            state.SkipWithError("result folder read incompletely");
        benchmark::DoNotOptimize(list);
    }
    state.SetItemsProcessed(state.iterations() * FolderFiles);
}
BENCHMARK(BM_ResultFolder1000_Read)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RawReadAll, ResultFolder1000, &Folders::results, ResultSuffix, FolderFiles)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PosixReadAll, ResultFolder1000, &Folders::results, ResultSuffix, FolderFiles)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Data() runs after the argument check, so a bad argument exits before any file is written,
    // and before RunSpecifiedBenchmarks, so building the folders is not timed.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Data();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
