#pragma once

// The device side of the spirometer protocol on a fake HID node: answers the
// common commands from a small device state, lets a device model take over
// any request code, records every request, and misbehaves on demand.
//
// Packets travel one per report: an answer is the report's payload (code
// byte, data, checksum) zero-padded to the report length, unless the device
// is told to send it short.

#include "FakeHidNode.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <mutex>
#include <thread>
#include <vector>

namespace spirosim {

using Bytes = std::vector<std::uint8_t>;

struct SimModelIds {
    const char* name;
    std::uint16_t vendorId;
    std::uint16_t productId;
};

inline constexpr SimModelIds kSimMx35t{"MX35T", 0x0483, 0x0463};
inline constexpr SimModelIds kSimMx35r{"MX35R", 0x0483, 0x5750};
inline constexpr SimModelIds kSimMxkn{"MXKN", 0x2047, 0x0302};
inline constexpr SimModelIds kSimMx35rpls{"MX35RPLS", 0x0483, 0x0474};

// ---- Packet building (the device's own encoder) ----------------------------

// The sum of the bytes modulo 128.
std::uint8_t Checksum7(const Bytes& bytes);
// code, data, checksum.
Bytes MakePacket(std::uint8_t code, const Bytes& data);
// A 14-bit value as low 7 bits, high 7 bits.
Bytes Pair14(int value);
// A high-bits byte followed by the up to seven bytes' low 7 bits.
Bytes HighBitsGroup(const Bytes& bytes);
// Concatenation.
Bytes Join(std::initializer_list<Bytes> parts);
// Packets back to back, cut into reports of the given payload length.
std::vector<Bytes> StreamReports(const std::vector<Bytes>& packets, std::size_t reportPayload = 64);

// ---- The device state behind the common answers ----------------------------

struct SimDeviceState {
    // 0x81: product id (lo7, hi7 shifted by 8 on the host), b3, version maj.min.rev, b7, b8.
    int productIdLow = 0x10;
    int productIdHigh = 0x02;
    int productB3 = 5;
    int versionMajor = 1, versionMinor = 2, versionRevision = 0;
    int productB7 = 0x81, productB8 = 0xFE;
    // 0x82: the six version bytes p q r s t u (first text r.q.p, second u.t.s).
    std::uint8_t firmware[6] = {0, 1, 1, 0, 4, 1};
    // 0x83 / 0x89: the clock.
    int year = 2019, month = 5, day = 31, hour = 12, minute = 30, second = 0, millisecond = 484;
    // 0x84: calibration factors.
    int expirationFactor = 120, inspirationFactor = 118;
    // 0x85, 0x86
    int temperature = 23;
    int statusByte = 0x2A;
    // 0x8B: the last patient fields sent (sex, age, height, weight, standard, extra).
    std::uint8_t patient[6] = {};
    // 0x90: stored tests per kind (FVC, VC, MVV, MV).
    int counts[4] = {0, 0, 0, 0};
    // Status bytes of the answers: 0 is success.
    int setTimeStatus = 0, setPatientStatus = 0, clearStatus = 0, scalerWriteStatus = 0;
    bool answerHeartbeats = true;
    // A started run holds the device until its stop or end: a real-time run
    // streams until told to stop, and nothing else is answered meanwhile.
    bool runsHoldTheDevice = false;
    // 0x8A start: the calibration states sent one per report, in order.
    std::vector<int> calibrationStates;
    int calibrationLitres = 0;
};

class SimSpirometer {
public:
    // A request as the host sent it: the report payload, code byte first.
    using Handler = std::function<void(SimSpirometer& device, const Bytes& request)>;

    SimSpirometer(FakeHidBus& bus, const SimModelIds& model, int reportLength = 65);
    SimSpirometer(FakeHidBus& bus, const FakeHidConfig& config);
    ~SimSpirometer();
    SimSpirometer(const SimSpirometer&) = delete;
    SimSpirometer& operator=(const SimSpirometer&) = delete;

    FakeHidNode& node() { return node_; }

    // The state behind the common answers; change it under the lock.
    void configure(const std::function<void(SimDeviceState&)>& change);
    SimDeviceState state() const;

    // A model takes over a request code (also one of the common ones).
    void setHandler(std::uint8_t code, Handler handler);
    // Request length by code, for checking the host's checksums.
    void setRequestLength(std::uint8_t code, int length);

    // ---- Device side: sending ----
    // An answer packet as one report; the pending misbehaviour applies.
    bool answer(const Bytes& packet);
    // A packet as one report, exactly as given.
    bool send(const Bytes& payload);
    // A packet longer than a report goes out in consecutive reports.
    bool sendPacket(const Bytes& packet);
    // Several packets in one report (a stream chunk), exactly as given.
    bool sendChunk(std::initializer_list<Bytes> packets);
    // Reports one every intervalMs from a thread of the device's own, so that
    // it takes requests meanwhile, until all are sent or stopStream().
    void sendPaced(std::vector<Bytes> reports, int intervalMs);
    void stopStream();
    // Reports the last sendPaced or the run's stream sent so far.
    int streamedReports() const { return streamed_.load(); }

    // ---- A run that holds the device ----
    // Until endRun(), only the requests `owns` takes (the run's own, its stop
    // among them) are handled; the others, heartbeats included, go
    // unanswered. With a packet source the device also streams packet(1),
    // packet(2), ... one report each, until then.
    void beginRun(std::function<bool(const Bytes& request)> owns,
                  std::function<Bytes(int number)> packet = {});
    void endRun();
    bool runsHoldTheDevice() const { return state().runsHoldTheDevice; }

    // ---- Requests received ----
    std::vector<Bytes> requests() const;
    // The requests with this code, in order.
    std::vector<Bytes> requests(std::uint8_t code) const;
    int requestCount(std::uint8_t code) const;
    // Waits until count requests with code have arrived.
    bool waitForRequests(std::uint8_t code, int count, int timeoutMs);
    // Waits until a request for which matches holds has arrived.
    bool waitForRequest(const std::function<bool(const Bytes&)>& matches, int timeoutMs);
    void clearRequests();
    // Requests whose checksum did not match.
    int badChecksums() const;

    // ---- Misbehaviour on demand (for the next answers given with answer()) ----
    void corruptChecksumOfNextAnswers(int count);
    void wrongCodeOfNextAnswers(int count);
    // Nothing is sent: the host's read times out.
    void dropNextAnswers(int count);
    // The next answer goes out as a short report of its first bytes.
    void shortenNextAnswer(int bytes);
    // Instead of answering the nth request with code, the device is unplugged.
    void unplugOnRequest(std::uint8_t code, int nth = 1);
    // The nth request with code from now on is answered with packet alone.
    void answerRequestWith(std::uint8_t code, int nth, const Bytes& packet);
    void unplug();

    // ---- Answers held back ----
    // From now on the requests with code are taken and recorded but not
    // answered until releaseHeld(): a host reading for the answer waits
    // meanwhile (as long as its read time-out lets it).
    void holdAnswers(std::uint8_t code);
    // Answers the requests held so far as the device would have, and answers
    // at once again.
    void releaseHeld();
    // Requests held and not yet answered.
    int heldCount() const;

    // ---- How the device answers at all ----
    // Every request from now on is answered this late (0: at once).
    void setAnswerDelay(int ms);

private:
    void onReport(const Bytes& report);
    // The model's handler of the code, if any; mutex_ held.
    Handler handlerLocked(std::uint8_t code) const;
    void answerCommon(const Bytes& request);
    bool checksumMatches(const Bytes& request) const;

    // Sends next(1), next(2), ... until one is empty: one report each,
    // intervalMs apart, on the streamer thread.
    void stream(std::function<std::optional<Bytes>(int number)> next, int intervalMs);

    FakeHidNode node_;
    mutable std::mutex mutex_;
    std::function<bool(const Bytes&)> runOwns_;
    std::mutex streamerMutex_;
    std::thread streamer_;
    std::atomic<bool> streaming_{false};
    std::atomic<int> streamed_{0};
    std::mutex pauseMutex_;
    std::condition_variable streamStopped_;
    std::condition_variable requestArrived_;
    SimDeviceState state_;
    std::map<std::uint8_t, Handler> handlers_;
    std::map<std::uint8_t, int> requestLengths_;
    std::vector<Bytes> requests_;
    int badChecksums_ = 0;
    int corruptChecksums_ = 0;
    int wrongCodes_ = 0;
    int drops_ = 0;
    int shortBytes_ = 0;
    std::uint8_t unplugCode_ = 0;
    int unplugNth_ = 0;
    std::uint8_t replacedCode_ = 0;
    int replacedNth_ = 0;
    Bytes replacement_;
    int answerDelayMs_ = 0;
    std::optional<std::uint8_t> heldCode_;
    std::vector<Bytes> held_;
};

// A way the device's count of stored tests (0x90) cannot be read.
struct SimCountFault {
    const char* name;
    std::function<void(SimSpirometer& device)> apply;
};
// The count unanswered, and answered with another code.
std::vector<SimCountFault> UnreadableCounts();

// A device that enumerates and answers as asked: every request at once, each
// late, only the heartbeats, or nothing at all (its reports never come).
enum class SimAnswering { AtOnce, Late, HeartbeatsOnly, Nothing };
// How late SimAnswering::Late answers.
inline constexpr int kSimLateAnswerMs = 200;
void AnswerAs(SimSpirometer& device, SimAnswering answering);
const char* AnsweringName(SimAnswering answering);

} // namespace spirosim
