#pragma once

// HID transport: finds a HID device by vendor and product id, opens it and
// moves whole reports.
//
// One thread may read while another writes; Close() from another thread ends
// a read or write under way with failure.
//
// Report framing: every report handed to or returned by CHID starts with its
// report id byte (0 for a device that does not number its reports), and the
// report lengths count that byte: a device with 64-byte reports has length 65.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#define CORDLET_EXPORT __attribute__((visibility("default")))

namespace cordlet {
class HidrawNode;
}

// Report lengths of the open device, id byte included; 0 when unknown.
struct HidCaps {
    unsigned short InputReportByteLength = 0;
    unsigned short OutputReportByteLength = 0;
};

class CORDLET_EXPORT CHID {
public:
    CHID();
    virtual ~CHID();
    CHID(const CHID&) = delete;
    CHID& operator=(const CHID&) = delete;

    // Takes ownership of an open device descriptor, closing the one held
    // before; refuses a negative one. The open flag is left as it was, and the
    // descriptor is read like that of an overlapped object.
    int Attach(int descriptor);
    // Closes the held descriptor; the open flag is left as it was.
    void Detach();

    int IsOpen() const;
    void Close();

    // Opens the device node at path, closing any device held before.
    // A non-overlapped object reads without time-out.
    int Open(const std::string& path, int overlapped);
    // Opens the first listed device with these ids; stops at the first node
    // that cannot be opened.
    int Open(unsigned short vendorId, unsigned short productId, int overlapped);
    // Finds and opens a device by ids and, when given, by its manufacturer
    // and product strings (compared without regard to case). Returns the
    // input report length; 0 when a matching device's input and output
    // lengths differ (it then stays open) or its attributes cannot be read;
    // -1 when no device is present, none matches, the object was already
    // open (it is then closed) or the matching device cannot be opened. A
    // device whose report descriptor is refused (malformed, or reports past
    // a few kilobytes) cannot be opened and counts as absent.
    int SelectDeviceOpen(int overlapped, unsigned short vendorId, unsigned short productId,
                         const std::string& manufacturer, const std::string& product);

    // Reads one input report into buffer (at most length bytes, id byte
    // first); a report the device sent short is padded with zeros to the
    // report length. An overlapped object waits at most the read time-out
    // (2000 ms, or CORDLET_READ_TIMEOUT_MS read when the device is opened).
    int Read(void* buffer, unsigned long length, unsigned long& transferred);
    // The same, waiting at most timeoutMs for the report (an overlapped
    // object never longer than its read time-out).
    int Read(void* buffer, unsigned long length, unsigned long& transferred, int timeoutMs);
    // The read time-out an overlapped object takes when it opens a device.
    static int ReadTimeoutMs();
    // Writes one output report of length bytes, id byte first.
    int Write(const void* buffer, unsigned long length, unsigned long& transferred);

    // Blocking read of one report; its length payload bytes, without the id
    // byte, land in buffer. reportId is not used.
    int DeviceRead(unsigned int reportId, void* buffer, unsigned long length);
    // Blocking write of the report id's low byte followed by length data bytes.
    int DeviceWrite(unsigned int reportId, const void* data, unsigned long length);

    // Reads the report lengths of the open device into Caps().
    void GetCaps();
    const HidCaps& Caps() const;

    // The device's strings; empty when there is none or no device.
    std::string GetProductString();
    std::string GetManufacturerString();

private:
    std::shared_ptr<cordlet::HidrawNode> Node() const;
    void SetNode(std::shared_ptr<cordlet::HidrawNode> node, int overlapped);
    int WaitLimitMs() const;

    HidCaps caps_;
    std::atomic<int> open_{0};
    // Reads and writes hold the node they started on, so a Close() from
    // another thread cancels them instead of pulling the node away.
    mutable std::mutex nodeMutex_;
    std::shared_ptr<cordlet::HidrawNode> node_;
    std::atomic<int> overlapped_{1};
    std::atomic<int> timeoutMs_{2000};
};

// Replaces paths with the device nodes of the present HID devices that can be
// opened and whose attributes can be read, in node order.
CORDLET_EXPORT void EnumaterAllHidDevice(std::vector<std::string>& paths);
