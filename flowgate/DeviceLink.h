// The library-wide state of the device link: the transport and device made
// by the last CheckConnect, the run settings and the three operations.
// Every export works through the one instance.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "AnalysisLibrary.h"
#include "DeviceHost.h"
#include "DeviceProtocol.h"
#include "DeviceTransport.h"
#include "Flowgate.h"
#include "LastUploadedRecord.h"
#include "RequestQueue.h"
#include "Worker.h"

class DeviceLink final : public DeviceHost {
public:
    static DeviceLink& Instance();
    ~DeviceLink() override;

    // Operations behind the exports of the same names.
    int CheckConnect();
    int CloseDevice();
    int StartRealGather(REALTIME_CALLBACK callback, const GATHER_PARAM* params);
    int StopRealGather();
    int RequestStopRealGather();
    int StartUpLoadData(UPLOAD_CALLBACK callback, int kind);
    int StopUpLoadData();
    int RequestStopUpLoadData();
    int StartScaler(CALIBRATION_CALLBACK callback, int litres);
    int StopScaler();
    int RequestStopScaler();
    int SetWaitData(int a, int b);
    void GetDevName(char* name) const;
    void GetDevSerial(char* serial) const;

    // One READ_ or WRITE_ item but the connection check done: the result of
    // its export, and what it read; a write takes its arguments from writing.
    using DeviceItem = int (*)(int item, const DEVICE_WRITING& writing, DEVICE_READING& reading);
    // Queues the items on the link's own thread, each done by call but the
    // connection check; the writes need writing. A request on a link not
    // connected begins with the check; a check cancelled under way gives up.
    int StartDeviceRequest(READ_CALLBACK callback, int items, const DEVICE_WRITING* writing, DeviceItem call);
    void StopDeviceRequests();

    // The device made by the last CheckConnect; null when none.
    std::shared_ptr<DeviceProtocol> Device() const;

    // DeviceHost
    void RealTimeEvent(int code, void* p1, void* p2) override;
    void UploadEvent(int code, DEVICE_PATIENT* patient, void* data, int pointCount,
                     CURVE_POINT* points) override;
    bool UploadStopRequested() const override;
    bool Stopping() const override;
    bool Cancelled() const override;
    const RunSettings& Run() const override { return run; }
    int WaitTicks() const override { return waitTicks.load(); }
    const AnalysisEntries* Analysis() const override;

    // The analysis library file the last real-time run asked for.
    std::string LastAnalysisFileName() const;

private:
    struct Link {
        std::shared_ptr<DeviceTransport> transport;
        std::shared_ptr<DeviceProtocol> device;
    };

    DeviceLink() = default;

    // A check no longer wanted: its run stopped or interrupted, its request
    // cancelled. Null for a check that is always wanted.
    using Unwanted = std::function<bool()>;

    Link Active() const;
    // The active link is open: checked, and not closed since.
    bool LinkConnected() const;
    // The connection check: a new link to the device found, and its
    // heartbeat. The link when the device answered; else none, and the link
    // is left not connected. A check no longer wanted gives up: it makes no
    // link once it knows.
    Link ConnectLink(Worker* run, const Unwanted& unwanted);
    // Takes the control of the link for the check; false when the check was
    // no longer wanted while it waited.
    bool LockControl(const Unwanted& unwanted);
    // Ends the other runs and makes the new link; controlMutex held. None
    // when the check was no longer wanted once the runs ended.
    Link ReplaceLink(Worker* run, const Unwanted& unwanted);
    // The link did not answer its heartbeat: closed, and no longer the active one.
    void DropLink(const Link& link);
    // A run's first step, on its thread: the check. Calls back 1 and gives
    // the link when the device answered; else makes the run's last callback
    // through end: stoppedCode when the run was stopped meanwhile, otherwise
    // 2, and gives no link.
    Link ConnectRun(Worker& run, int stoppedCode, const std::function<void(int)>& notify,
                    const std::function<void(int)>& end);
    int CloseDeviceLocked();
    // Ends every run but the one calling: stops it as its own Stop would, with
    // the link open, gives it a bounded time to read the device's answer and
    // wind down, then cuts it off; waits for its thread. The runs report like
    // a lost link.
    void EndRuns(const Worker* except = nullptr);
    // What a run does last: closes the link it used.
    static void CloseLink(const Link& link);
    // Waits for the run to wind down after its stop; one that is not done
    // within the stop's bound is cut off: closing its link ends the read it
    // waits in.
    static void WaitWoundDown(Worker& worker, const Link& link);
    // The run was cut off, or its stop is overdue: it gives up.
    static bool GivenUp(const Worker& worker);
    // The stop of a real-time run and of a calibration under way, sent to the
    // active device without waiting for an answer, which the run reads.
    std::function<int()> RealTimeStop() const;
    std::function<int()> CalibrationStop() const;
    bool IsRawStreamModel() const;

    void RealTimeRun(Link link);
    // The last callback of each run.
    void EndRealTime(int code);
    void EndUpload(int code);
    void EndCalibration(int code);
    // A calibration code before the last.
    void CalibrationEvent(int code);
    // Loads the analysis library for the firmware and starts its analysis.
    void LoadAnalysis(const char* firmwareVersion);
    // Reads the stream until it ends; the real-time code to end with.
    int StreamUntilEnd(const Link& link);
    void UploadRun(Link link, int kind);
    // Asks for the records one after another until total arrived, the device
    // has no more of the kind, or a stop; false when they could not be read.
    bool UploadRecords(DeviceProtocol& device, int kind, int total, DEVICE_PATIENT& patient, DEVICE_TEST& test);
    void CalibrationRun(Link link, int litres, bool rawStream);
    // The most a stopped run is given to wind down: two reads of the
    // transport and a little more.
    static std::chrono::milliseconds StopAnswerWait();

    // Serialises the exports and checks that replace, close and stop the
    // link. A check holds it to make the link, not for its heartbeat.
    std::timed_mutex controlMutex;
    // Serialises the starts of the runs.
    std::mutex startMutex;
    // Guards the pointers and texts below for the exports that only read them.
    mutable std::mutex linkMutex;
    Link active;
    char modelName[DEVICE_TEXT_LENGTH] = {};
    char serial[DEVICE_TEXT_LENGTH] = {};

    RunSettings run;
    std::atomic<int> waitTicks{0};

    Worker realTime;
    Worker upload;
    // Used by the upload's thread only.
    LastUploadedRecord lastUploaded;
    Worker calibration;
    REALTIME_CALLBACK realTimeCallback = nullptr;
    UPLOAD_CALLBACK uploadCallback = nullptr;
    CALIBRATION_CALLBACK calibrationCallback = nullptr;

    // Used by the real-time run's thread only.
    std::unique_ptr<AnalysisLibrary> analysis;
    mutable std::mutex analysisMutex;
    std::string lastAnalysisFileName;

    // The reads and writes of StartReadDevice and StartWriteDevice; the
    // destructor ends its thread before anything else.
    RequestQueue requests;
};
