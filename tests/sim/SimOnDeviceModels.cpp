/*
 * Simulates the device side of three models on top of SimSpirometer. The model table fixes each
 * model's record layout, curve encoding, padded answer lengths and value counts per kind.
 * SimOnDeviceSpirometer registers handlers for codes 0x91, 0x92 and 0xA0, which answer record,
 * curve and real-time requests from the records given to store. An upload starts with channel 0,
 * which selects records of a kind and resets a cursor; channel 1 moves the cursor on, other
 * channels resend the current record, and curve requests send the curve of the record under the
 * cursor. Test setters arm faults that later requests consume, all under mutex_, which is released
 * before anything is sent.
 */
#include "SimOnDeviceModels.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace spirosim {

// Each model lists the padded record answer length and the value count for kinds 0 to 4; a kind 1
// record of the second model is padded to 85 bytes and carries 28 values, the same number of pairs
// ResultPacket gives kind 1.
const SimOnDeviceModel kSimOnDeviceMx35t{kSimMx35t, SimRecordLayout::Compact, SimCurveEncoding::None,
                                         {26, 26, 26, 26, 26}, {4, 4, 4, 4, 4}};
const SimOnDeviceModel kSimOnDeviceMx35r{kSimMx35r, SimRecordLayout::Extended,
                                         SimCurveEncoding::FlowWords, {26, 85, 57, 33, 33}, {0, 28, 14, 2, 2}};
const SimOnDeviceModel kSimOnDeviceMx35rpls{kSimMx35rpls, SimRecordLayout::Compact,
                                            SimCurveEncoding::Samples, {44, 44, 57, 33, 33}, {0, 13, 14, 2, 2}};
// Points at the three models above so tests can loop over them.
const SimOnDeviceModel* const kSimOnDeviceModels[3] = {&kSimOnDeviceMx35t, &kSimOnDeviceMx35r,
                                                       &kSimOnDeviceMx35rpls};

// Takes the records by value and returns the resized copy. Kinds outside 0 to 4 are clamped, so
// kind 7 uses the kind 4 count. resize keeps the leading values, pads with zeros and drops any
// excess; kind 2 on the first model keeps 4 values.
std::vector<SimRecord> WithModelValues(std::vector<SimRecord> records, const SimOnDeviceModel& model)
{
    for (SimRecord& record : records)
        record.values.resize(std::size_t(model.valueCount[std::clamp(record.kind, 0, 4)]));
    return records;
}

namespace {

// The largest count a 14-bit pair carries.
constexpr int kLargestCount = 0x3FFF;
// The payload of one report.
constexpr std::size_t kReportPayload = 64;
// Added to a record number to give a foreign curve another number; record 3 goes out as 103.
constexpr int kForeignRecordOffset = 100;
// Record requests on these channels end or abort the upload.
constexpr int kAbortChannel = 125;

// Appends the low `bytes` bytes of value, least significant first; 0x012345 with 3 bytes gives 45
// 23 01.
void AppendLe(Bytes& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(std::uint8_t(value >> (8 * i)));
}

// Values wider than 14 bits lose their upper bits in Pair14.
void AppendPair(Bytes& out, int value)
{
    const Bytes pair = Pair14(value);
    out.insert(out.end(), pair.begin(), pair.end());
}

// Packs 8-bit bytes seven at a time behind high-bits bytes.
Bytes HighBitsGroups(const Bytes& bytes)
{
    Bytes out;
    // Ten bytes make a group of seven and a group of three, giving 8 plus 4 output bytes, since
    // each group carries its own high-bits byte.
    for (std::size_t at = 0; at < bytes.size(); at += 7) {
        const auto end = bytes.begin() + std::ptrdiff_t(std::min(bytes.size(), at + 7));
        const Bytes group = HighBitsGroup(Bytes(bytes.begin() + std::ptrdiff_t(at), end));
        out.insert(out.end(), group.begin(), group.end());
    }
    return out;
}

// Three time bytes and two bytes each of flow and volume make exactly seven bytes, which is one
// eight-byte high-bits group; values are truncated to those widths.
Bytes SampleGroup(const SimSample& sample)
{
    Bytes bytes;
    AppendLe(bytes, std::uint32_t(sample.time), 3);
    AppendLe(bytes, std::uint32_t(sample.flow), 2);
    AppendLe(bytes, std::uint32_t(sample.volume), 2);
    return HighBitsGroup(bytes);
}

// Value pairs a result packet carries for a kind; every kind except 1 and 2 uses 2.
int ResultPairs(int kind)
{
    switch (kind) {
    case 1: return 28;
    case 2: return 14;
    default: return 2;
    }
}

} // namespace

// The sequence pair precedes the sample group, so the data is 10 bytes and the packet 12.
Bytes SamplePacket(int sequence, const SimSample& sample)
{
    return MakePacket(0xD1, Join({Pair14(sequence), SampleGroup(sample)}));
}

// Missing values are sent as zero pairs, and values beyond the kind's count are dropped; kind is a
// raw byte, while start and end are 14-bit pairs.
Bytes ResultPacket(int kind, int start, int end, const std::vector<int>& values)
{
    Bytes data{std::uint8_t(kind)};
    AppendPair(data, start);
    AppendPair(data, end);
    for (int i = 0; i < ResultPairs(kind); ++i)
        AppendPair(data, i < int(values.size()) ? values[std::size_t(i)] : 0);
    return MakePacket(0xD2, data);
}

Bytes EndOfTestPacket()
{
    return MakePacket(0xD3, {0});
}

// These handlers replace SimSpirometer's common answers for their three codes; other codes keep
// the common answers unless a handler is set through device(). They capture this; sim_ is the last
// member, so its responder stops before the other members are destroyed.
SimOnDeviceSpirometer::SimOnDeviceSpirometer(FakeHidBus& bus, const SimOnDeviceModel& model)
    : model_(model), sim_(bus, model.ids)
{
    sim_.setHandler(0x91, [this](SimSpirometer&, const Bytes& request) { onRecordRequest(request); });
    sim_.setHandler(0x92, [this](SimSpirometer&, const Bytes&) { onCurveRequest(); });
    sim_.setHandler(0xA0, [this](SimSpirometer&, const Bytes& request) { onRealGather(request); });
}

// The own lock is released before configure takes the device's lock, so the two mutexes are never
// held together. Old selection pointers are cleared because assigning records_ can move its
// elements. Counts come from the given records, so kinds outside 1 to 4 are stored and can be
// selected but are not counted.
void SimOnDeviceSpirometer::store(const std::vector<SimRecord>& records, Numbering numbering)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        records_ = records;
        selection_.clear();
        cursor_ = 0;
        if (numbering == Numbering::InOrder)
            for (std::size_t i = 0; i < records_.size(); ++i)
                records_[i].recordNumber = int(i) + 1;
    }
    sim_.configure([&records](SimDeviceState& state) {
        std::fill(std::begin(state.counts), std::end(state.counts), 0);
        for (const SimRecord& record : records)
            if (record.kind >= 1 && record.kind <= 4)
                ++state.counts[record.kind - 1];
    });
}

// The data starts with the channel and kind bytes, then the record number pair, then single bytes
// for the date (year less 2000), time, sex and age; each field is cut to one byte.
Bytes SimOnDeviceSpirometer::RecordAnswer(int channel, const SimRecord& record) const
{
    Bytes data{std::uint8_t(channel), std::uint8_t(record.kind)};
    AppendPair(data, record.recordNumber);
    for (int field : {record.year - 2000, record.month, record.day, record.hour, record.minute,
                      record.second, record.sex, record.age})
        data.push_back(std::uint8_t(field));
    AppendPair(data, record.height);
    if (model_.layout == SimRecordLayout::Extended) {
        AppendPair(data, record.weight);
        data.push_back(std::uint8_t(record.standard));
        data.push_back(std::uint8_t(record.extra));
        data.push_back(std::uint8_t(record.medication));
        AppendLe(data, record.deviceWord1, 4);
        AppendLe(data, record.deviceWord2, 4);
    } else {
        data.push_back(std::uint8_t(record.standard));
        data.push_back(std::uint8_t(record.medication));
    }
    for (int value : record.values)
        AppendPair(data, value);
    // Padding uses the clamped kind's length, and data that is already longer is sent unshortened.
    // For a kind 1 record of the second model the data is padded to 83 bytes, and MakePacket's
    // code and checksum bring it to 85.
    const int kind = std::clamp(record.kind, 0, 4);
    const std::size_t padded = std::size_t(model_.recordLength[kind]) - 2; // less code and checksum
    if (data.size() < padded)
        data.resize(padded, 0);
    return MakePacket(0xE1, data);
}

// The packet is the code, the record number pair at bytes 1 and 2, the count pair at bytes 3 and
// 4, then the body; onCurveRequest overwrites that count pair for overstated curves.
Bytes SimOnDeviceSpirometer::CurvePacket(const SimRecord& record) const
{
    Bytes body;
    int count = 0;
    if (model_.curve == SimCurveEncoding::Samples) {
        for (const SimSample& sample : record.curve) {
            const Bytes group = SampleGroup(sample);
            body.insert(body.end(), group.begin(), group.end());
        }
        count = int(record.curve.size());
    } else {
        // Each flow becomes a 32-bit word of its magnitude, with bit 31 set for negative flow, so
        // -5 becomes 0x80000005. Three samples give 12 bytes, grouped as 8 plus 6, and a count of
        // 14.
        Bytes words;
        for (const SimSample& sample : record.curve) {
            const std::uint32_t magnitude = std::uint32_t(sample.flow < 0 ? -sample.flow : sample.flow);
            AppendLe(words, magnitude | (sample.flow < 0 ? 0x80000000u : 0u), 4);
        }
        body = HighBitsGroups(words);
        count = int(body.size()); // this encoding counts the bytes that follow
    }
    return MakePacket(0xE2, Join({Pair14(record.recordNumber), Pair14(count), body}));
}

// Counts are keyed by record number, so records sharing a number share the fault; a later call
// replaces the count.
void SimOnDeviceSpirometer::sendForeignCurve(int recordNumber, int times)
{
    std::lock_guard<std::mutex> lock(mutex_);
    foreignCurves_[recordNumber] = times;
}

void SimOnDeviceSpirometer::overstateCurve(int recordNumber, int times)
{
    std::lock_guard<std::mutex> lock(mutex_);
    overstatedCurves_[recordNumber] = times;
}

// Keyed by position in the store, counting from 1, not by record number.
void SimOnDeviceSpirometer::stallBefore(int position, int times)
{
    std::lock_guard<std::mutex> lock(mutex_);
    stalls_[position] = times;
}

void SimOnDeviceSpirometer::setRun(const std::vector<Bytes>& reports)
{
    std::lock_guard<std::mutex> lock(mutex_);
    run_ = reports;
}

void SimOnDeviceSpirometer::setRecordDelay(int ms)
{
    std::lock_guard<std::mutex> lock(mutex_);
    recordDelayMs_ = ms;
}

// A negative count, such as the default -1, removes the limit.
void SimOnDeviceSpirometer::answerRecordsUpTo(int count)
{
    std::lock_guard<std::mutex> lock(mutex_);
    recordLimit_ = count;
}

void SimOnDeviceSpirometer::setCurvePace(int ms)
{
    std::lock_guard<std::mutex> lock(mutex_);
    curvePaceMs_ = ms;
}

// The request is the code, the channel and the kind. A channel at or above the abort channel first
// stops any paced curve that is still streaming.
void SimOnDeviceSpirometer::onRecordRequest(const Bytes& request)
{
    const int channel = request[1];
    const int kind = request[2];
    if (channel >= kAbortChannel)
        sim_.stopStream();
    // An upload holds a model that keeps curves until it is ended or aborted.
    if (model_.curve != SimCurveEncoding::None && sim_.runsHoldTheDevice()) {
        // Channel 0 starts a run that owns only record and curve requests, so while the run lasts
        // any other request is logged but left unanswered; an end or abort request ends the run.
        if (channel == 0)
            sim_.beginRun([](const Bytes& r) { return r[0] == 0x91 || r[0] == 0x92; });
        else if (channel >= kAbortChannel)
            sim_.endRun();
    }
    Bytes answer;
    int delayMs;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        delayMs = recordDelayMs_;
        // Channel 0 selects the records of the kind, or all records for kind 0, as pointers into
        // records_, and restarts at the first.
        if (channel == 0) {
            selection_.clear();
            for (const SimRecord& record : records_)
                if (kind == 0 || record.kind == kind)
                    selection_.push_back(&record);
            cursor_ = 0;
        } else if (channel == 1 && recordLimit_ >= 0 && int(cursor_) + 1 >= recordLimit_) {
            return;
        } else if (channel == 1 && cursor_ + 1 < selection_.size()) {
            // Position is the index in records_ plus one; operator[] inserts a zero entry for
            // positions without a stall. A stall consumes one count and leaves the cursor where it
            // is, so the current record is resent.
            const int position = int(selection_[cursor_ + 1] - records_.data()) + 1;
            if (int& stalls = stalls_[position]; stalls > 0)
                --stalls;
            else
                ++cursor_;
        }
        // Channel 2 sends the record again; the end and abort answers repeat it too.
        if (cursor_ < selection_.size())
            answer = RecordAnswer(channel, *selection_[cursor_]);
    }
    // The delay runs after the lock is released, so setters and other requests are not blocked; an
    // empty selection sends nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    if (!answer.empty())
        sim_.sendPacket(answer);
}

// Nothing is sent when no record is under the cursor. The record is copied so the foreign number
// never reaches the store, and a foreign curve, when armed, takes precedence over an overstated
// one.
void SimOnDeviceSpirometer::onCurveRequest()
{
    Bytes packet;
    int paceMs;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (cursor_ >= selection_.size())
            return;
        paceMs = curvePaceMs_;
        SimRecord record = *selection_[cursor_];
        if (int& left = foreignCurves_[record.recordNumber]; left > 0) {
            --left;
            record.recordNumber += kForeignRecordOffset;
            packet = CurvePacket(record);
        } else if (int& overstated = overstatedCurves_[record.recordNumber]; overstated > 0) {
            --overstated;
            packet = CurvePacket(record);
            // Bytes 3 and 4 hold the count pair; the largest count is written there and the packet
            // is cut to 64 bytes.
            const Bytes claim = Pair14(kLargestCount);
            std::copy(claim.begin(), claim.end(), packet.begin() + 3);
            packet.resize(std::min(packet.size(), kReportPayload));
        } else {
            packet = CurvePacket(record);
        }
    }
    // With a pace, the packet is split into reports one byte shorter than the input report and
    // sent from the streamer thread, one per interval, so requests are still answered meanwhile;
    // stopStream on an end or abort request halts it.
    if (paceMs > 0)
        sim_.sendPaced(StreamReports({packet}, std::size_t(sim_.node().config().inputReportLength - 1)), paceMs);
    else
        sim_.sendPacket(packet);
}

// A nonzero request[1] is a stop: the run ends before the acknowledgement, so later requests are
// answered normally.
void SimOnDeviceSpirometer::onRealGather(const Bytes& request)
{
    // The stop is answered in the stream: stopped.
    if (request[1] != 0) {
        sim_.endRun();
        sim_.answer(MakePacket(0xD0, {0}));
        return;
    }
    // A start is acknowledged before any samples are sent.
    sim_.answer(MakePacket(0xD0, {0}));
    // A holding device answers only 0xA0 requests and streams sample packets numbered from 1 every
    // millisecond until stopped; sample n has time 20n, flow 100 and volume 50.
    if (sim_.runsHoldTheDevice()) {
        sim_.beginRun([](const Bytes& r) { return r[0] == 0xA0; },
                      [](int number) { return SamplePacket(number, SimSample{20 * number, 100, 50}); });
        return;
    }
    // Otherwise the configured reports are copied under the lock, and each is sent as one report
    // without splitting.
    std::vector<Bytes> reports;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        reports = run_;
    }
    for (const Bytes& report : reports)
        sim_.send(report);
}

} // namespace spirosim
