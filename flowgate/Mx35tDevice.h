// MX35T: stores tests with four values and no curve; it runs no real-time test.
#pragma once

#include "Mx35Device.h"

class Mx35tDevice final : public Mx35Device {
public:
    Mx35tDevice() : Mx35Device(kCompactRecordLayout) {}

protected:
    int ValueCount(int kind) const override;
    int RecordPacketLength(int kind) const override;
    int DeliverRecord(DEVICE_PATIENT* patient, DEVICE_TEST* test) override;
    int RequestRecord(int channel, int kind, unsigned char* answer) override;
};
