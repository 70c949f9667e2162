// The seam under the device link: moves byte packets to and from the device.
#pragma once

#include <atomic>

class DeviceTransport {
public:
    virtual ~DeviceTransport() = default;

    virtual int IsConnected() const { return connected.load(); }
    virtual int Connect() = 0;
    virtual void Close() = 0;
    // 1 when the whole packet was written.
    virtual int Write(const unsigned char* data, unsigned int length) = 0;
    // 1 when the whole packet was read within the read time-out.
    virtual int Read(unsigned char* buffer, unsigned int length) = 0;
    // As Read, but waits at most waitMs for the packet to begin: -1 when
    // nothing came in that time. A transport that cannot wait less reads as
    // Read does.
    virtual int ReadWithin(unsigned char* buffer, unsigned int length, int waitMs)
    {
        (void)waitMs;
        return Read(buffer, length);
    }

protected:
    int reserved = 0;
    std::atomic<int> connected{0};
};
