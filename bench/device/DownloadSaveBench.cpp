// Eight stored tests downloaded at once from the simulated MX35R (each with a
// 2 s curve) and MX35T (no curve) through the download window, until the
// window has saved and listed the last. "gui_stall_ms" is the longest time the
// GUI thread did not get back to its event loop meanwhile (what the user waits
// for an answer from the window); beside it, "write_ms" is the time the
// program's writer takes for the same eight tests alone, one after another,
// each synced to the disk with its name: what the GUI thread would wait if it
// wrote them. FolderFsync is the disk's own cost of keeping a new name: one
// fsync of a folder a file was just made in, by the system's calls alone.
//
// CloseWhileSaving closes the window right after the device sent its last
// test, while the tests are still being written to a slow disk whose every
// sync, of a file or of a folder, takes "sync_ms": "gui_stall_ms" is the GUI thread's longest
// step from the close until the window has gone (it says that it saves the
// tests and closes once they are written); its time is the time until then.
//
// HandOverOnSlowDisk downloads the eight tests, half of them after
// medication, on that slow disk into the download dialog, which lists them
// and shows the device patient's forced tests ranked: "gui_stall_ms" is the
// GUI thread's longest step from "Get data" until they are shown.
// DistributeFifty hands fifty staged forced tests of one device patient to a
// patient of the database on that disk ("Distribute", the patient, "OK"):
// "gui_stall_ms" is the GUI thread's longest step from "Distribute" until the
// list is refreshed, and every test is checked whole at the patient; it runs
// on that disk and on this machine's own (sync_ms 0). Beside them "sync_ms"
// is the time one sync takes, the step the GUI thread would take for each
// sync it made.
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSignalSpy>
#include <QThread>
#include <QtTest/QTest>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include <atomic>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "FakeHidNode.h"
#include "SimOnDeviceModels.h"
#include "app/AppPaths.h"
#include "app/DataFileWriter.h"
#include "app/DeviceEvents.h"
#include "app/DialogRunner.h"
#include "app/PatientDatabase.h"
#include "app/TestFilePair.h"
#include "bench/support/BenchmarkApplication.h"
#include "bench/support/RunBenchmarks.h"
#include "device/GetDataDlg.h"
#include "device/GetDataProgressDlg.h"
#include "device/SelectPatientDlg.h"
#include "device/StagedTestWriter.h"
#include "device/StagingFolder.h"
#include "tests/support/GuiThreadPauses.h"
#include "tests/support/TestFileBytes.h"

Q_DECLARE_METATYPE(QList<MY_PATINFO>)

namespace {

using namespace spirosim;

constexpr int kTests = 8;
constexpr int kSyncMs = 100;

// Forced tests of one device patient, a minute apart, with the model's values
// and, when it keeps curves, a curve of 1000 samples.
std::vector<SimRecord> EightTests(const SimOnDeviceModel& model)
{
    const bool curves = model.curve != SimCurveEncoding::None;
    std::vector<SimRecord> records;
    for (int i = 0; i < kTests; ++i) {
        SimRecord record;
        record.recordNumber = 4;
        record.minute = 10 + i;
        record.values.assign(curves ? 28 : 4, 300 + i);
        if (curves) {
            for (int n = 1; n <= 1000; ++n) {
                const double t = 0.002 * n;
                record.curve.push_back({20 * n, int(8000 * std::exp(-t / 0.5)), int(4000 * (1 - std::exp(-t / 0.5)))});
            }
        }
        records.push_back(record);
    }
    return records;
}

// The eight tests on a simulated device of the model, and a download window
// shown on it (the case folder emptied first).
struct DownloadOfEight {
    explicit DownloadOfEight(const SimOnDeviceModel& model) : device(bus, model)
    {
        QDir(CaseRootPath()).removeRecursively();
        device.store(EightTests(model), SimOnDeviceSpirometer::Numbering::AsGiven);
        dialog->show();
    }

    // What is wrong with what the window handed over: empty when it listed the eight tests once.
    QString ListedFault() const
    {
        if (lists.count() != 1)
            return QStringLiteral("handed over %1 times").arg(lists.count());
        const int listed = lists.first().at(0).value<QList<MY_PATINFO>>().size();
        return listed == kTests ? QString() : QStringLiteral("%1 of %2 tests listed").arg(listed).arg(kTests);
    }

    FakeHidBus bus;
    SimOnDeviceSpirometer device;
    std::unique_ptr<GetDataProgressDlg> dialog = std::make_unique<GetDataProgressDlg>();
    QSignalSpy lists{dialog.get(), &GetDataProgressDlg::SendAllPatient};
};

void DownloadEight(benchmark::State& state, const SimOnDeviceModel& model)
{
    qRegisterMetaType<QList<MY_PATINFO>>();
    qint64 longest = 0;
    for (auto _ : state) {
        DownloadOfEight download(model);
        // The window starts the download a second after it shows.
        QTest::qWait(GetDataProgressDlg::FinishedMs - 100);
        QElapsedTimer clock;
        clock.start();
        qint64 stall = 0;
        {
            const GuiThreadPauses pauses(2);
            if (!QTest::qWaitFor([&] { return !download.lists.isEmpty(); }, 30000)) {
                state.SkipWithError("the download did not finish");
                break;
            }
            stall = pauses.LongestMs();
        }
        if (const QString fault = download.ListedFault(); !fault.isEmpty()) {
            state.SkipWithError(fault.toUtf8().constData());
            break;
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        longest = std::max(longest, stall);
        download.dialog->close();
        if (!QTest::qWaitFor([&] { return !download.dialog->isVisible(); }, 10000)) {
            state.SkipWithError("the window did not close");
            break;
        }
    }
    state.counters["gui_stall_ms"] = double(longest);
}

void Mx35r(benchmark::State& state) { DownloadEight(state, kSimOnDeviceMx35r); }
void Mx35t(benchmark::State& state) { DownloadEight(state, kSimOnDeviceMx35t); }

// The same eight tests through the program's writer alone.
void WriteEight(benchmark::State& state)
{
    QVector<CURVE_POINT> curve;
    for (int n = 1; n <= 1000; ++n) {
        const float t = 0.002f * n;
        curve.append({t, 4.0f * (1 - std::exp(-t / 0.5f)), 8.0f * std::exp(-t / 0.5f)});
    }
    const QString folder = StagingRootPath() + QStringLiteral("/4/2024-03-05/fvc/pre");
    double longest = 0;
    for (auto _ : state) {
        QDir(CaseRootPath()).removeRecursively();
        QElapsedTimer clock;
        clock.start();
        MakeDir(folder);
        for (int i = 0; i < kTests; ++i) {
            TEST_INFO test;
            test.testKind = 1;
            test.patient.testTime = QStringLiteral("2024-03-05 09:%1:07").arg(10 + i);
            const QString stem = folder + QStringLiteral("/2024030509%1").arg(10 + i);
            QString failed;
            if (!WriteTestFiles(stem + ".dt", stem + ".xml", curve, 0, curve.size() - 1, std::nullopt, false, test,
                                failed)) {
                state.SkipWithError("not written");
                break;
            }
        }
        const double ms = clock.nsecsElapsed() / 1e6;
        state.SetIterationTime(ms / 1000);
        longest = std::max(longest, ms);
    }
    state.counters["write_ms"] = longest;
}

void FolderFsync(benchmark::State& state)
{
    const QString folder = StagingRootPath() + QStringLiteral("/fsync");
    QDir(folder).removeRecursively();
    MakeDir(folder);
    const QByteArray path = QFile::encodeName(folder);
    int made = 0;
    for (auto _ : state) {
        ::close(::open(path + '/' + QByteArray::number(++made), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QElapsedTimer clock;
        clock.start();
        const int synced = ::fsync(fd);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        ::close(fd);
        if (synced != 0) {
            state.SkipWithError("the folder could not be synced");
            break;
        }
    }
    QDir(folder).removeRecursively();
}

// The device heard the end of the upload: it sent every test.
bool HeardTheEnd(SimSpirometer& device)
{
    for (const Bytes& request : device.requests(0x91))
        if (request[1] == 126)
            return true;
    return false;
}

std::atomic<int> slowSyncMs{0};

// Every sync, of a file or a folder, by whatever thread, takes ms more while it lives.
struct SlowSyncs {
    explicit SlowSyncs(int ms = kSyncMs) { slowSyncMs = ms; }
    ~SlowSyncs() { slowSyncMs = 0; }
};

void CloseWhileSaving(benchmark::State& state)
{
    const SlowSyncs disk;
    qint64 longest = 0;
    for (auto _ : state) {
        DownloadOfEight download(kSimOnDeviceMx35r);
        if (!QTest::qWaitFor([&] { return HeardTheEnd(download.device.device()); }, 30000)) {
            state.SkipWithError("the download did not end");
            break;
        }
        QElapsedTimer clock;
        clock.start();
        qint64 stall = 0;
        {
            const GuiThreadPauses pauses(2);
            download.dialog->close();
            if (!QTest::qWaitFor([&] { return !download.dialog->isVisible(); }, 60000)) {
                state.SkipWithError("the window did not close");
                break;
            }
            download.dialog.reset();
            stall = pauses.LongestMs();
        }
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        longest = std::max(longest, stall);
        FinishProgramStagedWrites();
        if (const QString fault = download.ListedFault(); !fault.isEmpty()) {
            state.SkipWithError(fault.toUtf8().constData());
            break;
        }
    }
    state.counters["gui_stall_ms"] = double(longest);
    state.counters["sync_ms"] = kSyncMs;
}

// The button of the window that reads text.
QAbstractButton* Button(const QWidget& window, const QString& text)
{
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// What clicking a button that runs a dialog came to: the dialog, answered by
// showing it and handing it to act, closed by itself within a minute; the GUI
// thread's longest step and the time from the click until then.
struct ClickedDialog {
    bool closed = false;
    qint64 stallMs = 0;
    double seconds = 0;
};

ClickedDialog Click(QAbstractButton& button, const std::function<void(QDialog&)>& act = {})
{
    ClickedDialog clicked;
    QElapsedTimer clock;
    clock.start();
    const GuiThreadPauses pauses(2);
    const ScopedDialogResponder respond([&](QDialog& shown) {
        shown.show();
        if (act)
            act(shown);
        clicked.closed = QTest::qWaitFor([&] { return !shown.isVisible(); }, 60000);
        return 0;
    });
    button.click();
    clicked.stallMs = pauses.LongestMs();
    clicked.seconds = clock.nsecsElapsed() / 1e9;
    return clicked;
}

void HandOverOnSlowDisk(benchmark::State& state)
{
    qRegisterMetaType<QList<MY_PATINFO>>();
    qint64 longest = 0;
    for (auto _ : state) {
        QDir(CaseRootPath()).removeRecursively();
        FakeHidBus bus;
        SimOnDeviceSpirometer device(bus, kSimOnDeviceMx35r);
        std::vector<SimRecord> records = EightTests(kSimOnDeviceMx35r);
        for (int i = 0; i < kTests; ++i)
            records[std::size_t(i)].medication = i % 2;
        device.store(records, SimOnDeviceSpirometer::Numbering::AsGiven);
        GetDataDlg dialog;
        dialog.show();
        const SlowSyncs disk;
        const ClickedDialog download = Click(*Button(dialog, GetDataDlg::tr("Get data")));
        state.SetIterationTime(download.seconds);
        longest = std::max(longest, download.stallMs);
        if (!download.closed || dialog.Patients().size() != kTests) {
            state.SkipWithError("the tests were not listed");
            break;
        }
    }
    FinishProgramStagedWrites();
    state.counters["gui_stall_ms"] = double(longest);
    state.counters["sync_ms"] = kSyncMs;
}

constexpr int kDistributed = 50;
const QString kPatientId = QStringLiteral("000000031");

// Fifty forced tests of device patient 4, every other one after medication,
// in the staging folder as a download leaves them; their headers.
QList<MY_PATINFO> StageFifty()
{
    QVector<CURVE_POINT> curve;
    for (int n = 1; n <= 1000; ++n) {
        const float t = 0.002f * n;
        curve.append({t, 4.0f * (1 - std::exp(-t / 0.5f)), 8.0f * std::exp(-t / 0.5f)});
    }
    QList<MY_PATINFO> headers;
    for (int i = 0; i < kDistributed; ++i) {
        TEST_INFO test;
        test.testKind = 1;
        test.patient.recordNo = 4;
        test.patient.recordNoText = QStringLiteral("4");
        test.patient.medication = i % 2;
        test.patient.testTime = QStringLiteral("2024-03-05 09:%1:07").arg(10 + i);
        test.points = curve;
        for (int slot = 0; slot < 8; ++slot)
            test.params.value[slot] = QString::number(3.0 + 0.01 * ((i * 7 + slot) % 50));
        if (!WriteStagedTest(test, i + 1, QDateTime::currentDateTime(), SampleForm::Absolute))
            return {};
        headers.append(test.patient);
    }
    return headers;
}

void DistributeFifty(benchmark::State& state)
{
    CreatePatientTables();
    qint64 longest = 0;
    for (auto _ : state) {
        QDir(CaseRootPath()).removeRecursively();
        const QList<MY_PATINFO> headers = StageFifty();
        const QHash<QString, QByteArray> staged = TestFileBytes(StagingRecordPath(QStringLiteral("4")));
        if (headers.size() != kDistributed || staged.size() != 2 * kDistributed) {
            state.SkipWithError("the tests were not staged");
            break;
        }
        GetDataDlg dialog;
        dialog.show();
        dialog.FillAllPatient(headers);
        Button(dialog, GetDataDlg::tr("Select all"))->click();
        const SlowSyncs disk(int(state.range(0)));
        const ClickedDialog distribution = Click(*Button(dialog, GetDataDlg::tr("Distribute")), [](QDialog& shown) {
            PATIENT_INFO patient;
            patient.BASE_ID = kPatientId;
            qobject_cast<SelectPatientDlg*>(&shown)->GetSelectCase(patient);
            Button(shown, SelectPatientDlg::tr("OK"))->click();
        });
        state.SetIterationTime(distribution.seconds);
        longest = std::max(longest, distribution.stallMs);
        if (!distribution.closed || !dialog.Patients().isEmpty()) {
            state.SkipWithError("the list kept tests");
            break;
        }
        // Each test in the same date and test folder as it was staged, byte for byte.
        if (TestFileBytes(CaseRootPath() + QStringLiteral("/") + kPatientId) != staged) {
            state.SkipWithError("a test is not whole at the patient");
            break;
        }
    }
    FinishProgramStagedWrites();
    state.counters["gui_stall_ms"] = double(longest);
    state.counters["sync_ms"] = double(state.range(0));
}

BENCHMARK(Mx35r)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Mx35t)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(WriteEight)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(FolderFsync)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(CloseWhileSaving)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(HandOverOnSlowDisk)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(DistributeFifty)->Arg(0)->Arg(kSyncMs)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// The disk's syncs, slowed while a SlowSyncs lives.
extern "C" int fsync(int fd)
{
    if (const int ms = slowSyncMs)
        QThread::msleep(ms);
    return int(::syscall(SYS_fsync, fd));
}

extern "C" int fdatasync(int fd)
{
    if (const int ms = slowSyncMs)
        QThread::msleep(ms);
    return int(::syscall(SYS_fdatasync, fd));
}

int main(int argc, char** argv)
{
    SetShippedFilesDir(QStringLiteral(FLOWGATE_DIR));
    BenchmarkApplication app(argc, argv);
    RegisterCustomEventTypes();
    const int code = RunBenchmarks(argc, argv);
    FinishProgramStagedWrites();
    return code;
}
