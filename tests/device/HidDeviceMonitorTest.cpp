/*
 * Tests the monitor that reports hidraw device plugs. A static filter accepts only hidraw add and
 * remove events and rejects null fields. The monitor picks its source when constructed: udev
 * without CORDLET_DEV_DIR, none for an unwatchable folder, and the simulator folder when the fake
 * bus exists first. Folder changes are debounced, so a burst yields one SendDeviceChange signal
 * and unrelated files yield none.
 */
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

#include "FakeHidNode.h"
#include "SimSpirometer.h"
#include "device/HidDeviceMonitor.h"

using namespace spirosim;

namespace {

// Long enough for a burst's notification to have come.
constexpr int SettleMs = 4 * HidDeviceMonitor::BurstMs;

TEST(HidDeviceMonitor, OnlyHidrawArrivalsAndRemovalsCount)
{
    const struct {
        const char* subsystem;
        const char* action;
        bool counts;
    } cases[] = {{"hidraw", "add", true},    {"hidraw", "remove", true}, {"hidraw", "change", false},
                 {"hidraw", "bind", false},  {"usb", "add", false},      {"input", "remove", false},
                 {nullptr, "add", false},    {"hidraw", nullptr, false}};
    for (const auto& c : cases)
        EXPECT_EQ(HidDeviceMonitor::IsHidrawPlug(c.subsystem, c.action), c.counts)
            << (c.subsystem ? c.subsystem : "null") << " " << (c.action ? c.action : "null");
}

TEST(HidDeviceMonitor, WithoutTheSimulatorsFolderItListensToUdev)
{
    // Guards against a leftover variable, which would switch the monitor away from udev.
    ASSERT_TRUE(qEnvironmentVariableIsEmpty("CORDLET_DEV_DIR"));
    HidDeviceMonitor monitor;
    EXPECT_EQ(monitor.WatchedSource(), HidDeviceMonitor::Source::Udev);
}

TEST(HidDeviceMonitor, AFolderThatCannotBeWatchedGivesNoNotifications)
{
    qputenv("CORDLET_DEV_DIR", "/nonexistent/hid-nodes");
    HidDeviceMonitor monitor;
    // The source is fixed at construction, so unsetting here keeps the variable out of later
    // tests.
    qunsetenv("CORDLET_DEV_DIR");
    EXPECT_EQ(monitor.WatchedSource(), HidDeviceMonitor::Source::None);
}

class SimulatorFolder : public ::testing::Test {
protected:
    // Declared before the monitor, so the bus is built first and the monitor finds its folder.
    FakeHidBus bus;
    HidDeviceMonitor monitor;
    QSignalSpy changes{&monitor, &HidDeviceMonitor::SendDeviceChange};
};

TEST_F(SimulatorFolder, PlugAndUnplugEachGiveOneNotification)
{
    ASSERT_EQ(monitor.WatchedSource(), HidDeviceMonitor::Source::Folder);
    auto device = std::make_unique<SimSpirometer>(bus, kSimMx35r);
    ASSERT_TRUE(changes.wait(SettleMs));
    device->unplug();
    ASSERT_TRUE(changes.wait(SettleMs));
    // This wait timing out shows no extra signal followed the unplug.
    EXPECT_FALSE(changes.wait(SettleMs));
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(SimulatorFolder, ABurstOfChangesGivesOneNotification)
{
    auto first = std::make_unique<SimSpirometer>(bus, kSimMx35r);
    auto second = std::make_unique<SimSpirometer>(bus, kSimMxkn);
    // Two plugs and an unplug in quick succession fall into one burst.
    first.reset();
    ASSERT_TRUE(changes.wait(SettleMs));
    EXPECT_FALSE(changes.wait(SettleMs));
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(SimulatorFolder, OtherEntriesOfTheFolderAreIgnored)
{
    QFile other(QString::fromStdString(bus.devDir()) + "/ttyS0");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    EXPECT_FALSE(changes.wait(SettleMs));
    EXPECT_EQ(changes.count(), 0);
}

} // namespace
