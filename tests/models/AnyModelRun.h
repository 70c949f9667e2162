#pragma once

// A run on the simulated device of any of the models, the raw-stream model
// included: what the tests of stopping and ending runs share.

#include "CallbackLog.h"
#include "Flowgate.h"
#include "ShortTimeouts.h"
#include "SimMxkn.h"
#include "SimOnDeviceModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

enum class Run { RealTime, Upload, Calibration };

// Waits until the device has received a request that starts with these
// bytes, at least one; false when none came.
inline bool Received(spirosim::SimSpirometer& device, const spirosim::Bytes& start)
{
    if (start.empty())
        return false;
    const auto startsSo = [&](const spirosim::Bytes& request) {
        return request.size() >= start.size() && std::equal(start.begin(), start.end(), request.begin());
    };
    return device.waitForRequest(startsSo, kWaitGuardMs);
}

class AnyModelRun {
protected:
    // Plugs in an on-device-analysis model with this many stored records, or
    // the raw-stream model (null).
    void PlugModel(const spirosim::SimOnDeviceModel* onDeviceModel, int records)
    {
        if (onDeviceModel) {
            onDevice = std::make_unique<spirosim::SimOnDeviceSpirometer>(bus, *onDeviceModel);
            onDevice->store(std::vector<spirosim::SimRecord>(std::size_t(records)));
        } else {
            rawStream = std::make_unique<spirosim::SimSpirometer>(bus, spirosim::kSimMxkn);
            mxkn = std::make_unique<spirosim::SimMxkn>(*rawStream);
        }
    }

    // Ends what runs, and unplugs the device.
    void Unplug()
    {
        CloseDevice();
        mxkn.reset();
        rawStream.reset();
        onDevice.reset();
    }

    spirosim::SimSpirometer& Device() { return onDevice ? onDevice->device() : *rawStream; }
    static CallbackLog& Log() { return CallbackLog::Instance(); }

    // Starts the run and waits until the device is busy with it.
    void StartRun(Run run)
    {
        GATHER_PARAM params{0, DEVICE_KIND_FVC, 0, 170};
        switch (run) {
        case Run::RealTime:
            ASSERT_EQ(StartRealGather(&CallbackLog::RealTime, &params), 1);
            ASSERT_TRUE(Log().WaitFor(REALTIME_SAMPLE));
            break;
        case Run::Upload:
            ASSERT_EQ(StartUpLoadData(&CallbackLog::Upload, 0), 1);
            ASSERT_TRUE(Log().WaitFor(UPLOAD_RECORD));
            break;
        case Run::Calibration:
            ASSERT_EQ(StartScaler(&CallbackLog::Calibration, 3), 1);
            ASSERT_TRUE(Device().waitForRequests(0x8A, 1, kWaitGuardMs));
            break;
        }
    }

    spirosim::FakeHidBus bus;
    std::unique_ptr<spirosim::SimOnDeviceSpirometer> onDevice;
    std::unique_ptr<spirosim::SimSpirometer> rawStream;
    std::unique_ptr<spirosim::SimMxkn> mxkn;
};
