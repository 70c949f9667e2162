// Upload of stored tests from the three on-device-analysis models: what
// reaches the callback, and how failed curves and end answers are handled.

#include "ModelFixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "DeviceLink.h"
#include "SimMxkn.h"

using namespace spirosim;

namespace {

bool IsModel(const SimOnDeviceModel& model, const SimOnDeviceModel& other)
{
    return std::strcmp(model.ids.name, other.ids.name) == 0;
}

std::vector<int> Values(int count, int first)
{
    std::vector<int> values;
    for (int i = 0; i < count; ++i)
        values.push_back(first + 37 * i);
    return values;
}

std::vector<SimSample> Curve(int first)
{
    // -1000 mL/s travels as the bytes 0x18, 0xFC; volumes go below zero.
    return {{first, 250, 0}, {first + 20, -1000, 120}, {first + 40, -3000, -60},
            {first + 60, -1, -32768}, {first + 0xFFFF0, 32767, 32767}};
}

// Three records of different kinds and patients.
std::vector<SimRecord> StoredRecords(const SimOnDeviceModel& model)
{
    SimRecord fvc;
    fvc.kind = DEVICE_KIND_FVC;
    fvc.sex = 0;
    fvc.medication = 0;
    fvc.deviceWord1 = 0x89ABCDEF;
    fvc.deviceWord2 = 0x01020304;
    fvc.values = Values(model.valueCount[fvc.kind], 300);
    fvc.curve = Curve(0);

    SimRecord vc;
    vc.kind = DEVICE_KIND_VC;
    vc.second = 8;
    vc.age = 8;
    vc.height = 130;
    vc.weight = 25;
    vc.standard = 3;
    vc.extra = 0;
    vc.medication = 1;
    vc.values = Values(model.valueCount[vc.kind], 14000);
    vc.curve = Curve(500);

    SimRecord mvv;
    mvv.kind = DEVICE_KIND_MVV;
    mvv.day = 28;
    mvv.hour = 23;
    mvv.values = Values(model.valueCount[mvv.kind], 9000);
    mvv.curve = Curve(900);

    if (!IsModel(model, kSimOnDeviceMx35t)) {
        // Coarse units that the model scales up.
        fvc.values[3] = 250;
        fvc.values[11] = 5;
        fvc.values[12] = 7;
    }
    return {fvc, vc, mvv};
}

std::vector<int> ExpectedValues(const SimOnDeviceModel& model, const SimRecord& record)
{
    std::vector<int> values = record.values;
    if (IsModel(model, kSimOnDeviceMx35rpls)) {
        for (auto [index, factor] : {std::pair{3, 10}, {11, 100}, {12, 100}})
            if (index < int(values.size()))
                values[std::size_t(index)] *= factor;
    }
    return values;
}

std::vector<CURVE_POINT> ExpectedPoints(const SimOnDeviceModel& model, const SimRecord& record)
{
    std::vector<CURVE_POINT> points;
    for (const SimSample& sample : record.curve) {
        if (IsModel(model, kSimOnDeviceMx35rpls)) {
            points.push_back({sample.time * 0.0001f, sample.volume * 0.001f, sample.flow * 0.001f});
        } else if (IsModel(model, kSimOnDeviceMx35r)) {
            // Every 2 ms: the interval, the volume of the interval and the flow's magnitude.
            const float flow = std::abs(sample.flow) * 0.001f;
            points.push_back({0.002f, flow * 0.002f, flow});
        }
    }
    return points;
}

void ExpectDelivered(const SimOnDeviceModel& model, const SimRecord& record, const UploadDelivery& got)
{
    SCOPED_TRACE("record " + std::to_string(record.recordNumber));
    const DEVICE_PATIENT& patient = got.patient;
    EXPECT_EQ(patient.recordNumber, record.recordNumber);
    char time[32];
    std::snprintf(time, sizeof time, "%04d-%02d-%02d %02d:%02d:%02d", record.year, record.month,
                  record.day, record.hour, record.minute, record.second);
    EXPECT_STREQ(patient.testTime, time);
    EXPECT_STREQ(patient.firstText, "");
    EXPECT_STREQ(patient.secondText, "");
    EXPECT_EQ(patient.sex, record.sex);
    EXPECT_EQ(patient.age, record.age);
    EXPECT_EQ(patient.height, record.height);
    EXPECT_EQ(patient.standard, record.standard);
    EXPECT_EQ(patient.medication, record.medication);
    if (IsModel(model, kSimOnDeviceMx35r)) {
        EXPECT_EQ(patient.weight, record.weight);
        EXPECT_EQ(patient.extra, record.extra);
        EXPECT_EQ(std::uint32_t(patient.deviceWord1), record.deviceWord1);
        EXPECT_EQ(std::uint32_t(patient.deviceWord2), record.deviceWord2);
    } else {
        // Not sent by these models: the upload's starting values stay.
        EXPECT_EQ(patient.weight, 50);
        EXPECT_EQ(patient.extra, 0);
        EXPECT_EQ(patient.deviceWord1, 0);
        EXPECT_EQ(patient.deviceWord2, 0);
    }

    EXPECT_EQ(got.test.kind, record.kind);
    ASSERT_EQ(got.test.count, int(record.values.size()));
    EXPECT_EQ(std::vector<int>(got.test.values, got.test.values + got.test.count),
              ExpectedValues(model, record));

    const std::vector<CURVE_POINT> expected = ExpectedPoints(model, record);
    ASSERT_EQ(got.points.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(got.points[i].time, expected[i].time, 1e-5) << "point " << i;
        EXPECT_NEAR(got.points[i].volume, expected[i].volume, 1e-5) << "point " << i;
        EXPECT_NEAR(got.points[i].flow, expected[i].flow, 1e-5) << "point " << i;
    }
}

std::vector<int> RecordNumbers(const std::vector<UploadDelivery>& records)
{
    std::vector<int> numbers;
    for (const UploadDelivery& record : records)
        numbers.push_back(record.patient.recordNumber);
    return numbers;
}

} // namespace

using Upload = EachModel;

TEST_P(Upload, DeliversEveryRecordOnceWithItsCurve)
{
    std::vector<SimRecord> stored = StoredRecords(Model());
    device->store(stored);
    for (std::size_t i = 0; i < stored.size(); ++i)
        stored[i].recordNumber = int(i) + 1;

    ASSERT_EQ(StartUpLoadData(&CallbackLog::Upload, 0), 1);
    ASSERT_TRUE(Log().WaitFor(UPLOAD_ENDED));
    FinishRun();

    // The device answers the end request with the last record again: it is not delivered twice.
    EXPECT_EQ(Log().Codes(), (std::vector<int>{1, 7, 22, 22, 22, 6}));
    EXPECT_EQ(Log().Counts(), (std::array<int, 5>{3, 1, 1, 1, 0}));
    const auto records = Log().Records();
    ASSERT_EQ(records.size(), stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i)
        ExpectDelivered(Model(), stored[i], records[i]);

    EXPECT_EQ(RequestSelectors(device->device(), 0x91), (std::vector<int>{0, 1, 1, 126}));
    const int curveRequests = device->device().requestCount(0x92);
    EXPECT_EQ(curveRequests, Model().curve == SimCurveEncoding::None ? 0 : 3);
}

TEST_P(Upload, StopAfterTheFirstRecordEndsWithStopped)
{
    device->store(StoredRecords(Model()));
    // The user stops from another thread while the first record is being
    // handled; the record's callback returns once the request is in.
    static std::thread stopper;
    Log().OnRecord([](const DEVICE_PATIENT&) {
        if (stopper.joinable())
            return;
        stopper = std::thread([] { StopUpLoadData(); });
        EXPECT_TRUE(PollUntil([] { return DeviceLink::Instance().UploadStopRequested(); }));
    });

    // Every model hears the end and the abort.
    const std::vector<int> expected{0, 126, 125};

    ASSERT_EQ(StartUpLoadData(&CallbackLog::Upload, 0), 1);
    const bool stopped = Log().WaitFor(UPLOAD_STOPPED);
    if (stopper.joinable())
        stopper.join();
    ASSERT_TRUE(stopped);
    device->device().waitForRequests(0x91, int(expected.size()), kWaitGuardMs);
    FinishRun();

    EXPECT_EQ(Log().Codes(), (std::vector<int>{1, 7, 22, 23}));
    EXPECT_EQ(RequestSelectors(device->device(), 0x91), expected);
}

TEST_P(Upload, OneKindOnly)
{
    device->store(StoredRecords(Model()));

    ASSERT_EQ(StartUpLoadData(&CallbackLog::Upload, DEVICE_KIND_VC), 1);
    ASSERT_TRUE(Log().WaitFor(UPLOAD_ENDED));

    EXPECT_EQ(Log().Codes(), (std::vector<int>{1, 7, 22, 6}));
    const auto records = Log().Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].test.kind, DEVICE_KIND_VC);
}

INSTANTIATE_TEST_SUITE_P(OnDeviceModels, Upload, ::testing::ValuesIn(kEveryModel), ModelName);

// ---- Answers to a one-kind upload that are not a record of that kind --------

using OneKindUpload = EachModel;

TEST_P(OneKindUpload, ARecordOfAnotherKindEndsIt)
{
    const std::vector<SimRecord> stored = StoredRecords(Model());
    device->store({stored[1], stored[1]}); // two VC records
    device->device().answerRequestWith(0x91, 2, device->RecordAnswer(1, stored[0]));
    // The answer to the end request comes late: the upload must still be
    // there to read it, or the next check takes it for its own.
    device->setRecordDelay(60);

    ASSERT_EQ(StartUpLoadData(&CallbackLog::Upload, DEVICE_KIND_VC), 1);
    ASSERT_TRUE(Log().WaitFor(UPLOAD_ENDED));
    FinishRun();

    EXPECT_EQ(Log().Codes(), (std::vector<int>{1, 7, 22, 6}));
    EXPECT_EQ(RecordNumbers(Log().Records()), (std::vector<int>{1}));
    EXPECT_EQ(RequestSelectors(device->device(), 0x91), (std::vector<int>{0, 1, 126}));
}

TEST_P(OneKindUpload, AnAnswerThatIsNoRecordIsAskedForAgainWhateverItsThirdByte)
{
    const std::vector<SimRecord> stored = StoredRecords(Model());
    device->store({stored[1], stored[1]});
    // A heartbeat answer: its third byte is not the kind asked for.
    device->device().answerRequestWith(0x91, 2, MakePacket(0xF7, {}));

    ASSERT_EQ(StartUpLoadData(&CallbackLog::Upload, DEVICE_KIND_VC), 1);
    ASSERT_TRUE(Log().WaitFor(UPLOAD_ENDED));
    FinishRun();

    EXPECT_EQ(Log().Codes(), (std::vector<int>{1, 7, 22, 22, 6}));
    EXPECT_EQ(RecordNumbers(Log().Records()), (std::vector<int>{1, 2}));
}

INSTANTIATE_TEST_SUITE_P(OnDeviceModels, OneKindUpload, ::testing::ValuesIn(kStreamingModels), ModelName);

// ---- Curves that fail ---------------------------------------------------------

using CurveFault = EachModel;

TEST_P(CurveFault, ForeignCurveIsAskedForAgainAndTheRecordDeliveredOnce)
{
    device->store(StoredRecords(Model()));
    device->sendForeignCurve(2, 2);

    ASSERT_EQ(StartUpLoadData(&CallbackLog::Upload, 0), 1);
    ASSERT_TRUE(Log().WaitFor(UPLOAD_ENDED));
    FinishRun();

    EXPECT_EQ(Log().Codes(), (std::vector<int>{1, 7, 22, 22, 22, 6}));
    EXPECT_EQ(RecordNumbers(Log().Records()), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(RequestSelectors(device->device(), 0x91), (std::vector<int>{0, 1, 2, 2, 1, 126}));
}

TEST_P(CurveFault, CurveThatNeverComesFailsTheUploadAfterTheRetries)
{
    device->store(StoredRecords(Model()));
    device->sendForeignCurve(2, 100);

    ASSERT_EQ(StartUpLoadData(&CallbackLog::Upload, 0), 1);
    ASSERT_TRUE(Log().WaitFor(UPLOAD_ENDED));
    FinishRun();

    // Never counted as done: the first record only, then the failure.
    EXPECT_EQ(Log().Codes(), (std::vector<int>{1, 7, 22, 0, 6}));
    EXPECT_EQ(RecordNumbers(Log().Records()), (std::vector<int>{1}));
    EXPECT_EQ(RequestSelectors(device->device(), 0x91), (std::vector<int>{0, 1, 2, 2, 2, 2, 2, 126}));
}

TEST_P(CurveFault, OverstatedSampleCountIsRefusedNotPadded)
{
    const std::vector<SimRecord> stored = StoredRecords(Model());
    device->store(stored);
    device->overstateCurve(2, 1);

    ASSERT_EQ(StartUpLoadData(&CallbackLog::Upload, 0), 1);
    ASSERT_TRUE(Log().WaitFor(UPLOAD_ENDED));

    EXPECT_EQ(Log().Codes(), (std::vector<int>{1, 7, 22, 22, 22, 6}));
    const auto records = Log().Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].patient.recordNumber, 2);
    EXPECT_EQ(records[1].points.size(), stored[1].curve.size());
}

INSTANTIATE_TEST_SUITE_P(OnDeviceModels, CurveFault, ::testing::ValuesIn(kStreamingModels), ModelName);

// ---- A stop during a long curve -----------------------------------------------

namespace {

// A curve of about 250 reports of 64 bytes, the most the models' counts allow.
std::vector<SimSample> LongCurve(const SimOnDeviceModel& model)
{
    const int samples = IsModel(model, kSimOnDeviceMx35r) ? 3400 : 1990;
    std::vector<SimSample> curve;
    for (int i = 0; i < samples; ++i)
        curve.push_back({20 * i, 1000 + i % 7, 10 * i});
    return curve;
}

} // namespace

using StopDuringACurve = EachModel;

TEST_P(StopDuringACurve, EndsBetweenItsReports)
{
    struct Case {
        const char* name;
        int longRecord; // position of the record with the long curve
        std::vector<int> codes;
        std::vector<int> selectors;
    };
    const Case cases[] = {
        {"first record", 1, {1, 7, 23}, {0, 126, 125}},
        {"second record", 2, {1, 7, 22, 23}, {0, 1, 126, 125}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Log().Reset();
        Plug(Model());
        std::vector<SimRecord> stored = StoredRecords(Model());
        stored[std::size_t(test.longRecord - 1)].curve = LongCurve(Model());
        device->store(stored);
        // A report every 5 ms: the curve takes more than a second.
        device->setCurvePace(5);
        const int reports = int(StreamReports({device->CurvePacket(stored[std::size_t(test.longRecord - 1)])}).size());
        ASSERT_GT(reports, 240);

        ASSERT_EQ(StartUpLoadData(&CallbackLog::Upload, 0), 1);
        ASSERT_TRUE(device->device().waitForRequests(0x92, test.longRecord, kWaitGuardMs));
        ASSERT_TRUE(PollUntil([&] { return device->curveReportsSent() >= 3; }));

        EXPECT_EQ(StopUpLoadData(), 1);
        // Ended a few reports on, not after the whole curve.
        EXPECT_LT(device->curveReportsSent(), reports / 2);
        EXPECT_EQ(Log().Codes(), test.codes);
        ASSERT_TRUE(device->device().waitForRequests(0x91, int(test.selectors.size()), kWaitGuardMs));
        FinishRun();
        EXPECT_EQ(RequestSelectors(device->device(), 0x91), test.selectors);
        CloseDevice();
    }
}

INSTANTIATE_TEST_SUITE_P(OnDeviceModels, StopDuringACurve, ::testing::ValuesIn(kStreamingModels), ModelName);

// ---- Answers that carry another record than the one asked for ----------------

namespace {

using Numbering = SimOnDeviceSpirometer::Numbering;

// The three stored records: three kinds, or three forced tests.
enum class Trio {
    Kinds,
    ForcedSecondsApart,
    ForcedInOneSecond,          // the values differ, and the curves
    ForcedInOneSecondOwnCurves, // the same values, each record's curve its own
};

struct RecordNumberCase {
    const char* name;
    std::vector<int> numbers; // of the three stored records
    Trio trio;
    int stallBefore;          // position of the record the device is slow to move on to; 0 none
    int stalls;
    std::vector<int> codes;
    std::vector<int> delivered;
    std::vector<int> selectors;
};

// Tail of requests of an upload that gives up: the next record, six times.
std::vector<int> GivingUp(std::vector<int> start)
{
    start.insert(start.end(), 6, 1);
    start.push_back(126);
    return start;
}

const RecordNumberCase kRecordNumberCases[] = {
    // The record before once more is no arrival: the device is asked for its next one again.
    {"device sends the previous record once more", {1, 2, 3}, Trio::Kinds, 2, 1,
     {1, 7, 22, 22, 22, 6}, {1, 2, 3}, {0, 1, 1, 1, 126}},
    {"device never moves on", {1, 2, 3}, Trio::Kinds, 2, 100,
     {1, 7, 22, 0, 6}, {1}, GivingUp({0})},
    // The tests of one device patient share its number: each arrives once,
    // and the upload ends when all have arrived.
    {"tests of one patient share a number", {4, 4, 9}, Trio::Kinds, 0, 0,
     {1, 7, 22, 22, 22, 6}, {4, 4, 9}, {0, 1, 1, 126}},
    {"forced tests of one patient share a number", {4, 4, 4}, Trio::ForcedSecondsApart, 0, 0,
     {1, 7, 22, 22, 22, 6}, {4, 4, 4}, {0, 1, 1, 126}},
    // Number, kind and second alike: the values tell them apart.
    {"forced tests of one patient in one second", {4, 4, 4}, Trio::ForcedInOneSecond, 0, 0,
     {1, 7, 22, 22, 22, 6}, {4, 4, 4}, {0, 1, 1, 126}},
    {"one of them sent twice", {4, 4, 4}, Trio::ForcedInOneSecond, 2, 1,
     {1, 7, 22, 22, 22, 6}, {4, 4, 4}, {0, 1, 1, 1, 126}},
    {"numbers out of order", {9, 2, 5}, Trio::Kinds, 0, 0,
     {1, 7, 22, 22, 22, 6}, {9, 2, 5}, {0, 1, 1, 126}},
};

} // namespace

class RecordNumberFault : public EachModel {
protected:
    void Run(const RecordNumberCase& test)
    {
        SCOPED_TRACE(test.name);
        Log().Reset();
        Plug(Model());
        std::vector<SimRecord> stored = StoredRecords(Model());
        for (std::size_t i = 0; i < stored.size(); ++i) {
            if (test.trio != Trio::Kinds)
                stored[i] = stored[0];
            if (test.trio == Trio::ForcedSecondsApart)
                stored[i].second += int(i);
            if (test.trio == Trio::ForcedInOneSecond)
                stored[i].values[0] += int(i);
            if (test.trio == Trio::ForcedInOneSecond || test.trio == Trio::ForcedInOneSecondOwnCurves)
                stored[i].curve[0].flow += 10 * int(i);
            stored[i].recordNumber = test.numbers[i];
        }
        device->store(stored, Numbering::AsGiven);
        if (test.stallBefore)
            device->stallBefore(test.stallBefore, test.stalls);

        ASSERT_EQ(StartUpLoadData(&CallbackLog::Upload, 0), 1);
        ASSERT_TRUE(Log().WaitFor(UPLOAD_ENDED));
        FinishRun();

        EXPECT_EQ(Log().Codes(), test.codes);
        const auto records = Log().Records();
        EXPECT_EQ(RecordNumbers(records), test.delivered);
        for (std::size_t i = 0; i < records.size() && i < stored.size(); ++i) {
            EXPECT_EQ(records[i].test.kind, stored[i].kind) << "record " << i;
            EXPECT_EQ(records[i].test.values[0], ExpectedValues(Model(), stored[i])[0]) << "record " << i;
            EXPECT_EQ(records[i].points.size(), ExpectedPoints(Model(), stored[i]).size()) << "record " << i;
            if (!records[i].points.empty()) {
                EXPECT_FLOAT_EQ(records[i].points[0].flow, ExpectedPoints(Model(), stored[i])[0].flow) << i;
            }
        }
        EXPECT_EQ(RequestSelectors(device->device(), 0x91), test.selectors);
        CloseDevice();
    }
};

TEST_P(RecordNumberFault, NoRecordArrivesTwice)
{
    for (const RecordNumberCase& test : kRecordNumberCases)
        Run(test);
}

INSTANTIATE_TEST_SUITE_P(OnDeviceModels, RecordNumberFault, ::testing::ValuesIn(kEveryModel), ModelName);

using RecordsWithCurves = RecordNumberFault;

TEST_P(RecordsWithCurves, TestsThatDifferInTheirCurvesOnlyAllArrive)
{
    Run({"forced tests in one second with their own curves", {4, 4, 4}, Trio::ForcedInOneSecondOwnCurves, 0, 0,
         {1, 7, 22, 22, 22, 6}, {4, 4, 4}, {0, 1, 1, 126}});
}

INSTANTIATE_TEST_SUITE_P(OnDeviceModels, RecordsWithCurves, ::testing::ValuesIn(kStreamingModels), ModelName);

// ---- After the end ---------------------------------------------------------------

namespace {

// A request as the device receives it: the packet in a report of its own.
Bytes AsReceived(Bytes packet)
{
    packet.resize(Framing::kChunkLength, 0);
    return packet;
}

// What the device received after the end request, up to the heartbeat of the
// check that followed the run (FinishRun).
std::vector<Bytes> AfterTheEnd(SimSpirometer& device)
{
    const std::vector<Bytes> requests = device.requests();
    const auto end = std::find_if(requests.begin(), requests.end(),
                                  [](const Bytes& request) { return request[0] == 0x91 && request[1] == 126; });
    if (end == requests.end() || requests.back()[0] != 0x87) {
        ADD_FAILURE() << "no end request, or no check after the run";
        return {};
    }
    return std::vector<Bytes>(end + 1, requests.end() - 1);
}

} // namespace

using EndAnsweredWithARecord = EachModel;

// A device that answers the end request with a record is sent nothing after
// the end but the abort of a stopped upload: no curve is asked for, and the
// record is not delivered.
TEST_P(EndAnsweredWithARecord, NothingButTheAbortFollowsTheEnd)
{
    const struct {
        const char* name;
        bool stopOnFirstRecord;
        int endRequest; // the record requests up to the end
        std::vector<int> codes;
        std::vector<Bytes> afterTheEnd;
    } cases[] = {
        {"every record arrived", false, 4, {1, 7, 22, 22, 22, 6}, {}},
        {"stopped", true, 2, {1, 7, 22, 23}, {AsReceived(MakePacket(0x91, {125, 0}))}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Log().Reset();
        Plug(Model());
        const std::vector<SimRecord> stored = StoredRecords(Model());
        device->store(stored);
        SimRecord unseen = stored[1];
        unseen.recordNumber = 9;
        device->device().answerRequestWith(0x91, test.endRequest, device->RecordAnswer(1, unseen));
        if (test.stopOnFirstRecord)
            Log().OnRecord([](const DEVICE_PATIENT&) { StopUpLoadData(); });

        ASSERT_EQ(StartUpLoadData(&CallbackLog::Upload, 0), 1);
        ASSERT_TRUE(Log().WaitFor(test.codes.back()));
        FinishRun();

        EXPECT_EQ(Log().Codes(), test.codes);
        EXPECT_EQ(AfterTheEnd(device->device()), test.afterTheEnd);
        CloseDevice();
    }
}

INSTANTIATE_TEST_SUITE_P(OnDeviceModels, EndAnsweredWithARecord, ::testing::ValuesIn(kEveryModel), ModelName);

// ---- The raw-stream model ------------------------------------------------------------

// It stores no tests: its upload says so at once, having sent the device
// nothing but its heartbeat, and leaves the device open.
TEST_F(ModelLink, TheRawStreamModelHasNoStoredTests)
{
    SimSpirometer rawStream(bus, kSimMxkn);
    SimMxkn mxkn(rawStream);

    ASSERT_EQ(StartUpLoadData(&CallbackLog::Upload, 0), 1);
    ASSERT_TRUE(Log().WaitFor(UPLOAD_NO_RECORD));

    EXPECT_EQ(Log().Codes(), (std::vector<int>{FLOWGATE_STARTED, UPLOAD_NO_RECORD}));
    EXPECT_EQ(rawStream.requests(), std::vector<Bytes>{AsReceived(MakePacket(0x87, {}))});
    char first[DEVICE_TEXT_LENGTH] = {};
    char second[DEVICE_TEXT_LENGTH] = {};
    EXPECT_EQ(GetDevVer(first, second), 1) << "the device is open";
}
