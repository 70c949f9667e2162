/*
 * Cuts the byte stream of the raw-stream model into packets by their first byte and turns each
 * sample packet's pulse time stamp into flow, time and volume through the host's breath-analysis
 * entries, sending them as real-time events. Phase-end packets close an expiration or inspiration
 * into the breath log, and the test-end packet runs the log's analysis and reports a result or a
 * failure event. Command methods send one request chunk and, except where noted, wait for a given
 * answer code. Because the start command resets the sequence and sample counters, it goes before
 * streaming; a stop marks that its answer ends the stream.
 */
#include "MxknDevice.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "DeviceFactory.h"

using Framing::kChunkLength;

namespace {

using MxknFactory = ModelFactory<MxknDevice>;
// Registers the factory under the name "MXKN" during static initialisation, before any code in
// this file is called.
const FactoryRegistration<MxknFactory> registration("MXKN");

constexpr unsigned char kSample = 0xE1;
constexpr unsigned char kPhaseEnd = 0xE2;
constexpr unsigned char kTestEnd = 0xE3;
constexpr unsigned char kStopped = 0xFD;
constexpr unsigned char kStartStopAnswer = 0xFC;
constexpr unsigned char kHeartbeatAnswer = 0xF7;
constexpr unsigned char kWaitingTick = 0xAA;

constexpr int kRawValueOffset = 80000;
constexpr double kGridSeconds = 0.002;
constexpr double kFactorLitres = 0.0001;
constexpr int kBodyTemperature = 33;
constexpr int kInspirationBit = 0x40; // of the high-bits byte

// "This device does not support it", GBK encoded.
constexpr unsigned char kNotSupported[] = {0xB8, 0xC3, 0xBB, 0xFA, 0xC6, 0xF7,
                                           0xB2, 0xBB, 0xD6, 0xA7, 0xB3, 0xD6, 0x00};

// Saturates instead of wrapping, so 3000000000 becomes 2147483647 and a huge negative difference
// becomes INT_MIN.
int ClampToInt(std::int64_t value)
{
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max()));
}

} // namespace

int MxknDevice::UploadCmd(int, int, DEVICE_PATIENT*, DEVICE_TEST*) { return 1; }

int MxknDevice::DecodeCurve(const unsigned char*, int, CURVE_POINT*) { return 1; }

int MxknDevice::SamplesInCurvePacket(const unsigned char*, int) { return 1; }

// Lengths count the code byte itself. A code with no entry gives 0, which ParseStream treats as a
// data byte of the packet being collected; the second parameter is not used.
int MxknDevice::PacketLength(const unsigned char* bytes, int) const
{
    switch (bytes[0]) {
    case 0x00:
        return 1;
    case 0x80: case 0x82: case 0x84: case 0x85: case 0x86: case 0x87: case 0x8B: case 0x8C:
    case 0x8D: case 0xAA: case 0xE3: case 0xF0: case 0xF3: case 0xF7: case 0xFB: case 0xFC:
    case 0xFD: case 0xFE: case 0xFF:
        return 2;
    case 0x8A: case 0xF5: case 0xF6: case 0xFA:
        return 3;
    case 0x8E: case 0xA4:
        return 4;
    case 0x91: case 0xA1:
        return 5;
    case 0x8F: case 0xF4:
        return 7;
    case 0x83: case 0xF2:
        return 8;
    case 0xE1: case 0xE2:
        return 9;
    case 0xBF: case 0xCF: case 0xF1:
        return 10;
    default:
        return 0;
    }
}

int MxknDevice::GetProduct(PRODUCT_INFO* out)
{
    std::memset(out, 0, sizeof *out);
    std::memcpy(out->version, kNotSupported, sizeof kNotSupported);
    return 1;
}

// Returns 0, the value the other methods give when an exchange fails.
int MxknDevice::SetDevTime(int, int, int, int, int, int, int) { return 0; }

int MxknDevice::GetDevTime(int*, int*, int*, int*, int*, int*, int*) { return 0; }

int MxknDevice::SetPatInfo(DEVICE_PATIENT) { return 0; }

int MxknDevice::GetRecordCounts(int counts[5])
{
    std::fill(counts, counts + 5, 0);
    return 1;
}

int MxknDevice::RealGatherCmd(int start, int mode)
{
    if (!Transport())
        return 0;
    // The remaining bytes of the chunk are zero.
    unsigned char request[kChunkLength] = {static_cast<unsigned char>(start ? 0x8C : 0x8D)};
    // The counters are reset before the request goes out, so samples answering this start are
    // numbered from a clean state.
    if (start)
        ResetRun();
    else
        stopSent = true;
    // A stop with mode -1 is sent without waiting for its answer.
    if (!start && mode == -1)
        return SendRequest(request);
    return Exchange(request, kStartStopAnswer);
}

int MxknDevice::Scaler(int write, int* expiration, int* inspiration)
{
    unsigned char request[kChunkLength] = {};
    if (write) {
        // Only the low 16 bits of each factor are sent, low byte first: 1000 goes as 0xE8, 0x03.
        const unsigned char factors[4] = {
            static_cast<unsigned char>(*expiration & 0xFF),
            static_cast<unsigned char>((*expiration >> 8) & 0xFF),
            static_cast<unsigned char>(*inspiration & 0xFF),
            static_cast<unsigned char>((*inspiration >> 8) & 0xFF)};
        request[0] = 0x8F;
        Framing::PackHighBits(factors, 4, request + 1);
        return Exchange(request, 0xFF);
    }
    request[0] = 0x84;
    if (!Exchange(request, 0xF4))
        return 0;
    unsigned char factors[4];
    // Unpacks the answer that Exchange has left in request: four bytes after the answer code, read
    // as two little-endian 16-bit factors.
    Framing::UnpackHighBits(request + 1, 4, factors);
    *expiration = Framing::Le16(factors);
    *inspiration = Framing::Le16(factors + 2);
    return 1;
}

int MxknDevice::ReadTemperature(int* temperature, int* expiration, int* inspiration)
{
    unsigned char request[kChunkLength] = {0x85};
    if (!Exchange(request, 0xF5))
        return 0;
    *temperature = request[1];
    // Expired air leaves the body at about 33 degrees; inspired air is at room temperature.
    const bool btps = Host().Run().gather.btps != 0;
    *expiration = mxkn::CorrectFactor(*expiration, mxkn::BtpsFactor(btps, kBodyTemperature));
    *inspiration = mxkn::CorrectFactor(*inspiration, mxkn::BtpsFactor(btps, *temperature));
    return 1;
}

int MxknDevice::ScalerCmd(int start, int value)
{
    unsigned char request[kChunkLength] = {};
    if (start) {
        request[0] = 0x8A;
        // Only the low 8 bits of the value fit.
        request[1] = static_cast<unsigned char>(value);
        return SendRequest(request);
    }
    request[0] = 0x8B;
    // A stop with value 1 is sent without waiting for the 0xFB answer.
    if (value == 1)
        return SendRequest(request);
    return Exchange(request, 0xFB);
}

int MxknDevice::ScalerPoll()
{
    return PollCalibrationState([](const unsigned char* answer) -> std::optional<int> {
        switch (answer[0]) {
        case 0xFA:
            // Adds one so that a zero state byte is not confused with the 0 returned for the 0xFB
            // answer.
            return answer[1] + 1;
        case 0xFB:
            return 0;
        case kHeartbeatAnswer:
            return std::nullopt;
        default:
            return -1;
        }
    });
}

int MxknDevice::Ack(int sequence) { return AckCommand(sequence); }

int MxknDevice::SetWaitDataCmd(int a, int b) { return WaitDataCommand(a, b); }

// ---- Stream --------------------------------------------------------------------

void MxknDevice::ResetRun()
{
    // Leaves the half-collected packet and the breath log alone; ClearStream resets those as well.
    stopSent = false;
    previousValue = 0;
    expirationSamples = 0;
    inspirationSamples = 0;
    lastSequence = 0;
}

void MxknDevice::ClearStream()
{
    ResetRun();
    filled = 0;
    expectedLength = 0;
    gap = false;
    time = volume = flow = 0.0;
    // The analysis is assumed to be back at expiration, matching a run that starts by expiring.
    analysedExpiration = true;
    log.Clear();
}

int MxknDevice::ParseStream(const unsigned char* data, int length)
{
    for (int i = 0; i < length; ++i) {
        // Two-byte packets are handled on the spot, while longer ones are collected byte by byte
        // across calls in packet and filled.
        const int packetLength = PacketLength(data + i, length - i);
        if (packetLength == 2) {
            const unsigned char code = data[i];
            if (HandlePacket(data + i, 2) >= 0) {
                if (code == kTestEnd)
                    return -1;
                // The answer to a stop sent during the run ends it as the stopped packet does.
                if (code == kStopped || (code == kStartStopAnswer && stopSent))
                    return -2;
                if (code == kHeartbeatAnswer)
                    return -3;
            }
            // Skips the packet's second byte, so the loop resumes after it.
            ++i; // its checksum
        } else if (packetLength > 2) {
            // A byte whose code has a length above 2 always starts a new packet, and any packet
            // partly collected is dropped.
            std::memset(packet, 0, sizeof packet);
            packet[0] = data[i];
            filled = 1;
            // Capped so that a listed length can never overrun packet.
            expectedLength = std::min(packetLength, kMaxPacketLength);
        } else if (filled < expectedLength) {
            packet[filled++] = data[i];
            if (filled == expectedLength) {
                const int result = HandlePacket(packet, expectedLength);
                // Only a sample gap gives a positive result: the sequence number to ask for,
                // handed back to the caller. A length mismatch (-1) is ignored here.
                if (result > 0)
                    return result;
            }
        }
    }
    return 0;
}

int MxknDevice::HandlePacket(const unsigned char* bytes, int length)
{
    // Rejects a packet whose length does not match its code's length from PacketLength.
    if (length != PacketLength(bytes, length))
        return -1;
    switch (bytes[0]) {
    case kWaitingTick:
        HandleWaitingTick();
        return 0;
    case kSample:
        return HandleSample(bytes);
    case kPhaseEnd:
        HandlePhaseEnd(bytes);
        return 0;
    case kTestEnd:
        HandleTestEnd();
        return 0;
    default:
        return 0;
    }
}

void MxknDevice::FillSample()
{
    sample[0] = static_cast<float>(time);
    sample[1] = static_cast<float>(volume);
    sample[2] = static_cast<float>(flow);
}

void MxknDevice::HandleWaitingTick()
{
    // Wait ticks are taken as milliseconds: 1500 ticks show as 1.5 s.
    time = Host().WaitTicks() * 0.001;
    volume = flow = 0.0;
    FillSample();
    Host().RealTimeEvent(REALTIME_WAITING, sample, nullptr);
}

// [E1][hb][d0..d6]: sequence d0 d1, time stamp d2..d5; bit 6 of hb set during inspiration.
int MxknDevice::HandleSample(const unsigned char* bytes)
{
    unsigned char d[7];
    Framing::UnpackHighBits(bytes + 1, 7, d);
    const bool expiration = (bytes[1] & kInspirationBit) == 0;
    const int sequence = Framing::Le16(d);
    // Le32 reads four bytes, so the 64-bit type keeps the subtraction of the offset from wrapping.
    const std::int64_t value = static_cast<std::int64_t>(Framing::Le32(d + 2)) - kRawValueOffset;

    const int expected = lastSequence + 1;
    // Sample 1 restarts the curve. Only when lastSequence is 0, as after ResetRun, does it also
    // pass the order check below.
    if (sequence == 1) {
        gap = false;
        time = volume = flow = 0.0;
    }
    if (sequence != expected) {
        // Ask once for the missing sample; drop the rest until it comes.
        if (gap)
            return 0;
        gap = true;
        return expected;
    }
    lastSequence = expected;
    gap = false;

    // An expiration can follow an expiration: the analysis takes the pulse
    // volume of the direction the samples report.
    if (expiration != analysedExpiration)
        SetAnalysedPhase(expiration);
    int gridPoints = 0;
    float currentFlow = 0.0f;
    if (const AnalysisEntries* analysis = Host().Analysis()) {
        // The analysis is fed the difference from the previous time stamp. After ResetRun
        // previousValue is 0, so the first difference is the whole value.
        analysis->start(ClampToInt(value - previousValue));
        gridPoints = analysis->outputCount();
        if (const float* flows = analysis->outputFlows())
            currentFlow = flows[gridPoints > 0 ? gridPoints - 1 : 0];
    }
    previousValue = value;
    log.AddSample(ClampToInt(value), expiration);

    // Example: 5 grid points at a flow of 2.0 give dt 0.01 s and dv 0.02.
    const double dt = gridPoints * kGridSeconds;
    const double dv = currentFlow * dt;
    time += dt;
    if (expiration) {
        flow = currentFlow;
        volume += dv;
        ++expirationSamples;
    } else {
        // Inspiration is shown as negative flow and lowers the volume.
        flow = -currentFlow;
        volume -= dv;
        ++inspirationSamples;
    }
    FillSample();
    Host().RealTimeEvent(REALTIME_SAMPLE, sample, nullptr);
    return 0;
}

void MxknDevice::SetAnalysedPhase(bool expiration)
{
    analysedExpiration = expiration;
    // Status 0 is expiration and 1 is inspiration.
    if (const AnalysisEntries* analysis = Host().Analysis())
        analysis->setStatus(expiration ? 0 : 1);
}

mxkn::PhaseResults MxknDevice::TakePhaseResults()
{
    mxkn::PhaseResults results{};
    if (const AnalysisEntries* analysis = Host().Analysis()) {
        analysis->computeResult();
        // The copy is taken only when the library returns a non-null pointer; otherwise the
        // results stay zero. init afterwards resets the analysis for the next phase.
        if (const float* copied = analysis->phaseResults(results.data()))
            std::copy(copied, copied + results.size(), results.begin());
        analysis->init();
    }
    return results;
}

// [E2][hb][d0..d6]: end of the phase given by bit 6 of hb; d0 d1 a volume count.
void MxknDevice::HandlePhaseEnd(const unsigned char* bytes)
{
    unsigned char d[7];
    Framing::UnpackHighBits(bytes + 1, 7, d);
    const bool expiration = (bytes[1] & kInspirationBit) == 0;
    // The reference is to the log's one current record, so it still refers to the fresh breath
    // after BeginBreath.
    mxkn::BREATH_RECORD& breath = log.Current();
    if (expiration) {
        log.BeginBreath();
        breath.expirationSamples = expirationSamples;
        const mxkn::PhaseResults results = TakePhaseResults();
        // Example: a count of 300 with an expiration factor of 1000 gives 300 × 1000 × 0.0001 =
        // 30.
        breath[mxkn::kVc] = static_cast<float>(Framing::Le16(d) * static_cast<double>(Host().Run().expirationFactor)
                                               * kFactorLitres);
        // Runs after the provisional volume is set, so anything it writes to field 0 takes
        // precedence.
        mxkn::StoreExpiration(breath, results);
        SetAnalysedPhase(false);
    } else {
        breath.inspirationSamples = inspirationSamples;
        mxkn::StoreInspiration(breath, TakePhaseResults());
        SetAnalysedPhase(true);
        // The breath is appended only once its inspiration has been stored, so a breath in the log
        // has both of its phases.
        log.AppendCurrent();
    }
    expirationSamples = 0;
    inspirationSamples = 0;

    // The check runs on every phase end of a VC test until VcReady is set, so the ready event is
    // sent once.
    if (Host().Run().gather.testKind == DEVICE_KIND_VC && !log.VcReady() && log.CheckTidalBreaths())
        Host().RealTimeEvent(REALTIME_VC_READY, nullptr, nullptr);
}

void MxknDevice::HandleTestEnd()
{
    const GATHER_PARAM& run = Host().Run().gather;
    // Must precede AnalyseTest so that an expiration with no inspiration takes part in the
    // analysis.
    log.KeepUnfinishedBreath();
    const int analysisState = log.AnalyseTest(run);
    switch (analysisState) {
    case mxkn::kTooFewBreaths:
        Host().RealTimeEvent(REALTIME_TOO_FEW_BREATHS, nullptr, nullptr);
        return;
    case mxkn::kVcFailed:
        Host().RealTimeEvent(REALTIME_VC_FAILED, nullptr, nullptr);
        return;
    case mxkn::kNoTidalBreaths:
        Host().RealTimeEvent(REALTIME_NO_TIDAL, nullptr, nullptr);
        return;
    default:
        break;
    }
    // Any other negative state, or an index past the breath list, ends the test with no event.
    if (analysisState < 0 || static_cast<std::size_t>(analysisState) >= log.BreathList().size())
        return;

    const mxkn::BREATH_RECORD breath = log.BreathList()[static_cast<std::size_t>(analysisState)];
    const mxkn::SampleRange range = log.ResultRange(run.testKind, analysisState);
    GATHER_RESULT result{};
    result.start = range.start;
    result.end = range.end;
    result.temperature = Host().Run().temperature;
    result.test.kind = run.testKind;
    result.test.count = mxkn::BreathToValues(run.testKind, breath, result.test.values);
    // A copy is made because the event takes a non-const pointer to the samples.
    std::vector<RAW_SAMPLE> samples = log.RawSamples();
    Host().RealTimeEvent(REALTIME_RESULT, samples.data(), &result);
}
