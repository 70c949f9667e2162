#include "Mx35rDevice.h"

#include <algorithm>
#include <vector>

#include "DeviceFactory.h"

namespace {

// Weight, standard, extra value, medication and two device words before the values.
constexpr Mx35RecordLayout kRecordLayout{15, 17, 18, 19, 20, 28};

// Values per kind 0 to 4; kind 0 is not stored.
constexpr int kValueCounts[] = {-1, 28, 14, 2, 2};

constexpr int kGroupBytes = 8; // a high-bits byte and up to seven bytes
constexpr float kSampleInterval = 0.002f;

using Mx35rFactory = ModelFactory<Mx35rDevice>;
const FactoryRegistration<Mx35rFactory> registration("MX35R");

} // namespace

Mx35rDevice::Mx35rDevice() : Mx35StreamDevice(kRecordLayout) {}

int Mx35rDevice::ValueCount(int kind) const
{
    return kind >= 0 && kind <= DEVICE_KIND_MV ? kValueCounts[kind] : -1;
}

int Mx35rDevice::RecordPacketLength(int kind) const
{
    switch (kind) {
    case 0:
        return 26;
    case DEVICE_KIND_FVC:
        return 85;
    case DEVICE_KIND_VC:
        return 57;
    case DEVICE_KIND_MVV:
    case DEVICE_KIND_MV:
        return 33;
    default:
        return 0;
    }
}

// The count is that of the encoded bytes.
int Mx35rDevice::CurveBytesForCount(int count) const { return count; }

int Mx35rDevice::SamplesInCurvePacket(const unsigned char*, int length)
{
    const int encoded = CurveBytes(length);
    const int groups = (encoded + kGroupBytes - 1) / kGroupBytes;
    return (encoded - groups) / 4;
}

int Mx35rDevice::DecodeCurve(const unsigned char* packet, int length, CURVE_POINT* out)
{
    const int encoded = CurveBytes(length);
    std::vector<unsigned char> bytes;
    bytes.reserve(static_cast<size_t>(encoded));
    for (int at = 0; at < encoded; at += kGroupBytes) {
        unsigned char group[kGroupBytes - 1];
        const int count = std::min(kGroupBytes, encoded - at) - 1;
        Framing::UnpackHighBits(packet + kCurveHeader + at, count, group);
        bytes.insert(bytes.end(), group, group + count);
    }
    const int count = SamplesInCurvePacket(packet, length);
    for (int i = 0; i < count; ++i) {
        // Bit 31 carries the direction; the flow is its magnitude in mL/s.
        const unsigned value = Framing::Le32(&bytes[static_cast<size_t>(4 * i)]) & 0x7FFFFFFFu;
        const float flow = static_cast<float>(value * 0.001);
        out[i] = CURVE_POINT{kSampleInterval, flow * kSampleInterval, flow};
    }
    return count;
}
