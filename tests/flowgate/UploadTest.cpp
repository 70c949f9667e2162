#include "DeviceLink.h"
#include "LinkFixture.h"
#include "ShortTimeouts.h"
#include "SimOnDeviceModels.h"

using spirosim::Bytes;
using spirosim::SimSpirometer;

namespace {

class Upload : public LinkTest {
protected:
    std::vector<int> DeliveredRecords() const
    {
        std::vector<int> numbers;
        for (const auto& record : Recorder::Instance().Records())
            if (record.code == UPLOAD_RECORD)
                numbers.push_back(record.recordNumber);
        return numbers;
    }

    std::vector<int> Channels(const SimSpirometer& device) const
    {
        std::vector<int> channels;
        for (const Bytes& request : device.requests(0x91))
            channels.push_back(request[1]);
        return channels;
    }
};

TEST_F(Upload, EveryStoredRecordArrivesOnceWithItsCurve)
{
    SimSpirometer& device = Plug();
    toy->setRecords(3);
    ASSERT_EQ(StartUpLoadData(RecordUpload, 0), 1);
    ASSERT_TRUE(Recorder::Instance().WaitFor(UPLOAD_ENDED));

    const std::vector<int> codes{FLOWGATE_STARTED, UPLOAD_COUNTS, UPLOAD_RECORD, UPLOAD_RECORD, UPLOAD_RECORD,
                                 UPLOAD_ENDED};
    EXPECT_EQ(Recorder::Instance().Codes(), codes);
    EXPECT_EQ(Recorder::Instance().Records()[1].value, 3);
    EXPECT_EQ(DeliveredRecords(), std::vector<int>({1, 2, 3}));
    EXPECT_EQ(Recorder::Instance().Records()[2].pointCount, 2);
    EXPECT_EQ(Recorder::Instance().Records()[3].value, 200);
    EXPECT_EQ(Channels(device), std::vector<int>({0, 1, 1, 126}));
}

// What the exports that check the connection or start a run answered when
// called from an upload's callback.
std::vector<int> fromCallback;

void CallExportsOnCounts(int code, DEVICE_PATIENT* patient, void* data, int pointCount, CURVE_POINT* points)
{
    if (code == UPLOAD_COUNTS)
        fromCallback = {CheckConnect(), StartRealGather(nullptr, nullptr), StartScaler(nullptr, 3),
                        StartUpLoadData(nullptr, 0)};
    RecordUpload(code, patient, data, pointCount, points);
}

// A run's callback can neither replace its link nor start a run: those
// exports answer 0 there, and the upload goes on.
TEST_F(Upload, ACallbackCannotReplaceTheLinkOrStartARun)
{
    SimSpirometer& device = Plug();
    toy->setRecords(2);
    fromCallback.clear();
    ASSERT_EQ(StartUpLoadData(CallExportsOnCounts, 0), 1);
    ASSERT_TRUE(Recorder::Instance().WaitFor(UPLOAD_ENDED));
    EXPECT_EQ(fromCallback, std::vector<int>({0, 0, 0, 0}));
    EXPECT_EQ(Recorder::Instance().Codes(),
              std::vector<int>({FLOWGATE_STARTED, UPLOAD_COUNTS, UPLOAD_RECORD, UPLOAD_RECORD, UPLOAD_ENDED}));
    EXPECT_EQ(device.requestCount(0x87), 1) << "one heartbeat, the upload's own";
}

TEST_F(Upload, WithTheDevicesOwnModelsTheLastRecordArrivesOnce)
{
    using namespace spirosim;
    for (const SimOnDeviceModel* model : {&kSimOnDeviceMx35t, &kSimOnDeviceMx35r}) {
        Recorder::Instance().Reset();
        SimOnDeviceSpirometer device(bus, *model);
        std::vector<SimRecord> records(3);
        for (SimRecord& record : records) {
            record.values = {310, 250, 80, 400};
            record.curve = {SimSample{20, 1000, 2}, SimSample{40, 1500, 5}};
        }
        device.store(records);
        ASSERT_EQ(StartUpLoadData(RecordUpload, 0), 1) << model->ids.name;
        ASSERT_TRUE(Recorder::Instance().WaitFor(UPLOAD_ENDED)) << model->ids.name;
        EXPECT_EQ(DeliveredRecords(), std::vector<int>({1, 2, 3})) << model->ids.name;
        CloseDevice();
    }
}

TEST_F(Upload, ARecordWhoseCurveFailsIsAskedForAgainNotSkipped)
{
    SimSpirometer& device = Plug();
    toy->setRecords(4);
    toy->failCurveOnce({2, 4});
    ASSERT_EQ(StartUpLoadData(RecordUpload, 0), 1);
    ASSERT_TRUE(Recorder::Instance().WaitFor(UPLOAD_ENDED));
    EXPECT_EQ(DeliveredRecords(), std::vector<int>({1, 2, 3, 4}));
    EXPECT_EQ(Channels(device), std::vector<int>({0, 1, 2, 1, 1, 2, 126}));
    EXPECT_EQ(Recorder::Instance().Count(UPLOAD_FAILED), 0);
}

TEST_F(Upload, MoreThanFiveFailedRequestsGiveUp)
{
    SimSpirometer& device = Plug();
    toy->setRecords(3);
    toy->failCurvesFrom(2);
    ASSERT_EQ(StartUpLoadData(RecordUpload, 0), 1);
    ASSERT_TRUE(Recorder::Instance().WaitFor(UPLOAD_ENDED));
    const std::vector<int> codes{FLOWGATE_STARTED, UPLOAD_COUNTS, UPLOAD_RECORD, UPLOAD_FAILED, UPLOAD_ENDED};
    EXPECT_EQ(Recorder::Instance().Codes(), codes);
    EXPECT_EQ(Channels(device), std::vector<int>({0, 1, 2, 2, 2, 2, 2, 126}));
}

TEST_F(Upload, AStopIsReportedBeforeItReturnsAndNothingFollows)
{
    SimSpirometer& device = Plug();
    toy->setRecords(50);
    toy->setRecordDelay(20);
    ASSERT_EQ(StartUpLoadData(RecordUpload, 0), 1);
    ASSERT_TRUE(Recorder::Instance().WaitFor(UPLOAD_RECORD, 2));

    EXPECT_EQ(StopUpLoadData(), 1);
    const auto codes = Recorder::Instance().Codes();
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back(), UPLOAD_STOPPED);
    ASSERT_TRUE(device.waitForRequests(0x91, Recorder::Instance().Count(UPLOAD_RECORD) + 2, kWaitGuardMs));
    Pause(100);
    EXPECT_EQ(Recorder::Instance().Codes(), codes);
    EXPECT_EQ(Recorder::Instance().Count(UPLOAD_ENDED), 0);
    const auto channels = Channels(device);
    ASSERT_GE(channels.size(), 2u);
    EXPECT_EQ(channels[channels.size() - 2], 126);
    EXPECT_EQ(channels.back(), 125);
    EXPECT_EQ(device.requests(0x91).back()[2], 0);
}

// What StopUpLoadData answered in the upload's own callback.
int stopFromCallback = -1;

void StopOnFirstRecord(int code, DEVICE_PATIENT* patient, void* data, int pointCount, CURVE_POINT* points)
{
    RecordUpload(code, patient, data, pointCount, points);
    if (code == UPLOAD_RECORD && Recorder::Instance().Count(UPLOAD_RECORD) == 1)
        stopFromCallback = StopUpLoadData();
}

// A stop from the upload's own callback cannot wait for the run there: it
// returns at once, and the upload's end code alone follows.
TEST_F(Upload, AStopFromItsCallbackIsFollowedByTheEndCodeAlone)
{
    SimSpirometer& device = Plug();
    toy->setRecords(5);
    stopFromCallback = -1;
    ASSERT_EQ(StartUpLoadData(StopOnFirstRecord, 0), 1);
    ASSERT_TRUE(Recorder::Instance().WaitFor(UPLOAD_STOPPED));
    EXPECT_EQ(stopFromCallback, 1);
    EXPECT_EQ(Recorder::Instance().Codes(),
              std::vector<int>({FLOWGATE_STARTED, UPLOAD_COUNTS, UPLOAD_RECORD, UPLOAD_STOPPED}));
    EXPECT_EQ(Channels(device), std::vector<int>({0, 126, 125}));
}

TEST_F(Upload, ACloseDuringAnUploadEndsItFirst)
{
    Plug();
    toy->setRecords(50);
    toy->setRecordDelay(20);
    ASSERT_EQ(StartUpLoadData(RecordUpload, 0), 1);
    ASSERT_TRUE(Recorder::Instance().WaitFor(UPLOAD_RECORD, 2));

    EXPECT_EQ(WithinGuard("the close", [] { return CloseDevice(); }), 1);
    // The run reported its end like a lost link before the close returned, and is gone.
    const auto codes = Recorder::Instance().Codes();
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(std::vector<int>(codes.end() - 2, codes.end()), std::vector<int>({UPLOAD_FAILED, UPLOAD_ENDED}));
    Pause(100);
    EXPECT_EQ(Recorder::Instance().Codes(), codes);

    ASSERT_EQ(CheckConnect(), 1);
    // Started and stopped at once: the stop comes while the run checks the connection.
    int started = 0;
    EXPECT_EQ(WithinGuard("the stop",
                          [&started] {
                              started = StartUpLoadData(RecordUpload, 0);
                              return StopUpLoadData();
                          }),
              1);
    EXPECT_EQ(started, 1) << "the closed upload no longer counts as running";
}

TEST_F(Upload, AKindOutsideTheTableIsRefused)
{
    SimSpirometer& device = Plug();
    for (int kind : {-1, 5, 126}) {
        Recorder::Instance().Reset();
        EXPECT_EQ(StartUpLoadData(RecordUpload, kind), 0) << kind;
        EXPECT_EQ(Recorder::Instance().Codes(), std::vector<int>{FLOWGATE_BUSY}) << kind;
    }
    EXPECT_TRUE(device.requests().empty());
}

TEST_F(Upload, NoStoredRecordsLeavesTheDeviceOpen)
{
    Plug();
    ASSERT_EQ(StartUpLoadData(RecordUpload, DEVICE_KIND_VC), 1);
    ASSERT_TRUE(Recorder::Instance().WaitFor(UPLOAD_NO_RECORD));
    EXPECT_EQ(Recorder::Instance().Codes(), std::vector<int>({FLOWGATE_STARTED, UPLOAD_NO_RECORD}));
    Pause(50);
    int v[7];
    EXPECT_EQ(GetDevTime(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]), 1);
}

// The kinds are 0 (all) to MV; any other is refused before the device is asked.
TEST_F(Upload, OnlyTheKindsOfTheCountsAreUploaded)
{
    SimSpirometer& device = Plug();
    for (int kind : {-1, DEVICE_KIND_MV + 1}) {
        Recorder::Instance().Reset();
        EXPECT_EQ(StartUpLoadData(RecordUpload, kind), 0) << kind;
        EXPECT_EQ(Recorder::Instance().Codes(), std::vector<int>({FLOWGATE_BUSY})) << kind;
    }
    EXPECT_TRUE(device.requests().empty());
    Recorder::Instance().Reset();
    ASSERT_EQ(StartUpLoadData(RecordUpload, DEVICE_KIND_MV), 1);
    ASSERT_TRUE(Recorder::Instance().WaitFor(UPLOAD_NO_RECORD));
}

// The upload from the simulated device of each model that stores its tests.
class UploadOnModels : public Upload {
protected:
    // Three forced tests with the model's values and a short curve.
    spirosim::SimOnDeviceSpirometer& PlugModel(const spirosim::SimOnDeviceModel& model)
    {
        device = std::make_unique<spirosim::SimOnDeviceSpirometer>(bus, model);
        std::vector<spirosim::SimRecord> records(3);
        for (spirosim::SimRecord& record : records) {
            record.values.assign(std::size_t(model.valueCount[record.kind]), 310);
            record.curve = {spirosim::SimSample{20, 1000, 2}, spirosim::SimSample{40, 1500, 5}};
        }
        device->store(records);
        return *device;
    }

    // The link the run used is closed: the device takes no command until
    // the next check of the connection.
    static bool LinkClosed()
    {
        int v[7];
        return GetDevTime(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]) == 0;
    }

    void TearDown() override
    {
        CloseDevice();
        device.reset();
        Upload::TearDown();
    }

    std::unique_ptr<spirosim::SimOnDeviceSpirometer> device;
};

// A first record that fails still ends the upload on the device: it hears the
// end, and an endless answer is drained within the stop's bound; the link closes.
TEST_F(UploadOnModels, AFailedFirstRecordEndsTheUploadOnTheDevice)
{
    using namespace spirosim;
    const struct {
        const char* name;
        // Answers the first record request (channel 0) in its own wrong way.
        std::function<void(SimSpirometer&)> answer;
        // A cut record of this model reads as a record of zeros (checksums
        // are not verified), so it is not a failure there.
        const SimOnDeviceModel* notFailing;
    } failures[] = {
        {"garbled", [](SimSpirometer& d) { d.send(MakePacket(0xEE, {0, 1, 1, 0})); }, nullptr},
        {"short", [](SimSpirometer& d) { d.node().sendShortReport({0xE1, 0, 1}); }, &kSimOnDeviceMx35t},
        {"unanswered", [](SimSpirometer&) {}, nullptr},
        {"endless",
         [](SimSpirometer& d) {
             d.beginRun([](const Bytes&) { return true; },
                        [](int n) { return MakePacket(0xD1, {Bytes::value_type(n & 0x7F)}); });
         },
         nullptr},
    };
    for (const SimOnDeviceModel* model : kSimOnDeviceModels) {
        for (const auto& failure : failures) {
            if (failure.notFailing == model)
                continue;
            SCOPED_TRACE(std::string(model->ids.name) + ", " + failure.name);
            Recorder::Instance().Reset();
            SimSpirometer& sim = PlugModel(*model).device();
            sim.setHandler(0x91, [&failure](SimSpirometer& d, const Bytes& request) {
                if (request[1] == 0)
                    failure.answer(d);
            });
            // Nothing is answered in time after the count.
            SilentAfterAnswer silent(sim, 0x90);
            ASSERT_EQ(StartUpLoadData(RecordUpload, 0), 1);
            ASSERT_TRUE(silent.Begin());
            ASSERT_TRUE(Recorder::Instance().WaitFor(UPLOAD_ENDED));
            EXPECT_EQ(Recorder::Instance().Codes(),
                      std::vector<int>({FLOWGATE_STARTED, UPLOAD_COUNTS, UPLOAD_FAILED, UPLOAD_ENDED}));
            EXPECT_EQ(Channels(sim), std::vector<int>({0, 126}));
            EXPECT_TRUE(LinkClosed());
            sim.endRun();
            CloseDevice();
        }
    }
}

// After a stop or a close during the upload, every model hears the end and the abort.
TEST_F(UploadOnModels, EveryModelHearsTheEndAndTheAbortOfAStoppedUpload)
{
    using namespace spirosim;
    const struct {
        const char* name;
        int (*stop)();
        int endCode;
    } stops[] = {
        {"StopUpLoadData", StopUpLoadData, UPLOAD_STOPPED},
        {"RequestStopUpLoadData", RequestStopUpLoadData, UPLOAD_STOPPED},
        {"CloseDevice", CloseDevice, UPLOAD_ENDED},
    };
    for (const SimOnDeviceModel* model : kSimOnDeviceModels) {
        for (const auto& stop : stops) {
            SCOPED_TRACE(std::string(model->ids.name) + ", " + stop.name);
            Recorder::Instance().Reset();
            SimOnDeviceSpirometer& sim = PlugModel(*model);
            // The device does not send its second record: the stop comes
            // while the upload waits for it.
            const LongReadTimeout reads;
            sim.answerRecordsUpTo(1);
            ASSERT_EQ(StartUpLoadData(RecordUpload, 0), 1);
            ASSERT_TRUE(Recorder::Instance().WaitFor(UPLOAD_RECORD));
            EXPECT_EQ(stop.stop(), 1);
            ASSERT_TRUE(Recorder::Instance().WaitFor(stop.endCode));
            EXPECT_EQ(Recorder::Instance().Count(UPLOAD_RECORD), 1);
            const std::vector<int> channels = Channels(sim.device());
            ASSERT_GE(channels.size(), 2u);
            EXPECT_EQ(std::vector<int>(channels.end() - 2, channels.end()), std::vector<int>({126, 125}));
            EXPECT_TRUE(LinkClosed());
            CloseDevice();
        }
    }
}

// The node of the device whose upload HoldFirstRecordUntilCutOff holds.
spirosim::FakeHidNode* heldNode = nullptr;

// Records the upload's callbacks; the first record's returns only once the
// run's link was cut off, past the stop's bound.
void HoldFirstRecordUntilCutOff(int code, DEVICE_PATIENT* patient, void* data, int pointCount,
                                CURVE_POINT* points)
{
    RecordUpload(code, patient, data, pointCount, points);
    if (code != UPLOAD_RECORD || Recorder::Instance().Count(UPLOAD_RECORD) != 1)
        return;
    EXPECT_TRUE(PollUntil([] { return heldNode->hostOpens() == 0; })) << "the run was not cut off";
}

// A run still busy when its stop's bound has passed is cut off, and the stop
// waits for it to end: its end code comes before the stop returns.
TEST_F(UploadOnModels, AStopOutlastedByItsRunReportsTheEndBeforeItReturns)
{
    heldNode = &PlugModel(spirosim::kSimOnDeviceMx35r).device().node();
    ASSERT_EQ(StartUpLoadData(HoldFirstRecordUntilCutOff, 0), 1);
    ASSERT_TRUE(Recorder::Instance().WaitFor(UPLOAD_RECORD));
    // The run reads nothing while it is held: the stop's bound is short.
    const SilentDeviceReads reads;
    EXPECT_EQ(StopUpLoadData(), 1);
    EXPECT_EQ(Recorder::Instance().Codes(),
              std::vector<int>({FLOWGATE_STARTED, UPLOAD_COUNTS, UPLOAD_RECORD, UPLOAD_STOPPED}));
    EXPECT_EQ(heldNode->hostOpens(), 0) << "the run was cut off";
}

// A count that goes unanswered or comes back garbled is a failed read, never
// an empty device: no record is asked for, and the link closes.
TEST_F(UploadOnModels, ACountThatCannotBeReadFailsTheUpload)
{
    using namespace spirosim;
    for (const SimCountFault& count : UnreadableCounts()) {
        SCOPED_TRACE(count.name);
        Recorder::Instance().Reset();
        SimSpirometer& sim = PlugModel(kSimOnDeviceMx35r).device();
        count.apply(sim);
        // The product, read before the count, is the last answer in time.
        SilentAfterAnswer silent(sim, 0x81);
        ASSERT_EQ(StartUpLoadData(RecordUpload, 0), 1);
        ASSERT_TRUE(silent.Begin());
        ASSERT_TRUE(Recorder::Instance().WaitFor(UPLOAD_ENDED));
        EXPECT_EQ(Recorder::Instance().Codes(), std::vector<int>({FLOWGATE_STARTED, UPLOAD_FAILED, UPLOAD_ENDED}));
        EXPECT_EQ(sim.requestCount(0x91), 0);
        EXPECT_TRUE(LinkClosed());
        CloseDevice();
    }
}

// A stop while the count is read ends the upload before any record was
// asked for: the device hears no end and no abort, and the link closes.
TEST_F(UploadOnModels, AStopWhileCountingAsksForNoRecord)
{
    const LongReadTimeout reads;
    SimSpirometer& sim = PlugModel(spirosim::kSimOnDeviceMx35r).device();
    sim.holdAnswers(0x90);
    ASSERT_EQ(StartUpLoadData(RecordUpload, 0), 1);
    ASSERT_TRUE(sim.waitForRequests(0x90, 1, kWaitGuardMs));
    EXPECT_EQ(RequestStopUpLoadData(), 1);
    ASSERT_TRUE(Recorder::Instance().WaitFor(UPLOAD_STOPPED));
    EXPECT_EQ(sim.requestCount(0x91), 0);
    EXPECT_TRUE(LinkClosed());
}

TEST_F(Upload, ASecondStartWhileUploadingIsBusy)
{
    Plug();
    toy->setRecords(20);
    toy->setRecordDelay(20);
    ASSERT_EQ(StartUpLoadData(RecordUpload, 0), 1);
    EXPECT_EQ(StartUpLoadData(RecordUpload, 0), 0);
    EXPECT_EQ(Recorder::Instance().Count(FLOWGATE_BUSY), 1);
    EXPECT_EQ(StopUpLoadData(), 1);
}

} // namespace
