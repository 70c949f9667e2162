#include "Mx35tDevice.h"

#include "DeviceFactory.h"

namespace {

constexpr int kValuesPerRecord = 4;

using Mx35tFactory = ModelFactory<Mx35tDevice>;
const FactoryRegistration<Mx35tFactory> registration("MX35T");

} // namespace

int Mx35tDevice::ValueCount(int) const { return kValuesPerRecord; }

int Mx35tDevice::RecordPacketLength(int kind) const { return kind == 0 ? 26 : 0; }

int Mx35tDevice::RequestRecord(int channel, int kind, unsigned char* answer)
{
    // Every kind of record answers a request; a stop request cuts the exchange
    // of a record short. The end and the abort always reach the device.
    const auto cutShort = [&] { return !EndsUpload(channel) && Host().UploadStopRequested(); };
    if (cutShort() || !SendRecordRequest(channel, kind, answer))
        return 0;
    if (cutShort() || !ReadChunk(answer))
        return 0;
    return answer[0] == kRecordAnswer ? 1 : 0;
}

int Mx35tDevice::DeliverRecord(DEVICE_PATIENT* patient, DEVICE_TEST* test)
{
    Host().UploadEvent(UPLOAD_RECORD, patient, test, 0, nullptr);
    return 1;
}
