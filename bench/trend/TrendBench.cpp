// The trend dialog of a patient with 10, 100 or 1,000 visits, one every
// other day up to today, each with three forced tests before medication and
// one after: opening the dialog until its charts are painted with every test,
// and a change of the start date (the period's tests charted and painted). Beside them, reading
// the bytes of the result files the dialog reads (the floor). Each step is one
// stall of the GUI thread: the "stall_ms" counter is the longest.
#include <benchmark/benchmark.h>

#include <QDateEdit>
#include <QFile>
#include <QThread>

#include <map>
#include <memory>

#include "app/AppPaths.h"
#include "app/Clock.h"
#include "app/PatientDatabase.h"
#include "bench/support/BenchmarkApplication.h"
#include "bench/support/LongestStep.h"
#include "bench/support/RunBenchmarks.h"
#include "reports/TendDlg.h"
#include "tests/review/VisitFixture.h"

namespace {

const QDate BenchDay(2024, 5, 22);

// A patient whose visits end today.
struct Patient {
    PATIENT_INFO record;

    explicit Patient(int visits)
    {
        record.BASE_ID = PatientIdText(visits);
        record.NAME = QStringLiteral("Patient %1").arg(visits);
        record.BIRTHDAY = QDate(1960, 6, 15);
        record.STANDARD = 1;
        for (int v = 0; v < visits; ++v) {
            const QString day = BenchDay.addDays(-2 * v).toString(QStringLiteral("yyyy-MM-dd"));
            VisitFixture visit(VisitFolderPath(record.BASE_ID, day));
            for (int n = 0; n < 4; ++n) {
                const QString time = QStringLiteral("%1 09:%2:00").arg(day).arg(n * 5, 2, 10, QLatin1Char('0'));
                const QString fvc = QString::number(3.0 + 0.01 * (v % 50) + 0.1 * n, 'f', 2);
                visit.addFvc(QLatin1String(n < 3 ? "fvc/pre" : "fvc/after"), QStringLiteral("t%1").arg(n), time,
                             fvc, QString::number(fvc.toDouble() * 0.8, 'f', 2));
            }
        }
    }

    // The result files below the patient's folder.
    QStringList ResultFiles() const
    {
        QStringList files;
        ListFilesRecursive(PatientFolderPath(record.BASE_ID), {QStringLiteral("*.xml")}, files);
        return files;
    }
};

std::map<int, std::unique_ptr<Patient>> PatientsByVisits;

const Patient& PatientOf(const benchmark::State& state)
{
    std::unique_ptr<Patient>& patient = PatientsByVisits[int(state.range(0))];
    if (!patient)
        patient = std::make_unique<Patient>(int(state.range(0)));
    return *patient;
}

void Sizes(benchmark::internal::Benchmark* bench)
{
    bench->ArgName("visits")->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

void Show(TendDlg& dialog)
{
    dialog.setWindowState(Qt::WindowNoState);
    dialog.resize(1366, 768);
    dialog.show();
    dialog.repaint();
}

// Until the charts of every test are painted; each pass of the event loop
// while the tests are read is one step, the waits between them are not.
void BM_OpenTrend(benchmark::State& state)
{
    const Patient& patient = PatientOf(state);
    LongestStep step;
    for (auto _ : state) {
        step.Start();
        TendDlg dialog(patient.record);
        Show(dialog);
        step.Stop();
        while (dialog.ReadingTests()) {
            QThread::msleep(1);
            step.Start();
            QCoreApplication::processEvents();
            if (!dialog.ReadingTests())
                dialog.repaint();
            step.Stop();
        }
        if (dialog.AllTests().size() != 4 * state.range(0))
            state.SkipWithError("the dialog lacks tests");
    }
    step.Report(state);
    state.SetItemsProcessed(state.iterations() * 4 * state.range(0));
}
BENCHMARK(BM_OpenTrend)->Apply(Sizes);

// The start date moves between five years back, which takes every test in,
// and half a year back.
void BM_ChangeStartDate(benchmark::State& state)
{
    const Patient& patient = PatientOf(state);
    TendDlg dialog(patient.record);
    Show(dialog);
    while (dialog.ReadingTests())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const QDate starts[] = {BenchDay.addYears(-5), BenchDay.addMonths(-6)};
    LongestStep step;
    int turn = 0;
    for (auto _ : state) {
        step.Start();
        dialog.StartEdit()->setDate(starts[turn++ % 2]);
        dialog.repaint();
        step.Stop();
    }
    step.Report(state);
    state.SetItemsProcessed(state.iterations() * 4 * state.range(0));
}
BENCHMARK(BM_ChangeStartDate)->Apply(Sizes);

// The floor: the listing and QFile::readAll of the same result files.
void BM_ResultFilesRawRead(benchmark::State& state)
{
    const Patient& patient = PatientOf(state);
    for (auto _ : state) {
        qint64 bytes = 0;
        for (const QString& path : patient.ResultFiles()) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                bytes += file.readAll().size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * 4 * state.range(0));
}
BENCHMARK(BM_ResultFilesRawRead)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv)
{
    BenchmarkApplication app(argc, argv);
    SetFixedNow(QDateTime(BenchDay, QTime(12, 0)));
    const int result = RunBenchmarks(argc, argv);
    PatientsByVisits.clear();
    return result;
}
