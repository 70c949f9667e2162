// The main test report of a visit with 1, 8 or 40 trials in every kind and
// phase (FVC, VC and MVV before and after medication, MV) and a table of six
// value columns, painted by the print preview's paint slot on a printer that
// writes a PDF file at 600 dpi: title, patient block, parameter table,
// conclusion and seven curve sections on three pages. Beside it, the same
// printer writing one empty page of the same size: what the PDF device costs
// without any report. A paint run is one stall of the GUI thread: the
// "stall_ms" counter is the longest.
#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QSet>
#include <QSqlQuery>

#include "app/AppPaths.h"
#include "app/CaseInfo.h"
#include "app/IniFile.h"
#include "app/PatientDatabase.h"
#include "bench/support/BenchmarkApplication.h"
#include "bench/support/LongestStep.h"
#include "bench/support/RunBenchmarks.h"
#include "reports/PrintMainReport.h"
#include "review/ParamList.h"
#include "tests/review/VisitFixture.h"
#include "tests/support/SyntheticCurves.h"

namespace {

constexpr int Resolution = 600;
const QString VisitDay = QStringLiteral("2024-05-06");

// The visit as the case in focus.
void FocusOn(const QString& patientId)
{
    CurrentCase = TestCase();
    CurrentCase.baseId = patientId;
    CurrentCase.visitDate = VisitDay;
}

// The patient and the visit card the patient block prints.
void WritePatient(const QString& patientId)
{
    PatientDbConnection connection;
    QSqlQuery query(connection.database());
    const bool written =
        ExecStatement(query, QStringLiteral("INSERT INTO BASE_PATIENT_INFO VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                      {patientId, QStringLiteral("Zhang Wei"), QStringLiteral("1980-05-10"), 0, 2, 1,
                       QStringLiteral("110101198005100019"), QString()})
        && ExecStatement(query,
                         QStringLiteral("INSERT INTO VISIT_INFO (BASE_ID, ID, VISIT_DATE, HEIGHT, WEIGHT) "
                                        "VALUES (?, ?, ?, ?, ?)"),
                         {patientId, QStringLiteral("V1"), VisitDay, 175, 75});
    if (!written)
        qFatal("cannot write the patient database");
}

// The trials in every test folder, each with a recording of its kind; the
// report values written as the case page writes them before printing.
void WriteVisit(const QString& patientId, int trialsPerFolder)
{
    VisitFixture visit(VisitFolderPath(patientId, VisitDay));
    AddTrialsInEveryFolder(visit, trialsPerFolder);
    const struct {
        const char* path;
        int kind;
    } after[] = {{"vc/after", DEVICE_KIND_VC}, {"mvv/after", DEVICE_KIND_MVV}};
    for (const auto& folder : after) {
        for (int n = 0; n < trialsPerFolder; ++n)
            visit.addTest(QLatin1String(folder.path), folder.kind, QStringLiteral("t%1").arg(n),
                          QStringLiteral("2024-05-06 09:%1:00").arg(n, 2, 10, QLatin1Char('0')), {});
    }
    for (int n = 0; n < trialsPerFolder; ++n) {
        const QString name = QStringLiteral("t%1").arg(n);
        for (const char* sub : {"fvc/pre", "fvc/after"})
            visit.writeCurve(QLatin1String(sub), name, SyntheticFvc(3.5 + 0.05 * n, 0.5));
        for (const char* sub : {"vc/pre", "vc/after"})
            visit.writeCurve(QLatin1String(sub), name, SyntheticVc(4.0 + 0.05 * n));
        for (const char* sub : {"mvv/pre", "mvv/after"})
            visit.writeCurve(QLatin1String(sub), name, SyntheticBreathing(1.5, 1.5, 12));
        visit.writeCurve(QStringLiteral("mv/pre"), name, SyntheticBreathing(0.6, 0.25, 60));
    }

    // The table's value columns, after the order tables the fixture wrote.
    IniFile settings(SettingsFilePath());
    QList<QVariantMap> columns;
    for (const char* column : {"Pred.", "Best", "%Pred.", "Best*", "%Pred.*", "%Change"})
        columns.append({{QStringLiteral("column"), QLatin1String(column)}});
    settings.writeArray(QStringLiteral("printcolumn"), columns);
    if (!settings.sync())
        qFatal("cannot write the settings");

    FocusOn(patientId);
    PARAM_TABLE_INFO info = TableInfo(KindFvc | KindVc | KindMvv | KindMv, visit.folder(), FlagsCasePage, 0);
    ParamList table;
    table.SetTableInfo(info, true);
}

// The patient of the state's number of trials a folder, written on first use,
// as the case in focus.
void FocusOnVisit(const benchmark::State& state)
{
    static QSet<int> written;
    const int trials = int(state.range(0));
    const QString patientId = PatientIdText(trials);
    if (!written.contains(trials)) {
        WritePatient(patientId);
        WriteVisit(patientId, trials);
        written.insert(trials);
    }
    FocusOn(patientId);
}

// A printer as the preview has it where none is installed: PDF at 600 dpi.
std::unique_ptr<QPrinter> PdfPrinter(const QString& name)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::PrinterResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(GetAppPath() + QLatin1Char('/') + name);
    printer->setResolution(Resolution);
    printer->setPageSize(QPageSize(QPageSize::A4));
    return printer;
}

void BM_MainReportPdf(benchmark::State& state)
{
    FocusOnVisit(state);
    PrintMainReport report(nullptr);
    const auto printer = PdfPrinter(QStringLiteral("report.pdf"));
    LongestStep step;
    for (auto _ : state) {
        step.Start();
        report.OnPrint(printer.get());
        step.Stop();
    }
    step.Report(state);
    if (report.Sections().size() != 8)
        state.SkipWithError("the visit lacks sections");
    state.counters["sections"] = report.Sections().size();
    state.counters["kB"] = QFileInfo(printer->outputFileName()).size() / 1024.0;
}
BENCHMARK(BM_MainReportPdf)->ArgName("trials")->Arg(1)->Arg(8)->Arg(40)->Unit(benchmark::kMillisecond);

void BM_EmptyPagePdf(benchmark::State& state)
{
    const auto printer = PdfPrinter(QStringLiteral("empty.pdf"));
    for (auto _ : state) {
        QPainter painter;
        if (!painter.begin(printer.get()))
            state.SkipWithError("the printer cannot be painted on");
        painter.end();
    }
    state.counters["kB"] = QFileInfo(printer->outputFileName()).size() / 1024.0;
}
BENCHMARK(BM_EmptyPagePdf)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    BenchmarkApplication app(argc, argv);
    if (!CreatePatientTables())
        qFatal("cannot create the patient database");
    return RunBenchmarks(argc, argv);
}
