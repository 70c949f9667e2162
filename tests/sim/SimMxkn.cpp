/*
 * Builds the raw stream of a manoeuvre and plays it as the simulated device after a start command.
 * FlowPhase volume curves feed BuildRawStream, which turns each passed pulse volume into a
 * time-stamped E1 sample, closes each breathing phase with an E2 packet and ends with E3. SimMxkn
 * installs the model's request handlers on the SimSpirometer; the start handler either lets the
 * device's own run produce samples or copies the loaded packets and plays them on a player thread.
 * stop_ is shared between the stop command, StopPlaying and Play, which checks it between packets
 * and before each send.
 */
#include "SimMxkn.h"

#include <algorithm>
#include <cmath>

namespace spirosim {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Time stamps count 10 µs units, so a time t becomes llround(t * 100000).
constexpr double kTicksPerSecond = 100000.0;
// Added to each tick before it is packed: tick 0 is sent as 80000.
constexpr std::int64_t kRawValueOffset = 80000;
// A factor counts tenths of a millilitre, so factor 300 makes a pulse of 0.03 L.
constexpr double kFactorLitres = 0.0001;
constexpr std::uint8_t kInspirationBit = 0x40;
constexpr std::size_t kReportPayload = 64;
constexpr int kAckWaitMs = 3000;

// Dividing by norm makes the curve reach exactly litres at t = seconds; the flow is highest at t =
// 0 and falls off with tau.
FlowPhase Forced(FlowPhase::Direction direction, double litres, double tau, double seconds)
{
    const double norm = 1.0 - std::exp(-seconds / tau);
    return {direction, seconds, [=](double t) { return litres * (1.0 - std::exp(-t / tau)) / norm; }};
}

FlowPhase Sine(FlowPhase::Direction direction, double litres, double seconds)
{
    // At t = seconds the cosine is -1, so the volume is litres; the flow is a half sine that is
    // zero at both ends.
    return {direction, seconds, [=](double t) { return litres / 2.0 * (1.0 - std::cos(kPi * t / seconds)); }};
}

// The sample number of an E1 packet; 0 for any other packet.
int SequenceOf(const Bytes& packet)
{
    // The first byte of the group carries bit 7 of the following bytes: its bit 0 for the low
    // sequence byte and its bit 1 for the high one. A packet [E1, 01, 48, 00] gives 0x48 | 0x80 =
    // 200.
    if (packet.size() < 4 || packet[0] != 0xE1)
        return 0;
    const int low = (packet[2] & 0x7F) | ((packet[1] & 0x01) << 7);
    const int high = (packet[3] & 0x7F) | (((packet[1] >> 1) & 0x01) << 7);
    return low + 256 * high;
}

// Reverses the same layout: request[at] holds bit k of byte k, and the count bytes after it hold
// the low seven bits.
Bytes Unpack(const Bytes& request, std::size_t at, int count)
{
    Bytes out;
    for (int k = 0; k < count; ++k)
        out.push_back(std::uint8_t((request[at + 1 + std::size_t(k)] & 0x7F) | (((request[at] >> k) & 1) << 7)));
    return out;
}

} // namespace

// ---- Flow phases -----------------------------------------------------------------

double FlowPhase::FlowAt(double t) const
{
    // A central difference over 2 µs, narrowed at either end of the phase so volume is never asked
    // outside 0..seconds.
    const double h = 1e-6;
    const double a = std::max(0.0, t - h);
    const double b = std::min(seconds, t + h);
    return (volume(b) - volume(a)) / (b - a);
}

double FlowPhase::TimeAtVolume(double litres) const
{
    // A phase that never reaches litres gives its end rather than a time past it.
    if (volume(seconds) < litres)
        return seconds;
    double low = 0.0, high = seconds;
    // Bisection on a never-decreasing curve; 60 halvings shrink the interval to seconds / 2^60,
    // and high always stays at a time whose volume reaches litres.
    for (int i = 0; i < 60; ++i) {
        const double middle = 0.5 * (low + high);
        (volume(middle) < litres ? low : high) = middle;
    }
    return high;
}

FlowPhase ForcedExpiration(double litres, double tau, double seconds)
{
    return Forced(FlowPhase::Direction::Expiration, litres, tau, seconds);
}

FlowPhase ForcedInspiration(double litres, double tau, double seconds)
{
    return Forced(FlowPhase::Direction::Inspiration, litres, tau, seconds);
}

FlowPhase SineExpiration(double litres, double seconds)
{
    return Sine(FlowPhase::Direction::Expiration, litres, seconds);
}

FlowPhase SineInspiration(double litres, double seconds)
{
    return Sine(FlowPhase::Direction::Inspiration, litres, seconds);
}

FlowPhase Pause(double seconds)
{
    return {FlowPhase::Direction::None, seconds, [](double) { return 0.0; }};
}

std::vector<FlowPhase> TidalBreaths(int count, double litres, double expirationSeconds,
                                    double inspirationSeconds)
{
    std::vector<FlowPhase> phases;
    for (int i = 0; i < count; ++i) {
        phases.push_back(SineExpiration(litres, expirationSeconds));
        phases.push_back(SineInspiration(litres, inspirationSeconds));
    }
    return phases;
}

// ---- The raw stream ----------------------------------------------------------------

Bytes MxknSamplePacket(int sequence, std::int64_t ticks, bool expiration)
{
    // Only the low 32 bits of the offset tick are packed, little-endian, after the 16-bit sequence
    // number.
    const auto raw = static_cast<std::uint32_t>(ticks + kRawValueOffset);
    Bytes group = HighBitsGroup({std::uint8_t(sequence & 0xFF), std::uint8_t((sequence >> 8) & 0xFF),
                                 std::uint8_t(raw & 0xFF), std::uint8_t((raw >> 8) & 0xFF),
                                 std::uint8_t((raw >> 16) & 0xFF), std::uint8_t((raw >> 24) & 0xFF), 0});
    if (!expiration)
        group[0] |= kInspirationBit;
    return Join({{0xE1}, group});
}

Bytes MxknPhaseEndPacket(bool expiration, int pulses)
{
    // The pulse count of the phase, in 16 bits.
    Bytes group = HighBitsGroup({std::uint8_t(pulses & 0xFF), std::uint8_t((pulses >> 8) & 0xFF), 0, 0, 0, 0, 0});
    if (!expiration)
        group[0] |= kInspirationBit;
    return Join({{0xE2}, group});
}

RawStream BuildRawStream(const std::vector<FlowPhase>& phases, int expirationFactor,
                         int inspirationFactor, bool endOfTest)
{
    RawStream stream;
    double onset = 0.0;
    std::int64_t lastTick = 0;
    int sequence = 0;
    for (const FlowPhase& phase : phases) {
        RawStream::Phase out{phase.direction, onset, {}};
        // A pause adds no packets but still gets its Phase entry and moves the onset on.
        if (phase.direction != FlowPhase::Direction::None) {
            const bool expiration = phase.direction == FlowPhase::Direction::Expiration;
            const double pulse = (expiration ? expirationFactor : inspirationFactor) * kFactorLitres;
            // The 1e-9 keeps an exact multiple counted: 1.5 L over 0.03 L pulses computes just
            // under 50 and would otherwise give 49.
            const int pulses = int(std::floor(phase.Litres() / pulse + 1e-9));
            for (int k = 1; k <= pulses; ++k) {
                const double t = onset + phase.TimeAtVolume(k * pulse);
                // lastTick is never reset between phases, so ticks rise strictly across the whole
                // stream even when two pulses round to the same 10 µs.
                const std::int64_t tick = std::max(lastTick + 1, std::int64_t(std::llround(t * kTicksPerSecond)));
                lastTick = tick;
                out.ticks.push_back(tick);
                // Sample numbers start at 1 and continue across phases; the last one becomes
                // sampleCount.
                stream.packets.push_back(MxknSamplePacket(++sequence, tick, expiration));
            }
            stream.packets.push_back(MxknPhaseEndPacket(expiration, pulses));
        }
        stream.phases.push_back(std::move(out));
        onset += phase.seconds;
    }
    if (endOfTest)
        stream.packets.push_back(MakePacket(0xE3, {}));
    stream.sampleCount = sequence;
    return stream;
}

// ---- The device --------------------------------------------------------------------

SimMxkn::SimMxkn(SimSpirometer& device) : device_(device)
{
    // Request lengths the device expects per code, including the code byte.
    for (std::uint8_t code : {0x84, 0x85, 0x87, 0x82, 0x8B, 0x8C, 0x8D})
        device_.setRequestLength(code, 2);
    device_.setRequestLength(0x8A, 3);
    device_.setRequestLength(0x8F, 7);
    device_.setRequestLength(0xA1, 5);

    device_.setHandler(0x84, [](SimSpirometer& d, const Bytes&) {
        const SimDeviceState s = d.state();
        // Both factors as 16-bit little-endian values.
        const Bytes factors{std::uint8_t(s.expirationFactor & 0xFF), std::uint8_t(s.expirationFactor >> 8),
                            std::uint8_t(s.inspirationFactor & 0xFF), std::uint8_t(s.inspirationFactor >> 8)};
        d.answer(MakePacket(0xF4, HighBitsGroup(factors)));
    });
    device_.setHandler(0x8F, [](SimSpirometer& d, const Bytes& request) {
        const Bytes factors = Unpack(request, 1, 4);
        d.configure([&](SimDeviceState& s) {
            s.expirationFactor = factors[0] | (factors[1] << 8);
            s.inspirationFactor = factors[2] | (factors[3] << 8);
        });
        d.answer(MakePacket(0xFF, {}));
    });
    device_.setHandler(0x8A, [](SimSpirometer& d, const Bytes& request) {
        std::vector<int> states;
        d.configure([&](SimDeviceState& s) {
            s.calibrationLitres = request[1];
            states = s.calibrationStates;
        });
        // In a held run the device accepts only the calibration's own start and end requests until
        // the run ends.
        if (d.runsHoldTheDevice())
            d.beginRun([](const Bytes& r) { return r[0] == 0x8A || r[0] == 0x8B; });
        for (int state : states)
            d.answer(MakePacket(0xFA, {std::uint8_t(state)}));
    });
    device_.setHandler(0x8B, [](SimSpirometer& d, const Bytes&) {
        d.endRun();
        d.answer(MakePacket(0xFB, {}));
    });
    device_.setHandler(0x8C, [this](SimSpirometer& d, const Bytes&) { OnStart(d); });
    // Setting stop_ makes a playing thread leave its loop and send nothing more before the stop is
    // answered.
    device_.setHandler(0x8D, [this](SimSpirometer& d, const Bytes&) {
        stop_ = true;
        d.endRun();
        d.answer(MakePacket(0xFC, {}));
    });
    // No answer is sent; Play only counts these acknowledgements through requestCount.
    device_.setHandler(0xA1, [](SimSpirometer&, const Bytes&) {});
}

SimMxkn::~SimMxkn()
{
    // The handlers capture this, so they are removed before the player is joined; no start can
    // then launch a new player.
    for (std::uint8_t code : {0x84, 0x8F, 0x8A, 0x8B, 0x8C, 0x8D, 0xA1})
        device_.setHandler(code, {});
    StopPlaying();
}

RawStream SimMxkn::Load(const std::vector<FlowPhase>& phases, const MxknPlayOptions& options)
{
    const SimDeviceState s = device_.state();
    // The pulse volumes come from the factors the device holds now, so a later 0x8F does not
    // change a stream already loaded.
    RawStream stream = BuildRawStream(phases, s.expirationFactor, s.inspirationFactor);
    LoadPackets(stream.packets, options);
    return stream;
}

void SimMxkn::LoadPackets(std::vector<Bytes> packets, const MxknPlayOptions& options)
{
    std::lock_guard<std::mutex> lock(mutex_);
    packets_ = std::move(packets);
    options_ = options;
    played_ = false;
}

bool SimMxkn::WaitPlayed(int timeoutMs)
{
    // Polls every 5 ms, since played_ is set by the player thread without a signal.
    for (int waited = 0; waited < timeoutMs && !played_; waited += 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return played_;
}

void SimMxkn::StopPlaying()
{
    // Serialises joining and replacing player_ between the device thread and the destructor.
    std::lock_guard<std::mutex> lock(playerMutex_);
    stop_ = true;
    if (player_.joinable())
        player_.join();
}

void SimMxkn::OnStart(SimSpirometer& device)
{
    StopPlaying();
    ++starts_;
    // The start is acknowledged before any sample, so the host sees FC first.
    device.answer(MakePacket(0xFC, {}));
    if (device.runsHoldTheDevice()) {
        device.beginRun([](const Bytes& r) { return r[0] == 0x8C || r[0] == 0x8D; },
                        [](int number) { return MxknSamplePacket(number, 100 * number, true); });
        return;
    }
    std::vector<Bytes> packets;
    MxknPlayOptions options;
    {
        // A copy, so a Load during playing does not change the stream being sent.
        std::lock_guard<std::mutex> lock(mutex_);
        packets = packets_;
        options = options_;
    }
    std::lock_guard<std::mutex> lock(playerMutex_);
    // Reset only after the previous player was joined, so that player cannot see the new value.
    stop_ = false;
    player_ = std::thread([this, packets = std::move(packets), options]() mutable {
        Play(std::move(packets), options);
    });
}

void SimMxkn::Play(std::vector<Bytes> packets, MxknPlayOptions options)
{
    Bytes report;
    bool failed = false;
    auto flush = [&] {
        // failed latches on the first failed send; once stop_ is set nothing more goes out.
        if (!report.empty() && !stop_)
            failed = failed || !device_.send(report);
        report.clear();
    };
    auto put = [&](const Bytes& packet) {
        // Packets are split at the 64-byte boundary; otherwise a packet that would not fit starts
        // a new report.
        if (options.spanReports) {
            for (std::uint8_t byte : packet) {
                report.push_back(byte);
                if (report.size() == kReportPayload)
                    flush();
            }
            return;
        }
        if (report.size() + packet.size() > kReportPayload)
            flush();
        report.insert(report.end(), packet.begin(), packet.end());
    };

    for (int i = 0; i < options.waitingTicks; ++i)
        put(MakePacket(0xAA, {}));
    bool heldBack = false;
    for (std::size_t i = 0; i < packets.size() && !stop_ && !failed; ++i) {
        // Held back at most once. The samples after it are sent each in a report of its own, then
        // the player waits up to 3 s for one more 0x A1 acknowledgement than it counted before,
        // and carries on from the held-back sample, so those samples are sent again in order.
        if (!heldBack && options.holdBackSequence > 0 && SequenceOf(packets[i]) == options.holdBackSequence) {
            heldBack = true;
            flush();
            const int acks = device_.requestCount(0xA1);
            for (std::size_t j = i + 1; j < packets.size() && j <= i + std::size_t(options.samplesSentAhead); ++j)
                device_.send(packets[j]);
            device_.waitForRequests(0xA1, acks + 1, kAckWaitMs);
        }
        put(packets[i]);
    }
    flush();
    // True only when every packet went out without a stop or a failed send.
    played_ = !stop_ && !failed;
}

} // namespace spirosim
