// The case page's table rebuild (kinds 15, flags 255, saving "~print.ini") of
// a visit with 8 trials in each of its five test folders, beside reading the
// same result files alone with the result-file reader and as raw bytes.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include "app/AppPaths.h"
#include "app/AppSettings.h"
#include "app/CaseInfo.h"
#include "app/CurveFile.h"
#include "app/IniFile.h"
#include "app/ResultFile.h"
#include "app/ResultFileReader.h"
#include "review/ParamList.h"

namespace {

constexpr int TrialsPerFolder = 8;
constexpr int SamplesPerTest = 15 * 500;

struct TestFolder {
    const char* path;
    int kind;
};
const TestFolder TestFolders[] = {
    {"fvc/pre", 1}, {"fvc/after", 1}, {"vc/pre", 2}, {"mvv/pre", 3}, {"mv/pre", 4}};
constexpr int Trials = TrialsPerFolder * 5;

TEST_INFO SampleTest(int kind, int n)
{
    TEST_INFO test;
    test.testKind = kind;
    test.patient.testTime = QStringLiteral("2024-01-01 08:%1:00").arg(n, 2, 10, QLatin1Char('0'));
    for (const RESULT_PARAM& p : ResultParams(kind))
        test.params[p.slot] = QStringLiteral("%1.%2").arg(p.slot % 7 + 1).arg(n * 7 % 100, 2, 10, QLatin1Char('0'));
    return test;
}

QVector<CURVE_POINT> Recording()
{
    QVector<CURVE_POINT> samples;
    samples.reserve(SamplesPerTest);
    for (int i = 0; i < SamplesPerTest; ++i) {
        const float t = i * 0.002f;
        samples.append({t, 4.5f * (1 - 1 / (1 + t)), i < 3000 ? 8.0f - t : -0.5f});
    }
    return samples;
}

struct Visit {
    QString folder;
    QStringList testFolders;

    explicit Visit(const QString& root)
        : folder(root + QStringLiteral("/case/000000001/2024-01-01"))
    {
        const QVector<CURVE_POINT> samples = Recording();
        for (const TestFolder& test : TestFolders) {
            const QString path = folder + QLatin1Char('/') + QLatin1String(test.path);
            MakeDir(path);
            testFolders << path;
            for (int n = 0; n < TrialsPerFolder; ++n) {
                const QString stem = path + QStringLiteral("/t%1").arg(n);
                WriteDtFile(samples, stem + QStringLiteral(".dt"), 0, SamplesPerTest - 1);
                WriteResultXml(stem + QStringLiteral(".xml"), test.kind, false, SampleTest(test.kind, n));
            }
        }
        // The settings dialog's VC order table: all fourteen rows.
        QList<QVariantMap> vc;
        for (const char* name : {"VC", "IC", "ERV", "IRV", "EVC", "IVC", "TV", "VE", "RR(vc)", "tI", "tE", "TV/tI",
                                 "tI/tE", "tI/ttot"})
            vc.append({{"name", QString::fromLatin1(name)}, {"unit", QString()}, {"show", true}});
        IniFile(SettingsFilePath()).writeArray(QStringLiteral("orderparamvc"), vc);
    }
};

Visit* TheVisit = nullptr;

void BM_CasePageRebuild(benchmark::State& state)
{
    CurrentCase.sex = 0;
    CurrentCase.standard = 1;
    CurrentCase.age = 40;
    CurrentCase.height = 175;
    CurrentCase.weight = 75;
    ParamList list;
    PARAM_TABLE_INFO info;
    info.kinds = KindFvc | KindVc | KindMvv | KindMv;
    info.caseFolder = TheVisit->folder;
    info.columnFlags = FlagsCasePage;
    info.medication = 0;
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir root;
    qputenv("DIRUVIDARI_APP_DIR", root.path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Visit visit(root.path());
    TheVisit = &visit;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
