// MX35R: stores tests with curves of flow magnitudes at a fixed interval
// and streams real-time samples and results.
#pragma once

#include "Mx35StreamDevice.h"

class Mx35rDevice final : public Mx35StreamDevice {
public:
    Mx35rDevice();

    int DecodeCurve(const unsigned char* packet, int length, CURVE_POINT* out) override;
    int SamplesInCurvePacket(const unsigned char* packet, int length) override;

protected:
    int ValueCount(int kind) const override;
    int RecordPacketLength(int kind) const override;
    int CurveBytesForCount(int count) const override;
};
