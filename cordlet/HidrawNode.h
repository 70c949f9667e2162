#pragma once

#include "HidrawSysfs.h"
#include "ReportDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cordlet {

// Opens a node read-write and non-blocking: the hidraw character device, or
// the Unix packet socket of a device served from user space. -1 on failure.
int openNodeDescriptor(const std::string& path);

// An open hidraw node. Reports cross it in the framing used above this layer:
// id byte first, 0 for a device without numbered reports.
class HidrawNode {
public:
    // Opens the node read-write; nullptr when it cannot be opened or its
    // report descriptor is refused (malformed, or declaring reports longer
    // than ReportLayout::MaxReportBytes): such a device is not talked to.
    static std::unique_ptr<HidrawNode> open(const std::string& path);
    // Takes over an open descriptor; its node is found through /proc. A
    // refused report descriptor leaves the layout unknown.
    static std::unique_ptr<HidrawNode> adopt(int descriptor);

    ~HidrawNode();
    HidrawNode(const HidrawNode&) = delete;
    HidrawNode& operator=(const HidrawNode&) = delete;

    std::optional<HidAttributes> attributes() const;
    // The report sizes, when the node's report descriptor could be read.
    const std::optional<ReportLayout>& layout() const { return layout_; }
    std::string manufacturer() const;
    std::string product() const;

    // Reads one input report with one read of the node; a short report is
    // padded with zeros to its length. lengthHint is the report length, id
    // byte included, to expect when the descriptor is unknown. A negative
    // timeout waits without limit.
    bool readReport(std::vector<std::uint8_t>& report, std::size_t lengthHint, int timeoutMs);
    // Writes one output report, id byte first (the kernel strips an id of 0).
    bool writeReport(const std::uint8_t* data, std::size_t length, int timeoutMs);
    // Ends the waits of reads and writes under way in other threads, and
    // fails those to come.
    void cancel();

private:
    HidrawNode(int descriptor, std::string nodeName);

    int fd_;
    int cancelFd_;
    std::string nodeName_;
    HidrawSysfs sysfs_;
    std::optional<ReportLayout> layout_;
    bool descriptorRefused_ = false;
};

} // namespace cordlet
