/*
 * Answers questions about hidraw nodes by reading plain files: it lists the class folder's hidrawN
 * entries as device paths ordered by number, and for one node name reads the device folder's
 * uevent for the ids, its report_descriptor bytes, and the USB strings two folders above it. Every
 * per-node lookup builds its path through deviceFile, and a file that cannot be read becomes
 * nullopt or an empty string.
 */
#include "HidrawSysfs.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace cordlet {

namespace {

constexpr char NodePrefix[] = "hidraw";

// A variable that is unset and one set to the empty string both give the fallback.
std::string environmentOr(const char* name, const char* fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

// The number of a node name "hidrawN", or nullopt for any other name,
// a number too large for one among them.
std::optional<unsigned long> nodeNumber(const std::string& name)
{
    const std::string prefix = NodePrefix;
    // Bare "hidraw" is refused by the size test, so at least one character must follow the prefix.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    const char* const end = name.data() + name.size();
    unsigned long number = 0;
    const auto [last, error] = std::from_chars(name.data() + prefix.size(), end, number);
    // from_chars fails on a non-digit first character or a value past unsigned long, and last !=
    // end catches trailing text: "hidraw12" gives 12, while "hidraw1a" and "hidrawx" give nullopt.
    if (error != std::errc() || last != end)
        return std::nullopt;
    return number;
}

std::optional<std::string> readText(const std::string& path)
{
    // The whole file goes into one string, NUL bytes included, so the same reader serves the
    // binary report descriptor.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// HID_ID=bus:vendor:product, each field in hex.
std::optional<HidAttributes> parseHidId(const std::string& value)
{
    const auto first = value.find(':');
    // With no first colon the search starts at npos and finds nothing, so the single test below
    // covers both colons.
    const auto second = value.find(':', first == std::string::npos ? first : first + 1);
    if (first == std::string::npos || second == std::string::npos)
        return std::nullopt;
    try {
        // stoul throws on an empty or out-of-range field, caught below, and used must span the
        // whole field. For "0003:00001234:00005678" the ids are 0x1234 and 0x5678; the bus field
        // is not checked, and wider values keep only their low 16 bits.
        std::size_t used = 0;
        const std::string product = value.substr(second + 1);
        const unsigned long productId = std::stoul(product, &used, 16);
        if (used != product.size())
            return std::nullopt;
        const std::string vendor = value.substr(first + 1, second - first - 1);
        const unsigned long vendorId = std::stoul(vendor, &used, 16);
        if (used != vendor.size())
            return std::nullopt;
        return HidAttributes{std::uint16_t(vendorId & 0xFFFF), std::uint16_t(productId & 0xFFFF)};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace

HidrawSysfs HidrawSysfs::fromEnvironment()
{
    return HidrawSysfs(environmentOr("CORDLET_SYSFS_DIR", "/sys/class/hidraw"),
                       environmentOr("CORDLET_DEV_DIR", "/dev"));
}

HidrawSysfs::HidrawSysfs(std::string classDir, std::string devDir)
    : classDir_(std::move(classDir)), devDir_(std::move(devDir))
{
}

std::vector<std::string> HidrawSysfs::nodePaths() const
{
    std::vector<std::pair<unsigned long, std::string>> nodes;
    std::error_code error;
    // A folder that cannot be opened sets error and yields nothing; an error while advancing ends
    // the walk but keeps the nodes found so far.
    for (fs::directory_iterator it(classDir_, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (const auto number = nodeNumber(name))
            nodes.emplace_back(*number, (fs::path(devDir_) / name).string());
    }
    // Sorting by number rather than by name puts hidraw10 after hidraw2.
    std::sort(nodes.begin(), nodes.end());
    std::vector<std::string> paths;
    for (auto& node : nodes)
        paths.push_back(std::move(node.second));
    return paths;
}

std::optional<HidAttributes> HidrawSysfs::attributes(const std::string& nodeName) const
{
    const auto uevent = readText(deviceFile(nodeName, "uevent"));
    if (!uevent)
        return std::nullopt;
    std::istringstream lines(*uevent);
    const std::string key = "HID_ID=";
    for (std::string line; std::getline(lines, line);) {
        // The first HID_ID line decides; a malformed one gives nullopt without looking at later
        // lines.
        if (line.compare(0, key.size(), key) == 0)
            return parseHidId(line.substr(key.size()));
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> HidrawSysfs::reportDescriptor(const std::string& nodeName) const
{
    const auto bytes = readText(deviceFile(nodeName, "report_descriptor"));
    if (!bytes)
        return std::nullopt;
    return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

std::string HidrawSysfs::manufacturer(const std::string& nodeName) const
{
    return usbString(nodeName, "manufacturer");
}

std::string HidrawSysfs::product(const std::string& nodeName) const
{
    return usbString(nodeName, "product");
}

std::string HidrawSysfs::deviceFile(const std::string& nodeName, const std::string& file) const
{
    // A name other than hidrawN gives an empty path, which usbString tests for and which the other
    // lookups fail to open.
    if (!nodeNumber(nodeName))
        return {};
    return (fs::path(classDir_) / nodeName / "device" / file).string();
}

// The HID device's parent is the USB interface, whose parent is the USB
// device that holds the strings.
std::string HidrawSysfs::usbString(const std::string& nodeName, const std::string& file) const
{
    const std::string path = deviceFile(nodeName, "../../" + file);
    auto text = path.empty() ? std::nullopt : readText(path);
    if (!text)
        return {};
    // Trailing newlines and NUL bytes are dropped so the text compares equal to the bare string.
    while (!text->empty() && (text->back() == '\n' || text->back() == '\0'))
        text->pop_back();
    return *text;
}

} // namespace cordlet
