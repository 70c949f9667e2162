/*
 * Tests HidTransport against a fake HID bus. It checks which model is found when several are
 * plugged in, and that a closed or unknown bus gives no device. Writes are split into report-sized
 * pieces padded with zeros, and reads are joined from report payloads. A missing report, a closed
 * transport or an oversized report length makes the call fail. The Reports fixture connects one
 * simulated device with a chosen report length; subclasses vary only that length.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HidTransport.h"
#include "ShortTimeouts.h"
#include "SimSpirometer.h"

using spirosim::Bytes;
using spirosim::FakeHidBus;
using spirosim::FakeHidConfig;
using spirosim::SimModelIds;
using spirosim::SimSpirometer;

namespace {

struct ProbeCase {
    std::vector<SimModelIds> plugged; // in plugging order
    const char* found;
};

// When two models are plugged in, the one found depends on probe order, not plugging order:
// MX35RPLS plugged before MX35R still yields MX35R.
TEST(Detection, TheFirstModelInProbeOrderWins)
{
    using namespace spirosim;
    const ProbeCase cases[] = {
        {{kSimMx35t}, "MX35T"},
        {{kSimMx35r}, "MX35R"},
        {{kSimMxkn}, "MXKN"},
        {{kSimMx35rpls}, "MX35RPLS"},
        {{kSimMxkn, kSimMx35t}, "MX35T"},
        {{kSimMx35rpls, kSimMx35r}, "MX35R"},
        {{kSimMx35rpls, kSimMxkn}, "MXKN"},
    };
    for (const ProbeCase& test : cases) {
        FakeHidBus bus;
        std::vector<std::unique_ptr<SimSpirometer>> devices;
        for (const SimModelIds& model : test.plugged)
            devices.push_back(std::make_unique<SimSpirometer>(bus, model));
        HidTransport transport;
        EXPECT_EQ(transport.Connect(), 1) << test.found;
        EXPECT_EQ(transport.IsConnected(), 1);
        EXPECT_STREQ(transport.GetModelName(), test.found);
        // A report length of 65 carries 64-byte payloads, as the Reports tests show.
        EXPECT_EQ(transport.ReportLength(), 65);
    }
}

TEST(Detection, NothingKnownMeansNoDevice)
{
    FakeHidBus bus;
    FakeHidConfig other;
    other.vendorId = 0x046D;
    other.productId = 0xC077;
    SimSpirometer mouse(bus, other);
    HidTransport transport;
    EXPECT_EQ(transport.Connect(), 0);
    EXPECT_EQ(transport.IsConnected(), 0);
    EXPECT_STREQ(transport.GetModelName(), "NO DEVICE");
}

TEST(Detection, AnOpenTransportDoesNotProbeAgain)
{
    FakeHidBus bus;
    SimSpirometer device(bus, spirosim::kSimMx35r);
    HidTransport transport;
    ASSERT_EQ(transport.Connect(), 1);
    // A second Connect on an open transport gives 0, and afterwards the transport reports itself
    // unconnected.
    EXPECT_EQ(transport.Connect(), 0);
    EXPECT_EQ(transport.IsConnected(), 0);
}

class Reports : public ::testing::Test {
protected:
    // Connecting in the constructor gives every test an open transport on the one simulated
    // device.
    explicit Reports(int reportLength = 65) : device(bus, config(reportLength)) { transport.Connect(); }

    static FakeHidConfig config(int reportLength)
    {
        FakeHidConfig c;
        c.vendorId = spirosim::kSimMx35r.vendorId;
        c.productId = spirosim::kSimMx35r.productId;
        c.inputReportLength = c.outputReportLength = reportLength;
        return c;
    }

    // Bytes 1, 2, 3 and so on, so each piece can be told apart by its first byte.
    static Bytes Counting(int length)
    {
        Bytes bytes;
        for (int i = 0; i < length; ++i)
            bytes.push_back(std::uint8_t(i + 1));
        return bytes;
    }

    FakeHidBus bus;
    SimSpirometer device;
    HidTransport transport;
};

TEST_F(Reports, APacketGoesOutZeroPaddedInReportSizedPieces)
{
    // No answers: only the reports are looked at.
    device.setHandler(0x01, [](SimSpirometer&, const Bytes&) {});
    device.setHandler(0x41, [](SimSpirometer&, const Bytes&) {});
    device.setHandler(0x81, [](SimSpirometer&, const Bytes&) {});

    const Bytes small = Counting(10);
    ASSERT_EQ(transport.Write(small.data(), 10), 1);
    ASSERT_TRUE(device.waitForRequests(0x01, 1, kWaitGuardMs));
    Bytes expected = small;
    expected.resize(64, 0);
    EXPECT_EQ(device.requests().at(0), expected);

    device.clearRequests();
    const Bytes large = Counting(130);
    ASSERT_EQ(transport.Write(large.data(), 130), 1);
    ASSERT_TRUE(device.waitForRequests(0x81, 1, kWaitGuardMs));
    const auto reports = device.requests();
    // 130 bytes split as 64 + 64 + 2, making three reports, the last padded with 62 zeros.
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0], Bytes(large.begin(), large.begin() + 64));
    EXPECT_EQ(reports[1], Bytes(large.begin() + 64, large.begin() + 128));
    Bytes last(large.begin() + 128, large.end());
    last.resize(64, 0);
    EXPECT_EQ(reports[2], last);
}

TEST_F(Reports, APacketIsJoinedFromReportPayloads)
{
    const Bytes packet = Counting(130);
    device.send(Bytes(packet.begin(), packet.begin() + 64));
    device.send(Bytes(packet.begin() + 64, packet.begin() + 128));
    device.send(Bytes(packet.begin() + 128, packet.end()));
    // The fill value shows that every one of the 130 bytes was overwritten.
    Bytes read(130, 0xEE);
    ASSERT_EQ(transport.Read(read.data(), 130), 1);
    EXPECT_EQ(read, packet);
}

TEST_F(Reports, AMissingReportFailsTheReadButTheOthersAreStillRead)
{
    device.send(Counting(64));
    Bytes read(128, 0);
    // 128 bytes need two reports, but only one was sent: the read returns 0, yet the first 64
    // bytes are still filled.
    EXPECT_EQ(transport.Read(read.data(), 128), 0);
    EXPECT_EQ(Bytes(read.begin(), read.begin() + 64), Counting(64));
}

TEST_F(Reports, NothingMovesOnAClosedTransport)
{
    transport.Close();
    EXPECT_EQ(transport.IsConnected(), 0);
    const Bytes packet = Counting(4);
    Bytes read(64, 0);
    EXPECT_EQ(transport.Write(packet.data(), 4), 0);
    EXPECT_EQ(transport.Read(read.data(), 64), 0);
}

class ShortReports : public Reports {
protected:
    // A report length of 9 gives 8-byte payloads: 10 bytes become 1..8 and then 9 and 10 padded
    // with zeros, so the handlers are keyed 0x01 and 0x09.
    ShortReports() : Reports(9) {}
};

TEST_F(ShortReports, ThePartitionFollowsTheReportLength)
{
    device.setHandler(0x01, [](SimSpirometer&, const Bytes&) {});
    device.setHandler(0x09, [](SimSpirometer&, const Bytes&) {});
    const Bytes packet = Counting(10);
    ASSERT_EQ(transport.Write(packet.data(), 10), 1);
    ASSERT_TRUE(device.waitForRequests(0x09, 1, kWaitGuardMs));
    const auto reports = device.requests();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0], Bytes(packet.begin(), packet.begin() + 8));
    EXPECT_EQ(reports[1], Bytes({9, 10, 0, 0, 0, 0, 0, 0}));
}

class OversizedReports : public Reports {
protected:
    OversizedReports() : Reports(129) {}
};

TEST_F(OversizedReports, AreRefusedRatherThanOverrunTheReportBuffer)
{
    // The transport connects and reports length 129, but both writing and reading then return 0,
    // and the device receives nothing.
    ASSERT_EQ(transport.IsConnected(), 1);
    ASSERT_EQ(transport.ReportLength(), 129);
    const Bytes packet = Counting(64);
    device.send(Counting(128));
    Bytes read(64, 0);
    EXPECT_EQ(transport.Write(packet.data(), 64), 0);
    EXPECT_EQ(transport.Read(read.data(), 64), 0);
    EXPECT_EQ(device.requests().size(), 0u);
}

} // namespace
