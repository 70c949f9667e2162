#pragma once

// A simulated on-device-analysis spirometer plugged in for each test, with
// the library's callbacks logged. The library is driven through its C
// interface only.

#include "CallbackLog.h"
#include "Flowgate.h"
#include "ShortTimeouts.h"
#include "SimOnDeviceModels.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class ModelLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseTestTimeouts();
        CallbackLog::Instance().Reset();
    }
    void TearDown() override
    {
        CloseDevice(); // ends and joins whatever still runs
        device.reset();
    }

    spirosim::SimOnDeviceSpirometer& Plug(const spirosim::SimOnDeviceModel& model)
    {
        device = std::make_unique<spirosim::SimOnDeviceSpirometer>(bus, model);
        return *device;
    }

    static CallbackLog& Log() { return CallbackLog::Instance(); }

    // Ends the run, then makes an answered round trip: the device has then
    // taken in every request written before.
    void FinishRun()
    {
        CloseDevice();
        EXPECT_EQ(CheckConnect(), 1);
    }

    spirosim::FakeHidBus bus;
    std::unique_ptr<spirosim::SimOnDeviceSpirometer> device;
};

// The same case on each of the given models.
class EachModel : public ModelLink,
                  public ::testing::WithParamInterface<const spirosim::SimOnDeviceModel*> {
protected:
    void SetUp() override
    {
        ModelLink::SetUp();
        Plug(Model());
    }
    const spirosim::SimOnDeviceModel& Model() const { return *GetParam(); }
};

inline const spirosim::SimOnDeviceModel* const kEveryModel[] = {
    &spirosim::kSimOnDeviceMx35t, &spirosim::kSimOnDeviceMx35r, &spirosim::kSimOnDeviceMx35rpls};
// The models that keep curves and stream real-time tests.
inline const spirosim::SimOnDeviceModel* const kStreamingModels[] = {
    &spirosim::kSimOnDeviceMx35r, &spirosim::kSimOnDeviceMx35rpls};

inline std::string ModelName(
    const ::testing::TestParamInfo<const spirosim::SimOnDeviceModel*>& info)
{
    return info.param->ids.name;
}

// The requests with this code, by their second byte.
inline std::vector<int> RequestSelectors(spirosim::SimSpirometer& device, std::uint8_t code)
{
    std::vector<int> selectors;
    for (const spirosim::Bytes& request : device.requests(code))
        selectors.push_back(request[1]);
    return selectors;
}
