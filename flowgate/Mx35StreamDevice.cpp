#include "Mx35StreamDevice.h"

#include <algorithm>
#include <cmath>
#include <vector>

using Framing::kChunkLength;

namespace {

constexpr unsigned char kRealGatherRequest = 0xA0;
constexpr unsigned char kRealGatherAnswer = 0xD0;
constexpr unsigned char kCurveRequest = 0x92;
constexpr unsigned char kCurveAnswer = 0xE2;

// Stream packets.
constexpr unsigned char kStopped = 0xD0;
constexpr unsigned char kSample = 0xD1;
constexpr unsigned char kResult = 0xD2;
constexpr unsigned char kEndOfTest = 0xD3;

// Bytes, code included, that decide the length of a packet.
int LengthLookahead(unsigned char code)
{
    if (code == kResult)
        return 2;
    return code == Mx35Device::kRecordAnswer ? 3 : 1;
}

} // namespace

CURVE_POINT DecodeMx35Sample(const unsigned char* group)
{
    unsigned char d[7];
    Framing::UnpackHighBits(group, 7, d);
    CURVE_POINT point;
    point.time = static_cast<float>(Framing::Le24(d) * 0.0001);
    point.flow = static_cast<float>(Framing::SignedLe16(d + 3) * 0.001);
    point.volume = static_cast<float>(Framing::SignedLe16(d + 5) * 0.001);
    return point;
}

int Mx35StreamDevice::PacketLength(const unsigned char* packet, int available) const
{
    if (packet[0] != kResult)
        return Mx35Device::PacketLength(packet, available);
    if (available < 2)
        return 0;
    switch (packet[1]) {
    case DEVICE_KIND_FVC:
        return 63;
    case DEVICE_KIND_VC:
        return 35;
    case DEVICE_KIND_MVV:
    case DEVICE_KIND_MV:
        return 11;
    default:
        return 0;
    }
}

int Mx35StreamDevice::RealGatherCmd(int start, int mode)
{
    if (!Transport())
        return 0;
    unsigned char request[kChunkLength] = {kRealGatherRequest,
                                           static_cast<unsigned char>(start ? 0 : 1),
                                           static_cast<unsigned char>(mode)};
    if (!start)
        return SendRequest(request);
    expectedSequence = 0;
    return Exchange(request, kRealGatherAnswer) && request[1] == 0;
}

int Mx35StreamDevice::Ack(int sequence) { return AckCommand(sequence); }

int Mx35StreamDevice::SetWaitDataCmd(int a, int b) { return WaitDataCommand(a, b); }

int Mx35StreamDevice::DeliverRecord(DEVICE_PATIENT* patient, DEVICE_TEST* test)
{
    return DownloadCurve(patient, test);
}

int Mx35StreamDevice::DownloadCurve(DEVICE_PATIENT* patient, DEVICE_TEST* test)
{
    std::vector<unsigned char> packet(kChunkLength);
    packet[0] = kCurveRequest;
    if (!Exchange(packet.data(), kCurveAnswer))
        return 0;

    // The device's length sizes the buffer. A curve that does not arrive
    // whole is a failed download, never a curve padded with zeros; the whole
    // packet is read before it is judged, so none of it is left behind,
    // unless the upload is stopping: then the curve is given up between two
    // of its reports.
    const int length = kCurveHeader + CurveBytesForCount(Framing::Pair(&packet[3])) + 1;
    const int chunks = (length + kChunkLength - 1) / kChunkLength;
    packet.resize(static_cast<size_t>(chunks) * kChunkLength);
    for (int i = 1; i < chunks; ++i)
        if (Host().Stopping() || !ReadChunk(&packet[static_cast<size_t>(i) * kChunkLength]))
            return 0;
    if (Framing::Pair(&packet[1]) != patient->recordNumber)
        return 0;

    std::vector<CURVE_POINT> points(static_cast<size_t>(SamplesInCurvePacket(packet.data(), length)));
    DecodeCurve(packet.data(), length, points.data());
    Host().UploadEvent(UPLOAD_RECORD, patient, test, static_cast<int>(points.size()),
                       points.empty() ? nullptr : points.data());
    return 1;
}

void Mx35StreamDevice::ClearStream()
{
    fill = 0;
    expectedLength = 0;
    expectedSequence = 0;
    gap = false;
    previousTime = 0.0f;
    previousVolume = 0.0f;
}

int Mx35StreamDevice::ParseStream(const unsigned char* data, int length)
{
    for (int i = 0; i < length; ++i) {
        const unsigned char byte = data[i];
        if (LengthLookahead(byte) > 1) {
            BeginPacket(byte);
            continue;
        }
        // Short packets are taken by their code alone and end any packet
        // being collected; their data bytes are then passed over.
        const int packetLength = PacketLength(&byte, 1);
        if (packetLength == 3) {
            if (byte == kEndOfTest)
                return -1;
            if (byte == kStopped)
                return -2;
            fill = 0;
        } else if (packetLength == 2) {
            fill = 0; // heartbeat answers and waiting ticks
        } else if (packetLength >= 4) {
            BeginPacket(byte);
        } else {
            AppendByte(byte);
        }
    }
    return 0;
}

void Mx35StreamDevice::BeginPacket(unsigned char code)
{
    packet[0] = code;
    fill = 1;
    expectedLength = LengthLookahead(code) > 1 ? 0 : PacketLength(packet, 1);
}

void Mx35StreamDevice::AppendByte(unsigned char byte)
{
    // Bytes outside a packet, or beyond a complete one, are ignored.
    if (fill == 0 || fill == expectedLength)
        return;
    packet[fill++] = byte;
    if (expectedLength == 0) {
        if (fill < LengthLookahead(packet[0]))
            return;
        expectedLength = PacketLength(packet, fill);
        // No such packet, or one longer than the buffer: dropped.
        if (expectedLength < 4 || expectedLength > kChunkLength) {
            fill = 0;
            return;
        }
    }
    if (fill == expectedLength)
        HandlePacket(packet, fill);
}

int Mx35StreamDevice::HandlePacket(const unsigned char* data, int length)
{
    if (length != PacketLength(data, length))
        return -1;
    if (data[0] == kSample)
        HandleSample(data);
    else if (data[0] == kResult)
        HandleResult(data, length);
    // These models never ask for a packet again.
    return 0;
}

void Mx35StreamDevice::HandleSample(const unsigned char* data)
{
    const int sequence = Framing::Pair(data + 1);
    if (sequence == 1) {
        previousTime = 0.0f;
        previousVolume = 0.0f;
        expectedSequence = 1;
    } else if (!gap) {
        ++expectedSequence;
    }
    // After a gap every sample is dropped until the missing one arrives.
    if (sequence != expectedSequence) {
        gap = true;
        return;
    }
    gap = false;

    // The distance from the sample before, volumes below zero included.
    const CURVE_POINT point = DecodeMx35Sample(data + 3);
    float step[3] = {std::fabs(point.time - previousTime), std::fabs(point.volume - previousVolume),
                     std::fabs(point.flow)};
    Host().RealTimeEvent(REALTIME_SAMPLE, step, nullptr);
    previousTime = point.time;
    previousVolume = point.volume;
}

void Mx35StreamDevice::HandleResult(const unsigned char* data, int length)
{
    // Code, kind, start and end pairs and checksum around the value pairs.
    constexpr int kFraming = 7;
    GATHER_RESULT result{};
    result.start = Framing::Pair(data + 2);
    result.end = Framing::Pair(data + 4);
    result.temperature = Host().Run().temperature;
    result.test.kind = data[1];
    result.test.count = std::clamp(ValueCount(data[1]), 0, (length - kFraming) / 2);
    for (int i = 0; i < result.test.count; ++i)
        result.test.values[i] = Framing::Pair(data + 6 + 2 * i);
    Host().RealTimeEvent(REALTIME_RESULT, nullptr, &result);
}
