// The requests of the on-device-analysis models, byte for byte as they
// leave the host: code, 7-bit data, checksum, zeros to the end of the report.

#include "ModelFixture.h"

#include <atomic>
#include <memory>

using namespace spirosim;

namespace {

// Pads a packet with zeros to the 64 bytes of one report, so each expectation compares whole
// reports, trailing zeros included.
Bytes Report(std::initializer_list<std::uint8_t> packet)
{
    Bytes bytes(packet);
    bytes.resize(64, 0);
    return bytes;
}

// A model with the None curve encoding keeps no curves, so no curve request 0x92 is expected from
// it.
bool KeepsCurves(const SimOnDeviceModel& model) { return model.curve != SimCurveEncoding::None; }

} // namespace

using Requests = EachModel;

TEST_P(Requests, UploadAsksForRecordsAndCurves)
{
    SimRecord record;
    record.values = {310, 250, 80, 400};
    record.curve = {SimSample{20, 1000, 2}};
    device->store({record, record});

    ASSERT_EQ(StartUpLoadData(&CallbackLog::Upload, DEVICE_KIND_FVC), 1);
    ASSERT_TRUE(Log().WaitFor(UPLOAD_ENDED));
    FinishRun();

    SimSpirometer& sim = device->device();
    // Selector 0 and selector 1 for the two stored records, then 0x7E as the end request; the last
    // byte of each expected report is its checksum, which badChecksums confirms the device
    // accepted.
    EXPECT_EQ(sim.requests(0x91), (std::vector<Bytes>{Report({0x91, 0x00, 0x01, 0x12}),
                                                      Report({0x91, 0x01, 0x01, 0x13}),
                                                      Report({0x91, 0x7E, 0x01, 0x10})}));
    EXPECT_EQ(sim.requests(0x92),
              std::vector<Bytes>(KeepsCurves(Model()) ? 2 : 0, Report({0x92, 0x00, 0x12})));
    EXPECT_EQ(sim.badChecksums(), 0);
}

TEST_P(Requests, WaitDataGoesOutOnlyFromTheStreamingModels)
{
    SimSpirometer& sim = device->device();
    // The status lives in a shared atomic so the test can change, between calls, what the
    // handler's copy answers in its 0xD4 packet.
    const auto status = std::make_shared<std::atomic<int>>(0);
    sim.setHandler(0xA4, [status](SimSpirometer& d, const Bytes&) {
        d.answer(MakePacket(0xD4, {std::uint8_t(status->load())}));
    });
    ASSERT_EQ(CheckConnect(), 1);

    EXPECT_EQ(SetWaitData(7, 9), 1);
    // On a model without curves SetWaitData still returns 1 but sends no 0xA4 request.
    if (!KeepsCurves(Model())) {
        EXPECT_EQ(sim.requestCount(0xA4), 0);
        return;
    }
    EXPECT_EQ(sim.requests(0xA4), std::vector<Bytes>{Report({0xA4, 0x07, 0x09, 0x34})});
    *status = 1;
    EXPECT_EQ(SetWaitData(7, 9), 0) << "a status other than 0 fails";
    EXPECT_EQ(sim.badChecksums(), 0);
}

INSTANTIATE_TEST_SUITE_P(OnDeviceModels, Requests, ::testing::ValuesIn(kEveryModel), ModelName);

using StreamRequests = EachModel;

TEST_P(StreamRequests, RunStartsWithTheKindAndStopsWithModeFF)
{
    GATHER_PARAM run{0, DEVICE_KIND_MVV, 1, 160};
    ASSERT_EQ(StartRealGather(&CallbackLog::RealTime, &run), 1);
    ASSERT_TRUE(Log().WaitFor(REALTIME_STREAMING));
    EXPECT_EQ(StopRealGather(), 1);
    FinishRun();

    SimSpirometer& sim = device->device();
    // The start carries the run's kind as its mode byte; the stop uses selector 1 with mode 0xFF.
    EXPECT_EQ(sim.requests(0xA0), (std::vector<Bytes>{Report({0xA0, 0x00, 0x03, 0x23}),
                                                      Report({0xA0, 0x01, 0xFF, 0x20})}));
    EXPECT_EQ(sim.badChecksums(), 0);
    // After StopRealGather the log holds only the two opening codes.
    EXPECT_EQ(Log().Codes(), (std::vector<int>{1, 3}));
}

INSTANTIATE_TEST_SUITE_P(OnDeviceModels, StreamRequests, ::testing::ValuesIn(kStreamingModels), ModelName);
