/*
 * Walks a HID report descriptor item by item, keeping the global state that Push and Pop save and
 * restore, and adds each Input or Output item's size times count to the bit total of the current
 * report id. The totals, rounded up to bytes, give each input report's size and the longest report
 * of each direction.
 */
#include "ReportDescriptor.h"

#include <algorithm>

namespace cordlet {

namespace {

enum ItemType { Main = 0, Global = 1 };
enum MainTag { Input = 0x8, Output = 0x9 };
enum GlobalTag { ReportSize = 0x7, ReportId = 0x8, ReportCount = 0x9, Push = 0xA, Pop = 0xB };
constexpr std::uint8_t LongItemPrefix = 0xFE;
constexpr std::uint64_t MaxReportBits = std::uint64_t(ReportLayout::MaxReportBytes) * 8;

struct GlobalState {
    std::uint32_t reportSize = 0;
    std::uint32_t reportCount = 0;
    std::uint8_t reportId = 0;
};

std::size_t bytesOf(const std::map<std::uint8_t, std::size_t>& bits, std::uint8_t reportId)
{
    const auto it = bits.find(reportId);
    // Rounds up to whole bytes: 13 bits give 2.
    return it == bits.end() ? 0 : (it->second + 7) / 8;
}

std::size_t longestReport(const std::map<std::uint8_t, std::size_t>& bits)
{
    std::size_t longest = 0;
    for (const auto& [id, count] : bits)
        longest = std::max(longest, bytesOf(bits, id));
    // One byte is added for the id: input reports of 64 and 8 bytes give 65.
    return longest == 0 ? 0 : longest + 1;
}

} // namespace

std::optional<ReportLayout> ReportLayout::parse(const std::vector<std::uint8_t>& descriptor)
{
    ReportLayout layout;
    GlobalState state;
    std::vector<GlobalState> stack;

    std::size_t pos = 0;
    while (pos < descriptor.size()) {
        const std::uint8_t prefix = descriptor[pos];
        if (prefix == LongItemPrefix) {
            if (pos + 1 >= descriptor.size())
                return std::nullopt;
            // A long item is its prefix, a data-size byte and a tag byte, then the data; it is
            // skipped unread.
            pos += 3 + descriptor[pos + 1];
            if (pos > descriptor.size())
                return std::nullopt;
            continue;
        }
        const std::size_t sizeCode = prefix & 0x3;
        // Size code 3 means four data bytes, not three; the data are little-endian.
        const std::size_t size = sizeCode == 3 ? 4 : sizeCode;
        if (pos + 1 + size > descriptor.size())
            return std::nullopt;
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < size; ++i)
            value |= std::uint32_t(descriptor[pos + 1 + i]) << (8 * i);
        pos += 1 + size;

        const int type = (prefix >> 2) & 0x3;
        // Bits 2-3 give the type and bits 4-7 the tag: 0x75 is Global Report Size, 0x95 Global
        // Report Count and 0x81 Main Input, so 75 08 95 40 81 02 adds 512 bits to report 0, an
        // input length of 65.
        const int tag = prefix >> 4;
        // Only Input and Output count; Feature, Collection and all Local items pass through
        // unused.
        if (type == Main && (tag == Input || tag == Output)) {
            const std::uint64_t bits = std::uint64_t(state.reportSize) * state.reportCount;
            std::size_t& reportBits = (tag == Input ? layout.inputBits_ : layout.outputBits_)[state.reportId];
            // reportBits never exceeds MaxReportBits, so the subtraction cannot wrap, and a
            // product of two 32-bit values fits in 64 bits.
            if (bits > MaxReportBits - reportBits)
                return std::nullopt;
            reportBits += std::size_t(bits);
        } else if (type == Global) {
            switch (tag) {
            case ReportSize: state.reportSize = value; break;
            case ReportCount: state.reportCount = value; break;
            case ReportId:
                // Only the low byte of the id value is kept, and one Report ID item marks the
                // whole descriptor as numbered.
                state.reportId = std::uint8_t(value);
                layout.numbered_ = true;
                break;
            case Push: stack.push_back(state); break;
            case Pop:
                // A Pop without a matching Push refuses the whole descriptor.
                if (stack.empty())
                    return std::nullopt;
                state = stack.back();
                stack.pop_back();
                break;
            default: break;
            }
        }
    }
    return layout;
}

std::size_t ReportLayout::inputBytes(std::uint8_t reportId) const
{
    return bytesOf(inputBits_, reportId);
}

std::size_t ReportLayout::inputReportLength() const
{
    return longestReport(inputBits_);
}

std::size_t ReportLayout::outputReportLength() const
{
    return longestReport(outputBits_);
}

} // namespace cordlet
