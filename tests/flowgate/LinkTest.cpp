#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LinkFixture.h"
#include "ShortTimeouts.h"

using spirosim::Bytes;
using spirosim::MakePacket;
using spirosim::SimDeviceState;
using spirosim::SimModelIds;
using spirosim::SimSpirometer;

namespace {

DEVICE_PATIENT Patient(int standard, int age, int height, int weight)
{
    DEVICE_PATIENT patient{};
    patient.sex = 1;
    patient.standard = standard;
    patient.age = age;
    patient.height = height;
    patient.weight = weight;
    patient.extra = 3;
    return patient;
}

TEST_F(LinkTest, WithoutADeviceEveryDeviceExportAnswersZero)
{
    EXPECT_EQ(CheckConnect(), 0);
    int v[7] = {};
    PRODUCT_INFO product{};
    char first[DEVICE_TEXT_LENGTH], second[DEVICE_TEXT_LENGTH];
    const std::function<int()> exports[] = {
        [] { return CloseDevice(); },
        [&] { return GetDevTime(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]); },
        [] { return SetDevTime(2020, 1, 1, 0, 0, 0, 0); },
        [] { return ClearData(); },
        [] { return SetPatInfo(Patient(1, 40, 170, 70)); },
        [] { return StopRealGather(); },
        [] { return StopUpLoadData(); },
        [] { return StopScaler(); },
        [] { return RequestStopRealGather(); },
        [] { return RequestStopUpLoadData(); },
        [] { return RequestStopScaler(); },
        [&] { return SetScaler(0, &v[0], &v[1]); },
        [] { return SetWaitData(1, 2); },
        [&] { return GetProduct(&product); },
        [&] { return GetDevVer(first, second); },
    };
    for (std::size_t i = 0; i < std::size(exports); ++i)
        EXPECT_EQ(exports[i](), 0) << "export " << i;

    char serial[DEVICE_TEXT_LENGTH] = "x";
    EXPECT_EQ(GetDevSerial(serial), 1);
    EXPECT_STREQ(serial, "");
    char name[DEVICE_TEXT_LENGTH];
    EXPECT_EQ(GetDevName(name), 1);
}

TEST_F(LinkTest, EachModelIsRecognisedAndNamed)
{
    using namespace spirosim;
    for (const SimModelIds& model : {kSimMx35t, kSimMx35r, kSimMxkn, kSimMx35rpls}) {
        Plug(model);
        EXPECT_EQ(CheckConnect(), 1) << model.name;
        char name[DEVICE_TEXT_LENGTH] = {};
        GetDevName(name);
        EXPECT_STREQ(name, model.name);
        CloseDevice();
        sim.reset();
    }
}

TEST_F(LinkTest, TheFirstModelInProbeOrderIsTaken)
{
    Plug(spirosim::kSimMxkn);
    SimSpirometer other(bus, spirosim::kSimMx35t);
    ASSERT_EQ(CheckConnect(), 1);
    char name[DEVICE_TEXT_LENGTH] = {};
    GetDevName(name);
    EXPECT_STREQ(name, "MX35T");
    EXPECT_EQ(other.requestCount(0x87), 1);
    EXPECT_EQ(sim->requestCount(0x87), 0);
}

TEST_F(LinkTest, ACraftedNodeNameDoesNotStopTheCheck)
{
    Plug();
    std::filesystem::create_directory(bus.sysfsDir() + "/hidraw184467440737095516160");
    EXPECT_EQ(CheckConnect(), 1);
}

// After a heartbeat that went unanswered the link is not connected: the
// exports that talk to the device fail at once and send nothing.
TEST_F(LinkTest, AnUnansweredHeartbeatLeavesTheLinkNotConnected)
{
    const SilentDeviceReads reads;
    SimSpirometer& device = Plug();
    spirosim::AnswerAs(device, spirosim::SimAnswering::Nothing);
    EXPECT_EQ(CheckConnect(), 0);
    int v[7] = {};
    char first[DEVICE_TEXT_LENGTH], second[DEVICE_TEXT_LENGTH];
    PRODUCT_INFO product{};
    EXPECT_EQ(GetDevTime(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]), 0);
    EXPECT_EQ(SetScaler(0, &v[0], &v[1]), 0);
    EXPECT_EQ(GetDevVer(first, second), 0);
    EXPECT_EQ(GetProduct(&product), 0);
    EXPECT_EQ(SetDevTime(2020, 1, 1, 0, 0, 0, 0), 0);
    EXPECT_EQ(device.requests(), std::vector<Bytes>({device.requests(0x87).at(0)}));
}

// The operations of a Start that go through a transport that never answers.
struct Operation {
    const char* name;
    std::function<int()> start;
    int (*requestStop)();
    int stoppedCode; // the end of a run stopped during its check
    int (*stop)();   // the Stop that waits for the run
    std::vector<int> codesAfterStop; // what the run calls back when that Stop came during its check
};

const Operation kOperations[] = {
    {"real time",
     [] {
         GATHER_PARAM params{0, DEVICE_KIND_FVC, 0, 170};
         return StartRealGather(RecordRealTime, &params);
     },
     RequestStopRealGather, REALTIME_START_FAILED, StopRealGather, {}},
    {"upload", [] { return StartUpLoadData(RecordUpload, 0); }, RequestStopUpLoadData, UPLOAD_STOPPED,
     StopUpLoadData, {UPLOAD_STOPPED}},
    {"calibration", [] { return StartScaler(RecordCalibration, 3); }, RequestStopScaler, 37, StopScaler, {37}},
};

// A Start returns while the device has not answered its heartbeat: the check
// runs on the operation's thread. Stopped or closed then, the run ends with
// one code and sends nothing more.
TEST_F(LinkTest, EachStartChecksTheDeviceOnItsOwnThread)
{
    const LongReadTimeout reads;
    for (const Operation& operation : kOperations) {
        for (const bool close : {false, true}) {
            SCOPED_TRACE(std::string(operation.name) + (close ? ", closed" : ", stopped"));
            Recorder::Instance().Reset();
            // A model of its own: its transport waits for a stop in slices.
            SimSpirometer& device = Plug(spirosim::kSimMx35r);
            spirosim::AnswerAs(device, spirosim::SimAnswering::Nothing);
            ASSERT_EQ(operation.start(), 1);
            ASSERT_TRUE(device.waitForRequests(0x87, 1, kWaitGuardMs));
            Pause(50);
            EXPECT_TRUE(Recorder::Instance().Codes().empty()) << "the heartbeat was not answered";
            int endCode = FLOWGATE_BUSY;
            if (close) {
                EXPECT_EQ(CloseDevice(), 0);
            } else {
                EXPECT_EQ(operation.requestStop(), 1);
                endCode = operation.stoppedCode;
                ASSERT_TRUE(Recorder::Instance().WaitFor(endCode));
            }
            Pause(50);
            EXPECT_EQ(Recorder::Instance().Codes(), std::vector<int>({endCode}));
            EXPECT_NE(Recorder::Instance().Records().at(0).thread, std::this_thread::get_id());
            EXPECT_EQ(device.requests().size(), 1u);
            CloseDevice();
        }
    }
}

// A Start whose device does not answer its heartbeat ends with code 2 alone.
TEST_F(LinkTest, AStartWhoseCheckFailsIsRefusedByItsThread)
{
    const SilentDeviceReads reads;
    for (const Operation& operation : kOperations) {
        SCOPED_TRACE(operation.name);
        Recorder::Instance().Reset();
        SimSpirometer& device = Plug();
        spirosim::AnswerAs(device, spirosim::SimAnswering::Nothing);
        ASSERT_EQ(operation.start(), 1);
        ASSERT_TRUE(Recorder::Instance().WaitFor(FLOWGATE_BUSY));
        Pause(50);
        EXPECT_EQ(Recorder::Instance().Codes(), std::vector<int>({FLOWGATE_BUSY}));
        EXPECT_EQ(device.requests().size(), 1u);
        EXPECT_EQ(operation.requestStop(), 0) << "the run made its last callback";
    }
}

// A run's last callback is its last step: a Start made as soon as it arrives
// waits for the end of that run's thread, never refused as busy. Without a
// device each run ends at its check.
TEST_F(LinkTest, AStartAsSoonAsTheLastRunEndedIsTaken)
{
    for (const Operation& operation : kOperations) {
        SCOPED_TRACE(operation.name);
        Recorder::Instance().Reset();
        for (int run = 1; run <= 100; ++run) {
            ASSERT_EQ(operation.start(), 1) << "run " << run;
            ASSERT_TRUE(Recorder::Instance().WaitFor(FLOWGATE_BUSY, run)) << "run " << run;
        }
    }
}

// A Start stopped while its device has yet to answer the heartbeat ends
// with the stop's code alone once the answer comes, and closes the link.
TEST_F(LinkTest, AStartStoppedBeforeItsHeartbeatIsAnsweredClosesTheLink)
{
    const LongReadTimeout reads;
    for (const Operation& operation : kOperations) {
        SCOPED_TRACE(operation.name);
        Recorder::Instance().Reset();
        SimSpirometer& device = Plug();
        device.holdAnswers(0x87);
        ASSERT_EQ(operation.start(), 1);
        ASSERT_TRUE(device.waitForRequests(0x87, 1, kWaitGuardMs));
        EXPECT_EQ(operation.requestStop(), 1);
        device.releaseHeld();
        ASSERT_TRUE(Recorder::Instance().WaitFor(operation.stoppedCode));
        EXPECT_EQ(Recorder::Instance().Codes(), std::vector<int>({operation.stoppedCode}));
        int v[7] = {};
        EXPECT_EQ(GetDevTime(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]), 0) << "the link is closed";
        EXPECT_EQ(device.requests().size(), 1u);
        CloseDevice();
    }
}

// A Stop that waits, called while the run's check waits for the heartbeat's
// answer, succeeds; the run ends as that Stop ends it (real time: without a
// further callback) and never starts on the device.
TEST_F(LinkTest, AStopDuringTheCheckEndsTheRunBeforeItStarts)
{
    const LongReadTimeout reads;
    for (const Operation& operation : kOperations) {
        SCOPED_TRACE(operation.name);
        Recorder::Instance().Reset();
        // A model of its own: its transport waits for a stop in slices.
        SimSpirometer& device = Plug(spirosim::kSimMx35r);
        device.holdAnswers(0x87);
        ASSERT_EQ(operation.start(), 1);
        ASSERT_TRUE(device.waitForRequests(0x87, 1, 5000));
        EXPECT_EQ(operation.stop(), 1);
        EXPECT_EQ(Recorder::Instance().Codes(), operation.codesAfterStop);
        device.releaseHeld();
        EXPECT_EQ(operation.requestStop(), 0) << "the run is over";
        EXPECT_EQ(device.requests().size(), 1u) << "only the heartbeat";
        EXPECT_EQ(Recorder::Instance().Codes(), operation.codesAfterStop);
        CloseDevice();
    }
}

// The reads come back in order from the link's own thread; a failed check
// fails the reads behind it without a word to the device.
TEST_F(LinkTest, ReadsComeBackInOrderFromTheLinksThread)
{
    const int all = READ_CONNECTION | READ_TIME | READ_FACTORS | READ_VERSION;
    SimSpirometer& device = Plug(spirosim::kSimMx35r);
    device.configure([](SimDeviceState& s) { s.expirationFactor = 131; });
    EXPECT_EQ(StartReadDevice(nullptr, all), 0);
    EXPECT_EQ(StartReadDevice(RecordRead, 32), 0);
    ASSERT_EQ(StartReadDevice(RecordRead, all), 1);
    ASSERT_TRUE(Recorder::Instance().WaitFor(READ_DONE));
    EXPECT_EQ(Recorder::Instance().Codes(),
              std::vector<int>({READ_CONNECTION, READ_TIME, READ_FACTORS, READ_VERSION, READ_DONE}));
    const auto records = Recorder::Instance().Records();
    for (const CallbackRecord& record : records) {
        EXPECT_EQ(record.value, 1) << record.code;
        EXPECT_NE(record.thread, std::this_thread::get_id());
    }
    EXPECT_EQ(records[1].reading.time[0], 2019);
    EXPECT_EQ(records[2].reading.factors[0], 131);
    EXPECT_STREQ(records[3].reading.second, "1.4.0");

    Recorder::Instance().Reset();
    spirosim::AnswerAs(device, spirosim::SimAnswering::Nothing);
    const SilentDeviceReads reads;
    device.clearRequests();
    ASSERT_EQ(StartReadDevice(RecordRead, all), 1);
    ASSERT_TRUE(Recorder::Instance().WaitFor(READ_DONE));
    for (const CallbackRecord& record : Recorder::Instance().Records())
        EXPECT_EQ(record.value, record.code == READ_DONE ? 1 : 0) << record.code;
    EXPECT_EQ(device.requests().size(), 1u) << "only the heartbeat";
}

// A request on a link not connected begins with the connection check, as
// if it had been asked for, and then runs: a link closed since its check (as
// at the end of a run), or one whose last check found no device. On a link
// connected it does not.
TEST_F(LinkTest, ARequestOnALinkNotConnectedChecksItFirst)
{
    const LongReadTimeout reads;
    const struct {
        const char* name;
        std::function<void()> before;
        std::vector<int> codes;
        std::vector<std::uint8_t> sent;
    } cases[] = {
        {"connected", [] { ASSERT_EQ(CheckConnect(), 1); }, {READ_TIME, READ_DONE}, {0x89}},
        {"closed",
         [] {
             ASSERT_EQ(CheckConnect(), 1);
             CloseDevice();
         },
         {READ_CONNECTION, READ_TIME, READ_DONE}, {0x87, 0x89}},
        {"no device at the last check",
         [this] {
             sim.reset();
             ASSERT_EQ(CheckConnect(), 0);
             Plug(spirosim::kSimMx35r);
         },
         {READ_CONNECTION, READ_TIME, READ_DONE}, {0x87, 0x89}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder::Instance().Reset();
        Plug(spirosim::kSimMx35r);
        c.before();
        sim->clearRequests();
        ASSERT_EQ(StartReadDevice(RecordRead, READ_TIME), 1);
        ASSERT_TRUE(Recorder::Instance().WaitFor(READ_DONE));
        EXPECT_EQ(Recorder::Instance().Codes(), c.codes);
        for (const CallbackRecord& record : Recorder::Instance().Records())
            EXPECT_EQ(record.value, 1) << record.code;
        std::vector<std::uint8_t> sent;
        for (const Bytes& request : sim->requests())
            sent.push_back(request[0]);
        EXPECT_EQ(sent, c.sent);
        CloseDevice();
    }
}

// Cancelled reads call back no more, and those not begun are not sent.
TEST_F(LinkTest, CancelledReadsCallBackNoMore)
{
    const LongReadTimeout reads;
    SimSpirometer& device = Plug(spirosim::kSimMx35r);
    spirosim::AnswerAs(device, spirosim::SimAnswering::HeartbeatsOnly);
    ASSERT_EQ(StartReadDevice(RecordRead, READ_CONNECTION | READ_TIME | READ_VERSION), 1);
    ASSERT_EQ(StartReadDevice(RecordRead, READ_FACTORS), 1);
    ASSERT_TRUE(device.waitForRequests(0x89, 1, kWaitGuardMs));
    EXPECT_EQ(Recorder::Instance().Codes(), std::vector<int>({READ_CONNECTION}));
    EXPECT_EQ(StopReadDevice(), 1);
    // Closing the link ends the read under way.
    CloseDevice();
    Pause(300);
    EXPECT_EQ(Recorder::Instance().Codes(), std::vector<int>({READ_CONNECTION}));
    EXPECT_EQ(device.requestCount(0x82), 0);
    EXPECT_EQ(device.requestCount(0x84), 0);

    // Reads asked for afterwards come.
    spirosim::AnswerAs(device, spirosim::SimAnswering::AtOnce);
    ASSERT_EQ(StartReadDevice(RecordRead, READ_CONNECTION), 1);
    ASSERT_TRUE(Recorder::Instance().WaitFor(READ_DONE));
    EXPECT_EQ(Recorder::Instance().Records().at(1).value, 1);
}

// A read callback that takes its time the first time: it says it began, then
// waits kLimit.
class SlowCallback {
public:
    static constexpr std::chrono::milliseconds kLimit{1000};

    static SlowCallback& Instance()
    {
        static SlowCallback callback;
        return callback;
    }
    static void Record(int item, int result, const DEVICE_READING* reading)
    {
        Instance().Run();
        RecordRead(item, result, reading);
    }
    bool WaitBegun()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5), [this] { return begun; });
    }
    bool Ended() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return ended;
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (begun)
            return;
        begun = true;
        changed.notify_all();
        changed.wait_for(lock, kLimit, [] { return false; });
        ended = true;
    }

    mutable std::mutex mutex;
    std::condition_variable changed;
    bool begun = false;
    bool ended = false;
};

// StopReadDevice returns only once a callback under way has returned, so the
// caller may then let go of what the callback uses; nothing comes after it.
TEST_F(LinkTest, AStopWaitsForTheCallbackUnderWay)
{
    Plug(spirosim::kSimMx35r);
    ASSERT_EQ(StartReadDevice(SlowCallback::Record, READ_CONNECTION | READ_TIME), 1);
    ASSERT_TRUE(SlowCallback::Instance().WaitBegun());
    EXPECT_EQ(StopReadDevice(), 1);
    EXPECT_TRUE(SlowCallback::Instance().Ended()) << "the stop returned during a callback";
    const std::vector<int> before = Recorder::Instance().Codes();

    ASSERT_EQ(StartReadDevice(RecordRead, READ_CONNECTION), 1);
    ASSERT_TRUE(Recorder::Instance().WaitFor(READ_DONE, Recorder::Instance().Count(READ_DONE) + 1));
    std::vector<int> expected = before;
    expected.insert(expected.end(), {READ_CONNECTION, READ_DONE});
    EXPECT_EQ(Recorder::Instance().Codes(), expected);
}

// The codes called back, and whether each succeeded, as "code:result".
std::vector<std::string> Results()
{
    std::vector<std::string> results;
    for (const CallbackRecord& record : Recorder::Instance().Records())
        results.push_back(std::to_string(record.code) + ":" + std::to_string(record.value));
    return results;
}

// Writes run on the link's own thread, in the order of their items after a
// check asked for with them, with the arguments as they were given.
TEST_F(LinkTest, WritesRunOnTheLinksThreadWithTheArgumentsGiven)
{
    const LongReadTimeout reads;
    SimSpirometer& device = Plug(spirosim::kSimMx35r);
    device.configure([](SimDeviceState& s) { s.counts[0] = 4; });
    DEVICE_WRITING writing{};
    const int32_t time[7] = {2031, 7, 8, 9, 10, 11, 300};
    std::copy(time, time + 7, writing.time);
    writing.factors[0] = 141;
    writing.factors[1] = 112;
    writing.patient = Patient(3, 100, 240, 250);

    // Refused at once.
    EXPECT_EQ(StartWriteDevice(nullptr, WRITE_CLEAR_DATA, &writing), 0);
    for (int items : {0, int(READ_DONE), 512, WRITE_CLEAR_DATA | 1024})
        EXPECT_EQ(StartWriteDevice(RecordRead, items, &writing), 0) << items;
    for (int item : {WRITE_TIME, WRITE_FACTORS, WRITE_PATIENT})
        EXPECT_EQ(StartWriteDevice(RecordRead, item, nullptr), 0) << "no arguments for " << item;
    EXPECT_EQ(StartReadDevice(RecordRead, WRITE_CLEAR_DATA), 0) << "reads only";

    // The writes wait behind a check that waits on the device, while the
    // caller's record changes.
    device.holdAnswers(0x87);
    ASSERT_EQ(StartReadDevice(RecordRead, READ_CONNECTION), 1);
    const int all = READ_CONNECTION | WRITE_TIME | WRITE_FACTORS | WRITE_PATIENT | WRITE_CLEAR_DATA;
    ASSERT_EQ(StartWriteDevice(RecordRead, all, &writing), 1);
    ASSERT_TRUE(device.waitForRequests(0x87, 1, kWaitGuardMs));
    writing = DEVICE_WRITING{};
    EXPECT_TRUE(Recorder::Instance().Codes().empty());
    device.releaseHeld();
    ASSERT_TRUE(Recorder::Instance().WaitFor(READ_DONE, 2));
    EXPECT_EQ(Recorder::Instance().Codes(),
              std::vector<int>({READ_CONNECTION, READ_DONE, READ_CONNECTION, WRITE_TIME, WRITE_FACTORS,
                                WRITE_PATIENT, WRITE_CLEAR_DATA, READ_DONE}));
    for (const CallbackRecord& record : Recorder::Instance().Records()) {
        EXPECT_EQ(record.value, 1) << record.code;
        EXPECT_NE(record.thread, std::this_thread::get_id());
    }
    const Bytes setTime = device.requests(0x83).at(0);
    EXPECT_EQ(Bytes(setTime.begin(), setTime.begin() + 9), Bytes({0x83, 31, 7, 8, 9, 10, 11, 300 & 0x7F, 300 >> 7}));
    const SimDeviceState state = device.state();
    EXPECT_EQ(std::vector<int>({state.year, state.month, state.day, state.hour, state.minute, state.second}),
              std::vector<int>({2031, 7, 8, 9, 10, 11}));
    EXPECT_EQ(state.expirationFactor, 141);
    EXPECT_EQ(state.inspirationFactor, 112);
    EXPECT_EQ(std::vector<int>(state.patient, state.patient + 6), std::vector<int>({1, 100, 240, 250, 3, 3}));
    EXPECT_EQ(state.counts[0], 0);
    EXPECT_EQ(device.requests().size(), 6u) << "the two checks and one request per write";
}

// A write checks its arguments as its export does, and a link not connected
// fails it: the device is sent nothing.
TEST_F(LinkTest, AWriteOutOfBoundsOrWithoutALinkSendsNothing)
{
    SimSpirometer& device = Plug(spirosim::kSimMx35r);
    ASSERT_EQ(CheckConnect(), 1);
    device.clearRequests();
    DEVICE_WRITING writing{};
    const int32_t time[7] = {2100, 1, 1, 0, 0, 0, 0};
    std::copy(time, time + 7, writing.time);
    writing.patient = Patient(1, 101, 170, 70);
    ASSERT_EQ(StartWriteDevice(RecordRead, WRITE_TIME | WRITE_PATIENT, &writing), 1);
    ASSERT_TRUE(Recorder::Instance().WaitFor(READ_DONE));
    EXPECT_EQ(Results(), std::vector<std::string>({"32:0", "128:0", "16:1"}));
    EXPECT_TRUE(device.requests().empty());

    Recorder::Instance().Reset();
    spirosim::AnswerAs(device, spirosim::SimAnswering::Nothing);
    const SilentDeviceReads reads;
    writing.time[0] = 2030;
    writing.patient = Patient(1, 40, 170, 70);
    writing.factors[0] = writing.factors[1] = 120;
    const int all = READ_CONNECTION | WRITE_TIME | WRITE_FACTORS | WRITE_PATIENT | WRITE_CLEAR_DATA;
    ASSERT_EQ(StartWriteDevice(RecordRead, all, &writing), 1);
    ASSERT_TRUE(Recorder::Instance().WaitFor(READ_DONE));
    EXPECT_EQ(Results(), std::vector<std::string>({"1:0", "32:0", "64:0", "128:0", "256:0", "16:1"}));
    EXPECT_EQ(device.requests().size(), 1u) << "only the heartbeat";
}

// Writes cancelled call back no more, and those not begun are not sent,
// whether the write under way ends by the link's close or by the device's
// late answer, and whether or not a request was queued after it.
TEST_F(LinkTest, CancelledWritesAreNotSent)
{
    const LongReadTimeout reads;
    const struct {
        const char* name;
        bool closeLink;
        bool queuedAfter;
        int items; // the write held is the first
    } cases[] = {
        {"link closed, a request queued after", true, true, WRITE_TIME | WRITE_CLEAR_DATA},
        {"device answers, the last request", false, false, WRITE_TIME | WRITE_CLEAR_DATA},
        {"device answers, the last item of the last request", false, false, WRITE_TIME},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder::Instance().Reset();
        SimSpirometer& device = Plug(spirosim::kSimMx35r);
        ASSERT_EQ(CheckConnect(), 1);
        device.holdAnswers(0x83);
        DEVICE_WRITING writing{};
        const int32_t time[7] = {2030, 1, 1, 0, 0, 0, 0};
        std::copy(time, time + 7, writing.time);
        ASSERT_EQ(StartWriteDevice(RecordRead, c.items, &writing), 1);
        if (c.queuedAfter) {
            ASSERT_EQ(StartWriteDevice(RecordRead, WRITE_CLEAR_DATA, nullptr), 1);
        }
        ASSERT_TRUE(device.waitForRequests(0x83, 1, kWaitGuardMs));
        EXPECT_EQ(StopReadDevice(), 1);
        if (c.closeLink)
            CloseDevice();
        device.releaseHeld();

        // Whatever the cancelled requests still did would come before this.
        ASSERT_EQ(StartReadDevice(RecordRead, READ_CONNECTION), 1);
        ASSERT_TRUE(Recorder::Instance().WaitFor(READ_DONE));
        EXPECT_EQ(Results(), std::vector<std::string>({"1:1", "16:1"}));
        EXPECT_EQ(device.requestCount(0x93), 0);
        CloseDevice();
    }
}

// A calibration callback that holds the run's thread in its first code 31
// until released.
class HeldCalibration {
public:
    static HeldCalibration& Instance()
    {
        static HeldCalibration callback;
        return callback;
    }
    static void Record(int code)
    {
        Instance().Hold(code);
        RecordCalibration(code);
    }
    bool WaitHeld()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(30), [this] { return held; });
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            released = true;
        }
        changed.notify_all();
    }

private:
    void Hold(int code)
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (code != 31 || held)
            return;
        held = true;
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(30), [this] { return released; });
    }

    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool released = false;
};

// A connection check cancelled while it is under way makes no link: the
// device hears nothing from it after the cancel, neither an open nor a
// heartbeat. Here the check has taken the link over and waits for the
// calibration it ends, whose callback holds the calibration's thread.
TEST_F(LinkTest, ACheckCancelledUnderWayMakesNoLink)
{
    const LongReadTimeout reads;
    SimSpirometer& device = Plug(spirosim::kSimMx35r);
    // What one check opens.
    const int before = device.node().opensSoFar();
    ASSERT_EQ(CheckConnect(), 1);
    const int opensOfACheck = device.node().opensSoFar() - before;
    device.configure([](SimDeviceState& s) {
        s.calibrationStates = {1};
        s.runsHoldTheDevice = true;
    });
    ASSERT_EQ(StartScaler(HeldCalibration::Record, 3), 1);
    ASSERT_TRUE(HeldCalibration::Instance().WaitHeld());
    ASSERT_EQ(StartReadDevice(RecordRead, READ_CONNECTION), 1);
    // The check stops the calibration: the device hears the stop.
    ASSERT_TRUE(device.waitForRequests(0x8A, 2, 10000));
    EXPECT_EQ(StopReadDevice(), 1);
    const int opens = device.node().opensSoFar();
    const int heartbeats = device.requestCount(0x87);
    HeldCalibration::Instance().Release();
    ASSERT_TRUE(Recorder::Instance().WaitFor(CALIBRATION_FAILED));

    // Whatever the cancelled check still did would come before this one.
    ASSERT_EQ(StartReadDevice(RecordRead, READ_CONNECTION), 1);
    ASSERT_TRUE(Recorder::Instance().WaitFor(READ_DONE));
    EXPECT_EQ(Results(), std::vector<std::string>({"1:0", "31:0", "0:0", "1:1", "16:1"}));
    EXPECT_EQ(device.node().opensSoFar(), opens + opensOfACheck) << "opens of the cancelled check";
    EXPECT_EQ(device.requestCount(0x87), heartbeats + 1) << "a heartbeat of the cancelled check";
}

TEST_F(LinkTest, ADeviceWithReportsTooLongForTheBufferIsNotUsed)
{
    spirosim::FakeHidConfig config;
    config.vendorId = spirosim::kSimMx35r.vendorId;
    config.productId = spirosim::kSimMx35r.productId;
    config.inputReportLength = config.outputReportLength = 129;
    SimSpirometer device(bus, config);
    EXPECT_EQ(CheckConnect(), 0);
    EXPECT_EQ(device.requests().size(), 0u);
}

TEST_F(LinkTest, TheClockIsSetOnlyWithinItsBounds)
{
    SimSpirometer& device = Plug();
    ASSERT_EQ(CheckConnect(), 1);
    EXPECT_EQ(SetDevTime(2099, 12, 31, 24, 60, 60, 1000), 1);
    EXPECT_EQ(SetDevTime(2000, 1, 1, 0, 0, 0, 0), 1);
    const int sent = device.requestCount(0x83);
    EXPECT_EQ(sent, 2);

    struct Time {
        int year, month, day, hour, minute, second, millisecond;
    };
    const Time refused[] = {
        {2100, 1, 1, 0, 0, 0, 0}, {1999, 1, 1, 0, 0, 0, 0}, {2020, 0, 1, 0, 0, 0, 0},
        {2020, 13, 1, 0, 0, 0, 0}, {2020, 1, 0, 0, 0, 0, 0}, {2020, 1, 32, 0, 0, 0, 0},
        {2020, 1, 1, 25, 0, 0, 0}, {2020, 1, 1, -1, 0, 0, 0}, {2020, 1, 1, 0, 61, 0, 0},
        {2020, 1, 1, 0, 0, 61, 0}, {2020, 1, 1, 0, 0, 0, 1001}, {2020, 1, 1, 0, 0, 0, -1},
    };
    for (const Time& t : refused)
        EXPECT_EQ(SetDevTime(t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond), 0)
            << t.year << "-" << t.month << "-" << t.day << " " << t.hour << ":" << t.minute << ":"
            << t.second << "." << t.millisecond;
    Pause(50);
    EXPECT_EQ(device.requestCount(0x83), sent);
}

TEST_F(LinkTest, PatientDataIsSentOnlyWithinItsBounds)
{
    SimSpirometer& device = Plug();
    ASSERT_EQ(CheckConnect(), 1);
    const DEVICE_PATIENT refused[] = {
        Patient(0, 40, 170, 70), Patient(4, 40, 170, 70), Patient(1, 5, 170, 70),
        Patient(1, 101, 170, 70), Patient(1, 40, 79, 70), Patient(1, 40, 241, 70),
        Patient(1, 40, 170, 14), Patient(1, 40, 170, 251), Patient(1, -40, 170, 70),
        Patient(-1, 40, 170, 70),
    };
    for (const DEVICE_PATIENT& patient : refused)
        EXPECT_EQ(SetPatInfo(patient), 0) << patient.standard << " " << patient.age << " "
                                          << patient.height << " " << patient.weight;
    EXPECT_EQ(device.requestCount(0x8B), 0);

    EXPECT_EQ(SetPatInfo(Patient(3, 100, 240, 250)), 1);
    const SimDeviceState state = device.state();
    const std::uint8_t expected[6] = {1, 100, 240, 250, 3, 3};
    EXPECT_EQ(0, std::memcmp(state.patient, expected, 6));
    EXPECT_EQ(SetPatInfo(Patient(1, 6, 80, 15)), 1);
}

TEST_F(LinkTest, SmallExportsReachTheDevice)
{
    SimSpirometer& device = Plug();
    device.setHandler(0xA4, [](SimSpirometer& d, const Bytes&) { d.answer(MakePacket(0xD4, {0})); });
    ASSERT_EQ(CheckConnect(), 1);

    int v[7] = {};
    ASSERT_EQ(GetDevTime(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]), 1);
    EXPECT_EQ(v[0], 2019);
    EXPECT_EQ(v[6], 484);

    PRODUCT_INFO product{};
    ASSERT_EQ(GetProduct(&product), 1);
    EXPECT_EQ(product.productId, 528);

    char first[DEVICE_TEXT_LENGTH] = {}, second[DEVICE_TEXT_LENGTH] = {};
    ASSERT_EQ(GetDevVer(first, second), 1);
    EXPECT_STREQ(second, "1.4.0");

    int expiration = 140, inspiration = 110;
    ASSERT_EQ(SetScaler(1, &expiration, &inspiration), 1);
    expiration = inspiration = 0;
    ASSERT_EQ(SetScaler(0, &expiration, &inspiration), 1);
    EXPECT_EQ(expiration, 140);
    EXPECT_EQ(inspiration, 110);

    device.configure([](SimDeviceState& s) { s.counts[0] = 4; });
    EXPECT_EQ(ClearData(), 1);
    EXPECT_EQ(device.state().counts[0], 0);

    EXPECT_EQ(SetWaitData(7, 9), 1);
    EXPECT_EQ(device.requests(0xA4).at(0), Bytes({0xA4, 7, 9, 0x34, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(CloseDevice(), 1);
    EXPECT_EQ(GetDevTime(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]), 0);
}

} // namespace
