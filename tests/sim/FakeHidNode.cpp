/*
 * Simulates Linux hidraw devices for tests. A FakeHidBus makes a temporary tree with a sysfs class
 * folder and a dev folder and points CORDLET_SYSFS_DIR and CORDLET_DEV_DIR at them. Each
 * FakeHidNode adds a sysfs entry and binds a Unix seqpacket socket at its node path, and each host
 * open of the node is one accepted connection. Output reports arrive as packets read by
 * readOutputReport, while input reports go out to every open connection. Opens are accepted
 * lazily, under ioMutex_, whenever a method looks at them, and two eventfds let other threads
 * interrupt a blocked reader: wakeFd_ to end the read, opensChangedFd_ to make it poll again with
 * new opens.
 */
#include "FakeHidNode.h"

#include "Deadline.h"

#include <algorithm>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;
using cordlet::Deadline;

namespace spirosim {

namespace {

// Send time-out set on each accepted open, in milliseconds.
constexpr int WriteTimeoutMs = 2000;
// Opens waiting to be taken by the device.
constexpr int OpenBacklog = 64;

// Appends strerror(errno), so it must be called right after the failing system call, before errno
// can change.
[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error("fake HID device: " + what + ": " + std::strerror(errno));
}

void writeFile(const fs::path& path, const std::string& contents)
{
    std::ofstream out(path, std::ios::binary);
    out << contents;
    if (!out)
        throw std::runtime_error("fake HID device: cannot write " + path.string());
}

// Upper-case hexadecimal, zero-padded to width digits; e.g. hex(0x4d8, 4) gives "04D8".
std::string hex(unsigned value, int width)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", width, value);
    return text;
}

void appendCount(std::string& descriptor, int count)
{
    // Three bytes: the 0x96 prefix, then count's low and high bytes, so only the low 16 bits of
    // count are kept.
    descriptor += {char(0x96), char(count & 0xFF), char((count >> 8) & 0xFF)};
}

// A vendor-defined collection with one input and one output report of bytes.
std::string reportDescriptor(const FakeHidConfig& config)
{
    std::string d = {char(0x06), char(0x00), char(0xFF), // usage page, vendor defined
                     char(0x09), char(0x01),              // usage
                     char(0xA1), char(0x01)};             // collection, application
    // The report ID item is only written for a non-zero ID; frame then puts that ID before each
    // input report's data.
    if (config.reportId != 0)
        d += {char(0x85), char(config.reportId)};
    d += {char(0x15), char(0x00),                          // logical minimum 0
          char(0x26), char(0xFF), char(0x00),              // logical maximum 255
          char(0x75), char(0x08)};                         // report size 8
    // Each length is one more than the data bytes it declares, and a length of 1 or less leaves
    // that report out entirely; e.g. inputReportLength 65 declares 64 input bytes.
    if (config.inputReportLength > 1) {
        appendCount(d, config.inputReportLength - 1);
        d += {char(0x09), char(0x01), char(0x81), char(0x02)}; // input (data, variable)
    }
    if (config.outputReportLength > 1) {
        appendCount(d, config.outputReportLength - 1);
        d += {char(0x09), char(0x01), char(0x91), char(0x02)}; // output (data, variable)
    }
    d += char(0xC0); // end collection
    return d;
}

void saveEnvironment(const char* name, std::string& saved, bool& had)
{
    // Records whether the variable was set at all, so restoreEnvironment can unset one that was
    // absent instead of setting it empty.
    const char* value = std::getenv(name);
    had = value != nullptr;
    saved = had ? value : "";
}

void restoreEnvironment(const char* name, const std::string& saved, bool had)
{
    if (had)
        ::setenv(name, saved.c_str(), 1);
    else
        ::unsetenv(name);
}

} // namespace

FakeHidBus::FakeHidBus()
{
    const char* tmp = std::getenv("TMPDIR");
    // TMPDIR is used only when it is set and non-empty.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/spirosim-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        fail("mkdtemp");
    root_ = pattern;
    sysfsDir_ = root_ + "/sys/class/hidraw";
    devDir_ = root_ + "/dev";
    fs::create_directories(sysfsDir_);
    fs::create_directories(devDir_);
    // A node's path, with a number of up to five digits, fits a socket's address.
    if (devDir_.size() + std::strlen("/hidraw99999") >= sizeof(sockaddr_un::sun_path)) {
        // For a path that is too long, the dev folder is reached through a /proc/self/fd link to
        // an O_PATH descriptor, which gives the short path the sockets bind to; the descriptor
        // stays open until the bus is destroyed.
        devDirFd_ = ::open(devDir_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (devDirFd_ < 0)
            fail("open " + devDir_);
        devDir_ = "/proc/self/fd/" + std::to_string(devDirFd_);
    }

    // The previous values are saved before being overridden, so the destructor can put them back.
    saveEnvironment("CORDLET_SYSFS_DIR", savedSysfs_, hadSysfs_);
    saveEnvironment("CORDLET_DEV_DIR", savedDev_, hadDev_);
    ::setenv("CORDLET_SYSFS_DIR", sysfsDir_.c_str(), 1);
    ::setenv("CORDLET_DEV_DIR", devDir_.c_str(), 1);
    // Ignores SIGPIPE for the whole process, so a send to a closed open returns an error instead
    // of ending the test run; the destructor leaves it ignored.
    std::signal(SIGPIPE, SIG_IGN);
}

FakeHidBus::~FakeHidBus()
{
    // The environment is restored before the tree is removed, and errors from remove_all are
    // ignored.
    restoreEnvironment("CORDLET_SYSFS_DIR", savedSysfs_, hadSysfs_);
    restoreEnvironment("CORDLET_DEV_DIR", savedDev_, hadDev_);
    if (devDirFd_ >= 0)
        ::close(devDirFd_);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

FakeHidNode::FakeHidNode(FakeHidBus& bus, const FakeHidConfig& config) : config_(config)
{
    // The number from the bus names both the dev path and the sysfs entry.
    const int number = bus.takeNodeNumber();
    nodeName_ = "hidraw" + std::to_string(number);
    nodePath_ = bus.devDir() + "/" + nodeName_;

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminating zero, hence >=; the zeroed address supplies it,
    // since copy writes none.
    if (nodePath_.size() >= sizeof address.sun_path)
        throw std::runtime_error("fake HID device: node path too long: " + nodePath_);
    nodePath_.copy(address.sun_path, nodePath_.size());
    // SOCK_SEQPACKET keeps each report a separate message, and the non-blocking listener lets
    // acceptOpens stop as soon as no open is pending.
    const int listener = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener < 0)
        fail("socket");
    // Shared ownership lets a reader that copied the listener keep its descriptor open across an
    // unplug.
    listener_ = std::make_shared<Socket>(listener);
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
        || ::listen(listener, OpenBacklog) != 0)
        fail("listen on " + nodePath_);
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    opensChangedFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0 || opensChangedFd_ < 0)
        fail("eventfd");

    // The sysfs entry is written only after the socket listens.
    writeSysfsEntry(bus, number);
    plugged_ = true;
}

FakeHidNode::~FakeHidNode()
{
    // The responder is stopped before unplugging, and the eventfds are closed only after unplug
    // has written its wake.
    stopResponder();
    unplug();
    ::close(wakeFd_);
    ::close(opensChangedFd_);
}

// Laid out as the kernel does: the class entry's "device" link leads to the
// HID device, whose grandparent is the USB device holding the strings.
void FakeHidNode::writeSysfsEntry(const FakeHidBus& bus, int number)
{
    const std::string vendor = hex(config_.vendorId, 4);
    const std::string product = hex(config_.productId, 4);
    // Each node gets its own usb-fake-<number> device, so unplug removes that node's tree and no
    // other.
    const fs::path usbDevice = fs::path(bus.root()) / "sys/devices" / ("usb-fake-" + std::to_string(number));
    // The HID folder name ends in the node number as four hex digits, and it sits two levels below
    // the USB device.
    const fs::path hidDevice =
        usbDevice / "1-1:1.0" / ("0003:" + vendor + ":" + product + "." + hex(unsigned(number), 4));
    const fs::path classEntry = fs::path(bus.sysfsDir()) / nodeName_;
    fs::create_directories(hidDevice);
    fs::create_directories(classEntry);
    fs::create_directory_symlink(hidDevice, classEntry / "device");

    writeFile(usbDevice / "manufacturer", config_.manufacturer + "\n");
    writeFile(usbDevice / "product", config_.product + "\n");
    writeFile(hidDevice / "uevent",
              "DRIVER=hid-generic\n"
              "HID_ID=0003:0000" + vendor + ":0000" + product + "\n"
              "HID_NAME=" + config_.manufacturer + " " + config_.product + "\n"
              "HID_PHYS=usb-fake-" + std::to_string(number) + "/input0\n"
              "HID_UNIQ=\n"
              "MODALIAS=hid:b0003g0001v0000" + vendor + "p0000" + product + "\n");
    writeFile(hidDevice / "report_descriptor", reportDescriptor(config_));
    // Both roots are kept for unplug, which removes the class entry and the whole USB device tree.
    sysfsPaths_ = {classEntry.string(), usbDevice.string()};
}

FakeHidNode::Socket::~Socket()
{
    ::close(fd);
}

// Every caller holds ioMutex_. Accepts pending opens until accept4 fails, which on the
// non-blocking listener means none is left.
void FakeHidNode::acceptOpens()
{
    // unplug resets the listener, so no open is taken after it.
    if (!listener_)
        return;
    for (;;) {
        const int open = ::accept4(listener_->fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (open < 0)
            return;
        // A host that does not read holds a report up at most this long.
        const timeval limit{WriteTimeoutMs / 1000, (WriteTimeoutMs % 1000) * 1000};
        ::setsockopt(open, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        opens_.push_back(std::make_shared<Socket>(open));
        // openCount_ counts every open ever accepted, while opens_ loses entries as hosts close.
        ++openCount_;
    }
}

int FakeHidNode::opensSoFar()
{
    // The count includes opens closed since; hostOpens counts only the live ones.
    std::lock_guard<std::mutex> lock(ioMutex_);
    acceptOpens();
    return openCount_;
}

bool FakeHidNode::readOutputReport(std::vector<std::uint8_t>& report, int timeoutMs)
{
    const Deadline deadline(timeoutMs);
    // One byte more than outputReportLength; a longer packet is cut to this size by recv.
    std::vector<std::uint8_t> buffer(std::size_t(config_.outputReportLength) + 1);
    for (;;) {
        Sockets watched;
        {
            std::lock_guard<std::mutex> lock(ioMutex_);
            if (!plugged_)
                return false;
            acceptOpens();
            // The opens and the listener are copied under the lock and polled without it, so
            // deliver and unplug can run meanwhile; the shared pointers keep the descriptors open
            // until this pass ends.
            watched = opens_;
            watched.push_back(listener_);
        }
        // Index 0 is the wake event and 1 the opens-changed event; socket i of watched is at i +
        // 2, with the listener last.
        std::vector<pollfd> fds = {{wakeFd_, POLLIN, 0}, {opensChangedFd_, POLLIN, 0}};
        for (const auto& socket : watched)
            fds.push_back({socket->fd, POLLIN, 0});
        const int ready = ::poll(fds.data(), fds.size(), deadline.remainingMs());
        if (ready < 0 && errno == EINTR)
            continue;
        // A wake, a time-out, a poll error or an unplug all end the read with false; the wake
        // count is left for drainWake.
        if (ready <= 0 || (fds[0].revents & POLLIN) || !plugged_)
            return false;
        // Only drained here: the next pass copies opens_, which deliver has already grown.
        if (fds[1].revents & POLLIN) {
            std::uint64_t count;
            [[maybe_unused]] const auto drained = ::read(opensChangedFd_, &count, sizeof count);
        }
        // The last one is the listener: a new open is taken at the top.
        for (std::size_t i = 0; i + 1 < watched.size(); ++i) {
            if (fds[i + 2].revents == 0)
                continue;
            // MSG_DONTWAIT keeps a spurious readiness from blocking; the first socket with a
            // packet wins, and other ready ones wait for a later call.
            const ssize_t count = ::recv(watched[i]->fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (count > 0) {
                report.assign(buffer.begin(), buffer.begin() + count);
                return true;
            }
            // A host that closed with reports unread leaves a reset to be
            // read before the requests it wrote last; they are still taken.
            if (count < 0 && (errno == EAGAIN || errno == EINTR || errno == ECONNRESET))
                continue;
            // The host closed this open of the node.
            std::lock_guard<std::mutex> lock(ioMutex_);
            // A count of zero or any other error drops this open from opens_.
            opens_.erase(std::remove(opens_.begin(), opens_.end(), watched[i]), opens_.end());
        }
    }
}

int FakeHidNode::hostOpens()
{
    std::lock_guard<std::mutex> lock(ioMutex_);
    acceptOpens();
    int open = 0;
    for (const auto& socket : opens_) {
        // An open counts only when a zero-wait poll succeeds and shows neither POLLHUP nor
        // POLLRDHUP, so closed opens still in opens_ are left out.
        pollfd entry{socket->fd, POLLRDHUP, 0};
        if (::poll(&entry, 1, 0) >= 0 && (entry.revents & (POLLHUP | POLLRDHUP)) == 0)
            ++open;
    }
    return open;
}

std::vector<std::uint8_t> FakeHidNode::frame(const std::vector<std::uint8_t>& payload) const
{
    // An oversized payload gives an empty result, which sendInputReport treats as failure.
    // Otherwise a non-zero ID goes first and zeros pad the data to inputReportLength - 1 bytes;
    // e.g. length 65, ID 5 and payload {1, 2} give 65 bytes.
    const std::size_t payloadLength = std::size_t(config_.inputReportLength - 1);
    if (payload.size() > payloadLength)
        return {};
    std::vector<std::uint8_t> wire;
    if (config_.reportId != 0)
        wire.push_back(config_.reportId);
    wire.insert(wire.end(), payload.begin(), payload.end());
    wire.resize(wire.size() + payloadLength - payload.size(), 0);
    return wire;
}

bool FakeHidNode::sendInputReport(const std::vector<std::uint8_t>& payload)
{
    const auto wire = frame(payload);
    return !wire.empty() && deliver(wire);
}

bool FakeHidNode::sendShortReport(const std::vector<std::uint8_t>& report)
{
    // Sent without framing, so its length and first byte are exactly what the caller passes.
    return deliver(report);
}

// Every open of the node gets the report; one that does not read within the
// write time-out misses it, as one that has been closed does.
bool FakeHidNode::deliver(const std::vector<std::uint8_t>& report)
{
    Sockets receivers;
    {
        std::lock_guard<std::mutex> lock(ioMutex_);
        if (!plugged_)
            return false;
        const std::size_t known = opens_.size();
        acceptOpens();
        // When opens were accepted here, a reader blocked in poll is told through opensChangedFd_
        // so that it watches them too.
        if (opens_.size() > known) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write(opensChangedFd_, &one, sizeof one);
        }
        receivers = opens_;
    }
    // Sends happen outside the lock; the result is true even when no open received the report, and
    // only an unplugged node gives false.
    for (const auto& open : receivers)
        while (::send(open->fd, report.data(), report.size(), MSG_NOSIGNAL) < 0 && errno == EINTR) {
        }
    return true;
}

void FakeHidNode::startResponder(Responder responder)
{
    // Any earlier responder is stopped first. The thread reads without a time limit and calls
    // responder on its own thread for each report, ending once stopRequested_ is set or the node
    // is unplugged and its blocked read is woken.
    stopResponder();
    stopRequested_ = false;
    responderThread_ = std::thread([this, responder = std::move(responder)] {
        std::vector<std::uint8_t> report;
        while (!stopRequested_ && plugged_) {
            if (readOutputReport(report, -1))
                responder(report);
        }
    });
}

void FakeHidNode::stopResponder()
{
    stopRequested_ = true;
    // Called from the responder itself, it only sets the flag, since a thread cannot join itself;
    // otherwise wake breaks the poll, join waits, and drainWake clears the event so that later
    // reads do not end at once.
    if (!responderThread_.joinable() || responderThread_.get_id() == std::this_thread::get_id())
        return;
    wake();
    responderThread_.join();
    drainWake();
}

void FakeHidNode::unplug()
{
    {
        std::lock_guard<std::mutex> lock(ioMutex_);
        // A second call returns at once.
        if (!plugged_)
            return;
        plugged_ = false;
        std::error_code ignored;
        fs::remove(nodePath_, ignored);
        for (const auto& path : sysfsPaths_)
            fs::remove_all(path, ignored);
        // Shut down, as a reader's poll or a sender may still hold a socket:
        // the host sees the hang-up at once.
        acceptOpens();
        // Resetting the listener closes it unless a reader still holds a copy.
        listener_.reset();
        for (const auto& open : opens_)
            ::shutdown(open->fd, SHUT_RDWR);
        opens_.clear();
    }
    // The wake is written outside the lock and ends any blocked readOutputReport; it is not
    // drained, and later reads return false anyway because plugged_ is false.
    wake();
}

void FakeHidNode::wake()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
}

void FakeHidNode::drainWake()
{
    std::uint64_t count;
    // One read of an eventfd resets its count to zero, and EFD_NONBLOCK makes it return at once
    // when nothing is pending.
    [[maybe_unused]] const auto read = ::read(wakeFd_, &count, sizeof count);
}

} // namespace spirosim
