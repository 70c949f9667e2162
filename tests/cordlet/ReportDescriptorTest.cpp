#include "ReportDescriptor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using cordlet::ReportLayout;

namespace {

struct DescriptorCase {
    std::string name;
    std::vector<std::uint8_t> bytes;
    bool numbered;
    std::size_t inputLength;
    std::size_t outputLength;
};

std::ostream& operator<<(std::ostream& out, const DescriptorCase& c)
{
    return out << c.name;
}

// A vendor-defined device with 64-byte reports each way.
const std::vector<std::uint8_t> Vendor64 = {
    0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08,
    0x95, 0x40, 0x09, 0x01, 0x81, 0x02, 0x95, 0x40, 0x09, 0x01, 0x91, 0x02, 0xC0};

// Vendor-defined, 64 bytes in and 32 bytes out.
const std::vector<std::uint8_t> Vendor64In32Out = {
    0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x15, 0x00, 0x26, 0xFF, 0x00, 0x75, 0x08,
    0x95, 0x40, 0x09, 0x01, 0x81, 0x02, 0x95, 0x20, 0x09, 0x01, 0x91, 0x02, 0xC0};

// Boot keyboard: modifier bits, a reserved byte and six key codes in; five
// LED bits and three padding bits out.
const std::vector<std::uint8_t> BootKeyboard = {
    0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7, 0x15, 0x00,
    0x25, 0x01, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0x95, 0x01, 0x75, 0x08, 0x81, 0x01,
    0x95, 0x05, 0x75, 0x01, 0x05, 0x08, 0x19, 0x01, 0x29, 0x05, 0x91, 0x02, 0x95, 0x01,
    0x75, 0x03, 0x91, 0x01, 0x95, 0x06, 0x75, 0x08, 0x15, 0x00, 0x25, 0x65, 0x05, 0x07,
    0x19, 0x00, 0x29, 0x65, 0x81, 0x00, 0xC0};

// Numbered reports: a mouse (id 1, 4 bytes), a consumer control (id 2,
// 2 bytes) and a vendor output report (id 3, 7 bytes).
const std::vector<std::uint8_t> Composite = {
    // mouse
    0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x85, 0x01, 0x09, 0x01, 0xA1, 0x00, 0x05, 0x09,
    0x19, 0x01, 0x29, 0x03, 0x15, 0x00, 0x25, 0x01, 0x95, 0x03, 0x75, 0x01, 0x81, 0x02,
    0x95, 0x01, 0x75, 0x05, 0x81, 0x03, 0x05, 0x01, 0x09, 0x30, 0x09, 0x31, 0x09, 0x38,
    0x15, 0x81, 0x25, 0x7F, 0x75, 0x08, 0x95, 0x03, 0x81, 0x06, 0xC0, 0xC0,
    // consumer control
    0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x02, 0x19, 0x00, 0x2A, 0x3C, 0x02, 0x15,
    0x00, 0x26, 0x3C, 0x02, 0x95, 0x01, 0x75, 0x10, 0x81, 0x00, 0xC0,
    // vendor output
    0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x03, 0x75, 0x08, 0x95, 0x07, 0x09,
    0x01, 0x91, 0x02, 0xC0};

// Push and pop of the global state, a four-byte item and a long item.
const std::vector<std::uint8_t> PushPopLong = {
    0x75, 0x08, 0x95, 0x04,             // 4 x 8 bits
    0xA4,                               // push
    0x75, 0x10, 0x95, 0x02, 0x81, 0x02, // 2 x 16 bits in
    0xB4,                               // pop: back to 4 x 8 bits
    0x27, 0xFF, 0xFF, 0x00, 0x00,       // logical maximum, four data bytes
    0xFE, 0x02, 0x10, 0xAA, 0xBB,       // long item
    0x81, 0x02};                        // 4 x 8 bits in

class ParsesDescriptor : public testing::TestWithParam<DescriptorCase> {};

TEST_P(ParsesDescriptor, ReportLengthsCountTheIdByte)
{
    const auto& c = GetParam();
    const auto layout = ReportLayout::parse(c.bytes);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->numbered(), c.numbered);
    EXPECT_EQ(layout->inputReportLength(), c.inputLength);
    EXPECT_EQ(layout->outputReportLength(), c.outputLength);
}

INSTANTIATE_TEST_SUITE_P(
    Descriptors, ParsesDescriptor,
    testing::Values(DescriptorCase{"vendor64", Vendor64, false, 65, 65},
                    DescriptorCase{"vendor64in32out", Vendor64In32Out, false, 65, 33},
                    DescriptorCase{"bootKeyboard", BootKeyboard, false, 9, 2},
                    DescriptorCase{"composite", Composite, true, 5, 8},
                    DescriptorCase{"pushPopLong", PushPopLong, false, 9, 0},
                    DescriptorCase{"empty", {}, false, 0, 0}),
    [](const auto& info) { return info.param.name; });

TEST(ReportLayout, NumberedReportsKeepTheirOwnLengths)
{
    const auto layout = ReportLayout::parse(Composite);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->inputBytes(1), 4u);
    EXPECT_EQ(layout->inputBytes(2), 2u);
    EXPECT_EQ(layout->inputBytes(3), 0u);
}

TEST(ReportLayout, RejectsMalformedDescriptors)
{
    const std::vector<std::vector<std::uint8_t>> malformed = {
        {0x75},                   // item data missing
        {0x75, 0x08, 0x27, 0xFF}, // four-byte item cut short
        {0xB4},                   // pop without push
        {0xFE, 0x05, 0x10, 0x01}, // long item runs past the end
        {0xFE},                   // long item header cut short
    };
    for (const auto& bytes : malformed)
        EXPECT_FALSE(ReportLayout::parse(bytes)) << "descriptor of " << bytes.size() << " bytes";
}

// 8-bit fields: report size 8, then a two-byte report count.
std::vector<std::uint8_t> bytesOf(std::uint16_t count, std::uint8_t mainItem)
{
    return {0x75, 0x08, 0x96, std::uint8_t(count & 0xFF), std::uint8_t(count >> 8), mainItem, 0x02};
}

std::vector<std::uint8_t> joined(std::initializer_list<std::vector<std::uint8_t>> parts)
{
    std::vector<std::uint8_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

constexpr std::uint8_t In = 0x81;
constexpr std::uint8_t Out = 0x91;

TEST(ReportLayout, RefusesReportsPastFourKilobytes)
{
    const std::vector<std::uint8_t> largest = {0x77, 0xFF, 0xFF, 0xFF, 0xFF, // report size 2^32 - 1 bits
                                               0x97, 0xFF, 0xFF, 0xFF, 0xFF}; // report count 2^32 - 1
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } refused[] = {
        {"largest size and count in", joined({largest, {In, 0x02}})},
        {"largest size and count out", joined({largest, {Out, 0x02}})},
        {"largest twice, wrapping the count", joined({largest, {In, 0x02, In, 0x02}})},
        {"64 KiB in", bytesOf(0xFFFF, In)},
        {"4097 bytes in", bytesOf(4097, In)},
        {"4097 bytes out", bytesOf(4097, Out)},
        {"4096 bits and one", {0x75, 0x01, 0x96, 0x01, 0x80, In, 0x02}},
        {"three items adding up", joined({bytesOf(2048, In), bytesOf(2048, In), bytesOf(1, In)})},
        {"numbered report", joined({{0x85, 0x02}, bytesOf(4097, In)})},
    };
    for (const auto& c : refused)
        EXPECT_FALSE(ReportLayout::parse(c.bytes)) << c.what;

    const auto largestAccepted =
        ReportLayout::parse(joined({bytesOf(4096, Out), bytesOf(2048, In), bytesOf(2048, In),
                                    {0x85, 0x02}, bytesOf(4096, In)}));
    ASSERT_TRUE(largestAccepted);
    EXPECT_EQ(largestAccepted->inputReportLength(), 4097u);
    EXPECT_EQ(largestAccepted->outputReportLength(), 4097u);
}

} // namespace
