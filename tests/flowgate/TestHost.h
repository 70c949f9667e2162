#pragma once

// A device on the simulated bus driven directly, without the library's
// workers: the common protocol over the real HID transport.

#include <atomic>
#include <memory>
#include <vector>

#include "DeviceHost.h"
#include "DeviceProtocol.h"
#include "HidTransport.h"
#include "SimSpirometer.h"

// Records what a device reports to the library.
class TestHost final : public DeviceHost {
public:
    void RealTimeEvent(int code, void*, void*) override { realTimeCodes.push_back(code); }
    void UploadEvent(int code, DEVICE_PATIENT*, void*, int, CURVE_POINT*) override
    {
        uploadCodes.push_back(code);
    }
    bool UploadStopRequested() const override { return false; }
    bool Stopping() const override { return stopping; }
    bool Cancelled() const override { return cancelled; }
    const RunSettings& Run() const override { return run; }
    int WaitTicks() const override { return 0; }
    const AnalysisEntries* Analysis() const override { return nullptr; }

    std::vector<int> realTimeCodes;
    std::vector<int> uploadCodes;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> stopping{false};
    RunSettings run;
};

// The common protocol alone, with its helpers opened for the tests.
class CommonDevice : public DeviceProtocol {
public:
    int UploadCmd(int, int, DEVICE_PATIENT*, DEVICE_TEST*) override { return 0; }
    using DeviceProtocol::AckCommand;
    using DeviceProtocol::SendRequest;
    using DeviceProtocol::WaitDataCommand;
};

// A simulated spirometer with a connected transport and device on it.
struct AttachedDevice {
    explicit AttachedDevice(const spirosim::SimModelIds& model = spirosim::kSimMx35r)
        : sim(bus, model), transport(std::make_shared<HidTransport>())
    {
        transport->Connect();
        device.Attach(transport, &host);
    }

    spirosim::FakeHidBus bus;
    spirosim::SimSpirometer sim;
    std::shared_ptr<HidTransport> transport;
    TestHost host;
    CommonDevice device;
};
