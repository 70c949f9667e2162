// The real-time test dialog on the simulated spirometers: live drawing,
// saving, outcomes, and device changes during a run.
#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>

#include <cmath>

#include "DeviceFixture.h"
#include "tests/support/HeldDiskSteps.h"
#include "tests/support/SyncedOnlyDisk.h"
#include "tests/support/LaptopScreen.h"
#include "app/AppPaths.h"
#include "app/AppSettings.h"
#include "app/CaseInfo.h"
#include "app/CurveFile.h"
#include "app/PatientDatabase.h"
#include "app/DataFileWriter.h"
#include "app/ResultFileReader.h"
#include "app/UserPrompts.h"
#include "curves/DrawWidget.h"
#include "device/RealTimeDlg.h"
#include "device/StagedTestWriter.h"
#include "tests/support/FileSizeLimit.h"

using namespace spirosim;

namespace {

const QString PatientId = QStringLiteral("000000021");
const QString Day = QStringLiteral("2024-05-20");

// A forced blow as the on-device models keep it: every 10 ms the time
// (0.1 ms), the flow (mL/s) and the volume (mL) from the start.
std::vector<SimSample> ForcedBlow(int count, double litres = 4.2, double peakFlow = 9.0)
{
    std::vector<SimSample> samples;
    const double tau = litres / peakFlow;
    for (int i = 1; i <= count; ++i) {
        const double t = 0.01 * i;
        const double rise = std::min(1.0, t / 0.05);
        samples.push_back({int(std::lround(t * 10000)), int(std::lround(1000 * rise * peakFlow * std::exp(-t / tau))),
                           int(std::lround(1000 * litres * (1 - std::exp(-t / tau))))});
    }
    return samples;
}

std::vector<int> Values(int count)
{
    std::vector<int> values;
    for (int i = 0; i < count; ++i)
        values.push_back(300 + 11 * i);
    return values;
}

// The stream of an on-device test: its samples, the result over them and the end.
std::vector<Bytes> DeviceRun(int kind, const std::vector<SimSample>& samples)
{
    std::vector<Bytes> packets;
    for (std::size_t i = 0; i < samples.size(); ++i)
        packets.push_back(SamplePacket(int(i) + 1, samples[i]));
    packets.push_back(ResultPacket(kind, 0, int(samples.size()) - 1, Values(28)));
    packets.push_back(EndOfTestPacket());
    return StreamReports(packets);
}

class RealTimeTest : public DeviceDialogTest {
protected:
    void SetUp() override
    {
        DeviceDialogTest::SetUp();
        QDir(CaseRootPath()).removeRecursively();
        CreatePatientTables();
        {
            PatientDbConnection connection;
            QSqlQuery query(connection.database());
            ExecStatement(query, "DELETE FROM VISIT_INFO");
            ExecStatement(query, "INSERT INTO VISIT_INFO (BASE_ID, ID, VISIT_DATE, HEIGHT, WEIGHT) VALUES (?, ?, ?, ?, ?)",
                          {PatientId, "V1", Day, 168, 61});
        }
        CurrentCase = CASE_INFO();
        CurrentCase.baseId = PatientId;
        CurrentCase.visitDate = Day;
        CurrentCase.height = 175;
        CurrentCase.weight = 72;
        CurrentCase.sex = 1;
    }

    void TearDown() override
    {
        // Nothing a window handed to the disk thread is left for the next test.
        FinishProgramStagedWrites();
        DeviceDialogTest::TearDown();
    }

    QString DayFolder() const { return CaseRootPath() + "/" + PatientId + "/" + Day; }

    std::unique_ptr<RealTimeDlg> Open(int kind, int medication = 16)
    {
        auto dialog = std::make_unique<RealTimeDlg>(DayFolder(), kind, nullptr, medication);
        dialog->show();
        return dialog;
    }

    static QStringList Files(const QString& folder, const QString& pattern)
    {
        return QDir(folder).entryList({pattern}, QDir::Files);
    }

    static bool RestartShown(const RealTimeDlg& dialog) { return ButtonWithText(dialog, "Restart")->isVisible(); }
    static bool RestartOffered(const RealTimeDlg& dialog)
    {
        return RestartShown(dialog) && ButtonWithText(dialog, "Restart")->isEnabled();
    }
    static QString Text(const RealTimeDlg& dialog, const char* label) { return Child<QLabel>(dialog, label)->text(); }

    // Waits for the test to be saved and the dialog to close; returns the
    // saved curve and result.
    bool WaitSaved(RealTimeDlg& dialog, CURVE_FILE& curve, XML_INFO& result)
    {
        return WaitUntil([&] { return !dialog.isVisible(); }, 30000) && ReadSaved(dialog.TestFolder(), curve, result);
    }

    // Reads the one test saved in the folder.
    static bool ReadSaved(const QString& folder, CURVE_FILE& curve, XML_INFO& result)
    {
        const QStringList curves = Files(folder, "*.dt");
        const QStringList results = Files(folder, "*.xml");
        EXPECT_EQ(curves.size(), 1);
        EXPECT_EQ(results.size(), 1);
        if (curves.size() != 1 || results.size() != 1)
            return false;
        EXPECT_EQ(curves[0].chopped(3), results[0].chopped(4));
        return ReadCurveFile(folder + "/" + curves[0], curve) && ReadResultXmlFile(folder + "/" + results[0], result);
    }

    // A forced test of 120 samples whose files the disk holds: true once
    // its save waits on the disk, none of it written on the GUI thread.
    std::unique_ptr<RealTimeDlg> OpenHeldSave(const DiskWrites& disk)
    {
        PlugOnDevice(kSimOnDeviceMx35r).setRun(DeviceRun(1, ForcedBlow(120)));
        auto dialog = Open(1);
        EXPECT_TRUE(QTest::qWaitFor([&] { return disk.Holding(); }, 30000));
        EXPECT_EQ(disk.OnGuiThread(), QStringList());
        return dialog;
    }

    // The run starts the device was asked for.
    static int StartRequests(SimSpirometer& device)
    {
        int starts = 0;
        for (const Bytes& request : device.requests(0xA0))
            starts += request[1] == 0;
        return starts;
    }
};

TEST_F(RealTimeTest, EachKindOfTheStepModelIsDrawnSavedAndReadBack)
{
    const struct {
        int kind;
        const char* folder;
        const char* type;
    } kinds[] = {{1, "fvc/pre", "fvc"}, {2, "vc/pre", "VC"}, {3, "mvv/pre", "MVV"}, {4, "mv/pre", "MV"}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.type);
        PlugOnDevice(kSimOnDeviceMx35r).setRun(DeviceRun(k.kind, ForcedBlow(120)));
        auto dialog = Open(k.kind);
        EXPECT_EQ(dialog->TestFolder(), DayFolder() + "/" + k.folder);
        CURVE_FILE curve;
        XML_INFO result;
        ASSERT_TRUE(WaitSaved(*dialog, curve, result));
        // The steps were added up: time and volume from the start of the run.
        ASSERT_EQ(curve.samples.size(), 120);
        EXPECT_NEAR(curve.samples[0].time, 0.01, 1e-5);
        EXPECT_NEAR(curve.samples[119].time, 1.2, 1e-3);
        EXPECT_NEAR(curve.samples[119].volume, ForcedBlow(120)[119].volume / 1000.0, 0.01);
        EXPECT_NEAR(curve.samples[119].flow, ForcedBlow(120)[119].flow / 1000.0, 0.001);
        EXPECT_EQ(result.testType, k.type);
        // Height and weight of the case in focus, which holds this day.
        EXPECT_EQ(result.height, 175);
        EXPECT_EQ(result.weight, 72);
        EXPECT_TRUE(CaseDataChanged);
        CloseLink();
    }
}

// The test the window saved, and the visit's folders it made, are there
// after a power loss that keeps only what was synced.
TEST_F(RealTimeTest, ASavedTestAndItsNewFoldersOutlastAPowerLoss)
{
    PlugOnDevice(kSimOnDeviceMx35r).setRun(DeviceRun(1, ForcedBlow(120)));
    ASSERT_FALSE(QFileInfo::exists(CaseRootPath()));
    SyncedOnlyDisk disk;
    auto dialog = Open(1);
    CURVE_FILE curve;
    XML_INFO result;
    ASSERT_TRUE(WaitSaved(*dialog, curve, result));
    const QMap<QString, QByteArray> saved = Contents(CaseRootPath());
    disk.LosePower();
    EXPECT_EQ(Differences(saved, Contents(CaseRootPath())), QStringList());
    EXPECT_EQ(Files(dialog->TestFolder(), "*.*").size(), 2);
}

TEST_F(RealTimeTest, AbsoluteAndRawStreamModelsSaveTheirForcedTest)
{
    PlugOnDevice(kSimOnDeviceMx35rpls).setRun(DeviceRun(1, ForcedBlow(150)));
    auto dialog = Open(1, 32);
    EXPECT_EQ(dialog->TestFolder(), DayFolder() + "/fvc/after");
    CURVE_FILE curve;
    XML_INFO result;
    ASSERT_TRUE(WaitSaved(*dialog, curve, result));
    // Samples of this model are steps too.
    EXPECT_NEAR(curve.samples.last().time, 1.5, 1e-3);
    EXPECT_TRUE(result.medication);
    onDevice.reset();
    CloseLink();

    PlugMxkn().Load({Pause(1.0), ForcedExpiration(4.5, 0.6, 6.0), ForcedInspiration(4.25, 0.8, 3.0)});
    auto raw = Open(1);
    ASSERT_TRUE(WaitSaved(*raw, curve, result));
    // Absolute samples: the volume at the end of the blow is the forced vital capacity.
    float maxVolume = 0;
    for (const CURVE_POINT& p : curve.samples)
        maxVolume = std::max(maxVolume, p.volume);
    EXPECT_NEAR(maxVolume, result.params.value[0].toFloat(), 0.1);
    EXPECT_GT(result.params.value[0].toFloat(), 4.4);
}

TEST_F(RealTimeTest, RawStreamSlowAndVentilationTestsAreSaved)
{
    PlugMxkn();
    std::vector<FlowPhase> vc = TidalBreaths(4, 0.5, 2.0, 1.6);
    vc.push_back(SineExpiration(1.7, 3.0));
    vc.push_back(SineInspiration(4.0, 3.0));
    vc.push_back(SineExpiration(2.8, 3.0));
    mxkn->Load(vc);
    auto dialog = Open(2);
    CURVE_FILE curve;
    XML_INFO result;
    ASSERT_TRUE(WaitSaved(*dialog, curve, result));
    EXPECT_EQ(result.testType, "VC");

    mxkn->Load(TidalBreaths(15, 1.5, 0.4, 0.4));
    auto mvv = Open(3);
    ASSERT_TRUE(WaitSaved(*mvv, curve, result));
    EXPECT_EQ(result.testType, "MVV");
}

TEST_F(RealTimeTest, TheDayVisitCardGivesHeightAndWeightWhenTheCaseHoldsAnotherDay)
{
    CurrentCase.visitDate = "2024-05-01";
    PlugOnDevice(kSimOnDeviceMx35r).setRun(DeviceRun(1, ForcedBlow(40)));
    auto dialog = Open(1);
    CURVE_FILE curve;
    XML_INFO result;
    ASSERT_TRUE(WaitSaved(*dialog, curve, result));
    EXPECT_EQ(result.height, 168);
    EXPECT_EQ(result.weight, 61);
}

TEST_F(RealTimeTest, AFlowAbove16LitresPerSecondIsOverspeed)
{
    std::vector<SimSample> samples = ForcedBlow(60);
    samples[5].flow = 16000;
    PlugOnDevice(kSimOnDeviceMx35r).setRun(DeviceRun(1, samples));
    auto exact = Open(1);
    CURVE_FILE curve;
    XML_INFO result;
    ASSERT_TRUE(WaitSaved(*exact, curve, result));
    EXPECT_FALSE(result.overspeed);
    QDir(exact->TestFolder()).removeRecursively();

    samples[5].flow = 16010;
    PlugOnDevice(kSimOnDeviceMx35r).setRun(DeviceRun(1, samples));
    auto fast = Open(1);
    ASSERT_TRUE(WaitUntil([&] { return fast->Overspeed(); }));
    EXPECT_EQ(Text(*fast, "promptLabel"), "Overspeed,maximum acceptable speed 16.0L/s");
    ASSERT_TRUE(WaitSaved(*fast, curve, result));
    EXPECT_TRUE(result.overspeed);
}

TEST_F(RealTimeTest, AModelWithoutRealTimeTestsOffersRestart)
{
    PlugOnDevice(kSimOnDeviceMx35t);
    auto dialog = Open(1);
    ASSERT_TRUE(WaitUntil([&] { return Text(*dialog, "statusLabel") == "Device connected" && RestartShown(*dialog); }));
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(RealTimeTest, WithoutADeviceRestartTriesAgainInEveryKind)
{
    auto dialog = Open(1);
    ASSERT_TRUE(WaitUntil([&] { return Text(*dialog, "statusLabel") == "Check the communication line"; }));
    EXPECT_TRUE(IsRed(*Child<QLabel>(*dialog, "statusLabel")));
    EXPECT_TRUE(RestartShown(*dialog));
    EXPECT_TRUE(SavePicture(dialog.get(), "realtime_no_device"));

    PlugOnDevice(kSimOnDeviceMx35r).setRun(DeviceRun(1, ForcedBlow(40)));
    ButtonWithText(*dialog, "Restart")->click();
    // Found: connected, and soon saving the test.
    EXPECT_TRUE(WaitUntil([&] { return Text(*dialog, "statusLabel") != "Check the communication line"; }));
    EXPECT_FALSE(IsRed(*Child<QLabel>(*dialog, "statusLabel")));
    CURVE_FILE curve;
    XML_INFO result;
    EXPECT_TRUE(WaitSaved(*dialog, curve, result));
}

// Opening on a device that does not answer the run's heartbeat: the window
// is up and shows what it showed before the check; closed, it ends the check
// at once, and the device is sent nothing but the heartbeat.
TEST_F(RealTimeTest, OpeningNeverWaitsOnTheDevice)
{
    const LongReadTimeout reads;
    SimSpirometer& device = PlugOnDevice(kSimOnDeviceMx35r).device();
    AnswerAs(device, SimAnswering::Nothing);
    auto dialog = Open(1);
    ASSERT_TRUE(WaitUntil([&] { return device.requestCount(0x87) == 1; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(Text(*dialog, "statusLabel").isEmpty());
    EXPECT_TRUE(RestartShown(*dialog));
    EXPECT_TRUE(SavePicture(dialog.get(), "realtime_checking"));
    dialog->close();
    EXPECT_TRUE(WaitUntil([&] { return !dialog->isVisible(); }));
    EXPECT_EQ(device.requests().size(), 1u);
}

// A device that fails the run's heartbeat is shown as not connected and sent
// nothing more; one that answers only heartbeats is connected, and the run
// that cannot start offers Restart.
TEST_F(RealTimeTest, ADeviceThatDoesNotAnswerIsShownSo)
{
    const struct {
        SimAnswering answering;
        const char* status;
        bool red;
        std::vector<std::uint8_t> requests;
    } cases[] = {
        {SimAnswering::Nothing, "Check the communication line", true, {0x87}},
        {SimAnswering::HeartbeatsOnly, "Device connected", false, {0x87, 0x84}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(AnsweringName(c.answering));
        SimSpirometer& device = PlugOnDevice(kSimOnDeviceMx35r).device();
        AnswerAs(device, c.answering);
        auto dialog = Open(1);
        ASSERT_TRUE(WaitUntil([&] { return Text(*dialog, "statusLabel") == c.status && RestartShown(*dialog); }));
        EXPECT_EQ(IsRed(*Child<QLabel>(*dialog, "statusLabel")), c.red);
        QTest::qWait(100);
        std::vector<std::uint8_t> codes;
        for (const Bytes& request : device.requests())
            codes.push_back(request[0]);
        EXPECT_EQ(codes, c.requests);
        dialog->close();
        ASSERT_TRUE(WaitUntil([&] { return !dialog->isVisible(); }));
        onDevice.reset();
        CloseLink();
    }
}

class HeldRun : public RealTimeTest {
protected:
    // A run that streams until it is stopped.
    std::unique_ptr<RealTimeDlg> OpenHeldRun(int kind)
    {
        PlugOnDevice(kSimOnDeviceMx35r).device().configure([](SimDeviceState& s) { s.runsHoldTheDevice = true; });
        auto dialog = Open(kind);
        EXPECT_TRUE(WaitUntil([&] { return dialog->Samples().size() > 20; }));
        return dialog;
    }
    // A forced-test run whose device goes on streaming after its stop, so
    // that only the run's end code finishes the window's stop.
    std::unique_ptr<RealTimeDlg> OpenRunGoingOnPastItsStop()
    {
        GoesOnPastItsStop(PlugOnDevice(kSimOnDeviceMx35r).device(), 0xA0,
                          [](int n) { return SamplePacket(n, SimSample{20 * n, 100, 50}); });
        auto dialog = Open(1);
        EXPECT_TRUE(WaitUntil([&] { return dialog->Samples().size() > 20; }));
        return dialog;
    }
    int RunStarts() const { return StartRequests(onDevice->device()); }
};

TEST_F(HeldRun, ClosingDuringARunStopsItAndSavesNothing)
{
    auto dialog = OpenHeldRun(1);
    dialog->close();
    EXPECT_TRUE(onDevice->device().waitForRequests(0xA0, 2, 5000)); // the start and the stop
    EXPECT_TRUE(WaitUntil([&] { return !dialog->isVisible(); }));
    EXPECT_TRUE(Files(dialog->TestFolder(), "*").isEmpty());
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog->Samples().isEmpty());
}

TEST_F(HeldRun, AForeignDeviceArrivingStartsTheRunAgain)
{
    auto dialog = OpenHeldRun(1);
    QSignalSpy changes(dialog.get(), &RealTimeDlg::SendDeviceChange);
    auto foreign = PlugForeignDevice();
    ASSERT_TRUE(changes.wait(3000));
    EXPECT_TRUE(WaitUntil([&] { return RunStarts() == 2; }));
    // The new run starts from its first sample: nothing of the old one is left.
    ASSERT_TRUE(WaitUntil([&] { return !dialog->Samples().isEmpty(); }));
    EXPECT_NEAR(dialog->Samples().first().time, 0.002, 1e-5);
    EXPECT_FALSE(RestartShown(*dialog));
}

TEST_F(HeldRun, UnplugShowsRestartAndTheLabelTurnsRedThenPluggingInStartsAgain)
{
    auto dialog = OpenHeldRun(1);
    onDevice->device().unplug();
    ASSERT_TRUE(WaitUntil([&] { return Text(*dialog, "statusLabel") == "Check the communication line"; }));
    EXPECT_TRUE(RestartShown(*dialog));
    EXPECT_TRUE(SavePicture(dialog.get(), "realtime_unplugged"));

    PlugOnDevice(kSimOnDeviceMx35r).device().configure([](SimDeviceState& s) { s.runsHoldTheDevice = true; });
    ASSERT_TRUE(WaitUntil([&] { return Text(*dialog, "statusLabel") == "Device connected"; }));
    EXPECT_TRUE(WaitUntil([&] { return !dialog->Samples().isEmpty(); }));
    EXPECT_FALSE(RestartShown(*dialog));
}

// Stops of a run whose device goes on sending past its stop: the window
// shows that it is stopping and goes on with its events; it closes, or checks
// the device to start again, once the run has ended.
TEST_F(HeldRun, TheWindowNeverWaitsForARunToStop)
{
    const ScopedReadTimeout reads(kStopTestReadTimeoutMs);
    const auto sample = [](int number) { return SamplePacket(number, SimSample{20 * number, 100, 50}); };
    const struct {
        const char* name;
        // What the device sends after the start; the result, when it comes, closes the window.
        std::function<Bytes(int)> packet;
        // What stops the run, with the dialog drawing.
        std::function<void(RealTimeDlg&, std::unique_ptr<FakeHidNode>& foreign)> stop;
        bool closes;
        int saved; // tests saved
    } cases[] = {
        {"close at the end of a test",
         [sample](int n) { return n == 300 ? ResultPacket(1, 0, 298, Values(28)) : sample(n); },
         [](RealTimeDlg&, std::unique_ptr<FakeHidNode>&) {}, true, 1},
        {"close during a run", sample, [](RealTimeDlg& dialog, std::unique_ptr<FakeHidNode>&) { dialog.close(); },
         true, 0},
        {"a device removed during a run", sample,
         [](RealTimeDlg&, std::unique_ptr<FakeHidNode>& foreign) { foreign.reset(); }, false, 0},
    };
    const auto requestStop = Export<RequestStopRealGatherFunc>("RequestStopRealGather");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(DayFolder()).removeRecursively();
        auto foreign = PlugForeignDevice();
        GoesOnPastItsStop(PlugOnDevice(kSimOnDeviceMx35r).device(), 0xA0, c.packet);
        auto dialog = Open(1);
        ASSERT_TRUE(WaitUntil([&] { return dialog->Samples().size() > 20; }));

        const GuiThreadPauses pauses;
        c.stop(*dialog, foreign);
        EXPECT_TRUE(WaitUntil([&] { return Text(*dialog, "statusLabel") == "Stopping the device..."; }));
        EXPECT_TRUE(dialog->isVisible());
        if (c.closes) {
            ASSERT_TRUE(WaitUntil([&] { return !dialog->isVisible(); }));
            EXPECT_EQ(requestStop(), 0) << "closed before the run's last callback";
        } else {
            // Checked again once the run ended (the device, still sending,
            // may fail the check).
            EXPECT_TRUE(WaitUntil([&] { return Text(*dialog, "statusLabel") != "Stopping the device..."; }));
        }
        EXPECT_LT(pauses.LongestMs(), kLongestGuiPauseMs);
        EXPECT_EQ(Files(dialog->TestFolder(), "*.xml").size(), c.saved);
        onDevice->device().unplug();
        dialog.reset();
        CloseLink();
    }
}

// A stopping window finishes on the run's end code, not on another code it
// still takes.
TEST_F(HeldRun, TheRunsEndCodeFinishesTheStop)
{
    const ScopedReadTimeout reads(kStopTestReadTimeoutMs);
    // The end of a run, and of a refused start.
    for (int endCode : {int(REALTIME_LINK_LOST), int(FLOWGATE_BUSY)}) {
        SCOPED_TRACE(endCode);
        auto dialog = OpenRunGoingOnPastItsStop();
        // Escape closes as the close button does.
        ExpectClosedByEndCode(std::move(dialog), PostTarget::RealTimeDialog, REALTIME_STREAMING, endCode,
                              endCode == REALTIME_LINK_LOST ? "realtime_stopping" : "");
    }
}

// A device change while the window is closing starts no run: the window
// still closes on the end code.
TEST_F(HeldRun, ADeviceChangeWhileClosingStartsNothing)
{
    const ScopedReadTimeout reads(kStopTestReadTimeoutMs);
    auto dialog = OpenRunGoingOnPastItsStop();
    dialog->close();
    dialog->Start();
    HandleStatus(PostTarget::RealTimeDialog, REALTIME_LINK_LOST);
    EXPECT_FALSE(dialog->isVisible());
    QTest::qWait(100);
    EXPECT_EQ(StartRequests(onDevice->device()), 1);
}

TEST_F(RealTimeTest, PictureOfEachKindDuringARun)
{
    // Streams that stop before their end, so the dialog is caught drawing.
    std::vector<Bytes> blow;
    const std::vector<SimSample> samples = ForcedBlow(300);
    for (std::size_t i = 0; i < samples.size(); ++i)
        blow.push_back(SamplePacket(int(i) + 1, samples[i]));
    PlugOnDevice(kSimOnDeviceMx35r).setRun(StreamReports(blow));
    auto fvc = Open(1);
    ASSERT_TRUE(WaitUntil([&] { return fvc->Samples().size() == 300; }));
    EXPECT_TRUE(SavePicture(fvc.get(), "realtime_fvc_running"));
    fvc->close();
    onDevice.reset();
    CloseLink();

    PlugMxkn();
    const struct {
        int kind;
        std::vector<FlowPhase> phases;
    } breathing[] = {{2, TidalBreaths(4, 0.5, 2.0, 1.6)}, {3, TidalBreaths(8, 1.5, 0.4, 0.4)},
                     {4, TidalBreaths(5, 0.6, 2.0, 1.8)}};
    for (const auto& b : breathing) {
        const SimDeviceState state = rawStream->state();
        const RawStream stream = BuildRawStream(b.phases, state.expirationFactor, state.inspirationFactor, false);
        mxkn->LoadPackets(stream.packets);
        auto dialog = Open(b.kind);
        ASSERT_TRUE(WaitUntil([&] { return dialog->Samples().size() >= stream.sampleCount / 2; }));
        ASSERT_TRUE(mxkn->WaitPlayed(5000));
        QTest::qWait(50);
        EXPECT_TRUE(SavePicture(dialog.get(), QString("realtime_kind%1_running").arg(b.kind)));
        dialog->close();
        CloseLink();
    }
}

// The outcomes arrive during a run, when "Restart" is hidden: only those
// after which the test cannot go on show it.
TEST_F(HeldRun, OutcomesOfTheAnalysisOnTheSlowTest)
{
    auto dialog = OpenHeldRun(2);
    QAbstractButton* restart = ButtonWithText(*dialog, "Restart");
    ASSERT_FALSE(restart->isVisible());
    const QString smile = ":/images/smile.png";
    const QString fail = ":/images/fail.png";
    // Ordered so that every outcome changes the picture, or keeps one another outcome would change.
    const struct {
        int code;
        const char* prompt;
        bool restart;
        QString picture;
    } outcomes[] = {{13, "Four smooth breaths have finded", false, smile},
                    {10, "Param result error", true, smile},
                    {11, "VC failed", true, fail},
                    {13, "Four smooth breaths have finded", false, smile},
                    {12, "Least four smooth breaths", true, fail},
                    {13, "Four smooth breaths have finded", false, smile},
                    {14, "Least two breaths", true, fail},
                    {3, "Least two breaths", false, fail},
                    {13, "Four smooth breaths have finded", false, smile}};
    auto* picture = Child<QLabel>(*dialog, "pictureLabel");
    for (const auto& outcome : outcomes) {
        // As the run left it.
        restart->hide();
        QCoreApplication::postEvent(dialog.get(), new myEventInt(StatusEventType, outcome.code, 0));
        QCoreApplication::processEvents();
        EXPECT_EQ(Text(*dialog, "promptLabel"), outcome.prompt) << outcome.code;
        EXPECT_EQ(RestartShown(*dialog), outcome.restart) << outcome.code;
        const QImage expected =
            QPixmap(outcome.picture).scaled(picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation).toImage();
        EXPECT_EQ(picture->pixmap(Qt::ReturnByValue).toImage(), expected) << outcome.code;
        if (outcome.code == 13) {
            EXPECT_TRUE(SavePicture(dialog.get(), "realtime_vc_four_breaths"));
        }
    }
}

TEST_F(RealTimeTest, AFailedSaveIsShownWithItsPathAndLeavesNoFile)
{
    // A file where the test folder should be.
    QDir().mkpath(DayFolder() + "/fvc");
    QFile blocker(DayFolder() + "/fvc/pre");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    PlugOnDevice(kSimOnDeviceMx35r).setRun(DeviceRun(1, ForcedBlow(40)));
    ScopedPromptResponder prompts;
    auto dialog = Open(1);
    ASSERT_TRUE(WaitUntil([&] { return !prompts.asked().isEmpty(); }));
    EXPECT_TRUE(prompts.askedTexts()[0].startsWith("The test could not be saved: " + DayFolder() + "/fvc/pre/"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(RestartShown(*dialog));
}

TEST_F(RealTimeTest, AResultFileThatCannotBeWrittenTakesItsCurveFileAlong)
{
    PlugOnDevice(kSimOnDeviceMx35r).setRun(DeviceRun(1, ForcedBlow(40)));
    ScopedPromptResponder prompts;
    std::unique_ptr<RealTimeDlg> dialog;
    {
        // The curve file of 40 samples fits, the result file does not.
        FileSizeLimit limit(1024);
        dialog = Open(1);
        ASSERT_TRUE(WaitUntil([&] { return !prompts.asked().isEmpty(); }));
    }
    const QString shown = prompts.askedTexts()[0];
    EXPECT_TRUE(shown.startsWith("The test could not be saved: " + DayFolder() + "/fvc/pre/")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(".xml")) << shown.toStdString();
    EXPECT_EQ(QDir(dialog->TestFolder()).entryList(QDir::Files), QStringList());
    EXPECT_TRUE(dialog->isVisible());
}

// The result's files are written on the disk thread: while the disk holds
// them the window says it saves the test, offers no Restart and starts no
// run on a device arrival; a close meanwhile (the button, Escape, the
// window's own) waits. Once they are written the test lies whole in its
// folder and the window closes.
TEST_F(RealTimeTest, TheResultIsSavedOffTheGuiThreadWhileTheWindowSaysSo)
{
    const struct {
        const char* name;
        std::function<void(RealTimeDlg&)> meanwhile;
    } cases[] = {
        {"left open", nullptr},
        {"a device arrives", [](RealTimeDlg& dialog) { emit dialog.SendDeviceChange(); }},
        {"Close", [](RealTimeDlg& dialog) { ButtonWithText(dialog, "Close")->click(); }},
        {"Escape", [](RealTimeDlg& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }},
        {"the window's close", [](RealTimeDlg& dialog) { dialog.close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(DayFolder()).removeRecursively();
        DiskWrites disk(DiskWrites::Others::Held);
        auto dialog = OpenHeldSave(disk);
        EXPECT_EQ(Text(*dialog, "statusLabel"), "Saving the test...");
        EXPECT_FALSE(IsRed(*Child<QLabel>(*dialog, "statusLabel")));
        EXPECT_FALSE(ButtonWithText(*dialog, "Restart")->isEnabled());
        if (c.meanwhile)
            c.meanwhile(*dialog);
        else
            EXPECT_TRUE(SavePicture(dialog.get(), "realtime_saving"));
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(Files(dialog->TestFolder(), "*.dt") + Files(dialog->TestFolder(), "*.xml"), QStringList());

        disk.LetGo();
        CURVE_FILE curve;
        XML_INFO result;
        ASSERT_TRUE(WaitSaved(*dialog, curve, result));
        EXPECT_EQ(curve.samples.size(), 120);
        EXPECT_EQ(result.testType, "fvc");
        EXPECT_EQ(StartRequests(onDevice->device()), 1);
        EXPECT_EQ(disk.OnGuiThread(), QStringList());
        dialog.reset();
        CloseLink();
    }
}

// Counts the results the window is sent and notes the run's end.
class SentToTheWindow : public QObject
{
public:
    explicit SentToTheWindow(QObject& window) { window.installEventFilter(this); }
    int results = 0;
    bool ended = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        results += event->type() == ResultEventType;
        ended = ended
                || (event->type() == StatusEventType && static_cast<const myEventInt*>(event)->code == REALTIME_ENDED);
        return false;
    }
};

// A device that goes on streaming after its result: the samples and the
// second result it sends while the first is saved are neither drawn nor
// saved. One test is stored, of the first result over the first curve.
TEST_F(RealTimeTest, WhatTheDeviceSendsWhileTheTestIsSavedIsIgnored)
{
    const std::vector<SimSample> blow = ForcedBlow(180);
    std::vector<Bytes> packets;
    for (std::size_t i = 0; i < blow.size(); ++i) {
        packets.push_back(SamplePacket(int(i) + 1, blow[i]));
        if (i == 119)
            packets.push_back(ResultPacket(1, 0, 119, Values(28)));
    }
    std::vector<int> later = Values(28);
    for (int& value : later)
        value += 400;
    packets.push_back(ResultPacket(1, 10, 179, later));
    packets.push_back(EndOfTestPacket());
    PlugOnDevice(kSimOnDeviceMx35r).setRun(StreamReports(packets));
    DiskWrites disk(DiskWrites::Others::Held);
    auto dialog = Open(1);
    SentToTheWindow sent(*dialog);

    // The whole run has come while the first result's files are held.
    ASSERT_TRUE(WaitUntil([&] { return sent.ended; }, 30000));
    EXPECT_EQ(sent.results, 2);
    EXPECT_TRUE(disk.Holding());
    EXPECT_EQ(Text(*dialog, "statusLabel"), "Saving the test...");
    EXPECT_EQ(dialog->Samples().size(), 120);
    const QList<DrawWidget*> views = dialog->findChildren<DrawWidget*>();
    ASSERT_EQ(views.size(), 2);
    for (const DrawWidget* view : views)
        EXPECT_EQ(view->LivePoints().size(), 120);

    disk.LetGo();
    CURVE_FILE curve;
    XML_INFO result;
    ASSERT_TRUE(WaitSaved(*dialog, curve, result));
    EXPECT_EQ(curve.samples.size(), 120);
    EXPECT_EQ(curve.breath.start, 0);
    EXPECT_EQ(curve.breath.end, 119);
    EXPECT_EQ(result.params.value[0], "3.00");
    EXPECT_EQ(disk.OnGuiThread(), QStringList());
}

// A save that fails shows its box once it ended, as before: the window then
// offers Restart, or closes when a close waited for the save.
TEST_F(RealTimeTest, AFailedSaveIsShownOnceItEnded)
{
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed meanwhile" : "left open");
        PlugOnDevice(kSimOnDeviceMx35r).setRun(DeviceRun(1, ForcedBlow(40)));
        ScopedPromptResponder prompts;
        DiskWrites disk(DiskWrites::Others::Held);
        std::unique_ptr<RealTimeDlg> dialog;
        {
            // The curve file of 40 samples fits and is held, the result file does not fit.
            FileSizeLimit limit(1024);
            dialog = Open(1);
            ASSERT_TRUE(QTest::qWaitFor([&] { return disk.Holding(); }, 30000));
            if (closed)
                dialog->close();
            QCoreApplication::processEvents();
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_TRUE(prompts.asked().isEmpty());
            disk.LetGo();
            ASSERT_TRUE(WaitUntil([&] { return !prompts.asked().isEmpty(); }, 30000));
        }
        EXPECT_EQ(prompts.askedTexts().size(), 1);
        EXPECT_TRUE(prompts.askedTexts()[0].startsWith("The test could not be saved: " + DayFolder() + "/fvc/pre/"));
        if (closed) {
            EXPECT_TRUE(WaitUntil([&] { return !dialog->isVisible(); }));
        } else {
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_TRUE(RestartOffered(*dialog));
            EXPECT_EQ(Text(*dialog, "statusLabel"), "Device connected");
        }
        EXPECT_EQ(QDir(dialog->TestFolder()).entryList(QDir::Files), QStringList());
        EXPECT_EQ(disk.OnGuiThread(), QStringList());
        dialog.reset();
        onDevice.reset();
        CloseLink();
    }
}

// The window goes while its test is saved (the program ends and its event
// loops return): the test is still saved whole before the program's end is,
// and nothing is shown for it.
TEST_F(RealTimeTest, ASaveUnderWayWhenTheWindowGoesIsFinished)
{
    DiskWrites disk(DiskWrites::Others::Held);
    ScopedPromptResponder prompts;
    auto dialog = OpenHeldSave(disk);
    const QString folder = dialog->TestFolder();
    dialog.reset();
    disk.LetGo();
    FinishProgramStagedWrites();
    QCoreApplication::processEvents();
    CURVE_FILE curve;
    XML_INFO result;
    ASSERT_TRUE(ReadSaved(folder, curve, result));
    EXPECT_EQ(curve.samples.size(), 120);
    EXPECT_TRUE(prompts.asked().isEmpty());
}

// Opening hands the making of the test folder to the disk thread, behind
// what it was given before: the folder is there once that is written.
TEST_F(RealTimeTest, OpeningMakesTheTestFolderOnTheDiskThread)
{
    ASSERT_TRUE(QDir().mkpath(CaseRootPath()));
    DiskWrites disk(DiskWrites::Others::Held);
    ProgramStagedTestWriter().Run(
        [earlier = CaseRootPath() + "/earlier"]() -> std::function<void()> {
            WriteFileWhole(earlier, "written before");
            return {};
        },
        nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return disk.Holding(); }, 30000));
    auto dialog = Open(2);
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFileInfo::exists(DayFolder()));
    disk.LetGo();
    EXPECT_TRUE(WaitUntil([&] { return QFileInfo(dialog->TestFolder()).isDir(); }, 30000));
}

// What the real-time test hands the device link for BTPS: a fresh install,
// whose settings.ini has no print/btps, measures without the correction.
TEST_F(RealTimeTest, TheBtpsCorrectionIsAppliedOnlyWhenTheSettingIsStored)
{
    PlugMxkn();
    // 120 x 1.025773 at 33 C: the expiration factor becomes 123.
    const double corrected = 123.0 / 120.0;
    const struct {
        const char* settings;  // the file's text; null: no file
        double scale;
    } cases[] = {{nullptr, 1.0}, {"[print]\ntitle=Clinic\n", 1.0}, {"[print]\nbtps=false\n", 1.0},
                 {"[print]\nbtps=true\n", corrected}};
    const double litres = 6.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings ? c.settings : "no settings file");
        QFile::remove(SettingsFilePath());
        if (c.settings) {
            QFile file(SettingsFilePath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.settings);
        }
        mxkn->Load({Pause(1.0), ForcedExpiration(litres, 0.6, 6.0), ForcedInspiration(4.25, 0.8, 3.0)});
        auto dialog = Open(1);
        CURVE_FILE curve;
        XML_INFO result;
        ASSERT_TRUE(WaitSaved(*dialog, curve, result));
        EXPECT_NEAR(result.params.value[0].toDouble(), litres * c.scale, 0.05);
        QDir(dialog->TestFolder()).removeRecursively();
        CloseLink();
    }
    QFile::remove(SettingsFilePath());
}

// In every kind the picture label is the window's own, and goes with it;
// only the slow and the maximal ventilation tests show it.
TEST_F(RealTimeTest, ThePictureLabelBelongsToTheWindowInEveryKind)
{
    for (int kind = 1; kind <= 4; ++kind) {
        auto dialog = Open(kind);
        const QPointer<QLabel> picture = dialog->findChild<QLabel*>("pictureLabel");
        ASSERT_FALSE(picture.isNull()) << kind;
        EXPECT_EQ(picture->isVisible(), kind == 2 || kind == 3) << kind;
        dialog.reset();
        EXPECT_TRUE(picture.isNull()) << kind;
    }
}

TEST_F(RealTimeTest, OnALaptopScreenEachKindShowsWhole)
{
    for (const QString& language : laptop::Languages()) {
        const laptop::ScopedLanguage scoped(language);
        for (int kind = 1; kind <= 4; ++kind) {
            SCOPED_TRACE(QStringLiteral("%1 kind %2").arg(language).arg(kind).toStdString());
            auto dialog = Open(kind);
            EXPECT_TRUE(WaitUntil([&] { return !Text(*dialog, "statusLabel").isEmpty(); }));
            laptop::Settle();
            EXPECT_TRUE(laptop::FitsWorkArea(*dialog));
            EXPECT_TRUE(laptop::ShowsWhole(*dialog));
            EXPECT_TRUE(SavePicture(dialog.get(), QString("laptop-realtime-kind%1-%2").arg(kind).arg(language)));
            dialog->close();
        }
    }
}

TEST_F(RealTimeTest, OnALaptopScreenTheSavingWindowShowsWhole)
{
    for (const QString& language : laptop::Languages()) {
        SCOPED_TRACE(language.toStdString());
        const laptop::ScopedLanguage scoped(language);
        QDir(DayFolder()).removeRecursively();
        DiskWrites disk(DiskWrites::Others::Held);
        auto dialog = OpenHeldSave(disk);
        laptop::Settle();
        EXPECT_TRUE(laptop::FitsWorkArea(*dialog));
        EXPECT_TRUE(laptop::ShowsWhole(*dialog));
        EXPECT_TRUE(SavePicture(dialog.get(), "laptop-realtime-saving-" + language));
        disk.LetGo();
        EXPECT_TRUE(WaitUntil([&] { return !dialog->isVisible(); }, 30000));
        dialog.reset();
        CloseLink();
    }
}

} // namespace
