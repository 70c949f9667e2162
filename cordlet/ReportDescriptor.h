#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace cordlet {

// The report sizes declared by a HID report descriptor.
class ReportLayout {
public:
    // The longest report accepted, id byte excluded. A full-speed device
    // sends at most 64 bytes; one declaring more than this is not a device
    // to talk to.
    static constexpr std::size_t MaxReportBytes = 4096;

    // Reads the descriptor's short items; nullopt when an item runs past the
    // end or a report is longer than MaxReportBytes.
    static std::optional<ReportLayout> parse(const std::vector<std::uint8_t>& descriptor);

    // True when the reports carry a report id byte of their own.
    bool numbered() const { return numbered_; }

    // Bytes of the input report with this id, id byte excluded; 0 when the
    // descriptor declares no such report.
    std::size_t inputBytes(std::uint8_t reportId) const;

    // The longest input or output report plus one for the id byte, the way
    // the report lengths are counted everywhere above this layer; 0 when the
    // descriptor declares no report of that direction.
    std::size_t inputReportLength() const;
    std::size_t outputReportLength() const;

private:
    bool numbered_ = false;
    std::map<std::uint8_t, std::size_t> inputBits_;
    std::map<std::uint8_t, std::size_t> outputBits_;
};

} // namespace cordlet
