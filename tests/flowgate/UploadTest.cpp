#include "LinkFixture.h"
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
    ASSERT_TRUE(Recorder::Instance().WaitFor(UPLOAD_ENDED, 1, 5000));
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
    ASSERT_TRUE(device.waitForRequests(0x91, Recorder::Instance().Count(UPLOAD_RECORD) + 2, 2000));
    Pause(100);
    EXPECT_EQ(Recorder::Instance().Codes(), codes);
    EXPECT_EQ(Recorder::Instance().Count(UPLOAD_ENDED), 0);
    const auto channels = Channels(device);
    ASSERT_GE(channels.size(), 2u);
    EXPECT_EQ(channels[channels.size() - 2], 126);
    EXPECT_EQ(channels.back(), 125);
    EXPECT_EQ(device.requests(0x91).back()[2], 0);
}

TEST_F(Upload, ACloseDuringAnUploadEndsItFirst)
{
    Plug();
    toy->setRecords(50);
    toy->setRecordDelay(20);
    ASSERT_EQ(StartUpLoadData(RecordUpload, 0), 1);
    ASSERT_TRUE(Recorder::Instance().WaitFor(UPLOAD_RECORD, 2));

    EXPECT_EQ(CloseDevice(), 1);
    // The run reported its end like a lost link before the close returned, and is gone.
    const auto codes = Recorder::Instance().Codes();
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(std::vector<int>(codes.end() - 2, codes.end()), std::vector<int>({UPLOAD_FAILED, UPLOAD_ENDED}));
    Pause(100);
    EXPECT_EQ(Recorder::Instance().Codes(), codes);

    ASSERT_EQ(CheckConnect(), 1);
    EXPECT_EQ(StartUpLoadData(RecordUpload, 0), 1) << "the closed upload no longer counts as running";
    EXPECT_EQ(StopUpLoadData(), 1);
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

TEST_F(Upload, AFailedFirstRecordEndsTheUpload)
{
    SimSpirometer& device = Plug();
    toy->setRecords(2);
    toy->failCurveOnce({1});
    ASSERT_EQ(StartUpLoadData(RecordUpload, 0), 1);
    ASSERT_TRUE(Recorder::Instance().WaitFor(UPLOAD_FAILED));
    Pause(100);
    EXPECT_EQ(Recorder::Instance().Codes(), std::vector<int>({FLOWGATE_STARTED, UPLOAD_COUNTS, UPLOAD_FAILED}));
    EXPECT_EQ(Channels(device), std::vector<int>({0}));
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
