// The raw-stream model: the device streams one time stamp per turbine pulse
// with the direction of the air flow; the breath-analysis library turns them
// into flows and phase results, from which the breaths and, at the end of the
// test, the FVC, VC or MVV results are built here.
#pragma once

#include <atomic>
#include <cstdint>

#include "DeviceProtocol.h"
#include "MxknBreath.h"

class MxknDevice final : public DeviceProtocol {
public:
    // The model stores no tests: requests for them succeed without an exchange.
    int UploadCmd(int channel, int kind, DEVICE_PATIENT* patient, DEVICE_TEST* test) override;
    int DecodeCurve(const unsigned char* packet, int length, CURVE_POINT* out) override;
    // Start 0x8C, stop 0x8D; the test kind is not sent.
    int RealGatherCmd(int start, int mode) override;
    int PacketLength(const unsigned char* packet, int available) const override;
    int GetProduct(PRODUCT_INFO* out) override;
    // The model has no clock.
    int SetDevTime(int year, int month, int day, int hour, int minute, int second,
                   int millisecond) override;
    int GetDevTime(int* year, int* month, int* day, int* hour, int* minute, int* second,
                   int* millisecond) override;
    // Write 0x8F, read 0x84.
    int Scaler(int write, int* expiration, int* inspiration) override;
    // Reads the temperature and applies the BTPS factors of the run to the two factors.
    int ReadTemperature(int* temperature, int* expiration, int* inspiration) override;
    // Start 0x8A with the syringe volume, stop 0x8B.
    int ScalerCmd(int start, int value) override;
    // The model takes no patient data.
    int SetPatInfo(DEVICE_PATIENT patient) override;
    // Known without asking: none stored.
    int GetRecordCounts(int counts[5]) override;
    int ScalerPoll() override;
    int ParseStream(const unsigned char* data, int length) override;
    int HandlePacket(const unsigned char* packet, int length) override;
    int Ack(int sequence) override;
    int SetWaitDataCmd(int a, int b) override;
    int SamplesInCurvePacket(const unsigned char* packet, int length) override;
    void ClearStream() override;
    bool NeedsAnalysis() const override { return true; }

    // The breaths and raw samples of the current run.
    const mxkn::BreathLog& Log() const { return log; }

private:
    static constexpr int kMaxPacketLength = 10;

    int HandleSample(const unsigned char* packet);
    void HandlePhaseEnd(const unsigned char* packet);
    void HandleTestEnd();
    void HandleWaitingTick();
    // Computes, copies and resets the results of the phase that just ended.
    mxkn::PhaseResults TakePhaseResults();
    // Tells the analysis the direction of the pulses that follow.
    void SetAnalysedPhase(bool expiration);
    void FillSample();
    // What the start command resets.
    void ResetRun();

    // Packet being collected from the stream.
    unsigned char packet[kMaxPacketLength] = {};
    int filled = 0;
    int expectedLength = 0;

    // Sequence of the raw samples.
    int lastSequence = 0; // last number taken in order
    bool gap = false;     // a missing sample was asked for

    // The stop went out: its answer ends the stream. Set from the thread
    // that stops the run.
    std::atomic<bool> stopSent{false};

    std::int64_t previousValue = 0;
    int expirationSamples = 0;
    int inspirationSamples = 0;
    bool analysedExpiration = true; // the direction the analysis was last given; a run starts expiring
    // The sample of code 20: time, volume, flow from the start of the run.
    double time = 0.0;
    double volume = 0.0;
    double flow = 0.0;
    float sample[3] = {};

    mxkn::BreathLog log;
};
