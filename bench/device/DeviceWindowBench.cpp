// The opening of each device window ("Set device", the real-time window and
// the start of a download) on a simulated spirometer that answers every
// request at once, each 200 ms late, only its heartbeats, or nothing at all,
// at the library's own read time-out. Each iteration opens the window, runs
// the event loop until the window shows what it found (the connection, and
// for "Set device" its reads), and closes it again.
//
// "stall_ms" is the longest time the GUI thread could not answer the user
// meanwhile: the window's construction or one event. Beside it "device_ms",
// the time the device takes to answer one request (the read time-out when
// it does not answer it), and "shown_ms", the time until the window showed
// what it found. With a device that answers at once, the stall is the
// window's own building and first painting; a window that never waits on the
// device stalls about as long with the others, and never 100 ms more.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

#include "Flowgate.h"
#include "HID.h"
#include "SimOnDeviceModels.h"
#include "app/AppPaths.h"
#include "app/DeviceEvents.h"
#include "app/FlowgateLoader.h"
#include "app/PatientDatabase.h"
#include "app/UserPrompts.h"
#include "bench/support/RunBenchmarks.h"
#include "bench/support/StallProbe.h"
#include "device/GetDataProgressDlg.h"
#include "device/RealTimeDlg.h"
#include "device/SetDeviceDlg.h"
#include "device/StagedTestWriter.h"

using namespace spirosim;

namespace {

// One device window: made and shown by open(), it has shown what it found once shown() holds.
struct Window {
    std::function<std::unique_ptr<QDialog>()> open;
    std::function<bool(const QDialog&)> shown;
};

QString LabelText(const QDialog& dialog, const char* name)
{
    const auto* label = dialog.findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QString();
}

QString EditText(const QDialog& dialog, const char* name)
{
    const auto* edit = dialog.findChild<QLineEdit*>(QLatin1String(name));
    return edit ? edit->text() : QString();
}

// Every button enabled: no read of the device is under way.
bool ButtonsEnabled(const QDialog& dialog)
{
    for (const QPushButton* button : dialog.findChildren<QPushButton*>())
        if (!button->isEnabled())
            return false;
    return true;
}

const Window SetDevice{[] { return std::make_unique<SetDeviceDlg>(); },
                       [](const QDialog& dialog) {
                           return !LabelText(dialog, "versionLabel").isEmpty() && ButtonsEnabled(dialog);
                       }};

const Window RealTime{[] {
                          return std::make_unique<RealTimeDlg>(CaseRootPath() + QStringLiteral("/000000001/2024-05-20"),
                                                               1, nullptr, 16);
                      },
                      [](const QDialog& dialog) { return !LabelText(dialog, "statusLabel").isEmpty(); }};

const Window Download{[] { return std::make_unique<GetDataProgressDlg>(); },
                      [](const QDialog& dialog) { return !LabelText(dialog, "statusLabel").isEmpty(); }};

// Runs the event loop until the condition holds, looking every 5 ms, at most a minute.
void RunUntil(const std::function<bool()>& condition)
{
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (condition())
            loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    look.start(5);
    if (!condition())
        loop.exec();
}

// Closes the window, and the library's link for the next iteration.
void Close(std::unique_ptr<QDialog>& dialog)
{
    dialog->close();
    RunUntil([&] { return !dialog->isVisible(); });
    dialog.reset();
    if (auto close = FlowgateLoader::Resolve<CloseDeviceFunc>("CloseDevice"))
        close();
    QCoreApplication::processEvents();
}

void Opening(benchmark::State& state, const Window& window, SimAnswering answering)
{
    static FakeHidBus bus;
    const ScopedPromptResponder prompts;
    double stallMs = 0;
    double shownMs = 0;
    for (auto _ : state) {
        SimOnDeviceSpirometer device(bus, kSimOnDeviceMx35r);
        AnswerAs(device.device(), answering);
        StallProbeApplication::Reset();
        QElapsedTimer opening;
        opening.start();
        std::unique_ptr<QDialog> dialog = window.open();
        dialog->show();
        const double constructionMs = opening.nsecsElapsed() / 1e6;
        RunUntil([&] { return window.shown(*dialog); });
        shownMs = std::max(shownMs, opening.nsecsElapsed() / 1e6);
        stallMs = std::max({stallMs, constructionMs, StallProbeApplication::LongestMs()});

        Close(dialog);
    }
    state.counters["stall_ms"] = stallMs;
    state.counters["shown_ms"] = shownMs;
    const bool answers = answering == SimAnswering::AtOnce || answering == SimAnswering::Late;
    state.counters["device_ms"] = answers ? (answering == SimAnswering::Late ? kSimLateAnswerMs : 0)
                                          : CHID::ReadTimeoutMs();
}

// A button of "Set device" by its name; its result shows once the window
// has shown this many messages and its buttons are usable again.
struct Press {
    const char* name;
    const char* button;
    int messages;
};

const Press Presses[] = {
    {"Synchro", "synchroButton", 1},
    {"SendPatient", "sendPatientButton", 1},
    {"SendFactor", "sendFactorButton", 1},
    {"DeleteAll", "deleteAllButton", 2},
    {"RecaptureTime", "recaptureTimeButton", 0},
};

void FillFields(const QDialog& dialog)
{
    const struct {
        const char* name;
        const char* text;
    } fields[] = {{"ageEdit", "40"}, {"heightEdit", "170"}, {"weightEdit", "60"}, {"newExpirationEdit", "130"}};
    for (const auto& field : fields)
        if (auto* edit = dialog.findChild<QLineEdit*>(QLatin1String(field.name)))
            edit->setText(QLatin1String(field.text));
}

void Pressing(benchmark::State& state, const Press& press)
{
    static FakeHidBus bus;
    double stallMs = 0;
    double shownMs = 0;
    for (auto _ : state) {
        SimOnDeviceSpirometer device(bus, kSimOnDeviceMx35r);
        AnswerAs(device.device(), SimAnswering::Late);
        const ScopedPromptResponder prompts;
        auto dialog = SetDevice.open();
        dialog->show();
        // "Synchro" sends the computer's time as the window shows it.
        RunUntil([&] { return SetDevice.shown(*dialog) && !EditText(*dialog, "systemTimeEdit").isEmpty(); });
        FillFields(*dialog);
        auto* button = dialog->findChild<QPushButton*>(QLatin1String(press.button));
        if (!button) {
            state.SkipWithError("no such button");
            return;
        }
        StallProbeApplication::Reset();
        QElapsedTimer pressing;
        pressing.start();
        button->click();
        const double clickMs = pressing.nsecsElapsed() / 1e6;
        RunUntil([&] { return prompts.asked().size() >= press.messages && ButtonsEnabled(*dialog); });
        shownMs = std::max(shownMs, pressing.nsecsElapsed() / 1e6);
        stallMs = std::max({stallMs, clickMs, StallProbeApplication::LongestMs()});

        Close(dialog);
    }
    state.counters["stall_ms"] = stallMs;
    state.counters["shown_ms"] = shownMs;
    state.counters["device_ms"] = kSimLateAnswerMs;
}

void RegisterWindowBenchmarks()
{
    const struct {
        const char* name;
        const Window* window;
    } windows[] = {{"SetDevice", &SetDevice}, {"RealTime", &RealTime}, {"DownloadStart", &Download}};
    for (const auto& w : windows) {
        for (SimAnswering answering : {SimAnswering::AtOnce, SimAnswering::Late, SimAnswering::HeartbeatsOnly,
                                       SimAnswering::Nothing}) {
            const std::string name = std::string(w.name) + "/" + AnsweringName(answering);
            benchmark::RegisterBenchmark(name.c_str(), [window = w.window, answering](benchmark::State& state) {
                Opening(state, *window, answering);
            })->Unit(benchmark::kMillisecond)->Iterations(3);
        }
    }
    for (const Press& press : Presses) {
        const std::string name = std::string("Press/") + press.name + "/" + AnsweringName(SimAnswering::Late);
        benchmark::RegisterBenchmark(name.c_str(), [&press](benchmark::State& state) { Pressing(state, press); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir data;
    qputenv("DIRUVIDARI_APP_DIR", data.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", data.filePath(QStringLiteral("config")).toUtf8());
    StallProbeApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    SetShippedFilesDir(QStringLiteral(FLOWGATE_DIR));
    RegisterCustomEventTypes();
    CreatePatientTables();
    if (!FlowgateLoader::Load())
        return 1;
    RegisterWindowBenchmarks();
    const int code = RunBenchmarks(argc, argv);
    FinishProgramStagedWrites();
    return code;
}
