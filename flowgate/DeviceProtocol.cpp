/*
 * Implements the request and answer operations shared by every device model on top of an attached
 * transport and host. Each request is built in a zeroed 64-byte buffer whose first byte selects
 * its length through PacketLength. SendRequest seals and writes the request, and ReadChunk reads
 * the answer into the same buffer, so Exchange leaves the reply where the request was. Attach must
 * run before any operation: without a transport every send and read fails, and
 * PollCalibrationState dereferences the host directly. Calibration polling combines ReadChunk,
 * Heartbeat and the host's stop and cancel flags with a time-out taken from the environment.
 */
#include "DeviceProtocol.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "QuietRead.h"

using Framing::kChunkLength;

namespace {

// Failed heartbeat sends tolerated during one poll; the count is never reset, so the eleventh
// failure ends the poll with -1.
constexpr int kHeartbeatFailureLimit = 10;
// Used when FLOWGATE_CALIBRATION_TIMEOUT_MS is unset, is not a number, or is not positive.
constexpr int kDefaultCalibrationTimeoutMs = 20000;

// snprintf truncates to DEVICE_TEXT_LENGTH including the terminator, so out must hold that many
// characters.
void FormatVersion(char* out, int major, int minor, int revision)
{
    std::snprintf(out, DEVICE_TEXT_LENGTH, "%d.%d.%d", major, minor, revision);
}

} // namespace

// Shares ownership of the transport; the host is only borrowed.
void DeviceProtocol::Attach(std::shared_ptr<DeviceTransport> deviceTransport, DeviceHost* deviceHost)
{
    transport = std::move(deviceTransport);
    host = deviceHost;
}

int DeviceProtocol::CalibrationTimeoutMs()
{
    // atoi gives 0 for text that is not a number, so such a value falls back to the default, as
    // zero and negative values do.
    if (const char* value = std::getenv("FLOWGATE_CALIBRATION_TIMEOUT_MS")) {
        const int ms = std::atoi(value);
        if (ms > 0)
            return ms;
    }
    return kDefaultCalibrationTimeoutMs;
}

int DeviceProtocol::SendRequest(unsigned char* request)
{
    // The length comes from the request's first byte alone. Variable (-1) and unknown (0) codes,
    // and the one-byte code 0x00, are refused by the check below, so only fixed-length requests of
    // at least two bytes are sent.
    const int length = PacketLength(request, kChunkLength);
    if (!transport || length < 2 || length > kChunkLength)
        return 0;
    // The checksum goes into the last byte, so the data occupies bytes 0 to length-2; a 0x87
    // heartbeat is two bytes: the code, then its checksum.
    Framing::Seal(request, length);
    return transport->Write(request, static_cast<unsigned>(length));
}

int DeviceProtocol::ReadChunk(unsigned char* buffer)
{
    // Zeroing first means a failed read leaves no stale answer byte for callers that test
    // buffer[0].
    std::memset(buffer, 0, kChunkLength);
    if (!transport)
        return 0;
    // A missing host counts as never stopping.
    return ReadUnlessQuiet(*transport, buffer, kChunkLength, [this] { return host && host->Stopping(); });
}

void DeviceProtocol::DrainUntilQuiet()
{
    unsigned char chunk[kChunkLength];
    // Loops only while the host reports stopping and not cancelled. Each chunk read is discarded,
    // and the first failed read ends the drain. Without a host, nothing is drained.
    while (host && host->Stopping() && !host->Cancelled() && ReadChunk(chunk)) {
    }
}

int DeviceProtocol::Exchange(unsigned char* buffer, unsigned char answerCode)
{
    // Short-circuit order matters: nothing is read if the write failed, and the answer code is
    // tested only after a successful read. The answer overwrites the request in buffer.
    return SendRequest(buffer) && ReadChunk(buffer) && buffer[0] == answerCode;
}

int DeviceProtocol::AckCommand(int sequence)
{
    // 0xA1 is five bytes long: the code, a high-bits byte, two 7-bit bytes of the sequence, then
    // the checksum; sequence 0x80FF packs as 0x03, 0x7F, 0x00.
    unsigned char packet[kChunkLength] = {0xA1};
    const unsigned char bytes[2] = {static_cast<unsigned char>(sequence & 0xFF),
                                    static_cast<unsigned char>((sequence >> 8) & 0xFF)};
    Framing::PackHighBits(bytes, 2, packet + 1);
    return SendRequest(packet);
}

int DeviceProtocol::WaitDataCommand(int a, int b)
{
    // a and b are cut to their low bytes and sent raw in bytes 1 and 2; 0xA4's length of 4 leaves
    // byte 3 for the checksum.
    unsigned char packet[kChunkLength] = {0xA4, static_cast<unsigned char>(a),
                                          static_cast<unsigned char>(b)};
    // Byte 1 of the answer is a status; only 0 counts as success.
    return Exchange(packet, 0xD4) && packet[1] == 0;
}

int DeviceProtocol::DecodeCurve(const unsigned char*, int, CURVE_POINT*) { return 0; }

int DeviceProtocol::RealGatherCmd(int, int) { return 0; }

int DeviceProtocol::PacketLength(const unsigned char* packet, int) const
{
    // Lengths are fixed per code and never look past packet[0], so the available count is not
    // needed here.
    switch (packet[0]) {
    case 0x00:
        return 1;
    case 0x80: case 0x81: case 0x82: case 0x85: case 0x86: case 0x87: case 0x88:
    case 0x89: case 0x90: case 0x93: case 0xDF: case 0xF0: case 0xF7:
        return 2;
    case 0x92: case 0xD0: case 0xD3: case 0xD4: case 0xE3: case 0xF3: case 0xF5:
    case 0xF6: case 0xFB:
        return 3;
    case 0x8A: case 0x91: case 0xA0: case 0xA4: case 0xE0: case 0xFA:
        return 4;
    case 0xA1:
        return 5;
    case 0x84: case 0xF2:
        return 8;
    case 0x8B: case 0xF4:
        return 9;
    case 0x83: case 0xF1: case 0xF8: case 0xF9:
        return 10;
    case 0xD1:
        return 12;
    case 0xD2: case 0xE2:
        // Variable-length codes; SendRequest refuses to send them.
        return -1;
    default:
        return 0;
    }
}

// The wait-0 form only writes. PollCalibrationState uses it and counts only failed sends; the
// answer then arrives as a 0xF7 chunk in that function's own reads.
int DeviceProtocol::Heartbeat(int wait)
{
    if (!transport)
        return 0;
    unsigned char packet[kChunkLength] = {0x87};
    if (!SendRequest(packet))
        return 0;
    if (!wait)
        return 1;
    return ReadChunk(packet) && packet[0] == 0xF7;
}

int DeviceProtocol::Hello()
{
    unsigned char packet[kChunkLength] = {0x80};
    return Exchange(packet, 0xF0);
}

int DeviceProtocol::GetProduct(PRODUCT_INFO* out)
{
    unsigned char packet[kChunkLength] = {0x81};
    if (!Exchange(packet, 0xF1))
        return 0;
    std::memset(out, 0, sizeof *out);
    // The two masked bytes are combined with the second as the high byte: 0x05 then 0x02 gives
    // 2*256+5 = 517.
    out->productId = (packet[2] & 0x7F) * 256 + (packet[1] & 0x7F);
    out->numbers[0] = packet[3] & 0x7F;
    // These two bytes are taken whole, unlike the masked bytes around them.
    out->numbers[1] = packet[7];
    out->numbers[2] = packet[8];
    // The version bytes come revision first, so packet[6] is the major number.
    FormatVersion(out->version, packet[6] & 0x7F, packet[5] & 0x7F, packet[4] & 0x7F);
    return 1;
}

int DeviceProtocol::GetDevVer(char* first, char* second)
{
    unsigned char packet[kChunkLength] = {0x82};
    if (!Exchange(packet, 0xF2))
        return 0;
    // Each version is three raw bytes in reverse order: bytes 1 to 3 holding 4, 2, 1 give "1.2.4".
    FormatVersion(first, packet[3], packet[2], packet[1]);
    FormatVersion(second, packet[6], packet[5], packet[4]);
    return 1;
}

int DeviceProtocol::SetDevTime(int year, int month, int day, int hour, int minute, int second,
                               int millisecond)
{
    // The year is sent as an offset from 2000, and the millisecond is split into 7-bit parts: 999
    // gives 999 & 0x7F = 103, then 999 >> 7 = 7.
    unsigned char packet[kChunkLength] = {0x83,
                                          static_cast<unsigned char>(year - 2000),
                                          static_cast<unsigned char>(month),
                                          static_cast<unsigned char>(day),
                                          static_cast<unsigned char>(hour),
                                          static_cast<unsigned char>(minute),
                                          static_cast<unsigned char>(second),
                                          static_cast<unsigned char>(millisecond & 0x7F),
                                          static_cast<unsigned char>(millisecond >> 7)};
    return Exchange(packet, 0xF3) && packet[1] == 0;
}

int DeviceProtocol::Scaler(int write, int* expiration, int* inspiration)
{
    unsigned char packet[kChunkLength] = {0x84};
    if (write) {
        // Each factor is sent as a little-endian 16-bit value, so only its low 16 bits reach the
        // device.
        const unsigned char factors[4] = {
            static_cast<unsigned char>(*expiration & 0xFF),
            static_cast<unsigned char>((*expiration >> 8) & 0xFF),
            static_cast<unsigned char>(*inspiration & 0xFF),
            static_cast<unsigned char>((*inspiration >> 8) & 0xFF)};
        // Byte 1 selects the direction: 0 writes the factors, 1 reads them.
        packet[1] = 0x00;
        Framing::PackHighBits(factors, 4, packet + 2);
        // A write succeeds only when both answer bytes after the code are 0.
        return Exchange(packet, 0xF4) && packet[1] == 0 && packet[2] == 0;
    }
    packet[1] = 0x01;
    // A read's answer echoes 1 in byte 1, and the factors follow from byte 3 as a high-bits group.
    if (!Exchange(packet, 0xF4) || packet[1] != 1)
        return 0;
    unsigned char factors[4];
    Framing::UnpackHighBits(packet + 3, 4, factors);
    *expiration = Framing::Le16(factors);
    *inspiration = Framing::Le16(factors + 2);
    return 1;
}

// Only the temperature is filled; the other two pointers are left untouched.
int DeviceProtocol::ReadTemperature(int* temperature, int*, int*)
{
    unsigned char packet[kChunkLength] = {0x85};
    if (!Exchange(packet, 0xF5))
        return 0;
    *temperature = packet[1];
    return 1;
}

int DeviceProtocol::ReadStatusByte()
{
    unsigned char packet[kChunkLength] = {0x86};
    // -1 marks a failed exchange, a value that no status byte from 0 to 255 can take.
    return Exchange(packet, 0xF6) ? packet[1] : -1;
}

int DeviceProtocol::ReadText()
{
    // The device's text is read and discarded.
    unsigned char packet[kChunkLength] = {0x88};
    Exchange(packet, 0xF8);
    return 0;
}

int DeviceProtocol::GetDevTime(int* year, int* month, int* day, int* hour, int* minute,
                               int* second, int* millisecond)
{
    unsigned char packet[kChunkLength] = {0x89};
    // The answer mirrors SetDevTime's layout: a year offset, five single bytes, then the
    // millisecond as a 14-bit pair, low part first.
    if (!Exchange(packet, 0xF9))
        return 0;
    *year = packet[1] + 2000;
    *month = packet[2];
    *day = packet[3];
    *hour = packet[4];
    *minute = packet[5];
    *second = packet[6];
    *millisecond = Framing::Pair(packet + 7);
    return 1;
}

int DeviceProtocol::ScalerCmd(int start, int value)
{
    unsigned char packet[kChunkLength] = {0x8A};
    // The start form puts value in byte 2; the stop form sends only the direction byte.
    if (start) {
        packet[1] = 0x00;
        packet[2] = static_cast<unsigned char>(value);
    } else {
        packet[1] = 0x01;
    }
    // A nonzero value only writes and leaves the answer to ScalerPoll; a zero value waits here for
    // the 0xFA answer.
    if (value)
        return SendRequest(packet);
    return Exchange(packet, 0xFA);
}

int DeviceProtocol::SetPatInfo(DEVICE_PATIENT patient)
{
    // Each field is cut to its low byte. PackHighBits then fills bytes 1 to 7 with a high-bits
    // byte and six 7-bit bytes, leaving byte 8 for the checksum of the 9-byte 0x8B request.
    const unsigned char fields[6] = {
        static_cast<unsigned char>(patient.sex), static_cast<unsigned char>(patient.age),
        static_cast<unsigned char>(patient.height), static_cast<unsigned char>(patient.weight),
        static_cast<unsigned char>(patient.standard), static_cast<unsigned char>(patient.extra)};
    unsigned char packet[kChunkLength] = {0x8B};
    Framing::PackHighBits(fields, 6, packet + 1);
    return Exchange(packet, 0xFB) && packet[1] == 0;
}

int DeviceProtocol::GetRecordCounts(int counts[5])
{
    // Zeroed first, so a failed exchange leaves all five counts at 0.
    std::memset(counts, 0, 5 * sizeof(int));
    PRODUCT_INFO product{};
    // The result is not checked; only a version text that parses as numbers can select the older
    // answer layout.
    GetProduct(&product);
    int a, b, c;
    const bool numbered = Framing::ParseVersion(product.version, &a, &b, &c) != 0;
    // Versions are weighed as a*100 + b*10 + c: 1.0.0 (100) and below use the single-count answer,
    // and 1.0.1 (101) uses the four-count one.
    const bool oldForm = numbered && a * 100 + b * 10 + c <= 100;

    unsigned char packet[kChunkLength] = {0x90};
    if (!Exchange(packet, 0xE0))
        return 0;
    if (oldForm) {
        // The older answer holds one 14-bit pair, reported both as the total and as the first
        // kind.
        const int n = Framing::Pair(packet + 1);
        counts[0] = counts[1] = n;
        return 1;
    }
    // Four pairs follow in kind order from byte 1, and the total is their sum: pairs 3, 0, 2, 1
    // give 6.
    for (int kind = 1; kind <= 4; ++kind) {
        counts[kind] = Framing::Pair(packet + 1 + 2 * (kind - 1));
        counts[0] += counts[kind];
    }
    return 1;
}

int DeviceProtocol::DownloadCurve(DEVICE_PATIENT*, DEVICE_TEST*) { return 1; }

int DeviceProtocol::ClearData()
{
    unsigned char packet[kChunkLength] = {0x93};
    // Success needs status byte 0 as well as the 0xE3 answer.
    return Exchange(packet, 0xE3) && packet[1] == 0;
}

int DeviceProtocol::ScalerPoll()
{
    // Only 0xFA chunks carry a state. Status 0 returns the progress byte, status 1 returns 0, and
    // any other status returns -1; any other chunk lets the poll continue.
    return PollCalibrationState([](const unsigned char* packet) -> std::optional<int> {
        if (packet[0] != 0xFA)
            return std::nullopt;
        if (packet[1] == 0)
            return packet[2];
        return packet[1] == 1 ? 0 : -1;
    });
}

int DeviceProtocol::PollCalibrationState(
    const std::function<std::optional<int>(const unsigned char*)>& decode)
{
    using Clock = std::chrono::steady_clock;
    // The time-out runs from the start of the poll, not from the last answer. It is tested only
    // when a heartbeat answer (0xF7) arrives, so a stream of other undecoded chunks does not time
    // out.
    const auto start = Clock::now();
    const auto limit = std::chrono::milliseconds(CalibrationTimeoutMs());
    int failures = 0;
    unsigned char packet[kChunkLength];
    while (!Host().Cancelled()) {
        if (!ReadChunk(packet)) {
            // Silent after the stop: the device has stopped.
            if (Host().Stopping())
                return 0;
            // Heartbeat(0) only writes; its answer comes back through ReadChunk as a 0xF7 chunk.
            if (!Heartbeat(0) && ++failures > kHeartbeatFailureLimit)
                return -1;
            continue;
        }
        if (const std::optional<int> state = decode(packet))
            return *state;
        if (packet[0] == 0xF7 && Clock::now() - start >= limit)
            return -2;
    }
    // Reached once the host reports cancelled, whether before or during polling.
    return -1;
}

int DeviceProtocol::ParseStream(const unsigned char*, int) { return 0; }

int DeviceProtocol::HandlePacket(const unsigned char*, int) { return 0; }

int DeviceProtocol::Ack(int) { return 1; }

int DeviceProtocol::SetWaitDataCmd(int, int) { return 1; }

int DeviceProtocol::SamplesInCurvePacket(const unsigned char*, int) { return 0; }
