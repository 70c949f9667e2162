/*
 * Simulates a spirometer on a FakeHidBus. The node's responder passes each output report to
 * onReport, which logs the request, checks its checksum, applies armed faults and run ownership,
 * then calls a registered handler or answerCommon. Every common answer goes through answer, which
 * consumes drop, checksum, code and shortening faults before sending, while sendPacket splits
 * longer packets into reports. A separate streamer thread, started by stream and joined by
 * stopStream, sends numbered reports at an interval for runs and paced sends. mutex_ guards the
 * state, logs, handlers and faults, and the free helpers build 7-bit packets, checksums and 14-bit
 * pairs.
 */
#include "SimSpirometer.h"

#include <algorithm>
#include <chrono>

namespace spirosim {

namespace {

// Input and output reports get the same length.
FakeHidConfig ConfigFor(const SimModelIds& model, int reportLength)
{
    FakeHidConfig config;
    config.vendorId = model.vendorId;
    config.productId = model.productId;
    config.inputReportLength = reportLength;
    config.outputReportLength = reportLength;
    config.product = model.name;
    return config;
}

// Lengths of the requests of the common protocol, code and checksum included.
std::map<std::uint8_t, int> CommonRequestLengths()
{
    // Only checksumMatches reads these lengths; a code absent from the map is never checked, and
    // setRequestLength adds or overrides entries.
    std::map<std::uint8_t, int> lengths;
    for (std::uint8_t code : {0x80, 0x81, 0x82, 0x85, 0x86, 0x87, 0x88, 0x89, 0x90, 0x93})
        lengths[code] = 2;
    lengths[0x92] = 3;
    for (std::uint8_t code : {0x8A, 0x91, 0xA0, 0xA4})
        lengths[code] = 4;
    lengths[0xA1] = 5;
    lengths[0x84] = 8;
    lengths[0x8B] = 9;
    lengths[0x83] = 10;
    return lengths;
}

// Reverses HighBitsGroup: the byte at `at` holds bit 7 of the next count bytes, bit k for byte k,
// so a high byte of 1 followed by 0x05 gives 0x85.
Bytes Unpack(const Bytes& request, std::size_t at, int count)
{
    Bytes out;
    const std::uint8_t high = request[at];
    for (int k = 0; k < count; ++k)
        out.push_back(std::uint8_t((request[at + 1 + k] & 0x7F) | (((high >> k) & 1) << 7)));
    return out;
}

} // namespace

// The sum modulo 128 stays within 0 to 127; 0x80 plus 0x05 is 133, giving 5.
std::uint8_t Checksum7(const Bytes& bytes)
{
    unsigned sum = 0;
    for (auto byte : bytes)
        sum += byte;
    return std::uint8_t(sum % 128);
}

// The checksum covers the code and the data and is appended last.
Bytes MakePacket(std::uint8_t code, const Bytes& data)
{
    Bytes packet{code};
    packet.insert(packet.end(), data.begin(), data.end());
    packet.push_back(Checksum7(packet));
    return packet;
}

// Low seven bits first, so 300 becomes 0x2C then 0x02; bits above the fourteenth are dropped.
Bytes Pair14(int value)
{
    return {std::uint8_t(value & 0x7F), std::uint8_t((value >> 7) & 0x7F)};
}

// The leading byte collects bit 7 of each input byte, at bit k for byte k, and the bytes follow
// with bit 7 cleared; callers here pass at most seven bytes, so the leading byte stays below 0x80.
Bytes HighBitsGroup(const Bytes& bytes)
{
    Bytes group{0};
    for (std::size_t k = 0; k < bytes.size(); ++k) {
        group[0] |= std::uint8_t(((bytes[k] >> 7) & 1) << k);
        group.push_back(bytes[k] & 0x7F);
    }
    return group;
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes joined;
    for (const auto& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

// Packets are concatenated, so one report may hold the end of one packet and the start of the
// next, and the last report may be shorter. A 100-byte stream with a 63-byte payload gives reports
// of 63 and 37 bytes; empty input gives no reports.
std::vector<Bytes> StreamReports(const std::vector<Bytes>& packets, std::size_t reportPayload)
{
    Bytes stream;
    for (const Bytes& packet : packets)
        stream.insert(stream.end(), packet.begin(), packet.end());
    std::vector<Bytes> reports;
    for (std::size_t at = 0; at < stream.size(); at += reportPayload) {
        const auto end = stream.begin() + std::ptrdiff_t(std::min(stream.size(), at + reportPayload));
        reports.emplace_back(stream.begin() + std::ptrdiff_t(at), end);
    }
    return reports;
}

SimSpirometer::SimSpirometer(FakeHidBus& bus, const SimModelIds& model, int reportLength)
    : SimSpirometer(bus, ConfigFor(model, reportLength))
{
}

// The responder starts in the body, after requestLengths_ is built, because reports may arrive as
// soon as it runs.
SimSpirometer::SimSpirometer(FakeHidBus& bus, const FakeHidConfig& config)
    : node_(bus, config), requestLengths_(CommonRequestLengths())
{
    node_.startResponder([this](const Bytes& report) { onReport(report); });
}

// Stopping the responder first means no onReport runs while endRun clears the run and joins the
// streamer thread.
SimSpirometer::~SimSpirometer()
{
    node_.stopResponder();
    endRun();
}

// change runs with mutex_ held, so it must not call any method of this object that locks mutex_.
void SimSpirometer::configure(const std::function<void(SimDeviceState&)>& change)
{
    std::lock_guard<std::mutex> lock(mutex_);
    change(state_);
}

SimDeviceState SimSpirometer::state() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return state_;
}

void SimSpirometer::setHandler(std::uint8_t code, Handler handler)
{
    std::lock_guard<std::mutex> lock(mutex_);
    handlers_[code] = std::move(handler);
}

void SimSpirometer::setRequestLength(std::uint8_t code, int length)
{
    std::lock_guard<std::mutex> lock(mutex_);
    requestLengths_[code] = length;
}

// Called with mutex_ held. Unknown codes, lengths below 2 and requests shorter than their listed
// length all count as matching, and bytes past the listed length, such as report padding, are
// ignored. For length 4, byte 3 is checked against bytes 0 to 2.
bool SimSpirometer::checksumMatches(const Bytes& request) const
{
    const auto found = requestLengths_.find(request[0]);
    if (found == requestLengths_.end() || found->second < 2 || std::size_t(found->second) > request.size())
        return true;
    const Bytes body(request.begin(), request.begin() + found->second - 1);
    return Checksum7(body) == request[std::size_t(found->second) - 1];
}

// The first report byte is skipped, so request[0] is the code; reports shorter than two bytes are
// ignored.
void SimSpirometer::onReport(const Bytes& report)
{
    if (report.size() < 2)
        return;
    const Bytes request(report.begin() + 1, report.end());
    Handler handler;
    bool unplugNow = false;
    Bytes replacement;
    int delayMs = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Every request is logged first, including those later held or ignored, so counts and
        // waiters see them.
        requests_.push_back(request);
        if (!checksumMatches(request))
            ++badChecksums_;
        // The unplug and replacement counters count down only on their own code and fire once, on
        // the nth match.
        if (unplugNth_ > 0 && request[0] == unplugCode_ && --unplugNth_ == 0)
            unplugNow = true;
        if (replacedNth_ > 0 && request[0] == replacedCode_ && --replacedNth_ == 0)
            replacement = replacement_;
        const bool held = heldCode_ && request[0] == *heldCode_;
        if (held)
            held_.push_back(request);
        // Held requests, and requests a run does not own, get no answer now; waiters are still
        // woken before returning.
        if (held || (runOwns_ && !runOwns_(request))) {
            requestArrived_.notify_all();
            return;
        }
        // The handler and delay are copied under the lock and used after it, so handlers can call
        // answer and sendPacket, which lock mutex_ again.
        handler = handlerLocked(request[0]);
        delayMs = answerDelayMs_;
    }
    requestArrived_.notify_all();
    if (delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    // The delay applies before an unplug too. A replacement goes through sendPacket and so skips
    // the answer faults; unplug takes precedence over replacement, which takes precedence over the
    // handler.
    if (unplugNow)
        node_.unplug();
    else if (!replacement.empty())
        sendPacket(replacement);
    else if (handler)
        handler(*this, request);
    else
        answerCommon(request);
}

// The caller holds mutex_; the handler is returned as a copy, empty when none is set.
SimSpirometer::Handler SimSpirometer::handlerLocked(std::uint8_t code) const
{
    const auto found = handlers_.find(code);
    return found != handlers_.end() ? found->second : Handler();
}

// Each case reads or writes state_ under the lock and unlocks before answer, which takes mutex_
// itself; unknown codes send nothing, and the unique_lock releases on return.
void SimSpirometer::answerCommon(const Bytes& request)
{
    SimDeviceState& s = state_;
    std::unique_lock<std::mutex> lock(mutex_);
    switch (request[0]) {
    case 0x80:
        lock.unlock();
        answer(MakePacket(0xF0, {}));
        break;
    case 0x81: {
        const Bytes data{std::uint8_t(s.productIdLow), std::uint8_t(s.productIdHigh), std::uint8_t(s.productB3),
                         std::uint8_t(s.versionRevision), std::uint8_t(s.versionMinor),
                         std::uint8_t(s.versionMajor), std::uint8_t(s.productB7), std::uint8_t(s.productB8)};
        lock.unlock();
        answer(MakePacket(0xF1, data));
        break;
    }
    case 0x82: {
        const Bytes data(s.firmware, s.firmware + 6);
        lock.unlock();
        answer(MakePacket(0xF2, data));
        break;
    }
    case 0x83: {
        // The year is offset from 2000, and the milliseconds come as two 7-bit bytes, low first,
        // so 3 and 1 give 131.
        s.year = 2000 + request[1];
        s.month = request[2];
        s.day = request[3];
        s.hour = request[4];
        s.minute = request[5];
        s.second = request[6];
        s.millisecond = request[8] * 128 + request[7];
        const int status = s.setTimeStatus;
        lock.unlock();
        answer(MakePacket(0xF3, {std::uint8_t(status)}));
        break;
    }
    case 0x84: {
        // Sub-command 0 writes both factors from four unpacked bytes, low byte first; any other
        // sub-command reads them back as a high-bits group after the bytes 1 and 0.
        if (request[1] == 0) {
            const Bytes factors = Unpack(request, 2, 4);
            s.expirationFactor = factors[0] | (factors[1] << 8);
            s.inspirationFactor = factors[2] | (factors[3] << 8);
            const int status = s.scalerWriteStatus;
            lock.unlock();
            answer(MakePacket(0xF4, {0, std::uint8_t(status), 0, 0, 0, 0, 0}));
        } else {
            const Bytes factors{std::uint8_t(s.expirationFactor & 0xFF), std::uint8_t(s.expirationFactor >> 8),
                                std::uint8_t(s.inspirationFactor & 0xFF), std::uint8_t(s.inspirationFactor >> 8)};
            lock.unlock();
            answer(MakePacket(0xF4, Join({{1, 0}, HighBitsGroup(factors)})));
        }
        break;
    }
    case 0x85: {
        const int t = s.temperature;
        lock.unlock();
        answer(MakePacket(0xF5, {std::uint8_t(t)}));
        break;
    }
    case 0x86: {
        const int v = s.statusByte;
        lock.unlock();
        answer(MakePacket(0xF6, {std::uint8_t(v)}));
        break;
    }
    case 0x87: {
        // A heartbeat gets an answer only while answerHeartbeats is set.
        const bool live = s.answerHeartbeats;
        lock.unlock();
        if (live)
            answer(MakePacket(0xF7, {}));
        break;
    }
    case 0x88:
        lock.unlock();
        answer(MakePacket(0xF8, {3, 'S', 'I', 'M'}));
        break;
    case 0x89: {
        const Bytes data{std::uint8_t(s.year - 2000), std::uint8_t(s.month), std::uint8_t(s.day),
                         std::uint8_t(s.hour), std::uint8_t(s.minute), std::uint8_t(s.second),
                         std::uint8_t(s.millisecond & 0x7F), std::uint8_t(s.millisecond >> 7)};
        lock.unlock();
        answer(MakePacket(0xF9, data));
        break;
    }
    case 0x8A: {
        // A start stores the litres, and on a holding device begins a run that owns only these
        // requests, before sending one 0xFA answer per calibration state. A stop ends the run
        // first, so other requests are answered again.
        const bool holds = s.runsHoldTheDevice;
        if (request[1] == 0) {
            s.calibrationLitres = request[2];
            const std::vector<int> states = s.calibrationStates;
            lock.unlock();
            if (holds)
                beginRun([](const Bytes& r) { return r[0] == 0x8A; });
            for (int calibrationState : states)
                answer(MakePacket(0xFA, {0, std::uint8_t(calibrationState)}));
        } else {
            lock.unlock();
            endRun();
            answer(MakePacket(0xFA, {1, 0}));
        }
        break;
    }
    case 0x8B: {
        const Bytes fields = Unpack(request, 1, 6);
        std::copy(fields.begin(), fields.end(), s.patient);
        const int status = s.setPatientStatus;
        lock.unlock();
        answer(MakePacket(0xFB, {std::uint8_t(status)}));
        break;
    }
    case 0x90: {
        // Major 1, minor 0, revision 0 gives 100 and answers only the first count; revision 1
        // gives 101 and answers every count as pairs.
        const bool oldForm = s.versionMajor * 100 + s.versionMinor * 10 + s.versionRevision <= 100;
        Bytes data;
        if (oldForm) {
            data = Pair14(s.counts[0]);
        } else {
            for (int count : s.counts) {
                const Bytes pair = Pair14(count);
                data.insert(data.end(), pair.begin(), pair.end());
            }
        }
        lock.unlock();
        answer(MakePacket(0xE0, data));
        break;
    }
    case 0x93: {
        // The counts are zeroed before the answer carries the configured status.
        for (int& count : s.counts)
            count = 0;
        const int status = s.clearStatus;
        lock.unlock();
        answer(MakePacket(0xE3, {std::uint8_t(status)}));
        break;
    }
    default:
        break;
    }
}

// Faults are consumed in this order under the lock. A drop returns true without sending and leaves
// the other faults armed; a corrupted checksum is incremented modulo 128, so 0x7F becomes 0; a
// wrong code replaces the first byte with 0xEE.
bool SimSpirometer::answer(const Bytes& packet)
{
    Bytes sent = packet;
    int shortBytes = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (drops_ > 0) {
            --drops_;
            return true;
        }
        if (corruptChecksums_ > 0 && !sent.empty()) {
            --corruptChecksums_;
            sent.back() = std::uint8_t((sent.back() + 1) & 0x7F);
        }
        if (wrongCodes_ > 0 && !sent.empty()) {
            --wrongCodes_;
            sent[0] = 0xEE;
        }
        // A shortening applies to one answer and is reset by it. Otherwise the whole packet goes
        // out as a single report, not split as in sendPacket.
        shortBytes = shortBytes_;
        shortBytes_ = 0;
    }
    if (shortBytes > 0) {
        sent.resize(std::size_t(shortBytes));
        return node_.sendShortReport(sent);
    }
    return send(sent);
}

void SimSpirometer::setAnswerDelay(int ms)
{
    std::lock_guard<std::mutex> lock(mutex_);
    answerDelayMs_ = ms;
}

void SimSpirometer::holdAnswers(std::uint8_t code)
{
    std::lock_guard<std::mutex> lock(mutex_);
    heldCode_ = code;
}

// The held requests are taken out and the hold is cleared under the lock, so requests arriving
// meanwhile are answered normally. The replay skips the delay, unplug and replacement faults and
// looks up the handler for each request.
void SimSpirometer::releaseHeld()
{
    std::vector<Bytes> held;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        held.swap(held_);
        heldCode_.reset();
    }
    for (const Bytes& request : held) {
        Handler handler;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            handler = handlerLocked(request[0]);
        }
        if (handler)
            handler(*this, request);
        else
            answerCommon(request);
    }
}

int SimSpirometer::heldCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return int(held_.size());
}

// Any earlier run is ended first. HeartbeatsOnly makes a run that owns only 0x87 requests, so only
// heartbeats are answered; Nothing owns none, so every request is logged but unanswered; AtOnce
// and Late leave no run.
void AnswerAs(SimSpirometer& device, SimAnswering answering)
{
    device.endRun();
    device.setAnswerDelay(answering == SimAnswering::Late ? kSimLateAnswerMs : 0);
    if (answering == SimAnswering::HeartbeatsOnly)
        device.beginRun([](const Bytes& request) { return request[0] == 0x87; });
    else if (answering == SimAnswering::Nothing)
        device.beginRun([](const Bytes&) { return false; });
}

const char* AnsweringName(SimAnswering answering)
{
    switch (answering) {
    case SimAnswering::AtOnce: return "at once";
    case SimAnswering::Late: return "late";
    case SimAnswering::HeartbeatsOnly: return "heartbeats only";
    case SimAnswering::Nothing: return "nothing";
    }
    // Reached only for a value outside the enumerators.
    return "";
}

bool SimSpirometer::send(const Bytes& payload)
{
    return node_.sendInputReport(payload);
}

// Reports are one byte shorter than the input report. Every report is sent even after a failure,
// because send is called before the && test, and false means at least one send failed.
bool SimSpirometer::sendPacket(const Bytes& packet)
{
    bool sent = true;
    for (const Bytes& report : StreamReports({packet}, std::size_t(node_.config().inputReportLength - 1)))
        sent = send(report) && sent;
    return sent;
}

// All packets go out in one report without splitting.
bool SimSpirometer::sendChunk(std::initializer_list<Bytes> packets)
{
    return send(Join(packets));
}

// number counts from 1, so report n is reports[n-1]; past the end, the stream ends.
void SimSpirometer::sendPaced(std::vector<Bytes> reports, int intervalMs)
{
    stream(
        [reports = std::move(reports)](int number) -> std::optional<Bytes> {
            if (std::size_t(number) > reports.size())
                return std::nullopt;
            return reports[std::size_t(number) - 1];
        },
        intervalMs);
}

// Without a packet function, only the owner changes and a running stream is left alone; with one,
// any earlier stream is replaced.
void SimSpirometer::beginRun(std::function<bool(const Bytes&)> owns, std::function<Bytes(int)> packet)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        runOwns_ = std::move(owns);
    }
    // About as fast as the device: a report per millisecond.
    if (packet)
        stream([packet = std::move(packet)](int number) -> std::optional<Bytes> { return packet(number); }, 1);
}

// stopStream joins any earlier thread first, so at most one streamer runs, and streamerMutex_
// serialises starting against stopping.
void SimSpirometer::stream(std::function<std::optional<Bytes>(int)> next, int intervalMs)
{
    stopStream();
    std::lock_guard<std::mutex> lock(streamerMutex_);
    streamed_ = 0;
    streaming_ = true;
    streamer_ = std::thread([this, next = std::move(next), intervalMs] {
        // The loop ends when next has no report, a send fails or streaming_ is cleared, and
        // streamed_ counts only reports that were sent. The wait returns early once stopStream
        // clears streaming_.
        for (int number = 1; streaming_; ++number) {
            const std::optional<Bytes> report = next(number);
            if (!report || !send(*report))
                break;
            ++streamed_;
            std::unique_lock<std::mutex> pause(pauseMutex_);
            streamStopped_.wait_for(pause, std::chrono::milliseconds(intervalMs), [this] { return !streaming_; });
        }
    });
}

// streaming_ is cleared under pauseMutex_, the mutex the streamer waits with, so the streamer
// cannot miss the notification; join then waits for it to finish its current report.
void SimSpirometer::stopStream()
{
    std::lock_guard<std::mutex> lock(streamerMutex_);
    {
        std::lock_guard<std::mutex> pause(pauseMutex_);
        streaming_ = false;
    }
    streamStopped_.notify_all();
    if (streamer_.joinable())
        streamer_.join();
}

// The owner is cleared first so requests are answered again, then the stream stops.
void SimSpirometer::endRun()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        runOwns_ = nullptr;
    }
    stopStream();
}

std::vector<Bytes> SimSpirometer::requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

// Returns a copy of the logged requests with the given code, in arrival order.
std::vector<Bytes> SimSpirometer::requests(std::uint8_t code) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Bytes> matching;
    for (const auto& request : requests_)
        if (request[0] == code)
            matching.push_back(request);
    return matching;
}

int SimSpirometer::requestCount(std::uint8_t code) const
{
    return int(requests(code).size());
}

// Counts the whole log, including requests logged before the call, until clearRequests. Each
// notify from onReport rechecks the predicate, and false means the timeout passed first.
bool SimSpirometer::waitForRequests(std::uint8_t code, int count, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mutex_);
    return requestArrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        int seen = 0;
        for (const auto& request : requests_)
            seen += request[0] == code;
        return seen >= count;
    });
}

// The same wait, with a caller's predicate over any logged request.
bool SimSpirometer::waitForRequest(const std::function<bool(const Bytes&)>& matches, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mutex_);
    return requestArrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        return std::any_of(requests_.begin(), requests_.end(), matches);
    });
}

void SimSpirometer::clearRequests()
{
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.clear();
}

int SimSpirometer::badChecksums() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return badChecksums_;
}

// Each fault setter replaces the previous count rather than adding to it, and answer consumes one
// per answer.
void SimSpirometer::corruptChecksumOfNextAnswers(int count)
{
    std::lock_guard<std::mutex> lock(mutex_);
    corruptChecksums_ = count;
}

void SimSpirometer::wrongCodeOfNextAnswers(int count)
{
    std::lock_guard<std::mutex> lock(mutex_);
    wrongCodes_ = count;
}

void SimSpirometer::dropNextAnswers(int count)
{
    std::lock_guard<std::mutex> lock(mutex_);
    drops_ = count;
}

// Only the next answer that is not dropped is shortened, to `bytes` bytes sent as a short report.
void SimSpirometer::shortenNextAnswer(int bytes)
{
    std::lock_guard<std::mutex> lock(mutex_);
    shortBytes_ = bytes;
}

// nth counts matching requests from this call on: 1 means the next one, and 0 disarms.
void SimSpirometer::unplugOnRequest(std::uint8_t code, int nth)
{
    std::lock_guard<std::mutex> lock(mutex_);
    unplugCode_ = code;
    unplugNth_ = nth;
}

// The nth request with this code gets the given packet instead of its usual answer, once.
void SimSpirometer::answerRequestWith(std::uint8_t code, int nth, const Bytes& packet)
{
    std::lock_guard<std::mutex> lock(mutex_);
    replacedCode_ = code;
    replacedNth_ = nth;
    replacement_ = packet;
}

void SimSpirometer::unplug()
{
    node_.unplug();
}

// Two ways the count request can fail: a 0x90 handler that sends nothing, and a one-time answer
// with code 0xEE in place of the count answer.
std::vector<SimCountFault> UnreadableCounts()
{
    return {
        {"unanswered", [](SimSpirometer& d) { d.setHandler(0x90, [](SimSpirometer&, const Bytes&) {}); }},
        {"garbled", [](SimSpirometer& d) { d.answerRequestWith(0x90, 1, MakePacket(0xEE, {5, 0, 0, 0, 0, 0, 0, 0})); }},
    };
}

} // namespace spirosim
