#pragma once

// A HID device without hardware: a fake sysfs entry and, as its node, a Unix
// packet socket that CHID opens in place of the character device, so it
// finds, opens and talks to it as to a hidraw device.
//
// The node behaves as hidraw does: every open of the node is a connection of
// its own, which receives the input reports sent while it is open and none
// from before; one read gives one whole report, a short report stays short;
// one write is one output report. For a device without numbered reports the
// host writes each output report with its id byte 0 first and the device
// receives it that way; the device sends input reports without the id byte.
// A device with numbered reports sends and receives the id byte.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace spirosim {

// The folders of the fake devices, in a new folder of TMPDIR. While it lives,
// CORDLET_SYSFS_DIR and CORDLET_DEV_DIR point at them (restored afterwards),
// so one bus per process at a time. When TMPDIR lies too deep for the nodes'
// socket addresses, the node folder is named through this process's
// descriptor of it (/proc/self/fd/N). A host writing to an unplugged device
// gets an error, not SIGPIPE.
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
    int devDirFd_ = -1;  // held while devDir_ names the folder through it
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

    // Device side; readOutputReport from one device thread at a time, the
    // send functions from any thread.

    // Waits up to timeoutMs for the next output report from any open of the
    // node, as the host wrote it (id byte first). False on time-out, on
    // stopResponder() and once unplugged.
    bool readOutputReport(std::vector<std::uint8_t>& report, int timeoutMs);
    // Sends one input report to every open of the node: the payload
    // zero-padded to the report length (id byte excluded). False when the
    // payload is too long or the device is unplugged.
    bool sendInputReport(const std::vector<std::uint8_t>& payload);
    // Sends one input report exactly as given, as a device that sends a short
    // report does.
    bool sendShortReport(const std::vector<std::uint8_t>& report);

    // Runs responder on a device thread for every output report until
    // stopResponder(), unplug() or destruction. The responder may call the
    // send functions and unplug().
    void startResponder(Responder responder);
    void stopResponder();

    // The opens of the node by a host so far, also those closed since.
    int opensSoFar();
    // The opens of the node that the host has not closed.
    int hostOpens();

    // Removes the sysfs entry and the node and drops every open of it: host
    // reads and writes fail at once.
    void unplug();
    bool plugged() const { return plugged_; }

private:
    // A socket closed when the last thread using it lets go, so a poll or
    // send in another thread never meets a reused descriptor.
    struct Socket {
        explicit Socket(int descriptor) : fd(descriptor) {}
        ~Socket();
        const int fd;
    };
    using Sockets = std::vector<std::shared_ptr<Socket>>;

    std::vector<std::uint8_t> frame(const std::vector<std::uint8_t>& payload) const;
    bool deliver(const std::vector<std::uint8_t>& report);
    // Takes the opens made since the last call; ioMutex_ held.
    void acceptOpens();
    void writeSysfsEntry(const FakeHidBus& bus, int number);
    void wake();
    void drainWake();

    FakeHidConfig config_;
    std::string nodeName_;
    std::string nodePath_;
    std::vector<std::string> sysfsPaths_;

    // The node's socket and its connections, one per open.
    std::mutex ioMutex_;
    std::shared_ptr<Socket> listener_;
    Sockets opens_;
    int openCount_ = 0;
    int wakeFd_ = -1;
    // Signalled when a sender took an open, so a waiting reader watches it too.
    int opensChangedFd_ = -1;
    std::atomic<bool> plugged_{false};

    std::thread responderThread_;
    std::atomic<bool> stopRequested_{false};
};

} // namespace spirosim
