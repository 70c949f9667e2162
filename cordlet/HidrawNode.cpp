#include "HidrawNode.h"

#include "Deadline.h"

#include <cerrno>
#include <filesystem>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace cordlet {

namespace {

struct Descriptors {
    int node;
    int cancel;
};

// Waits for the node to become ready; false on time-out, cancel or failure.
bool waitFor(Descriptors fds, short events, const Deadline& deadline)
{
    for (;;) {
        pollfd entries[2] = {{fds.node, events, 0}, {fds.cancel, POLLIN, 0}};
        const int ready = ::poll(entries, 2, deadline.remainingMs());
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0 && entries[1].revents == 0 && entries[0].revents != 0
               && !(entries[0].revents & POLLNVAL);
    }
}

// One read of at most length bytes; 0 on time-out, hang-up, cancel or failure.
std::size_t readOnce(Descriptors fds, std::uint8_t* data, std::size_t length, const Deadline& deadline)
{
    for (;;) {
        if (!waitFor(fds, POLLIN, deadline))
            return 0;
        const ssize_t count = ::read(fds.node, data, length);
        if (count > 0)
            return std::size_t(count);
        if (count == 0 || (errno != EAGAIN && errno != EINTR))
            return 0;
    }
}

// A device served from user space listens on a Unix packet socket in place of
// the character device: each connection is one open of the node, and each
// packet one report.
int connectPacketSocket(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return -1;
    path.copy(address.sun_path, path.size());
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

int openNodeDescriptor(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    return fd < 0 && errno == ENXIO ? connectPacketSocket(path) : fd;
}

std::unique_ptr<HidrawNode> HidrawNode::open(const std::string& path)
{
    const int fd = openNodeDescriptor(path);
    if (fd < 0)
        return nullptr;
    std::unique_ptr<HidrawNode> node(new HidrawNode(fd, std::filesystem::path(path).filename().string()));
    return node->descriptorRefused_ ? nullptr : std::move(node);
}

std::unique_ptr<HidrawNode> HidrawNode::adopt(int descriptor)
{
    std::error_code error;
    const auto target =
        std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(descriptor), error);
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags >= 0)
        ::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK);
    return std::unique_ptr<HidrawNode>(
        new HidrawNode(descriptor, error ? std::string() : target.filename().string()));
}

HidrawNode::HidrawNode(int descriptor, std::string nodeName)
    : fd_(descriptor),
      cancelFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      nodeName_(std::move(nodeName)),
      sysfs_(HidrawSysfs::fromEnvironment())
{
    if (const auto descriptorBytes = sysfs_.reportDescriptor(nodeName_)) {
        layout_ = ReportLayout::parse(*descriptorBytes);
        descriptorRefused_ = !layout_;
    }
}

HidrawNode::~HidrawNode()
{
    ::close(fd_);
    if (cancelFd_ >= 0)
        ::close(cancelFd_);
}

void HidrawNode::cancel()
{
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(cancelFd_, &one, sizeof one);
}

std::optional<HidAttributes> HidrawNode::attributes() const
{
    return sysfs_.attributes(nodeName_);
}

std::string HidrawNode::manufacturer() const
{
    return sysfs_.manufacturer(nodeName_);
}

std::string HidrawNode::product() const
{
    return sysfs_.product(nodeName_);
}

// A hidraw read gives one report at the length the device sent it; a short
// report is padded with zeros to the report length and never joined with the
// next one.
bool HidrawNode::readReport(std::vector<std::uint8_t>& report, std::size_t lengthHint, int timeoutMs)
{
    const Deadline deadline(timeoutMs);
    const Descriptors fds{fd_, cancelFd_};
    report.clear();

    if (!layout_ || !layout_->numbered()) {
        // Without numbered reports the node gives the report alone; put its
        // id byte 0 back in front.
        const std::size_t length =
            layout_ && layout_->inputReportLength() > 0 ? layout_->inputReportLength() : lengthHint;
        if (length < 2)
            return false;
        report.assign(length, 0);
        return readOnce(fds, report.data() + 1, length - 1, deadline) > 0;
    }

    // Numbered reports come with their id byte; the id tells how long the
    // report is.
    report.assign(layout_->inputReportLength(), 0);
    const std::size_t received = readOnce(fds, report.data(), report.size(), deadline);
    if (received == 0)
        return false;
    const std::size_t payload = layout_->inputBytes(report[0]);
    report.resize(payload > 0 ? payload + 1 : received);
    return true;
}

bool HidrawNode::writeReport(const std::uint8_t* data, std::size_t length, int timeoutMs)
{
    const Deadline deadline(timeoutMs);
    const Descriptors fds{fd_, cancelFd_};
    if (!waitFor(fds, POLLOUT, deadline))
        return false;
    while (length > 0) {
        const ssize_t count = ::write(fd_, data, length);
        if (count > 0) {
            data += count;
            length -= std::size_t(count);
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else if (count < 0 && errno == EAGAIN) {
            // A node may report room it does not have: the deadline still holds.
            if (deadline.expired() || !waitFor(fds, POLLOUT, deadline))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace cordlet
