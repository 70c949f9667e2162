// Stored-record upload of the models that analyse the tests themselves:
// each answer to a record request (0x91) is read into the patient and test
// records by the model's byte layout, then handed on by the model.
#pragma once

#include "DeviceProtocol.h"

// Byte positions of the fields of a record answer; 0 for a field the model
// does not send. Record number, date and time, sex, age and height sit at
// the same positions for every model.
struct Mx35RecordLayout {
    int weight;      // 14-bit pair
    int standard;
    int extra;
    int medication;
    int deviceWords; // two little-endian 32-bit words of raw bytes
    int values;      // first 14-bit value pair
};

// Standard and medication right after the height, then the values.
inline constexpr Mx35RecordLayout kCompactRecordLayout{0, 15, 0, 16, 0, 17};

class Mx35Device : public DeviceProtocol {
public:
    int UploadCmd(int channel, int kind, DEVICE_PATIENT* patient, DEVICE_TEST* test) override;
    int PacketLength(const unsigned char* packet, int available) const override;

    // A record answer is read in at most two chunks.
    static constexpr int kRecordRoom = 2 * Framing::kChunkLength;
    static constexpr unsigned char kRecordAnswer = 0xE1;
    // Channels from 125 on abort or end the upload, in requests and answers.
    static constexpr int kFirstEndChannel = 125;
    static bool EndsUpload(int channel) { return channel >= kFirstEndChannel; }

protected:
    explicit Mx35Device(const Mx35RecordLayout& layout) : layout(layout) {}

    // Values a record of this kind carries; -1 for a kind the model does not store.
    virtual int ValueCount(int kind) const = 0;
    // Length of a record answer of this kind; 0 for none.
    virtual int RecordPacketLength(int kind) const = 0;
    // Corrections the model applies to the values of a record.
    virtual void AdjustValues(DEVICE_TEST&) const {}
    // Hands a filled record on; 1 when it was delivered.
    virtual int DeliverRecord(DEVICE_PATIENT* patient, DEVICE_TEST* test) = 0;
    // Result of an end or abort answer, which delivers nothing.
    virtual int EndAnswerResult() const { return 1; }

    // Sends the request and reads its whole answer into answer (kRecordRoom
    // bytes): 1 a record answer, 0 failure, -1 a record of another kind.
    virtual int RequestRecord(int channel, int kind, unsigned char* answer);
    // Builds the request [91][channel][kind] in buffer and sends it.
    int SendRecordRequest(int channel, int kind, unsigned char* buffer);

private:
    void FillRecord(const unsigned char* answer, int count, DEVICE_PATIENT* patient,
                    DEVICE_TEST* test) const;

    const Mx35RecordLayout& layout;
};
