/*
 * Tests CHID against fake HID nodes on the fake bus. Each test makes a FakeHidNode, opens it
 * through CHID and checks what crosses between them. On the CHID side, reports of this unnumbered
 * device are 65 bytes with a leading id byte. Read and Write keep that byte, while DeviceRead and
 * DeviceWrite leave it out of the caller's buffer. The read time-out comes from the environment
 * variable that FakeBusTest sets, so a test's own setTimeout must come before the Open it is meant
 * for. Further tests cover ending a blocked read from another thread, and descriptor ownership
 * across Open, Close, Attach, Detach and destruction.
 */
#include "FakeBusTest.h"
#include "HID.h"
#include "HidrawNode.h"

#include <chrono>
#include <filesystem>
#include <fcntl.h>
#include <future>
#include <iterator>
#include <numeric>
#include <thread>
#include <type_traits>
#include <unistd.h>
#include <vector>

namespace {

using spirosim::FakeHidNode;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// Compilation fails as soon as CHID gains a copy constructor or copy assignment. Two objects would
// then hold one descriptor, and closing either would pull it from under the other.
static_assert(!std::is_copy_constructible_v<CHID> && !std::is_copy_assignable_v<CHID>,
              "a copy would share the device");

// Counts this process's open descriptors from the entries of /proc/self/fd, which exists on Linux
// only. The iterator holds a descriptor of its own while it lists them, so each count carries the
// same offset. The tests therefore compare counts only with one another.
long openDescriptors()
{
    return long(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                              std::filesystem::directory_iterator()));
}

// Uses the steady clock, so a change of wall-clock time cannot make a wait look shorter.
// duration_cast truncates, so 199.9 ms reads as 199.
long elapsedMs(Clock::time_point since)
{
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// iota steps a uint8_t, so values wrap. For example, counting(4, 0xFE) gives FE FF 00 01, and
// counting(65, 0) ends at 0x40.
Bytes counting(std::size_t length, std::uint8_t first)
{
    Bytes bytes(length);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

class ReportTransfer : public FakeBusTest {
protected:
    void SetUp() override
    {
        // The base SetUp runs first so the time-out variable is already set when SelectDeviceOpen
        // opens the node.
        FakeBusTest::SetUp();
        // The node must be on the bus before SelectDeviceOpen searches for a device with these
        // ids. The return value is the report length counting the id byte.
        node = std::make_unique<FakeHidNode>(bus, device(0x0483, 0x5750));
        ASSERT_EQ(hid.SelectDeviceOpen(1, 0x0483, 0x5750, "", ""), 65);
    }

    Bytes read(int& result)
    {
        // 0xEE in the buffer and 99 as the count make a read that fills nothing, or leaves the
        // count unset, easy to tell apart from a real result.
        Bytes report(65, 0xEE);
        unsigned long transferred = 99;
        result = hid.Read(report.data(), report.size(), transferred);
        // Trimming to the reported count makes a timed-out read come back empty and a whole report
        // come back as 65 bytes.
        report.resize(transferred);
        return report;
    }

    // The node is declared before hid, so hid is destroyed first and its device is closed before
    // the node goes away.
    std::unique_ptr<FakeHidNode> node;
    CHID hid;
};

TEST_F(ReportTransfer, WriteSendsTheIdByteFirst)
{
    Bytes report = counting(65, 0);
    unsigned long transferred = 0;
    // Write returns 1, and its count includes the id byte: all 65 bytes go out unchanged, byte 0
    // included.
    ASSERT_EQ(hid.Write(report.data(), report.size(), transferred), 1);
    EXPECT_EQ(transferred, 65u);
    Bytes received;
    ASSERT_TRUE(node->readOutputReport(received, 1000));
    EXPECT_EQ(received, report);

    const Bytes data = counting(64, 0x40);
    // With 0 as the first argument, the 64-byte payload reaches the node behind a single 0 byte.
    ASSERT_EQ(hid.DeviceWrite(0, data.data(), data.size()), 1);
    ASSERT_TRUE(node->readOutputReport(received, 1000));
    EXPECT_EQ(received[0], 0);
    EXPECT_EQ(Bytes(received.begin() + 1, received.end()), data);
}

TEST_F(ReportTransfer, ReadPutsTheIdByteBack)
{
    ASSERT_TRUE(node->sendInputReport({0xD1, 0x02, 0x03}));
    ASSERT_TRUE(node->sendInputReport(counting(64, 1)));

    int result = 0;
    Bytes expected(65, 0);
    // The comma operator sets three bytes in one statement; byte 0 stays the id byte 0, and bytes
    // 4 to 64 stay zero.
    expected[1] = 0xD1, expected[2] = 0x02, expected[3] = 0x03;
    EXPECT_EQ(read(result), expected);
    EXPECT_EQ(result, 1);

    // The next report follows without losing or borrowing bytes.
    expected = counting(65, 0);
    // counting(65, 0) is the id byte 0 followed by payload bytes 1 to 64. This shows the second
    // report starts cleanly after the first.
    EXPECT_EQ(read(result), expected);
    EXPECT_EQ(result, 1);
}

TEST_F(ReportTransfer, DeviceReadDropsTheIdByte)
{
    ASSERT_TRUE(node->sendInputReport(counting(64, 1)));
    Bytes payload(64);
    // Only the 64 payload bytes land in the caller's buffer, and no id byte comes first.
    ASSERT_EQ(hid.DeviceRead(0, payload.data(), payload.size()), 1);
    EXPECT_EQ(payload, counting(64, 1));
}

TEST_F(ReportTransfer, AShortReportIsPaddedAndNeverJoinedWithTheNext)
{
    // A short report, then a whole one: each read gives one report.
    ASSERT_TRUE(node->sendShortReport({0xF7, 0x07, 0x00}));
    // The whole report is queued right behind the short one, so any carry-over of bytes between
    // reads would show in the first result.
    ASSERT_TRUE(node->sendInputReport(counting(64, 1)));

    int result = 0;
    Bytes expected(65, 0);
    expected[1] = 0xF7, expected[2] = 0x07;
    EXPECT_EQ(read(result), expected);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(read(result), counting(65, 0));
    EXPECT_EQ(result, 1);
}

TEST_F(ReportTransfer, ReadTimesOut)
{
    // The result starts at 1 so that the check below sees Read's own 0 rather than the starting
    // value.
    int result = 1;
    const auto start = Clock::now();
    EXPECT_TRUE(read(result).empty());
    EXPECT_EQ(result, 0);
    // The timed-out read comes back no sooner than the 200 ms that FakeBusTest set.
    EXPECT_GE(elapsedMs(start), TimeoutMs);
}

TEST_F(ReportTransfer, AReadMayWaitLessThanTheTimeOutButNeverLonger)
{
    Bytes report(65, 0xEE);
    unsigned long transferred = 99;
    // The last argument is a wait in milliseconds. With 0, Read only polls and returns 0 with a
    // count of 0 at once.
    EXPECT_EQ(hid.Read(report.data(), report.size(), transferred, 0), 0) << "nothing has come";
    EXPECT_EQ(transferred, 0u);

    ASSERT_TRUE(node->sendInputReport({0xD1, 0x02}));
    EXPECT_EQ(hid.Read(report.data(), report.size(), transferred, 0), 1);
    EXPECT_EQ(transferred, 65u);
    EXPECT_EQ(report[1], 0xD1);

    // A longer wait than the object's own is cut to it.
    EXPECT_EQ(CHID::ReadTimeoutMs(), TimeoutMs);
    const auto start = Clock::now();
    // A ten-minute request is cut to the 200 ms time-out. The 60 s bound leaves room for a slow
    // machine while still catching a wait that used the argument.
    EXPECT_EQ(hid.Read(report.data(), report.size(), transferred, 600 * 1000), 0);
    EXPECT_GE(elapsedMs(start), TimeoutMs);
    EXPECT_LT(elapsedMs(start), 60 * 1000);
}

TEST_F(ReportTransfer, ObjectOpenedWithoutOverlapWaitsPastTheTimeOut)
{
    // This Open replaces the device from SetUp. With 0 as the second argument, a read waits until
    // a report comes instead of stopping at the time-out.
    ASSERT_EQ(hid.Open(node->nodePath(), 0), 1);
    auto sender = std::async(std::launch::async, [&] {
        // The report comes only after twice the time-out, 400 ms, so a read bound by the time-out
        // would return empty.
        std::this_thread::sleep_for(std::chrono::milliseconds(2 * TimeoutMs));
        return node->sendInputReport({0x42});
    });
    int result = 0;
    EXPECT_EQ(read(result).at(1), 0x42);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(sender.get());
}

TEST_F(ReportTransfer, UnplugEndsAWaitingReadAtOnce)
{
    // This is set before the Open below, so that device waits 10 s; only the unplug can end the
    // read within 5 s.
    setTimeout(10000);
    ASSERT_EQ(hid.Open(node->nodePath(), 1), 1);
    auto unplugger = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        node->unplug();
    });
    int result = 1;
    const auto start = Clock::now();
    EXPECT_TRUE(read(result).empty());
    EXPECT_EQ(result, 0);
    EXPECT_LT(elapsedMs(start), 5000);
    unplugger.get();

    const Bytes report(65, 0);
    // The count starts at 7, so the check shows that a failed Write resets it to 0.
    unsigned long transferred = 7;
    EXPECT_EQ(hid.Write(report.data(), report.size(), transferred), 0);
    EXPECT_EQ(transferred, 0u);
    // The unplugged node no longer matches the ids, so the search returns -1.
    EXPECT_EQ(hid.SelectDeviceOpen(1, 0x0483, 0x5750, "", ""), -1) << "the device is gone";
}

TEST_F(ReportTransfer, CloseFromAnotherThreadEndsAWaitingRead)
{
    setTimeout(10000);
    ASSERT_EQ(hid.Open(node->nodePath(), 1), 1);
    auto closer = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // Close runs on a second thread while the main thread is blocked in Read on the same
        // object.
        hid.Close();
    });
    int result = 1;
    const auto start = Clock::now();
    EXPECT_TRUE(read(result).empty());
    EXPECT_EQ(result, 0);
    EXPECT_LT(elapsedMs(start), 5000);
    closer.get();

    const Bytes report(65, 0);
    unsigned long transferred = 0;
    EXPECT_EQ(hid.Write(report.data(), report.size(), transferred), 0);
}

TEST_F(ReportTransfer, ReadsWhileAnotherThreadWrites)
{
    // The device answers every output report with its payload reversed.
    node->startResponder([&](const Bytes& out) { node->sendInputReport(Bytes(out.rbegin(), out.rend() - 1)); });
    for (std::uint8_t round = 0; round < 5; ++round) {
        // The reader starts before the write, so Read is already waiting when the answer comes.
        auto reader = std::async(std::launch::async, [&] {
            int result = 0;
            return std::make_pair(read(result), result);
        });
        const Bytes report = counting(65, std::uint8_t(round * 3));
        Bytes framed = report;
        // counting starts at round * 3, so byte 0 is overwritten to keep the id byte 0 in every
        // round.
        framed[0] = 0;
        unsigned long transferred = 0;
        ASSERT_EQ(hid.Write(framed.data(), framed.size(), transferred), 1);
        const auto [answer, result] = reader.get();
        ASSERT_EQ(result, 1);
        Bytes expected(framed.rbegin(), framed.rend() - 1);
        // Read puts the id byte 0 back in front of the 64 reversed bytes, making 65.
        expected.insert(expected.begin(), 0);
        EXPECT_EQ(answer, expected);
    }
    node->stopResponder();
}

TEST_F(ReportTransfer, ReopeningClosesThePreviousDevice)
{
    FakeHidNode second(bus, device(0x2047, 0x0302));
    hid.Close();
    EXPECT_FALSE(hid.IsOpen());
    const long closed = openDescriptors();

    ASSERT_EQ(hid.Open(second.nodePath(), 1), 1);
    const long opened = openDescriptors();
    // The counts are compared with greater-than rather than an exact step, since an open may take
    // more than one descriptor.
    EXPECT_GT(opened, closed);
    ASSERT_EQ(hid.Open(node->nodePath(), 1), 1);
    // Opening over an open device keeps the count level, which shows the previous device's
    // descriptors were released.
    EXPECT_EQ(openDescriptors(), opened);
    hid.Close();
    EXPECT_EQ(openDescriptors(), closed);

    {
        CHID scoped;
        ASSERT_EQ(scoped.Open(node->nodePath(), 1), 1);
        EXPECT_EQ(openDescriptors(), opened);
    }
    // Leaving the scope destroys scoped, which closes its device.
    EXPECT_EQ(openDescriptors(), closed);
}

TEST_F(ReportTransfer, AttachTakesOverADescriptor)
{
    CHID attached;
    // A negative descriptor is refused with 0.
    EXPECT_EQ(attached.Attach(-1), 0);

    const int fd = cordlet::openNodeDescriptor(node->nodePath());
    ASSERT_GE(fd, 0);
    EXPECT_EQ(attached.Attach(fd), 1);
    // After Attach, IsOpen still reports false, yet Read below works through the taken-over
    // descriptor.
    EXPECT_FALSE(attached.IsOpen());

    ASSERT_TRUE(node->sendInputReport({0x55}));
    Bytes report(65);
    unsigned long transferred = 0;
    ASSERT_EQ(attached.Read(report.data(), report.size(), transferred), 1);
    EXPECT_EQ(transferred, 65u);
    EXPECT_EQ(report[1], 0x55);

    attached.Detach();
    // fcntl fails with -1 on a descriptor that is no longer open.
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "Detach closes the descriptor";
    EXPECT_EQ(attached.Read(report.data(), report.size(), transferred), 0);
}

class NumberedReports : public FakeBusTest {};

// Here the device uses report id 3 and 9-byte reports counting the id byte, so SelectDeviceOpen
// returns 9, not 65.
TEST_F(NumberedReports, TravelWithTheirOwnIdByte)
{
    auto config = device(0x0483, 0x5750);
    config.reportId = 3;
    config.inputReportLength = 9;
    config.outputReportLength = 9;
    FakeHidNode node(bus, config);
    CHID hid;
    ASSERT_EQ(hid.SelectDeviceOpen(1, 0x0483, 0x5750, "", ""), 9);

    ASSERT_TRUE(node.sendInputReport({1, 2, 3}));
    Bytes report(9);
    unsigned long transferred = 0;
    ASSERT_EQ(hid.Read(report.data(), report.size(), transferred), 1);
    // Read returns the device's own id 3, then the three payload bytes, then zeros up to 9.
    EXPECT_EQ(report, (Bytes{3, 1, 2, 3, 0, 0, 0, 0, 0}));

    const Bytes out = {3, 9, 8, 7, 6, 5, 4, 3, 2};
    // Write passes the 9 bytes through unchanged, id 3 included.
    ASSERT_EQ(hid.Write(out.data(), out.size(), transferred), 1);
    Bytes received;
    ASSERT_TRUE(node.readOutputReport(received, 1000));
    EXPECT_EQ(received, out);
}

} // namespace
