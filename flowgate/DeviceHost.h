// What the library offers the device model it drives: the run settings,
// the callbacks of the running operations and their stop requests.
#pragma once

#include "AnalysisEntries.h"
#include "Flowgate.h"

// Fixed for the length of a run; written by the worker before the run starts.
struct RunSettings {
    GATHER_PARAM gather{0, DEVICE_KIND_FVC, 1, 170}; // btps, testKind, sex, height
    int temperature = -1;       // read at the start of a real-time run
    int expirationFactor = 0;   // calibration factors read at the start of a run
    int inspirationFactor = 0;
};

class DeviceHost {
public:
    virtual ~DeviceHost() = default;

    // Forwarded to the running real-time operation's callback (dropped when none).
    virtual void RealTimeEvent(int code, void* p1, void* p2) = 0;
    // Forwarded to the running upload's callback (dropped when none).
    virtual void UploadEvent(int code, DEVICE_PATIENT* patient, void* data, int pointCount,
                             CURVE_POINT* points) = 0;

    // StopUpLoadData was called during the running upload.
    virtual bool UploadStopRequested() const = 0;
    // The operation driving the device is stopping it (asked to stop, sent
    // the stop, being ended, or sending its own end): it winds down at its
    // next step, and a device silent for a moment has stopped.
    virtual bool Stopping() const = 0;
    // The operation driving the device is being torn down, or did not stop
    // in time: a polling loop (ScalerPoll) gives up with -1 at its next step.
    virtual bool Cancelled() const = 0;

    virtual const RunSettings& Run() const = 0;
    // 10 x the first argument of the last SetWaitData.
    virtual int WaitTicks() const = 0;
    // The analysis library of the running real-time run; null when it could not be had.
    virtual const AnalysisEntries* Analysis() const = 0;
};
