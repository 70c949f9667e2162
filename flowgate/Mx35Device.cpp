#include "Mx35Device.h"

#include <algorithm>
#include <cstdio>

using Framing::kChunkLength;

namespace {

constexpr unsigned char kRecordRequest = 0x91;

// The answer's channel byte: 0 to 2 carry a record, 125 to 127 end the upload.
constexpr int kLastRecordChannel = 2;
constexpr int kLastEndChannel = 127;

} // namespace

int Mx35Device::PacketLength(const unsigned char* packet, int available) const
{
    if (packet[0] == kRecordAnswer)
        return available < 3 ? 0 : RecordPacketLength(packet[2]);
    return DeviceProtocol::PacketLength(packet, available);
}

int Mx35Device::SendRecordRequest(int channel, int kind, unsigned char* buffer)
{
    std::fill(buffer, buffer + kChunkLength, 0);
    buffer[0] = kRecordRequest;
    buffer[1] = static_cast<unsigned char>(channel);
    buffer[2] = static_cast<unsigned char>(kind);
    return SendRequest(buffer);
}

int Mx35Device::RequestRecord(int channel, int kind, unsigned char* answer)
{
    if (!SendRecordRequest(channel, kind, answer) || !ReadChunk(answer)
        || answer[0] != kRecordAnswer)
        return 0;
    // Read whole, also when it is of another kind: no part of it is left for
    // the next request to read as its answer.
    const bool whole =
        PacketLength(answer, kChunkLength) < kChunkLength || ReadChunk(answer + kChunkLength);
    if (kind != 0 && answer[2] != kind)
        return -1;
    return whole ? 1 : 0;
}

int Mx35Device::UploadCmd(int channel, int kind, DEVICE_PATIENT* patient, DEVICE_TEST* test)
{
    unsigned char answer[kRecordRoom] = {};
    const int received = RequestRecord(channel, kind, answer);
    if (received != 1)
        return received;

    const int answerChannel = answer[1];
    // After the end the device is sent nothing but the abort: whatever
    // answers the end or the abort, a record included, delivers nothing.
    if (EndsUpload(channel))
        return EndAnswerResult();
    if (answerChannel <= kLastRecordChannel) {
        const int count = ValueCount(answer[2]);
        if (count < 0)
            return 0;
        FillRecord(answer, count, patient, test);
        AdjustValues(*test);
        return DeliverRecord(patient, test);
    }
    // The end and abort answers repeat the last record: it was delivered already.
    if (answerChannel >= kFirstEndChannel && answerChannel <= kLastEndChannel)
        return EndAnswerResult();
    return 0;
}

void Mx35Device::FillRecord(const unsigned char* answer, int count, DEVICE_PATIENT* patient,
                            DEVICE_TEST* test) const
{
    using Framing::Pair;
    test->kind = answer[2];
    patient->recordNumber = Pair(answer + 3);
    // A field out of range widens the text; the record keeps what fits.
    char time[32];
    std::snprintf(time, sizeof time, "%04d-%02d-%02d %02d:%02d:%02d", 2000 + answer[5], answer[6],
                  answer[7], answer[8], answer[9], answer[10]);
    std::snprintf(patient->testTime, sizeof patient->testTime, "%.*s",
                  static_cast<int>(sizeof patient->testTime) - 1, time);
    patient->sex = answer[11];
    patient->age = answer[12];
    patient->height = Pair(answer + 13);
    if (layout.weight)
        patient->weight = Pair(answer + layout.weight);
    patient->standard = answer[layout.standard];
    if (layout.extra)
        patient->extra = answer[layout.extra];
    patient->medication = answer[layout.medication];
    if (layout.deviceWords) {
        patient->deviceWord1 = static_cast<int32_t>(Framing::Le32(answer + layout.deviceWords));
        patient->deviceWord2 = static_cast<int32_t>(Framing::Le32(answer + layout.deviceWords + 4));
    }
    // Never more values than the record has room for or the answer holds.
    const int room = std::min(DEVICE_TEST_MAX_VALUES, (kRecordRoom - layout.values) / 2);
    test->count = std::min(count, room);
    for (int i = 0; i < test->count; ++i)
        test->values[i] = Pair(answer + layout.values + 2 * i);
}
