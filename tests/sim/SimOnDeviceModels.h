#pragma once

// The device side of the three models that analyse the tests themselves:
// stored records with their curves, the real-time stream of samples and
// results, and faults on demand. The common commands (clock, factors,
// temperature, calibration, ...) stay with SimSpirometer.

#include "SimSpirometer.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace spirosim {

// A sample as these devices keep it.
struct SimSample {
    int time = 0;   // 0.1 ms
    int flow = 0;   // mL/s
    int volume = 0; // mL
};

// One stored test.
struct SimRecord {
    int kind = 1;
    int recordNumber = 1;
    int year = 2024, month = 3, day = 5, hour = 9, minute = 41, second = 7;
    int sex = 1, age = 45, height = 172, weight = 68, standard = 2, extra = 3, medication = 0;
    std::uint32_t deviceWord1 = 0, deviceWord2 = 0;
    std::vector<int> values; // as the device sends them
    std::vector<SimSample> curve;
};

enum class SimRecordLayout {
    Compact,  // standard and medication after the height, then the values
    Extended  // weight, standard, extra, medication and two device words first
};

enum class SimCurveEncoding {
    None,      // records without a curve
    Samples,   // time, flow and volume per sample
    FlowWords  // one 32-bit flow magnitude per 2 ms, bit 31 the direction
};

struct SimOnDeviceModel {
    SimModelIds ids;
    SimRecordLayout layout;
    SimCurveEncoding curve;
    // Length of a record answer by kind 0 to 4; the device pads its answers to it.
    int recordLength[5];
    // Values a record of kind 0 to 4 carries.
    int valueCount[5];
};

extern const SimOnDeviceModel kSimOnDeviceMx35t;
extern const SimOnDeviceModel kSimOnDeviceMx35r;
extern const SimOnDeviceModel kSimOnDeviceMx35rpls;
// The three, in that order.
extern const SimOnDeviceModel* const kSimOnDeviceModels[3];

// The records with the model's number of values for their kind.
std::vector<SimRecord> WithModelValues(std::vector<SimRecord> records, const SimOnDeviceModel& model);

// ---- Stream packets ----------------------------------------------------------

Bytes SamplePacket(int sequence, const SimSample& sample);
// The values padded with zero pairs to the kind's packet (28, 14, 2, 2 pairs).
Bytes ResultPacket(int kind, int start, int end, const std::vector<int>& values);
Bytes EndOfTestPacket();

// ---- The device --------------------------------------------------------------

class SimOnDeviceSpirometer {
public:
    SimOnDeviceSpirometer(FakeHidBus& bus, const SimOnDeviceModel& model);

    SimSpirometer& device() { return sim_; }
    const SimOnDeviceModel& model() const { return model_; }

    // Keeps the records and counts them by kind. They are numbered 1, 2, ...
    // in upload order, or keep their own numbers (the tests of one patient
    // share theirs).
    enum class Numbering { InOrder, AsGiven };
    void store(const std::vector<SimRecord>& records, Numbering numbering = Numbering::InOrder);
    // The answer to a record request and the curve packet, as this model sends them.
    Bytes RecordAnswer(int channel, const SimRecord& record) const;
    Bytes CurvePacket(const SimRecord& record) const;

    // The next `times` curve requests for the record are answered with the
    // curve of another record number.
    void sendForeignCurve(int recordNumber, int times);
    // The next `times` curve requests for the record claim the most samples
    // a curve can have but send only the first report.
    void overstateCurve(int recordNumber, int times);
    // The next `times` requests for the next record that would move on to
    // the stored record at this position (from 1) leave the device on the
    // record before, which it sends again.
    void stallBefore(int position, int times);
    // What the device streams after it accepted the start command, one
    // report each. A device whose runs hold it streams numbered samples
    // instead, until it is told to stop.
    void setRun(const std::vector<Bytes>& reports);
    // Each record answer waits this long first.
    void setRecordDelay(int ms);
    // A request for the next record past the first `count` of an upload goes
    // unanswered; the limit may be raised while the upload runs.
    void answerRecordsUpTo(int count);
    // Curves go out one report every ms (0: all at once), while the device
    // still takes requests; an end or abort request stops a curve under way.
    void setCurvePace(int ms);
    // Reports of the last paced curve sent so far.
    int curveReportsSent() const { return sim_.streamedReports(); }

private:
    void onRecordRequest(const Bytes& request);
    void onCurveRequest();
    void onRealGather(const Bytes& request);

    const SimOnDeviceModel& model_;
    std::mutex mutex_;
    std::vector<SimRecord> records_;
    std::vector<const SimRecord*> selection_; // the records of the requested kind
    std::size_t cursor_ = 0;
    std::map<int, int> foreignCurves_;
    std::map<int, int> overstatedCurves_;
    std::map<int, int> stalls_; // by position in the store, from 1
    std::vector<Bytes> run_;
    int recordDelayMs_ = 0;
    int recordLimit_ = -1; // -1: none
    int curvePaceMs_ = 0;
    // Last, so its responder stops before the state above goes away.
    SimSpirometer sim_;
};

} // namespace spirosim
