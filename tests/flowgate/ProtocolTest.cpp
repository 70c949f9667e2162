/*
 * Tests CommonDevice's request framing, answer decoding and failure handling against a simulated
 * spirometer reached through the test HID bus. The CommonProtocol fixture attaches a device to a
 * SimSpirometer. Each test calls device methods, then checks either the 64-byte requests the
 * simulator recorded or the values decoded from its answers. The simulator's fault injectors
 * (wrong answer codes, dropped, shortened or corrupted answers, unplugging) show how each call
 * fails and that the next call still works. The last tests cover the ways the calibration poll can
 * end: a state, a heartbeat answer after its time-out, or a lost or cancelled device.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "ShortTimeouts.h"
#include "TestHost.h"

using spirosim::Bytes;
using spirosim::MakePacket;
using spirosim::Pair14;
using spirosim::SimDeviceState;
using spirosim::SimSpirometer;

namespace {

// A request as it must arrive: the packet, then zeros to the end of the report.
Bytes Report(std::initializer_list<std::uint8_t> packet)
{
    Bytes bytes(packet);
    // Requests are compared as whole 64-byte reports, so padding that is not zero also fails the
    // comparison.
    bytes.resize(64, 0);
    return bytes;
}

// One framed-request check: the call to make, the full report it must send, and the value the call
// must return.
struct RequestCase {
    const char* name;
    std::function<int(CommonDevice&)> call;
    Bytes expected;
    int result;
};

// The references are declared after attached, so they bind to members that are already
// constructed.
class CommonProtocol : public ::testing::Test {
protected:
    AttachedDevice attached;
    CommonDevice& device = attached.device;
    SimSpirometer& sim = attached.sim;
};

TEST_F(CommonProtocol, EveryCommandIsFramedAndSummed)
{
    // Gives WaitDataCommand a 0xD4 answer, so its case can return 1 instead of waiting for an
    // answer that never comes.
    sim.setHandler(0xA4, [](SimSpirometer& d, const Bytes&) { d.answer(MakePacket(0xD4, {0})); });
    int value = 0;
    DEVICE_PATIENT patient{};
    patient.sex = 1;
    patient.age = 40;
    patient.height = 175;
    patient.weight = 70;
    patient.standard = 2;
    // The last byte of each packet is the sum of the bytes before it, masked to seven bits. For
    // SetDevTime: 0x83+0x13+0x05+0x1F+0x0C+0x1E+0x00+0x64+0x03 = 0x14B, and 0x14B & 0x7F = 0x4B.
    // The year goes out as 19, and 484 ms goes out as 0x64, 0x03 (100 + 3*128).
    const RequestCase cases[] = {
        {"Hello", [](CommonDevice& d) { return d.Hello(); }, Report({0x80, 0x00}), 1},
        {"GetProduct", [](CommonDevice& d) { PRODUCT_INFO p; return d.GetProduct(&p); },
         Report({0x81, 0x01}), 1},
        {"GetDevVer", [](CommonDevice& d) { char a[20], b[20]; return d.GetDevVer(a, b); },
         Report({0x82, 0x02}), 1},
        {"SetDevTime", [](CommonDevice& d) { return d.SetDevTime(2019, 5, 31, 12, 30, 0, 484); },
         Report({0x83, 0x13, 0x05, 0x1F, 0x0C, 0x1E, 0x00, 0x64, 0x03, 0x4B}), 1},
        {"Scaler read", [&](CommonDevice& d) { return d.Scaler(0, &value, &value); },
         Report({0x84, 0x01, 0, 0, 0, 0, 0, 0x05}), 1},
        {"Scaler write", [](CommonDevice& d) { int e = 300, i = 130; return d.Scaler(1, &e, &i); },
         Report({0x84, 0x00, 0x04, 0x2C, 0x01, 0x02, 0x00, 0x37}), 1},
        {"ReadTemperature", [&](CommonDevice& d) { return d.ReadTemperature(&value, &value, &value); },
         Report({0x85, 0x05}), 1},
        {"ReadStatusByte", [](CommonDevice& d) { return d.ReadStatusByte(); }, Report({0x86, 0x06}), 0x2A},
        {"Heartbeat", [](CommonDevice& d) { return d.Heartbeat(1); }, Report({0x87, 0x07}), 1},
        {"ReadText", [](CommonDevice& d) { return d.ReadText(); }, Report({0x88, 0x08}), 0},
        {"GetDevTime", [&](CommonDevice& d) { return d.GetDevTime(&value, &value, &value, &value, &value, &value, &value); },
         Report({0x89, 0x09}), 1},
        {"ScalerCmd start", [](CommonDevice& d) { return d.ScalerCmd(1, 3); },
         Report({0x8A, 0x00, 0x03, 0x0D}), 1},
        {"ScalerCmd stop", [](CommonDevice& d) { return d.ScalerCmd(0, 0); },
         Report({0x8A, 0x01, 0x00, 0x0B}), 1},
        {"SetPatInfo", [&](CommonDevice& d) { return d.SetPatInfo(patient); },
         Report({0x8B, 0x04, 0x01, 0x28, 0x2F, 0x46, 0x02, 0x00, 0x2F}), 1},
        {"GetRecordCounts", [](CommonDevice& d) { int c[5]; return d.GetRecordCounts(c); },
         Report({0x90, 0x10}), 1},
        {"ClearData", [](CommonDevice& d) { return d.ClearData(); }, Report({0x93, 0x13}), 1},
        {"Ack", [](CommonDevice& d) { return d.AckCommand(0x80FF); },
         Report({0xA1, 0x03, 0x7F, 0x00, 0x23}), 1},
        {"WaitData", [](CommonDevice& d) { return d.WaitDataCommand(5, 9); },
         Report({0xA4, 0x05, 0x09, 0x32}), 1},
    };
    for (const RequestCase& test : cases) {
        sim.clearRequests();
        EXPECT_EQ(test.call(device), test.result) << test.name;
        // Waits for a request whose first byte is the case's command code. The assertion stops the
        // loop, so later cases do not run against a missing request.
        ASSERT_TRUE(sim.waitForRequests(test.expected[0], 1, kWaitGuardMs)) << test.name;
        const auto requests = sim.requests();
        ASSERT_FALSE(requests.empty()) << test.name;
        EXPECT_EQ(requests.back(), test.expected) << test.name;
    }
    // ScalerCmd(1, 3) left its calibration states unanswered; nothing else was pending.
    EXPECT_EQ(sim.badChecksums(), 0);
}

TEST_F(CommonProtocol, AnswersAreDecodedFromTheirPositions)
{
    PRODUCT_INFO product;
    // Fills the struct with 0x55 first, so any field GetProduct leaves unwritten shows up as a
    // wrong value or an unterminated string.
    std::memset(&product, 0x55, sizeof product);
    ASSERT_EQ(device.GetProduct(&product), 1);
    EXPECT_EQ(product.productId, 0x0210);
    EXPECT_EQ(product.numbers[0], 5);
    EXPECT_EQ(product.numbers[1], 0x81);
    EXPECT_EQ(product.numbers[2], 0xFE);
    EXPECT_STREQ(product.version, "1.2.0");

    char first[DEVICE_TEXT_LENGTH] = {}, second[DEVICE_TEXT_LENGTH] = {};
    ASSERT_EQ(device.GetDevVer(first, second), 1);
    EXPECT_STREQ(first, "1.1.0");
    EXPECT_STREQ(second, "1.4.0");

    int year, month, day, hour, minute, secondOfMinute, millisecond;
    ASSERT_EQ(device.GetDevTime(&year, &month, &day, &hour, &minute, &secondOfMinute, &millisecond), 1);
    EXPECT_EQ(year, 2019);
    EXPECT_EQ(month, 5);
    EXPECT_EQ(day, 31);
    EXPECT_EQ(hour, 12);
    EXPECT_EQ(minute, 30);
    EXPECT_EQ(secondOfMinute, 0);
    EXPECT_EQ(millisecond, 484);

    int expiration = 300, inspiration = 130;
    ASSERT_EQ(device.Scaler(1, &expiration, &inspiration), 1);
    // Clears both factors so the values checked below can only come from the device's read answer.
    expiration = inspiration = 0;
    ASSERT_EQ(device.Scaler(0, &expiration, &inspiration), 1);
    EXPECT_EQ(expiration, 300);
    EXPECT_EQ(inspiration, 130);

    int temperature = -1;
    ASSERT_EQ(device.ReadTemperature(&temperature, &expiration, &inspiration), 1);
    EXPECT_EQ(temperature, 23);

    // A millisecond value of 1000 reaches the simulator unchanged and is not rejected.
    ASSERT_EQ(device.SetDevTime(2099, 12, 31, 23, 59, 58, 1000), 1);
    const SimDeviceState state = sim.state();
    EXPECT_EQ(state.year, 2099);
    EXPECT_EQ(state.millisecond, 1000);
}

TEST_F(CommonProtocol, StatusAnswersOtherThanZeroFail)
{
    // Makes the simulator answer each of these settings commands with a non-zero status, which
    // each call must report as 0.
    sim.configure([](SimDeviceState& s) {
        s.setTimeStatus = 1;
        s.setPatientStatus = 3;
        s.clearStatus = 2;
        s.scalerWriteStatus = 1;
    });
    DEVICE_PATIENT patient{};
    int factor = 120;
    EXPECT_EQ(device.SetDevTime(2020, 1, 1, 0, 0, 0, 0), 0);
    EXPECT_EQ(device.SetPatInfo(patient), 0);
    EXPECT_EQ(device.ClearData(), 0);
    EXPECT_EQ(device.Scaler(1, &factor, &factor), 0);
}

// The device answers the record counts as four pairs; the product version
// decides whether the old one-count form is read from them.
class RecordCountForm : public ::testing::TestWithParam<std::tuple<const char*, bool>> {};

// Replaces GetProduct with a fixed version string, so GetRecordCounts works from the test
// parameter's version instead of the simulator's product answer.
class VersionedDevice final : public CommonDevice {
public:
    explicit VersionedDevice(const char* text) : version(text) {}
    int GetProduct(PRODUCT_INFO* out) override
    {
        *out = PRODUCT_INFO{};
        std::snprintf(out->version, sizeof out->version, "%s", version);
        return 1;
    }

private:
    const char* version;
};

TEST_P(RecordCountForm, FollowsTheProductVersion)
{
    const auto [version, oldForm] = GetParam();
    spirosim::FakeHidBus bus;
    // This parameterized test has no fixture, so it builds its own bus, simulator, transport and
    // host.
    SimSpirometer sim(bus, spirosim::kSimMx35r);
    sim.setHandler(0x90, [](SimSpirometer& d, const Bytes&) {
        d.answer(MakePacket(0xE0, spirosim::Join({Pair14(3), Pair14(200), Pair14(5), Pair14(6)})));
    });
    auto transport = std::make_shared<HidTransport>();
    ASSERT_EQ(transport->Connect(), 1);
    TestHost host;
    VersionedDevice device(version);
    device.Attach(transport, &host);

    int counts[5] = {-1, -1, -1, -1, -1};
    ASSERT_EQ(device.GetRecordCounts(counts), 1);
    // In the old form, count 0 and count 1 both get the first pair (3) and the rest stay 0. In the
    // new form, count 0 is the total 3+200+5+6 = 214 and the pairs follow from count 1.
    if (oldForm) {
        EXPECT_EQ(counts[0], 3);
        EXPECT_EQ(counts[1], 3);
        EXPECT_EQ(counts[2] + counts[3] + counts[4], 0);
    } else {
        EXPECT_EQ(counts[0], 214);
        EXPECT_EQ(counts[1], 3);
        EXPECT_EQ(counts[2], 200);
        EXPECT_EQ(counts[4], 6);
    }
}

// Empty, "0.9.9" and "1.0.0" take the old form. "1.0.1", "2.0" and "V1.0.0" take the new one.
INSTANTIATE_TEST_SUITE_P(Versions, RecordCountForm,
                         ::testing::Values(std::make_tuple("1.0.0", true), std::make_tuple("", true),
                                           std::make_tuple("0.9.9", true), std::make_tuple("1.0.1", false),
                                           std::make_tuple("2.0", false), std::make_tuple("V1.0.0", false)));

TEST_F(CommonProtocol, FailedCountsAreAllZero)
{
    const SilentDeviceReads reads;
    // A handler that does nothing leaves the count request unanswered.
    sim.setHandler(0x90, [](SimSpirometer&, const Bytes&) {});
    // Starts from 9s to show that a failed read writes zeros to all five counts.
    int counts[5] = {9, 9, 9, 9, 9};
    EXPECT_EQ(device.GetRecordCounts(counts), 0);
    for (int count : counts)
        EXPECT_EQ(count, 0);
}

TEST_F(CommonProtocol, AnAnswerWithAnotherCodeFailsAndTheNextCommandWorks)
{
    int v[7];
    // Only the next answer carries a wrong code. The second GetDevTime shows that no stale answer
    // is left behind to be read.
    sim.wrongCodeOfNextAnswers(1);
    EXPECT_EQ(device.GetDevTime(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]), 0);
    EXPECT_EQ(device.GetDevTime(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]), 1);
    sim.wrongCodeOfNextAnswers(1);
    // ReadStatusByte reports this failure as -1, not 0.
    EXPECT_EQ(device.ReadStatusByte(), -1);
}

TEST_F(CommonProtocol, AMissingAnswerTimesOut)
{
    int v[7];
    sim.dropNextAnswers(1);
    {
        const SilentDeviceReads reads;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(device.GetDevTime(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]), 0);
        // The 10 ms slack allows for timer granularity below the silent read time-out.
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(SilentDeviceReads::kMs - 10));
    }
    // Runs outside the block, after SilentDeviceReads has been undone.
    EXPECT_EQ(device.GetDevTime(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]), 1);
}

TEST_F(CommonProtocol, AShortAnswerIsReadAloneAndTheNextAnswerIsItsOwn)
{
    // The heartbeat's answer arrives as a report of its two bytes.
    sim.shortenNextAnswer(2);
    EXPECT_EQ(device.Heartbeat(1), 1);
    int v[7];
    EXPECT_EQ(device.GetDevTime(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]), 1);
    EXPECT_EQ(v[0], 2019);
    EXPECT_EQ(v[6], 484);

    // An answer cut inside its fields reads as zeros there.
    sim.shortenNextAnswer(5);
    // The cut keeps the hour (12), but the minute and millisecond fields come back as 0.
    EXPECT_EQ(device.GetDevTime(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]), 1);
    EXPECT_EQ(v[3], 12);
    EXPECT_EQ(v[4], 0);
    EXPECT_EQ(v[6], 0);
    // Shows that the cut answer left no bytes behind to be taken as the heartbeat's answer.
    EXPECT_EQ(device.Heartbeat(1), 1);
}

TEST_F(CommonProtocol, AnswerChecksumsAreNotVerified)
{
    // The answer's checksum is corrupted, yet the temperature is still decoded and the call
    // succeeds.
    sim.corruptChecksumOfNextAnswers(1);
    int temperature = 0, factor = 0;
    EXPECT_EQ(device.ReadTemperature(&temperature, &factor, &factor), 1);
    EXPECT_EQ(temperature, 23);
}

TEST_F(CommonProtocol, ARequestOutsideThePacketTableWritesNothing)
{
    // An unknown command code and a lone zero byte both fail without writing anything.
    unsigned char unknown[64] = {0x99, 0x01};
    EXPECT_EQ(device.SendRequest(unknown), 0);
    unsigned char single[64] = {0x00};
    EXPECT_EQ(device.SendRequest(single), 0);
    EXPECT_EQ(device.Heartbeat(0), 1);
    ASSERT_TRUE(sim.waitForRequests(0x87, 1, kWaitGuardMs));
    const auto requests = sim.requests();
    // Exactly one request was recorded, the heartbeat, so neither rejected request reached the
    // bus.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0][0], 0x87);
}

TEST_F(CommonProtocol, HeartbeatTakesOnlyItsOwnAnswer)
{
    // A heartbeat answer with the wrong code fails this heartbeat only.
    sim.wrongCodeOfNextAnswers(1);
    EXPECT_EQ(device.Heartbeat(1), 0);
    EXPECT_EQ(device.Heartbeat(1), 1);
}

TEST_F(CommonProtocol, HeartbeatWithoutWaitingDoesNotRead)
{
    const SilentDeviceReads reads;
    sim.configure([](SimDeviceState& s) { s.answerHeartbeats = false; });
    // Without waiting, Heartbeat succeeds on the write alone, even though no answer will come.
    // Waiting for an answer then fails.
    EXPECT_EQ(device.Heartbeat(0), 1);
    EXPECT_EQ(device.Heartbeat(1), 0);
    sim.unplug();
    // After unplugging, even the write fails.
    EXPECT_EQ(device.Heartbeat(0), 0);
}

TEST_F(CommonProtocol, AStartedCalibrationIsLeftToThePoll)
{
    // Each poll reads the next queued state, and the started command has already recorded 2
    // litres.
    sim.configure([](SimDeviceState& s) { s.calibrationStates = {1, 4, 5}; });
    ASSERT_EQ(device.ScalerCmd(1, 2), 1);
    EXPECT_EQ(device.ScalerPoll(), 1);
    EXPECT_EQ(device.ScalerPoll(), 4);
    EXPECT_EQ(device.ScalerPoll(), 5);
    EXPECT_EQ(sim.state().calibrationLitres, 2);

    // The stop, answered with FA 01, reads as state 0.
    ASSERT_EQ(device.ScalerCmd(0, 1), 1);
    EXPECT_EQ(device.ScalerPoll(), 0);

    // An FA answer with 2 as its first data byte makes the poll return -1. Compare FA 0,4 below,
    // which returns state 4.
    sim.send(MakePacket(0xFA, {2, 0}));
    EXPECT_EQ(device.ScalerPoll(), -1);
}

TEST_F(CommonProtocol, APollWithoutProgressEndsWhenHeartbeatsKeepComing)
{
    // Every read times out, a heartbeat goes out, its F7 answer is read.
    const SilentDeviceReads reads;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(device.ScalerPoll(), -2);
    // The poll keeps reading for at least 300 ms before it gives up with -2.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
}

TEST_F(CommonProtocol, OnlyHeartbeatAnswersEndAPollWithoutProgress)
{
    // Past the time-out, answers of another kind keep the poll reading; the
    // state that comes at last is taken.
    const SilentDeviceReads reads;
    // Heartbeats are answered with F6 instead of F7, so no heartbeat answer can end the poll.
    sim.setHandler(0x87, [](SimSpirometer& d, const Bytes&) { d.answer(MakePacket(0xF6, {0})); });
    std::thread progress([this] {
        // Each heartbeat follows a read time-out of 100 ms: five are past the 300 ms.
        if (sim.waitForRequests(0x87, 5, kWaitGuardMs))
            sim.send(MakePacket(0xFA, {0, 4}));
    });
    // The thread is joined before the test returns, because its lambda captures this.
    EXPECT_EQ(device.ScalerPoll(), 4);
    progress.join();
}

// Fails every read and write, counting the writes.
class DeadTransport final : public DeviceTransport {
public:
    int Connect() override { return 0; }
    void Close() override {}
    int Write(const unsigned char*, unsigned int) override
    {
        ++writes;
        return 0;
    }
    int Read(unsigned char*, unsigned int) override { return 0; }

    int writes = 0;
};

// Uses a plain test with a dead transport, so every heartbeat write fails.
TEST(CalibrationPoll, GivesUpAfterMoreThanTenFailedHeartbeats)
{
    auto transport = std::make_shared<DeadTransport>();
    TestHost host;
    CommonDevice device;
    device.Attach(transport, &host);
    EXPECT_EQ(device.ScalerPoll(), -1);
    // Eleven writes: the poll stops after the failed heartbeat count passes ten.
    EXPECT_EQ(transport->writes, 11);
}

TEST_F(CommonProtocol, APollOnALostDeviceEndsWithMinusOne)
{
    sim.unplug();
    // With the simulator unplugged, the poll returns -1 instead of the -2 it returns when
    // heartbeats keep coming.
    EXPECT_EQ(device.ScalerPoll(), -1);
}

TEST_F(CommonProtocol, APollGivesUpWhenItsRunIsCancelled)
{
    // The host reports cancellation before the poll starts, and the poll returns -1.
    attached.host.cancelled = true;
    EXPECT_EQ(device.ScalerPoll(), -1);
}

} // namespace
