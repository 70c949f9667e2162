#include "DeviceLink.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "DeviceFactory.h"
#include "HidTransport.h"
#include "QuietRead.h"

namespace {

constexpr int kReadFailureLimit = 10;
constexpr int kUploadFailureLimit = 5;
constexpr const char* kRawStreamModel = "MXKN";

// The patient record an upload starts from; the model fills in what it sends.
DEVICE_PATIENT UploadPatient()
{
    DEVICE_PATIENT patient{};
    patient.recordNumber = 1;
    patient.sex = 0;
    patient.standard = 2;
    patient.age = 20;
    patient.height = 160;
    patient.weight = 50;
    return patient;
}

enum class After { Poll, End, Restart };

struct CalibrationStep {
    int code; // -1: no callback
    After after;
};

// The device's calibration state as a callback code and what follows it.
CalibrationStep CommonCalibrationStep(int state)
{
    switch (state) {
    case 1: return {31, After::Poll};
    case 2: return {32, After::Poll};
    case 3: return {33, After::Poll};
    case 4: return {34, After::Poll};
    case 5: return {35, After::End};
    case 6: return {36, After::End};
    case 7: return {40, After::Poll};
    case 0: return {37, After::End};
    case -1: return {CALIBRATION_FAILED, After::End};
    case -2: return {38, After::End};
    default: return {-1, After::End};
    }
}

CalibrationStep RawStreamCalibrationStep(int state)
{
    switch (state) {
    case 1: return {40, After::Poll};
    case 2: return {32, After::Restart};
    case 3: return {34, After::End};
    case 4: return {39, After::End};
    case 5: return {36, After::End};
    case 0: return {37, After::End};
    case -1: return {CALIBRATION_FAILED, After::End};
    case -2: return {38, After::End};
    default: return {-1, After::End};
    }
}

} // namespace

DeviceLink& DeviceLink::Instance()
{
    static DeviceLink link;
    return link;
}

DeviceLink::~DeviceLink()
{
    requests.Shutdown();
    std::lock_guard<std::timed_mutex> lock(controlMutex);
    EndRuns();
}

DeviceLink::Link DeviceLink::Active() const
{
    std::lock_guard<std::mutex> lock(linkMutex);
    return active;
}

std::shared_ptr<DeviceProtocol> DeviceLink::Device() const
{
    return Active().device;
}

bool DeviceLink::IsRawStreamModel() const
{
    std::lock_guard<std::mutex> lock(linkMutex);
    return std::strcmp(modelName, kRawStreamModel) == 0;
}

void DeviceLink::EndRuns(const Worker* except)
{
    std::vector<Worker*> workers;
    for (Worker* worker : {&realTime, &upload, &calibration})
        if (worker != except && worker->Busy())
            workers.push_back(worker);
    if (workers.empty())
        return;
    // The runs started later are not this call's: only these are waited for.
    std::vector<std::uint64_t> runs;
    for (const Worker* worker : workers)
        runs.push_back(worker->RunNumber());
    // Each run is stopped as its own Stop would stop it, while the link is
    // still open: the device must hear it, or it goes on with the run.
    const Link link = Active();
    for (Worker* worker : workers)
        worker->Interrupt();
    if (link.device) {
        for (Worker* worker : workers) {
            if (worker == &realTime)
                realTime.StopOnDevice(RealTimeStop());
            else if (worker == &calibration)
                calibration.StopOnDevice(CalibrationStop());
        }
    }
    // The runs read the device's answers and wind down; one that is not done
    // in time is cut off, and closing the transport breaks the read it waits in.
    const auto deadline = std::chrono::steady_clock::now() + StopAnswerWait();
    bool cutOff = false;
    for (Worker* worker : workers) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (worker->Busy() && !worker->WaitQuiet(std::max(left, std::chrono::milliseconds(0)))) {
            worker->Cancel();
            cutOff = true;
        }
    }
    if (cutOff && link.transport)
        link.transport->Close();
    for (std::size_t i = 0; i < workers.size(); ++i)
        workers[i]->JoinRun(runs[i]);
}

void DeviceLink::CloseLink(const Link& link)
{
    if (link.device)
        link.device->ClearStream();
    if (link.transport)
        link.transport->Close();
}

void DeviceLink::WaitWoundDown(Worker& worker, const Link& link)
{
    if (worker.WaitQuiet(StopAnswerWait()))
        return;
    worker.Cancel();
    if (link.transport)
        link.transport->Close();
    worker.WaitQuiet();
}

std::function<int()> DeviceLink::RealTimeStop() const
{
    return [this] {
        const auto device = Device();
        return device ? device->RealGatherCmd(0, -1) : 0;
    };
}

std::function<int()> DeviceLink::CalibrationStop() const
{
    return [this] {
        const auto device = Device();
        return device ? device->ScalerCmd(0, 1) : 0;
    };
}

bool DeviceLink::GivenUp(const Worker& worker)
{
    return worker.Cancelled() || worker.StopOverdue(StopAnswerWait());
}

// ---- Connection ------------------------------------------------------------

int DeviceLink::CheckConnect()
{
    if (Worker::OnAnyWorkerThread())
        return 0;
    return ConnectLink(nullptr, nullptr).device ? 1 : 0;
}

bool DeviceLink::LinkConnected() const
{
    const Link link = Active();
    return link.device && link.transport && link.transport->IsConnected();
}

DeviceLink::Link DeviceLink::ConnectLink(Worker* run, const Unwanted& unwanted)
{
    if (!LockControl(unwanted))
        return Link();
    Link link;
    {
        std::lock_guard<std::timed_mutex> lock(controlMutex, std::adopt_lock);
        link = ReplaceLink(run, unwanted);
    }
    if (!link.device)
        return Link();
    // The heartbeat waits for the device without holding the control: a
    // close or another check meanwhile closes this link, which ends the wait.
    if (link.device->Heartbeat(1) == 1)
        return link;
    DropLink(link);
    return Link();
}

bool DeviceLink::LockControl(const Unwanted& unwanted)
{
    if (!unwanted) {
        controlMutex.lock();
        return true;
    }
    // Whoever holds the control may be ending this check's run: it gives up then.
    while (!controlMutex.try_lock_for(std::chrono::milliseconds(10))) {
        if (unwanted())
            return false;
    }
    return true;
}

void DeviceLink::DropLink(const Link& link)
{
    {
        std::lock_guard<std::mutex> lock(linkMutex);
        if (active.transport == link.transport)
            active = Link();
    }
    link.transport->Close();
}

DeviceLink::Link DeviceLink::ConnectRun(Worker& run, int stoppedCode, const std::function<void(int)>& notify,
                                        const std::function<void(int)>& end)
{
    const Link link = ConnectLink(&run, [&run] { return run.Interrupted() || run.Stopping(); });
    if (run.Interrupted()) {
        end(FLOWGATE_BUSY);
        return Link();
    }
    if (run.Stopping()) {
        if (link.device)
            CloseLink(link);
        end(stoppedCode);
        return Link();
    }
    if (!link.device) {
        end(FLOWGATE_BUSY);
        return Link();
    }
    notify(FLOWGATE_STARTED);
    return link;
}

DeviceLink::Link DeviceLink::ReplaceLink(Worker* run, const Unwanted& unwanted)
{
    EndRuns(run);
    // No longer wanted once the runs ended: no link is made.
    if (unwanted && unwanted())
        return Link();
    const Link previous = Active();
    if (previous.transport)
        previous.transport->Close();

    Link link;
    HidTransport probe;
    if (probe.Connect()) {
        {
            std::lock_guard<std::mutex> lock(linkMutex);
            std::snprintf(modelName, sizeof modelName, "%s", probe.GetModelName());
        }
        probe.Close();
        if (DeviceFactory* factory = FindFactory(probe.GetModelName())) {
            link.transport = factory->CreateTransport();
            link.device = factory->CreateDevice();
        }
    }
    if (!link.transport || !link.device)
        link = Link();
    else
        link.device->Attach(link.transport, this);
    {
        std::lock_guard<std::mutex> lock(linkMutex);
        active = link;
    }
    if (link.transport)
        link.transport->Connect();
    return link;
}

int DeviceLink::CloseDevice()
{
    if (Worker::OnAnyWorkerThread())
        return 0;
    std::lock_guard<std::timed_mutex> lock(controlMutex);
    return CloseDeviceLocked();
}

int DeviceLink::CloseDeviceLocked()
{
    EndRuns();
    const Link link = Active();
    if (link.device)
        link.device->ClearStream();
    if (!link.transport)
        return 0;
    link.transport->Close();
    return 1;
}

// ---- Real-time acquisition ---------------------------------------------------

int DeviceLink::StartRealGather(REALTIME_CALLBACK callback, const GATHER_PARAM* params)
{
    auto refuse = [callback] {
        if (callback)
            callback(FLOWGATE_BUSY, nullptr, nullptr);
        return 0;
    };
    if (Worker::OnAnyWorkerThread())
        return refuse();
    std::lock_guard<std::mutex> lock(startMutex);
    if (!realTime.Startable())
        return refuse();
    const GATHER_PARAM gather = params ? *params : run.gather;
    realTimeCallback = callback;
    const bool started = realTime.Start([this, gather] {
        const Link link = ConnectRun(
            realTime, REALTIME_START_FAILED, [this](int code) { RealTimeEvent(code, nullptr, nullptr); },
            [this](int code) { EndRealTime(code); });
        if (!link.device)
            return;
        run.gather = gather;
        RealTimeRun(link);
    });
    return started ? 1 : refuse();
}

void DeviceLink::RealTimeEvent(int code, void* p1, void* p2)
{
    realTime.Deliver([&] {
        if (realTimeCallback)
            realTimeCallback(code, p1, p2);
    });
}

void DeviceLink::EndRealTime(int code)
{
    realTime.DeliverLast([&] {
        if (realTimeCallback)
            realTimeCallback(code, nullptr, nullptr);
    });
}

const AnalysisEntries* DeviceLink::Analysis() const
{
    return analysis ? analysis->Entries() : nullptr;
}

std::string DeviceLink::LastAnalysisFileName() const
{
    std::lock_guard<std::mutex> lock(analysisMutex);
    return lastAnalysisFileName;
}

void DeviceLink::LoadAnalysis(const char* firmwareVersion)
{
    const std::string fileName = AnalysisLibrary::FileNameForFirmware(firmwareVersion);
    {
        std::lock_guard<std::mutex> lock(analysisMutex);
        lastAnalysisFileName = fileName;
    }
    analysis = std::make_unique<AnalysisLibrary>(fileName);
    if (const AnalysisEntries* entries = analysis->Entries()) {
        entries->setScaler(run.expirationFactor, run.inspirationFactor);
        entries->init();
        entries->setStatus(0);
    }
}

int DeviceLink::StreamUntilEnd(const Link& link)
{
    int failures = 0;
    bool streamSeen = false;
    unsigned char chunk[Framing::kChunkLength];
    const auto stopping = [this] { return realTime.Stopping(); };
    for (;;) {
        if (GivenUp(realTime))
            return REALTIME_LINK_LOST;
        std::memset(chunk, 0, sizeof chunk);
        // Once stopped, the stream is read until the device says it stopped
        // or falls silent, so its answer is not left behind.
        const int read = ReadUnlessQuiet(*link.transport, chunk, sizeof chunk, stopping);
        const int endCode = realTime.Interrupted() ? REALTIME_LINK_LOST : REALTIME_ENDED;
        if (read) {
            const int result = link.device->ParseStream(chunk, sizeof chunk);
            if (result == -1 || result == -2) {
                realTime.EndedOnDevice();
                return endCode;
            }
            if (result == 0) {
                streamSeen = true;
                failures = 0;
            } else if (result > 0) {
                link.device->Ack(result);
            }
            continue;
        }
        if (stopping())
            return endCode;
        // Before the stream starts, silence is normal as long as the device takes heartbeats.
        const bool counts = streamSeen || !link.device->Heartbeat(0);
        if (counts && ++failures > kReadFailureLimit)
            return REALTIME_LINK_LOST;
    }
}

void DeviceLink::RealTimeRun(Link link)
{
    DeviceProtocol& device = *link.device;
    int endCode = REALTIME_START_FAILED;
    if (device.Scaler(0, &run.expirationFactor, &run.inspirationFactor)
        && device.ReadTemperature(&run.temperature, &run.expirationFactor, &run.inspirationFactor)) {
        char first[DEVICE_TEXT_LENGTH] = {};
        char second[DEVICE_TEXT_LENGTH] = {};
        device.GetDevVer(first, second);
        LoadAnalysis(second);
        const bool analysisReady = !device.NeedsAnalysis() || Analysis();
        device.ClearStream();
        if (analysisReady
            && realTime.StartOnDevice([&] { return device.RealGatherCmd(1, run.gather.testKind); })) {
            RealTimeEvent(REALTIME_STREAMING, nullptr, nullptr);
            endCode = StreamUntilEnd(link);
        }
    }
    // An interrupted run ends like a lost link, also one stopped before its start.
    if (realTime.Interrupted())
        endCode = REALTIME_LINK_LOST;
    CloseLink(link);
    analysis.reset();
    EndRealTime(endCode);
}

int DeviceLink::StopRealGather()
{
    if (!Device() && !realTime.Busy())
        return 0;
    auto stop = [&] {
        realTime.ShutGate();
        realTime.RequestStop();
        const auto send = RealTimeStop();
        return realTime.Busy() ? realTime.StopOnDevice(send) : send();
    };
    // From a callback: the run cannot be waited for on its own thread.
    if (Worker::OnAnyWorkerThread())
        return stop();
    std::lock_guard<std::timed_mutex> lock(controlMutex);
    const int result = stop();
    CloseDeviceLocked();
    return result;
}

int DeviceLink::RequestStopRealGather()
{
    // Also a run still checking the connection, before there is a link.
    if (!realTime.LastCallbackOnly())
        return 0;
    realTime.RequestStop();
    realTime.StopOnDevice(RealTimeStop());
    return 1;
}

// ---- Upload of stored tests ---------------------------------------------------

int DeviceLink::StartUpLoadData(UPLOAD_CALLBACK callback, int kind)
{
    auto refuse = [callback] {
        if (callback)
            callback(FLOWGATE_BUSY, nullptr, nullptr, 0, nullptr);
        return 0;
    };
    if (Worker::OnAnyWorkerThread() || kind < 0 || kind > DEVICE_KIND_MV)
        return refuse();
    std::lock_guard<std::mutex> lock(startMutex);
    if (!upload.Startable())
        return refuse();
    uploadCallback = callback;
    const bool started = upload.Start([this, kind] {
        const Link link = ConnectRun(
            upload, UPLOAD_STOPPED, [this](int code) { UploadEvent(code, nullptr, nullptr, 0, nullptr); },
            [this](int code) { EndUpload(code); });
        if (link.device)
            UploadRun(link, kind);
    });
    return started ? 1 : refuse();
}

void DeviceLink::EndUpload(int code)
{
    upload.DeliverLast([&] {
        if (uploadCallback)
            uploadCallback(code, nullptr, nullptr, 0, nullptr);
    });
}

void DeviceLink::UploadEvent(int code, DEVICE_PATIENT* patient, void* data, int pointCount,
                             CURVE_POINT* points)
{
    if (code == UPLOAD_RECORD && patient && data) {
        const auto& test = *static_cast<const DEVICE_TEST*>(data);
        // Asked again or not moved on, the device sends the same record: it arrived already.
        if (lastUploaded.Repeats(*patient, test, pointCount, points))
            return;
        lastUploaded.Remember(*patient, test, pointCount, points);
    }
    upload.Deliver([&] {
        if (uploadCallback)
            uploadCallback(code, patient, data, pointCount, points);
    });
}

bool DeviceLink::UploadStopRequested() const
{
    return upload.StopRequested();
}

bool DeviceLink::Stopping() const
{
    const Worker* worker = Worker::Current();
    return worker && worker->Stopping();
}

bool DeviceLink::Cancelled() const
{
    const Worker* worker = Worker::Current();
    return worker && GivenUp(*worker);
}

void DeviceLink::UploadRun(Link link, int kind)
{
    DeviceProtocol& device = *link.device;
    DEVICE_PATIENT patient = UploadPatient();
    DEVICE_TEST test{};
    lastUploaded.Clear();

    int counts[5] = {};
    const bool counted = device.GetRecordCounts(counts) != 0;
    if (counted && counts[kind] <= 0) {
        EndUpload(UPLOAD_NO_RECORD);
        return;
    }
    // A count asked of the device and not read is a failed read, never an
    // empty device.
    bool failed = !counted;
    if (counted) {
        UploadEvent(UPLOAD_COUNTS, nullptr, counts, 0, nullptr);
        failed = !UploadRecords(device, kind, counts[kind], patient, test);
    }

    // A device asked for its records hears the end, and the abort after a
    // stop; what a stopped or failing device still sends is drained.
    upload.WindDown();
    if (counted)
        device.UploadCmd(126, kind, &patient, &test);
    const bool stopped = upload.StopRequested();
    const bool interrupted = upload.Interrupted();
    if (counted && (stopped || interrupted)) {
        DEVICE_PATIENT freshPatient = UploadPatient();
        DEVICE_TEST freshTest{};
        device.UploadCmd(125, 0, &freshPatient, &freshTest);
    }
    if (stopped || interrupted || failed)
        device.DrainUntilQuiet();
    if (failed || interrupted)
        UploadEvent(UPLOAD_FAILED, nullptr, nullptr, 0, nullptr);
    CloseLink(link);
    EndUpload(stopped ? UPLOAD_STOPPED : UPLOAD_ENDED);
}

bool DeviceLink::UploadRecords(DeviceProtocol& device, int kind, int total, DEVICE_PATIENT& patient,
                               DEVICE_TEST& test)
{
    // A stop during the first record ends the upload as a stop between records does.
    if (device.UploadCmd(0, kind, &patient, &test) <= 0)
        return upload.StopRequested();

    // The tests of one device patient may share a record number, so the run
    // counts arrivals: every new record moves it on, whatever its number. A
    // failed answer is asked for again; the record before once more means the
    // device did not move on, so it is asked for its next one again. Both
    // count as failures.
    int channel = 1;
    int failures = 0;
    while (lastUploaded.Delivered() < total && !upload.StopRequested() && !upload.Interrupted()) {
        const int delivered = lastUploaded.Delivered();
        const int result = GivenUp(upload) ? 0 : device.UploadCmd(channel, kind, &patient, &test);
        if (result == -1)
            break;
        if (result > 0 && lastUploaded.Delivered() > delivered) {
            channel = 1;
            continue;
        }
        channel = result > 0 ? 1 : 2;
        if (++failures > kUploadFailureLimit || GivenUp(upload))
            return false;
    }
    return true;
}

int DeviceLink::StopUpLoadData()
{
    if (!Device() && !upload.Busy())
        return 0;
    upload.RequestStop();
    // From a callback the run cannot be waited for: its end code alone follows.
    if (Worker::OnAnyWorkerThread()) {
        upload.LastCallbackOnly();
        return 1;
    }
    std::lock_guard<std::timed_mutex> lock(controlMutex);
    if (upload.Busy())
        WaitWoundDown(upload, Active());
    upload.ShutGate();
    return 1;
}

int DeviceLink::RequestStopUpLoadData()
{
    // Also a run still checking the connection, before there is a link.
    if (!upload.LastCallbackOnly())
        return 0;
    upload.RequestStop();
    return 1;
}

// ---- Calibration ------------------------------------------------------------

int DeviceLink::StartScaler(CALIBRATION_CALLBACK callback, int litres)
{
    auto refuse = [callback] {
        if (callback)
            callback(FLOWGATE_BUSY);
        return 0;
    };
    if (Worker::OnAnyWorkerThread())
        return refuse();
    std::lock_guard<std::mutex> lock(startMutex);
    if (!calibration.Startable())
        return refuse();
    calibrationCallback = callback;
    const bool started = calibration.Start([this, litres] {
        // Stopped before it started: reported as the device's answer to a stop.
        const Link link = ConnectRun(
            calibration, CommonCalibrationStep(0).code,
            [this](int code) { CalibrationEvent(code); }, [this](int code) { EndCalibration(code); });
        if (link.device)
            CalibrationRun(link, litres, IsRawStreamModel());
    });
    return started ? 1 : refuse();
}

void DeviceLink::CalibrationEvent(int code)
{
    calibration.Deliver([&] {
        if (calibrationCallback)
            calibrationCallback(code);
    });
}

void DeviceLink::EndCalibration(int code)
{
    calibration.DeliverLast([&] {
        if (calibrationCallback && code >= 0)
            calibrationCallback(code);
    });
}

void DeviceLink::CalibrationRun(Link link, int litres, bool rawStream)
{
    DeviceProtocol& device = *link.device;
    auto stepFor = [rawStream](int state) {
        return rawStream ? RawStreamCalibrationStep(state) : CommonCalibrationStep(state);
    };
    // Syringes hold 1 to 10 litres; the device is asked for nothing else.
    auto start = [&] { return litres >= 1 && litres <= 10 && device.ScalerCmd(1, litres); };
    if (!calibration.StartOnDevice(start)) {
        // Stopped before it started: reported as the device's answer to a stop.
        const bool stopped = calibration.StoppedOnDevice() && !calibration.Interrupted();
        EndCalibration(stopped ? stepFor(0).code : CALIBRATION_FAILED);
        return;
    }
    int endCode = -1;
    for (;;) {
        const CalibrationStep step = stepFor(device.ScalerPoll());
        if (step.after == After::End) {
            calibration.EndedOnDevice();
            // An interrupted run ends on the answer to its stop, like a lost link.
            endCode = calibration.Interrupted() ? CALIBRATION_FAILED : step.code;
            break;
        }
        if (step.code >= 0)
            CalibrationEvent(step.code);
        // After a stop the poll goes on to the device's answer to it.
        if (step.after == After::Restart && !calibration.StartOnDevice(start)
            && !calibration.StoppedOnDevice()) {
            endCode = CALIBRATION_FAILED;
            break;
        }
    }
    calibration.WindDown();
    device.ScalerCmd(0, 0);
    CloseLink(link);
    EndCalibration(endCode);
}

std::chrono::milliseconds DeviceLink::StopAnswerWait()
{
    return std::chrono::milliseconds(2 * CHID::ReadTimeoutMs() + 500);
}

int DeviceLink::StopScaler()
{
    const Link link = Active();
    if (!link.device && !calibration.Busy())
        return 0;
    const auto send = CalibrationStop();
    auto stopIdle = [this] {
        const auto device = Device();
        return device ? device->ScalerCmd(0, 0) : 0;
    };
    if (Worker::OnAnyWorkerThread()) {
        calibration.ShutGate();
        if (!calibration.Busy())
            return stopIdle();
        return calibration.StopOnDevice(send);
    }
    std::lock_guard<std::timed_mutex> lock(controlMutex);
    if (!calibration.Busy())
        return stopIdle();
    // The run reads the device's answer to the stop and reports it.
    const int result = calibration.StopOnDevice(send);
    WaitWoundDown(calibration, link);
    calibration.ShutGate();
    return result;
}

int DeviceLink::RequestStopScaler()
{
    // Also a calibration still checking the connection, before there is a link.
    if (!calibration.LastCallbackOnly())
        return 0;
    calibration.StopOnDevice(CalibrationStop());
    return 1;
}

// ---- Small operations ---------------------------------------------------------

int DeviceLink::SetWaitData(int a, int b)
{
    waitTicks = 10 * a;
    const auto device = Device();
    return device ? device->SetWaitDataCmd(a, b) : 0;
}

void DeviceLink::GetDevName(char* name) const
{
    std::lock_guard<std::mutex> lock(linkMutex);
    std::memcpy(name, modelName, std::strlen(modelName) + 1);
}

int DeviceLink::StartDeviceRequest(READ_CALLBACK callback, int items, const DEVICE_WRITING* writing,
                                   DeviceItem call)
{
    constexpr int order[] = {READ_CONNECTION, READ_TIME,     READ_FACTORS,  READ_VERSION,
                             WRITE_TIME,      WRITE_FACTORS, WRITE_PATIENT, WRITE_CLEAR_DATA};
    int known = 0;
    for (int item : order)
        known |= item;
    constexpr int withArguments = WRITE_TIME | WRITE_FACTORS | WRITE_PATIENT;
    if (!callback || items == 0 || (items & ~known) != 0 || ((items & withArguments) != 0 && !writing))
        return 0;
    const DEVICE_WRITING arguments = writing ? *writing : DEVICE_WRITING{};
    requests.Submit([this, callback, items, arguments, call, order](const RequestQueue::Gate& gate) {
        // A link not connected (never checked, its check failed, or closed
        // since, as at the end of a run) is checked first.
        const int toDo = LinkConnected() ? items : items | READ_CONNECTION;
        const Unwanted cancelled = [&gate] { return !gate.Open(); };
        for (int item : order) {
            if ((toDo & item) == 0)
                continue;
            // Cancelled: nothing more is sent.
            if (!gate.Open())
                return;
            DEVICE_READING reading{};
            const int result = item == READ_CONNECTION ? (ConnectLink(nullptr, cancelled).device ? 1 : 0)
                                                       : call(item, arguments, reading);
            gate.Pass([&] { callback(item, result, &reading); });
        }
        gate.Pass([callback] { callback(READ_DONE, 1, nullptr); });
    });
    return 1;
}

void DeviceLink::StopDeviceRequests()
{
    requests.CancelAll();
}

void DeviceLink::GetDevSerial(char* text) const
{
    std::lock_guard<std::mutex> lock(linkMutex);
    std::memcpy(text, serial, std::strlen(serial) + 1);
}
