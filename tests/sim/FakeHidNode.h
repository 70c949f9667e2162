#pragma once

// A HID device without hardware: a fake sysfs entry and a pseudo-terminal as
// its node, so CHID finds, opens and talks to it as to a hidraw device.
//
// The node side behaves as hidraw does for a device without numbered
// reports: the host writes each output report with its id byte 0 first and
// the device receives it that way; the device sends input reports without the
// id byte. A device with numbered reports sends and receives the id byte.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace spirosim {

// The folders of the fake devices. While it lives, CORDLET_SYSFS_DIR and
// CORDLET_DEV_DIR point at them (restored afterwards), so one bus per process
// at a time.
class FakeHidBus {
public:
    FakeHidBus();
    ~FakeHidBus();
    FakeHidBus(const FakeHidBus&) = delete;
    FakeHidBus& operator=(const FakeHidBus&) = delete;

    const std::string& root() const { return root_; }
    const std::string& sysfsDir() const { return sysfsDir_; }
    const std::string& devDir() const { return devDir_; }

private:
    friend class FakeHidNode;
    int takeNodeNumber() { return nextNode_++; }

    std::string root_;
    std::string sysfsDir_;
    std::string devDir_;
    int nextNode_ = 0;
    std::string savedSysfs_;
    std::string savedDev_;
    bool hadSysfs_ = false;
    bool hadDev_ = false;
};

struct FakeHidConfig {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    // Report lengths as CHID counts them: the report plus its id byte.
    int inputReportLength = 65;
    int outputReportLength = 65;
    // 0: the device does not number its reports.
    std::uint8_t reportId = 0;
    std::string manufacturer = "Test Maker";
    std::string product = "Test Spirometer";
};

class FakeHidNode {
public:
    using Responder = std::function<void(const std::vector<std::uint8_t>& outputReport)>;

    // Plugs the device in as the bus's next hidrawN (nodes are listed in the
    // order they were plugged).
    FakeHidNode(FakeHidBus& bus, const FakeHidConfig& config);
    // Stops the responder and unplugs the device.
    ~FakeHidNode();
    FakeHidNode(const FakeHidNode&) = delete;
    FakeHidNode& operator=(const FakeHidNode&) = delete;

    const FakeHidConfig& config() const { return config_; }
    // The node path CHID lists and opens ($CORDLET_DEV_DIR/hidrawN).
    const std::string& nodePath() const { return nodePath_; }
    const std::string& nodeName() const { return nodeName_; }

    // Device side; callable from any one device thread.

    // Waits up to timeoutMs for the next output report, as the host wrote it
    // (outputReportLength bytes, id byte first). False on time-out, on
    // stopResponder() and once unplugged.
    bool readOutputReport(std::vector<std::uint8_t>& report, int timeoutMs);
    // Sends one input report: the payload zero-padded to the report length
    // (id byte excluded). False when the payload is too long or the device is
    // unplugged.
    bool sendInputReport(const std::vector<std::uint8_t>& payload);
    // The same report written in pieces of pieceLength bytes, pauseMs apart.
    bool sendInputReportInPieces(const std::vector<std::uint8_t>& payload, std::size_t pieceLength,
                                 int pauseMs);
    // Writes bytes to the node as they are (a partial or malformed report).
    bool writeRaw(const std::vector<std::uint8_t>& bytes);

    // Runs responder on a device thread for every output report until
    // stopResponder(), unplug() or destruction. The responder may call the
    // send functions and unplug().
    void startResponder(Responder responder);
    void stopResponder();

    // Removes the sysfs entry and the node and hangs up the pseudo-terminal:
    // host reads and writes fail at once.
    void unplug();
    bool plugged() const { return plugged_; }

private:
    std::vector<std::uint8_t> frame(const std::vector<std::uint8_t>& payload) const;
    void writeSysfsEntry(const FakeHidBus& bus, int number);
    void wake();
    void drainWake();

    FakeHidConfig config_;
    std::string nodeName_;
    std::string nodePath_;
    std::vector<std::string> sysfsPaths_;

    std::mutex ioMutex_;
    int master_ = -1;
    int slaveKeeper_ = -1;
    int wakeFd_ = -1;
    std::atomic<bool> plugged_{false};
    std::vector<std::uint8_t> pending_;

    std::thread responderThread_;
    std::atomic<bool> stopRequested_{false};
};

} // namespace spirosim
