// MX35RPLS: stores tests with their curves of time, volume and flow and
// streams real-time samples and results.
#pragma once

#include "Mx35StreamDevice.h"

class Mx35rplsDevice final : public Mx35StreamDevice {
public:
    Mx35rplsDevice() : Mx35StreamDevice(kCompactRecordLayout) {}

    int DecodeCurve(const unsigned char* packet, int length, CURVE_POINT* out) override;
    int SamplesInCurvePacket(const unsigned char* packet, int length) override;

protected:
    int ValueCount(int kind) const override;
    int RecordPacketLength(int kind) const override;
    void AdjustValues(DEVICE_TEST& test) const override;
    int EndAnswerResult() const override { return 0; }
    int CurveBytesForCount(int count) const override;
};
