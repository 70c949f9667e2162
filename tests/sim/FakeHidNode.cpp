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

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

namespace fs = std::filesystem;
using cordlet::Deadline;

namespace spirosim {

namespace {

constexpr int WriteTimeoutMs = 2000;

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

std::string hex(unsigned value, int width)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", width, value);
    return text;
}

void appendCount(std::string& descriptor, int count)
{
    descriptor += {char(0x96), char(count & 0xFF), char((count >> 8) & 0xFF)};
}

// A vendor-defined collection with one input and one output report of bytes.
std::string reportDescriptor(const FakeHidConfig& config)
{
    std::string d = {char(0x06), char(0x00), char(0xFF), // usage page, vendor defined
                     char(0x09), char(0x01),              // usage
                     char(0xA1), char(0x01)};             // collection, application
    if (config.reportId != 0)
        d += {char(0x85), char(config.reportId)};
    d += {char(0x15), char(0x00),                          // logical minimum 0
          char(0x26), char(0xFF), char(0x00),              // logical maximum 255
          char(0x75), char(0x08)};                         // report size 8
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
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/spirosim-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        fail("mkdtemp");
    root_ = pattern;
    sysfsDir_ = root_ + "/sys/class/hidraw";
    devDir_ = root_ + "/dev";
    fs::create_directories(sysfsDir_);
    fs::create_directories(devDir_);

    saveEnvironment("CORDLET_SYSFS_DIR", savedSysfs_, hadSysfs_);
    saveEnvironment("CORDLET_DEV_DIR", savedDev_, hadDev_);
    ::setenv("CORDLET_SYSFS_DIR", sysfsDir_.c_str(), 1);
    ::setenv("CORDLET_DEV_DIR", devDir_.c_str(), 1);
}

FakeHidBus::~FakeHidBus()
{
    restoreEnvironment("CORDLET_SYSFS_DIR", savedSysfs_, hadSysfs_);
    restoreEnvironment("CORDLET_DEV_DIR", savedDev_, hadDev_);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

FakeHidNode::FakeHidNode(FakeHidBus& bus, const FakeHidConfig& config) : config_(config)
{
    const int number = bus.takeNodeNumber();
    nodeName_ = "hidraw" + std::to_string(number);
    nodePath_ = bus.devDir() + "/" + nodeName_;

    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (master_ < 0)
        fail("posix_openpt");
    char slaveName[128];
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0
        || ::ptsname_r(master_, slaveName, sizeof slaveName) != 0)
        fail("pseudo-terminal setup");
    // Holding the slave open keeps the master from seeing a hang-up each
    // time the host closes its side.
    slaveKeeper_ = ::open(slaveName, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slaveKeeper_ < 0)
        fail("open pseudo-terminal");
    termios raw{};
    if (::tcgetattr(slaveKeeper_, &raw) != 0)
        fail("tcgetattr");
    ::cfmakeraw(&raw);
    if (::tcsetattr(slaveKeeper_, TCSANOW, &raw) != 0)
        fail("tcsetattr");
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0)
        fail("eventfd");

    fs::create_symlink(slaveName, nodePath_);
    writeSysfsEntry(bus, number);
    plugged_ = true;
}

FakeHidNode::~FakeHidNode()
{
    stopResponder();
    unplug();
    ::close(wakeFd_);
}

// Laid out as the kernel does: the class entry's "device" link leads to the
// HID device, whose grandparent is the USB device holding the strings.
void FakeHidNode::writeSysfsEntry(const FakeHidBus& bus, int number)
{
    const std::string vendor = hex(config_.vendorId, 4);
    const std::string product = hex(config_.productId, 4);
    const fs::path usbDevice = fs::path(bus.root()) / "sys/devices" / ("usb-fake-" + std::to_string(number));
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
    sysfsPaths_ = {classEntry.string(), usbDevice.string()};
}

bool FakeHidNode::readOutputReport(std::vector<std::uint8_t>& report, int timeoutMs)
{
    const std::size_t length = std::size_t(config_.outputReportLength);
    const Deadline deadline(timeoutMs);
    std::vector<std::uint8_t> chunk(length);
    while (pending_.size() < length) {
        int master;
        {
            std::lock_guard<std::mutex> lock(ioMutex_);
            master = master_;
        }
        if (master < 0)
            return false;
        pollfd fds[2] = {{master, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        const int ready = ::poll(fds, 2, deadline.remainingMs());
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || (fds[1].revents & POLLIN))
            return false;

        std::lock_guard<std::mutex> lock(ioMutex_);
        if (master_ < 0)
            return false;
        const ssize_t count = ::read(master_, chunk.data(), length - pending_.size());
        if (count > 0)
            pending_.insert(pending_.end(), chunk.begin(), chunk.begin() + count);
        else if (count == 0 || (errno != EAGAIN && errno != EINTR))
            return false;
    }
    report.assign(pending_.begin(), pending_.begin() + std::ptrdiff_t(length));
    pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(length));
    return true;
}

std::vector<std::uint8_t> FakeHidNode::frame(const std::vector<std::uint8_t>& payload) const
{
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
    return !wire.empty() && writeRaw(wire);
}

bool FakeHidNode::sendInputReportInPieces(const std::vector<std::uint8_t>& payload,
                                          std::size_t pieceLength, int pauseMs)
{
    const auto wire = frame(payload);
    if (wire.empty() || pieceLength == 0)
        return false;
    for (std::size_t start = 0; start < wire.size(); start += pieceLength) {
        if (start > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        const auto end = wire.begin() + std::ptrdiff_t(std::min(wire.size(), start + pieceLength));
        if (!writeRaw(std::vector<std::uint8_t>(wire.begin() + std::ptrdiff_t(start), end)))
            return false;
    }
    return true;
}

bool FakeHidNode::writeRaw(const std::vector<std::uint8_t>& bytes)
{
    const Deadline deadline(WriteTimeoutMs);
    std::lock_guard<std::mutex> lock(ioMutex_);
    std::size_t written = 0;
    while (written < bytes.size()) {
        if (master_ < 0)
            return false;
        const ssize_t count = ::write(master_, bytes.data() + written, bytes.size() - written);
        if (count > 0) {
            written += std::size_t(count);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && errno == EAGAIN) {
            pollfd entry{master_, POLLOUT, 0};
            if (::poll(&entry, 1, deadline.remainingMs()) > 0)
                continue;
        }
        return false;
    }
    return true;
}

void FakeHidNode::startResponder(Responder responder)
{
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
        if (master_ < 0)
            return;
        std::error_code ignored;
        fs::remove(nodePath_, ignored);
        for (const auto& path : sysfsPaths_)
            fs::remove_all(path, ignored);
        plugged_ = false;
        ::close(master_);
        master_ = -1;
        ::close(slaveKeeper_);
        slaveKeeper_ = -1;
    }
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
    [[maybe_unused]] const auto read = ::read(wakeFd_, &count, sizeof count);
}

} // namespace spirosim
