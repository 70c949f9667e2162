/*
 * Checks device enumeration and CHID opening against the fake device tree set up by FakeBusTest.
 * Each test creates FakeHidNode devices on the bus, sometimes removes or rewrites their files,
 * then calls EnumaterAllHidDevice, SelectDeviceOpen or Open and checks the paths, return codes,
 * IsOpen and Caps. SelectDeviceOpen gives the report byte length when input and output lengths
 * agree (65 for an unchanged fake device), 0 when they differ, and -1 when nothing is opened. Open
 * gives 1 on success and 0 otherwise.
 */
#include "FakeBusTest.h"
#include "HID.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

using spirosim::FakeHidNode;

// declare overwrites a node's device/report_descriptor with the given bytes, and a failed write
// fails the test right there.
class DeviceSelection : public FakeBusTest {
protected:
    // Replaces the report descriptor the device declares.
    void declare(const FakeHidNode& node, const std::vector<std::uint8_t>& descriptor)
    {
        // Binary mode writes the bytes exactly as given.
        std::ofstream out(bus.sysfsDir() + "/" + node.nodeName() + "/device/report_descriptor", std::ios::binary);
        out.write(reinterpret_cast<const char*>(descriptor.data()), std::streamsize(descriptor.size()));
        ASSERT_TRUE(out);
    }
};

// Vendor-defined reports of 2^32 - 1 fields of 2^32 - 1 bits each way.
const std::vector<std::uint8_t> HugeReports = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01,
                                               0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0x97, 0xFF, 0xFF, 0xFF, 0xFF,
                                               0x09, 0x01, 0x81, 0x02, 0x09, 0x01, 0x91, 0x02, 0xC0};

TEST_F(DeviceSelection, ListsNodesInNumberOrder)
{
    std::vector<std::unique_ptr<FakeHidNode>> nodes;
    // Eleven nodes, so the names reach two digits and numeric order differs from text order.
    for (int i = 0; i < 11; ++i)
        nodes.push_back(std::make_unique<FakeHidNode>(bus, device(0x0483, std::uint16_t(i))));

    // The stale entry must be gone afterwards, so enumeration replaces the vector's contents
    // instead of appending.
    std::vector<std::string> paths = {"stale entry"};
    EnumaterAllHidDevice(paths);

    std::vector<std::string> expected;
    for (const auto& node : nodes)
        expected.push_back(node->nodePath());
    EXPECT_EQ(paths, expected); // hidraw10 after hidraw9, not after hidraw1
}

TEST_F(DeviceSelection, EntriesThatAreNotKernelNodeNamesAreSkipped)
{
    FakeHidNode present(bus, device(0x0483, 0x5750));
    // Names that are not hidraw followed by digits, including a digit run too long for an int, are
    // skipped without stopping the valid node from being listed or opened.
    for (const char* name : {"hidraw99999999999999999999999", "hidraw", "hidraw1x", "hidraw-1", "mouse0"})
        std::filesystem::create_directory(bus.sysfsDir() + "/" + name);

    std::vector<std::string> paths;
    EnumaterAllHidDevice(paths);
    EXPECT_EQ(paths, std::vector<std::string>{present.nodePath()});
    CHID hid;
    EXPECT_EQ(hid.SelectDeviceOpen(1, 0x0483, 0x5750, "", ""), 65);
}

TEST_F(DeviceSelection, EnumerationSkipsNodesThatCannotBeOpened)
{
    FakeHidNode gone(bus, device(0x0483, 0x5750));
    FakeHidNode present(bus, device(0x0483, 0x0474));
    // The sysfs entry stays but the device node is removed, and enumeration leaves it out.
    std::filesystem::remove(gone.nodePath());

    std::vector<std::string> paths;
    EnumaterAllHidDevice(paths);
    EXPECT_EQ(paths, std::vector<std::string>{present.nodePath()});
}

TEST_F(DeviceSelection, NothingToFindGivesMinusOne)
{
    CHID hid;
    EXPECT_EQ(hid.SelectDeviceOpen(1, 0x0483, 0x5750, "", ""), -1) << "no device present";

    FakeHidNode other(bus, device(0x2047, 0x0302));
    EXPECT_EQ(hid.SelectDeviceOpen(1, 0x0483, 0x5750, "", ""), -1) << "no device matches";
    EXPECT_FALSE(hid.IsOpen());

    ::setenv("CORDLET_SYSFS_DIR", (bus.root() + "/missing").c_str(), 1);
    EXPECT_EQ(hid.SelectDeviceOpen(1, 0x2047, 0x0302, "", ""), -1) << "no device folder";
}

TEST_F(DeviceSelection, MatchingDeviceGivesItsReportLength)
{
    FakeHidNode other(bus, device(0x2047, 0x0302));
    FakeHidNode wanted(bus, device(0x0483, 0x5750));

    CHID hid;
    EXPECT_EQ(hid.SelectDeviceOpen(1, 0x0483, 0x5750, "", ""), 65);
    EXPECT_TRUE(hid.IsOpen());
    EXPECT_EQ(hid.Caps().InputReportByteLength, 65);
    EXPECT_EQ(hid.Caps().OutputReportByteLength, 65);
}

// A node declaring oversized reports is rejected by selection, by Open with its path and by
// enumeration. Selection then goes on to a later node with the same ids, as the second part shows.
TEST_F(DeviceSelection, DeviceDeclaringHugeReportsIsNotConnected)
{
    FakeHidNode huge(bus, device(0x0483, 0x5750));
    declare(huge, HugeReports);

    CHID hid;
    EXPECT_EQ(hid.SelectDeviceOpen(1, 0x0483, 0x5750, "", ""), -1);
    EXPECT_FALSE(hid.IsOpen());
    EXPECT_EQ(hid.Open(huge.nodePath(), 1), 0);
    EXPECT_FALSE(hid.IsOpen());
    std::vector<std::string> paths;
    EnumaterAllHidDevice(paths);
    EXPECT_TRUE(paths.empty());

    FakeHidNode sound(bus, device(0x0483, 0x5750));
    EXPECT_EQ(hid.SelectDeviceOpen(1, 0x0483, 0x5750, "", ""), 65) << "the next device with the ids";
    EXPECT_TRUE(hid.IsOpen());
}

// Differing lengths give 0, yet the device stays open with its own output length, so 0 is not a
// failure here.
TEST_F(DeviceSelection, DifferingReportLengthsGiveZeroAndStayOpen)
{
    auto config = device(0x0483, 0x5750);
    config.outputReportLength = 33;
    FakeHidNode node(bus, config);

    CHID hid;
    EXPECT_EQ(hid.SelectDeviceOpen(1, 0x0483, 0x5750, "", ""), 0);
    EXPECT_TRUE(hid.IsOpen());
    EXPECT_EQ(hid.Caps().OutputReportByteLength, 33);
}

// A call on an already open object only closes it and returns -1, and the following call opens the
// device again.
TEST_F(DeviceSelection, AlreadyOpenObjectIsClosedAndTheNextCallOpens)
{
    FakeHidNode node(bus, device(0x0483, 0x5750));
    CHID hid;
    ASSERT_EQ(hid.SelectDeviceOpen(1, 0x0483, 0x5750, "", ""), 65);

    EXPECT_EQ(hid.SelectDeviceOpen(1, 0x0483, 0x5750, "", ""), -1);
    EXPECT_FALSE(hid.IsOpen());
    EXPECT_EQ(hid.SelectDeviceOpen(1, 0x0483, 0x5750, "", ""), 65);
    EXPECT_TRUE(hid.IsOpen());
}

// An empty string does not filter. A non-empty one must equal the device string, ignoring case
// even for letters outside ASCII; a prefix is not enough.
TEST_F(DeviceSelection, StringsNarrowTheChoiceIgnoringCase)
{
    auto first = device(0x0483, 0x5750, "Spirometer Älpha");
    auto second = device(0x0483, 0x5750, "Spirometer Beta");
    second.manufacturer = "Second Maker";
    FakeHidNode a(bus, first);
    FakeHidNode b(bus, second);

    struct Case {
        const char* manufacturer;
        const char* product;
        int result;
        const char* chosen;
    };
    const Case cases[] = {
        {"", "", 65, "Spirometer Älpha"},                         // ids alone: first listed
        {"", "SPIROMETER BETA", 65, "Spirometer Beta"},           // product alone
        {"second maker", "", 65, "Spirometer Beta"},              // manufacturer alone
        {"TEST MAKER", "spirometer äLPHA", 65, "Spirometer Älpha"}, // both, letters outside ASCII too
        {"Second Maker", "Spirometer Älpha", -1, ""},             // both must match
        {"", "Spirometer", -1, ""},                               // whole string only
    };
    for (const auto& c : cases) {
        // A new object for each case, since a call on an open object would close it instead of
        // selecting.
        CHID hid;
        EXPECT_EQ(hid.SelectDeviceOpen(1, 0x0483, 0x5750, c.manufacturer, c.product), c.result)
            << c.manufacturer << " / " << c.product;
        // When nothing opens, the product string stays empty.
        EXPECT_EQ(hid.GetProductString(), c.chosen);
    }
}

TEST_F(DeviceSelection, ReportsTheDeviceStrings)
{
    FakeHidNode node(bus, device(0x0483, 0x5750));
    CHID hid;
    EXPECT_EQ(hid.GetProductString(), "");
    EXPECT_EQ(hid.GetManufacturerString(), "");

    ASSERT_EQ(hid.SelectDeviceOpen(1, 0x0483, 0x5750, "", ""), 65);
    EXPECT_EQ(hid.GetProductString(), "Test Spirometer");
    EXPECT_EQ(hid.GetManufacturerString(), "Test Maker");
}

// Open by ids gives 1 and fills Caps. Once a node listed earlier cannot be opened, even one with
// other ids, it gives 0, while SelectDeviceOpen passes over that node.
TEST_F(DeviceSelection, OpenByIdsStopsAtANodeThatCannotBeOpened)
{
    FakeHidNode gone(bus, device(0x2047, 0x0302));
    FakeHidNode wanted(bus, device(0x0483, 0x5750));
    CHID hid;
    EXPECT_EQ(hid.Open(0x0483, 0x5750, 1), 1);
    EXPECT_TRUE(hid.IsOpen());
    EXPECT_EQ(hid.Caps().InputReportByteLength, 65);

    std::filesystem::remove(gone.nodePath());
    CHID other;
    EXPECT_EQ(other.Open(0x0483, 0x5750, 1), 0);
    EXPECT_FALSE(other.IsOpen());
    EXPECT_EQ(other.SelectDeviceOpen(1, 0x0483, 0x5750, "", ""), 65) << "selection skips it";
}

// Open by path fails with 0 on a missing node. On success it takes each report length from the
// node itself, and differing lengths still return 1.
TEST_F(DeviceSelection, OpenByPathReadsTheCapabilities)
{
    auto config = device(0x0483, 0x5750);
    config.inputReportLength = 17;
    config.outputReportLength = 9;
    FakeHidNode node(bus, config);

    CHID hid;
    EXPECT_EQ(hid.Open(bus.devDir() + "/missing", 1), 0);
    EXPECT_FALSE(hid.IsOpen());
    EXPECT_EQ(hid.Open(node.nodePath(), 1), 1);
    EXPECT_TRUE(hid.IsOpen());
    EXPECT_EQ(hid.Caps().InputReportByteLength, 17);
    EXPECT_EQ(hid.Caps().OutputReportByteLength, 9);
}

} // namespace
