/*
 * Puts a Linux hidraw node behind CHID's open, read and write calls. The node is a shared pointer
 * guarded by a mutex: each read or write takes its own reference through Node(), and SetNode
 * cancels the node it replaces, which closes when the last call holding it returns. Opening walks
 * the nodes HidrawSysfs lists, matches vendor and product ids and, for SelectDeviceOpen, optional
 * manufacturer and product strings, then fills caps_ from the node's report layout. The overlapped
 * flag chooses between waiting without limit and a timeout read from the environment on each node
 * change.
 */
#include "HID.h"

#include "HidrawNode.h"
#include "HidrawSysfs.h"
#include "TextMatch.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

using cordlet::HidrawNode;
using cordlet::HidrawSysfs;

namespace {

constexpr int DefaultTimeoutMs = 2000;
constexpr int NoLimit = -1;

// The variable must be a whole decimal number from 1 to INT_MAX: "500" gives 500, while an empty
// value, "0", "-5" or "12ms" give 2000.
int timeoutFromEnvironment()
{
    const char* text = std::getenv("CORDLET_READ_TIMEOUT_MS");
    if (!text || !*text)
        return DefaultTimeoutMs;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return *end == '\0' && value > 0 && value <= INT_MAX ? int(value) : DefaultTimeoutMs;
}

// Ids must match exactly; an empty manufacturer or product accepts any, otherwise the node's
// string must match it ignoring case.
bool matches(const HidrawNode& node, const cordlet::HidAttributes& attributes,
             unsigned short vendorId, unsigned short productId,
             const std::string& manufacturer, const std::string& product)
{
    if (attributes.vendorId != vendorId || attributes.productId != productId)
        return false;
    if (!manufacturer.empty() && !cordlet::equalIgnoringCase(node.manufacturer(), manufacturer))
        return false;
    return product.empty() || cordlet::equalIgnoringCase(node.product(), product);
}

} // namespace

CHID::CHID() = default;

CHID::~CHID()
{
    if (IsOpen())
        Close();
}

// Takes over an already open descriptor and keeps the current overlapped mode; open_ is left as it
// was.
int CHID::Attach(int descriptor)
{
    if (descriptor < 0)
        return 0;
    SetNode(HidrawNode::adopt(descriptor), overlapped_);
    return 1;
}

void CHID::Detach()
{
    SetNode(nullptr, overlapped_);
}

int CHID::IsOpen() const
{
    return open_;
}

void CHID::Close()
{
    SetNode(nullptr, overlapped_);
    open_ = 0;
}

int CHID::Open(const std::string& path, int overlapped)
{
    // The result is stored even when it is null, which cancels any previous node; caps are
    // refreshed only on success.
    std::shared_ptr<HidrawNode> node = HidrawNode::open(path);
    const bool opened = node != nullptr;
    SetNode(std::move(node), overlapped);
    if (!opened) {
        open_ = 0;
        return 0;
    }
    open_ = 1;
    GetCaps();
    return 1;
}

int CHID::Open(unsigned short vendorId, unsigned short productId, int overlapped)
{
    Close();
    // Returns 0 at the first node that fails to open or to report attributes, without trying the
    // nodes after it; after the Close above, nothing is then open.
    for (const auto& path : HidrawSysfs::fromEnvironment().nodePaths()) {
        auto node = HidrawNode::open(path);
        if (!node)
            return 0;
        const auto attributes = node->attributes();
        if (!attributes)
            return 0;
        if (attributes->vendorId == vendorId && attributes->productId == productId) {
            SetNode(std::move(node), overlapped);
            open_ = 1;
            GetCaps();
            return 1;
        }
    }
    return 0;
}

// Returns the report length when input and output lengths agree and 0 when they differ; -1 when no
// node matches, the match cannot be opened, or a device was already open, which is then closed; 0
// also when a node's attributes cannot be read.
int CHID::SelectDeviceOpen(int overlapped, unsigned short vendorId, unsigned short productId,
                           const std::string& manufacturer, const std::string& product)
{
    std::vector<std::string> paths;
    EnumaterAllHidDevice(paths);
    for (const auto& path : paths) {
        auto probe = HidrawNode::open(path);
        if (!probe)
            continue;
        const auto attributes = probe->attributes();
        if (!attributes)
            return 0;
        if (!matches(*probe, *attributes, vendorId, productId, manufacturer, product))
            continue;
        // The probe is released before Open opens the same path again.
        probe.reset();
        if (IsOpen()) {
            Close();
            return -1;
        }
        if (!Open(path, overlapped))
            return -1;
        return caps_.InputReportByteLength == caps_.OutputReportByteLength
                   ? caps_.InputReportByteLength
                   : 0;
    }
    SetNode(nullptr, overlapped_);
    return -1;
}

int CHID::Read(void* buffer, unsigned long length, unsigned long& transferred)
{
    return Read(buffer, length, transferred, WaitLimitMs());
}

int CHID::Read(void* buffer, unsigned long length, unsigned long& transferred, int timeoutMs)
{
    transferred = 0;
    const auto node = Node();
    const int limit = WaitLimitMs();
    // Waits the smaller of the caller's timeout and the limit, a negative caller timeout counting
    // as none: with a limit of 2000, 500 waits 500 ms while 5000 or -1 wait 2000; without a limit
    // the caller's value is used as is.
    const int waitMs = limit == NoLimit || (timeoutMs >= 0 && timeoutMs < limit) ? timeoutMs : limit;
    std::vector<std::uint8_t> report;
    if (!node || !buffer || !node->readReport(report, length, waitMs))
        return 0;
    // A report longer than the buffer is cut to length bytes.
    transferred = std::min<unsigned long>(length, report.size());
    std::memcpy(buffer, report.data(), transferred);
    return 1;
}

int CHID::Write(const void* buffer, unsigned long length, unsigned long& transferred)
{
    transferred = 0;
    const auto node = Node();
    if (!node || !buffer || length == 0
        || !node->writeReport(static_cast<const std::uint8_t*>(buffer), length, WaitLimitMs()))
        return 0;
    transferred = length;
    return 1;
}

int CHID::DeviceRead(unsigned int, void* buffer, unsigned long length)
{
    const auto node = Node();
    std::vector<std::uint8_t> report;
    // Asks for one byte more than length and drops the first byte; a short report is zero-padded
    // so length bytes are always copied. It waits without limit.
    if (!node || !buffer || !node->readReport(report, length + 1, NoLimit))
        return 0;
    report.resize(length + 1, 0);
    std::memcpy(buffer, report.data() + 1, length);
    return 1;
}

int CHID::DeviceWrite(unsigned int reportId, const void* data, unsigned long length)
{
    const auto node = Node();
    if (!node || (!data && length > 0))
        return 0;
    // The low byte of reportId goes first, then the data, so a length of 3 writes 4 bytes.
    std::vector<std::uint8_t> report(length + 1);
    report[0] = std::uint8_t(reportId & 0xFF);
    if (length > 0)
        std::memcpy(report.data() + 1, data, length);
    return node->writeReport(report.data(), report.size(), NoLimit) ? 1 : 0;
}

void CHID::GetCaps()
{
    const auto node = Node();
    if (!IsOpen() || !node)
        return;
    // caps_ is reset first, so a node with no layout leaves both lengths at their defaults.
    caps_ = HidCaps{};
    if (const auto& layout = node->layout()) {
        caps_.InputReportByteLength = static_cast<unsigned short>(layout->inputReportLength());
        caps_.OutputReportByteLength = static_cast<unsigned short>(layout->outputReportLength());
    }
}

const HidCaps& CHID::Caps() const
{
    return caps_;
}

std::string CHID::GetProductString()
{
    const auto node = Node();
    return node ? node->product() : std::string();
}

std::string CHID::GetManufacturerString()
{
    const auto node = Node();
    return node ? node->manufacturer() : std::string();
}

std::shared_ptr<HidrawNode> CHID::Node() const
{
    std::lock_guard<std::mutex> lock(nodeMutex_);
    return node_;
}

// Replaces the node; the one held before is cancelled and closes when the
// last read or write on it returns.
void CHID::SetNode(std::shared_ptr<HidrawNode> node, int overlapped)
{
    overlapped_ = overlapped;
    // The timeout is read from the environment again on each node change, so a changed variable
    // applies from the next open or close.
    timeoutMs_ = timeoutFromEnvironment();
    std::shared_ptr<HidrawNode> previous;
    {
        std::lock_guard<std::mutex> lock(nodeMutex_);
        // The swap happens under the lock and the cancel after it is released, so a caller of
        // Node() does not wait for the cancel.
        previous = std::exchange(node_, std::move(node));
    }
    if (previous)
        previous->cancel();
}

int CHID::ReadTimeoutMs()
{
    return timeoutFromEnvironment();
}

int CHID::WaitLimitMs() const
{
    // Only overlapped handles use the timeout; the others wait without limit.
    return overlapped_ ? timeoutMs_.load() : NoLimit;
}

// The list is cleared first and then holds only the nodes that open and report attributes.
void EnumaterAllHidDevice(std::vector<std::string>& paths)
{
    paths.clear();
    for (const auto& path : HidrawSysfs::fromEnvironment().nodePaths()) {
        const auto node = HidrawNode::open(path);
        if (node && node->attributes())
            paths.push_back(path);
    }
}
