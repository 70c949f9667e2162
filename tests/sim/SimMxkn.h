#pragma once

// The raw-stream model on the simulated spirometer: its own commands
// (factors 0x84/0x8F, calibration 0x8A/0x8B, start and stop 0x8C/0x8D) and,
// after a start, a manoeuvre of known flow played as the device's raw stream:
// one time stamp per turbine pulse, a phase-end packet after each expiration
// and inspiration, and the end-of-test packet.

#include "SimSpirometer.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace spirosim {

// One phase of breathing with a known volume curve.
struct FlowPhase {
    enum class Direction { Expiration, Inspiration, None };
    Direction direction;
    double seconds;
    // Litres moved after t seconds (0 <= t <= seconds), never decreasing.
    std::function<double(double)> volume;

    double Litres() const { return volume(seconds); }
    // Litres per second at t, from the volume curve.
    double FlowAt(double t) const;
    // First time the volume reaches litres (seconds when it never does).
    double TimeAtVolume(double litres) const;
};

// A forced blow: the flow starts at its peak and decays with time constant
// tau, moving exactly litres in the given time.
FlowPhase ForcedExpiration(double litres, double tau, double seconds);
// The same shape breathing in.
FlowPhase ForcedInspiration(double litres, double tau, double seconds);
// Half a sine wave of flow.
FlowPhase SineExpiration(double litres, double seconds);
FlowPhase SineInspiration(double litres, double seconds);
// No air moves.
FlowPhase Pause(double seconds);

// Tidal breathing: count breaths of the given volume and phase times.
std::vector<FlowPhase> TidalBreaths(int count, double litres, double expirationSeconds,
                                    double inspirationSeconds);

// The device's raw stream for a manoeuvre.
struct RawStream {
    struct Phase {
        FlowPhase::Direction direction;
        double onset;                    // seconds from the run start
        std::vector<std::int64_t> ticks; // pulse time stamps, 10 us from the run start
    };
    std::vector<Bytes> packets;
    std::vector<Phase> phases;
    int sampleCount = 0;
};

// Packets of the stream (their layout as the device sends them).
Bytes MxknSamplePacket(int sequence, std::int64_t ticks, bool expiration);
Bytes MxknPhaseEndPacket(bool expiration, int pulses);

// One pulse each time a phase's volume passes a whole pulse volume
// (factor x 0.1 mL, per direction); the phases follow each other from t = 0.
RawStream BuildRawStream(const std::vector<FlowPhase>& phases, int expirationFactor,
                         int inspirationFactor, bool endOfTest = true);

struct MxknPlayOptions {
    // Waiting ticks sent before the stream.
    int waitingTicks = 0;
    // Fill every report to the last byte, so packets cross report boundaries.
    bool spanReports = false;
    // A sample number held back once: the following ones are sent, each in a
    // report of its own, and the stream goes on from the held-back sample
    // after the host acknowledges its number.
    int holdBackSequence = 0;
    int samplesSentAhead = 3;
};

class SimMxkn {
public:
    // Takes over the model's commands on device (an MXKN simulator).
    explicit SimMxkn(SimSpirometer& device);
    ~SimMxkn();
    SimMxkn(const SimMxkn&) = delete;
    SimMxkn& operator=(const SimMxkn&) = delete;

    // The manoeuvre played after the next start command, with the device's
    // own factors (SimDeviceState) as pulse volumes. Returns what will be sent.
    RawStream Load(const std::vector<FlowPhase>& phases, const MxknPlayOptions& options = {});
    // A stream exactly as given.
    void LoadPackets(std::vector<Bytes> packets, const MxknPlayOptions& options = {});

    // Waits until the loaded stream was sent completely.
    bool WaitPlayed(int timeoutMs);
    int StartCount() const { return starts_.load(); }

private:
    void OnStart(SimSpirometer& device);
    void Play(std::vector<Bytes> packets, MxknPlayOptions options);
    void StopPlaying();

    SimSpirometer& device_;
    std::mutex mutex_;
    std::vector<Bytes> packets_;
    MxknPlayOptions options_;
    // Started on the device's thread, stopped there or by the destructor.
    std::mutex playerMutex_;
    std::thread player_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> played_{false};
    std::atomic<int> starts_{0};
};

} // namespace spirosim
