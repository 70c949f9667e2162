/*
 * MX35RPLS model tables, registered with the factory under that name: value counts and record
 * answer lengths per kind, unit corrections of three values, and a curve in which each sample
 * fills one eight-byte group decoded by DecodeMx35Sample.
 */
#include "Mx35rplsDevice.h"

#include "DeviceFactory.h"

namespace {

// Values per kind 0 to 4.
constexpr int kValueCounts[] = {0, 13, 14, 2, 2};

constexpr int kCurveSampleBytes = 8; // a high-bits byte and seven bytes

using Mx35rplsFactory = ModelFactory<Mx35rplsDevice>;
const FactoryRegistration<Mx35rplsFactory> registration("MX35RPLS");

} // namespace

int Mx35rplsDevice::ValueCount(int kind) const
{
    // Kinds outside 0 to DEVICE_KIND_MV give -1, which UploadCmd treats as a failed answer.
    return kind >= 0 && kind <= DEVICE_KIND_MV ? kValueCounts[kind] : -1;
}

int Mx35rplsDevice::RecordPacketLength(int kind) const
{
    switch (kind) {
    case 0:
    case DEVICE_KIND_FVC:
        return 44;
    case DEVICE_KIND_VC:
        return 57;
    case DEVICE_KIND_MVV:
    case DEVICE_KIND_MV:
        return 33;
    default:
        return 0;
    }
}

void Mx35rplsDevice::AdjustValues(DEVICE_TEST& test) const
{
    // These values come in coarser units than the rest.
    const struct {
        int index;
        int factor;
    } scaled[] = {{3, 10}, {11, 100}, {12, 100}};
    // The index check skips values a shortened record lacks; value 12 of 7 becomes 700.
    for (const auto& value : scaled)
        if (value.index < test.count)
            test.values[value.index] *= value.factor;
}

int Mx35rplsDevice::CurveBytesForCount(int count) const { return kCurveSampleBytes * count; }

int Mx35rplsDevice::SamplesInCurvePacket(const unsigned char*, int length)
{
    // Bytes short of a full group are dropped: 20 curve bytes give 2 samples.
    return CurveBytes(length) / kCurveSampleBytes;
}

int Mx35rplsDevice::DecodeCurve(const unsigned char* packet, int length, CURVE_POINT* out)
{
    const int count = SamplesInCurvePacket(packet, length);
    for (int i = 0; i < count; ++i)
        out[i] = DecodeMx35Sample(packet + kCurveHeader + kCurveSampleBytes * i);
    return count;
}
