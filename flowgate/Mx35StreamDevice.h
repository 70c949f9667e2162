// The two models that also stream a real-time test and keep a curve with
// every stored record: the curve download, the start and stop of a run and
// the framing of the stream of samples and results.
#pragma once

#include "Mx35Device.h"

// One sample of a stream or curve packet: a high-bits byte and seven bytes
// holding a 24-bit time (0.1 ms), a signed 16-bit flow (mL/s) and a signed
// 16-bit volume (mL).
CURVE_POINT DecodeMx35Sample(const unsigned char* group);

class Mx35StreamDevice : public Mx35Device {
public:
    int RealGatherCmd(int start, int mode) override;
    int PacketLength(const unsigned char* packet, int available) const override;
    int DownloadCurve(DEVICE_PATIENT* patient, DEVICE_TEST* test) override;
    int ParseStream(const unsigned char* data, int length) override;
    int HandlePacket(const unsigned char* packet, int length) override;
    int Ack(int sequence) override;
    int SetWaitDataCmd(int a, int b) override;
    void ClearStream() override;

protected:
    using Mx35Device::Mx35Device;

    // A curve packet: code, record number and count pairs, the curve's
    // bytes, checksum.
    static constexpr int kCurveHeader = 5;
    static int CurveBytes(int packetLength) { return packetLength - kCurveHeader - 1; }
    // Bytes of a curve whose packet gives this count.
    virtual int CurveBytesForCount(int count) const = 0;

    int DeliverRecord(DEVICE_PATIENT* patient, DEVICE_TEST* test) override;

private:
    void BeginPacket(unsigned char code);
    void AppendByte(unsigned char byte);
    void HandleSample(const unsigned char* packet);
    void HandleResult(const unsigned char* packet, int length);

    // The packet being collected from the stream; fill 0 when none.
    unsigned char packet[Framing::kChunkLength] = {};
    int fill = 0;
    int expectedLength = 0; // 0 while it depends on bytes still to come
    // The sample number expected next; a gap drops samples until it comes.
    int expectedSequence = 0;
    bool gap = false;
    // Time and volume of the last sample passed on.
    float previousTime = 0.0f;
    float previousVolume = 0.0f;
};
