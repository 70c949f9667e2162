// The device protocol common to all models. One subclass per model replaces
// the operations that differ; the library drives the device only through
// these virtual operations.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "DeviceHost.h"
#include "DeviceTransport.h"
#include "Flowgate.h"
#include "Framing.h"

class DeviceProtocol {
public:
    DeviceProtocol() = default;
    DeviceProtocol(const DeviceProtocol&) = delete;
    DeviceProtocol& operator=(const DeviceProtocol&) = delete;
    virtual ~DeviceProtocol() = default;

    // Set by the library right after creation; host must outlive the device.
    void Attach(std::shared_ptr<DeviceTransport> transport, DeviceHost* host);

    // Record request 0x91. channel 0 first, 1 next, 2 again, 125 abort,
    // 126 end. Result 1 delivered, 0 failed, -1 answer of another kind.
    virtual int UploadCmd(int channel, int kind, DEVICE_PATIENT* patient, DEVICE_TEST* test) = 0;
    // Decodes a curve packet into out, which has room for
    // SamplesInCurvePacket(packet, length) points; the number of points.
    virtual int DecodeCurve(const unsigned char* packet, int length, CURVE_POINT* out);
    // start 1 starts a run with mode = test kind; start 0 is the stop form
    // (mode -1, sent as 0xFF). The stop form may be called from another
    // thread while the run's worker is in ParseStream: it only writes.
    virtual int RealGatherCmd(int start, int mode);
    // Length of the packet starting at packet[0], code and checksum
    // included; -1 variable, 0 unknown. available (>= 1) bytes are valid
    // from packet[0]; a table that needs a byte beyond them answers 0.
    virtual int PacketLength(const unsigned char* packet, int available) const;
    virtual int Heartbeat(int wait);
    virtual int Hello();
    virtual int GetProduct(PRODUCT_INFO* out);
    // Two buffers of at least DEVICE_TEXT_LENGTH characters.
    virtual int GetDevVer(char* first, char* second);
    virtual int SetDevTime(int year, int month, int day, int hour, int minute, int second,
                           int millisecond);
    virtual int Scaler(int write, int* expiration, int* inspiration);
    virtual int ReadTemperature(int* temperature, int* expiration, int* inspiration);
    virtual int ReadStatusByte();
    virtual int ReadText();
    virtual int GetDevTime(int* year, int* month, int* day, int* hour, int* minute, int* second,
                           int* millisecond);
    // value nonzero: return once written (the answer is left to ScalerPoll).
    virtual int ScalerCmd(int start, int value);
    virtual int SetPatInfo(DEVICE_PATIENT patient);
    // The stored tests {total, FVC, VC, MVV, MV}; 0 when the device was
    // asked and its answer could not be read.
    virtual int GetRecordCounts(int counts[5]);
    virtual int DownloadCurve(DEVICE_PATIENT* patient, DEVICE_TEST* test);
    virtual int ClearData();
    // The device's calibration state; -1 not answering, -2 no progress.
    virtual int ScalerPoll();
    // One 64-byte chunk of the real-time stream. 0 consumed, -1 end of
    // test, -2 stopped, -3 heartbeat answer, n > 0: acknowledge n.
    virtual int ParseStream(const unsigned char* data, int length);
    virtual int HandlePacket(const unsigned char* packet, int length);
    virtual int Ack(int sequence);
    virtual int SetWaitDataCmd(int a, int b);
    virtual int SamplesInCurvePacket(const unsigned char* packet, int length);

    // Reads and drops what the device still sends until it falls silent for
    // a moment: the rest of a curve given up and late answers, which would
    // otherwise reach the next open of the device. Only while the operation
    // driving it is stopping, and not past the time it is given for that.
    void DrainUntilQuiet();

    // Clears the stream state: before each run's start command, at the end
    // of a run and on CloseDevice. Called only while no other thread uses
    // the device's stream.
    virtual void ClearStream() {}
    // A model that cannot run without the analysis library says so; its
    // runs then end with code 4 when the library is missing.
    virtual bool NeedsAnalysis() const { return false; }

protected:
    // Seals the request (its length from PacketLength) and writes it.
    // A request whose length is not at least 2 writes nothing and fails.
    int SendRequest(unsigned char* request);
    // Zeroes buffer and reads one chunk of Framing::kChunkLength bytes; once
    // the operation is stopping, a device silent for a moment has stopped
    // and the read fails then.
    int ReadChunk(unsigned char* buffer);
    // SendRequest, then ReadChunk into the same buffer; 1 when the answer
    // starts with answerCode.
    int Exchange(unsigned char* buffer, unsigned char answerCode);
    // Command 0xA1 with the 16-bit sequence number; 1 once written.
    int AckCommand(int sequence);
    // Command 0xA4; 1 when the D4 answer's status is 0.
    int WaitDataCommand(int a, int b);
    // Reads calibration answers until decode gives the state of one: a silent
    // device is checked with heartbeats, -1 when the link fails or the run is
    // cancelled, -2 when only heartbeat answers come past the time-out, 0
    // (the answer to a stop) when the device falls silent after a stop.
    int PollCalibrationState(const std::function<std::optional<int>(const unsigned char*)>& decode);

    DeviceTransport* Transport() const { return transport.get(); }
    DeviceHost& Host() const { return *host; }
    // Milliseconds ScalerPoll waits for progress (FLOWGATE_CALIBRATION_TIMEOUT_MS).
    static int CalibrationTimeoutMs();

private:
    std::shared_ptr<DeviceTransport> transport;
    DeviceHost* host = nullptr;
};
