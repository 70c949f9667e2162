#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cordlet {

struct HidAttributes {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
};

// What the kernel tells about the hidraw nodes: which are present and which
// device each one is. The class folder comes from CORDLET_SYSFS_DIR (default
// /sys/class/hidraw), the node folder from CORDLET_DEV_DIR (default /dev).
class HidrawSysfs {
public:
    static HidrawSysfs fromEnvironment();

    // The node paths of the present hidraw devices, in node-number order;
    // empty when the class folder cannot be read.
    std::vector<std::string> nodePaths() const;

    // Lookups by node name ("hidraw3").
    std::optional<HidAttributes> attributes(const std::string& nodeName) const;
    std::optional<std::vector<std::uint8_t>> reportDescriptor(const std::string& nodeName) const;
    // The USB device's strings; empty when the device has none.
    std::string manufacturer(const std::string& nodeName) const;
    std::string product(const std::string& nodeName) const;

private:
    HidrawSysfs(std::string classDir, std::string devDir);
    std::string deviceFile(const std::string& nodeName, const std::string& file) const;
    std::string usbString(const std::string& nodeName, const std::string& file) const;

    std::string classDir_;
    std::string devDir_;
};

} // namespace cordlet
