// One factory per device model makes the transport and the protocol object
// of that model. Each model registers its factory under its model name:
//
//     using Mx35tFactory = ModelFactory<Mx35tDevice>;
//     static const FactoryRegistration<Mx35tFactory> registration("MX35T");
#pragma once

#include <memory>

#include "DeviceProtocol.h"
#include "DeviceTransport.h"

class DeviceFactory {
public:
    virtual ~DeviceFactory() = default;
    // Drops the transport made before and makes a new HID transport.
    virtual std::shared_ptr<DeviceTransport> CreateTransport();
    // Drops the device object made before and makes the model's one.
    virtual std::shared_ptr<DeviceProtocol> CreateDevice() = 0;

protected:
    // Shared with the workers that still use them.
    std::shared_ptr<DeviceTransport> transport;
    std::shared_ptr<DeviceProtocol> device;
};

template <class Device>
class ModelFactory final : public DeviceFactory {
public:
    std::shared_ptr<DeviceProtocol> CreateDevice() override
    {
        device.reset();
        device = std::make_shared<Device>();
        return device;
    }
};

// The factory registered under modelName (exact, case-sensitive); null when none.
DeviceFactory* FindFactory(const char* modelName);
void RegisterFactory(const char* modelName, std::unique_ptr<DeviceFactory> factory);

template <class Factory>
struct FactoryRegistration {
    explicit FactoryRegistration(const char* modelName)
    {
        RegisterFactory(modelName, std::make_unique<Factory>());
    }
};
