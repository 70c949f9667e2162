/*
 * Holds the registry of device factories by model name and makes the HID transport each factory
 * hands out by default.
 */
#include "DeviceFactory.h"

#include <map>
#include <string>

#include "HidTransport.h"

namespace {

// Made on first use, destroyed when the library is unloaded.
std::map<std::string, std::unique_ptr<DeviceFactory>>& Factories()
{
    // The map is function-local so that factories registered from other files' static initializers
    // find it already built.
    static std::map<std::string, std::unique_ptr<DeviceFactory>> factories;
    return factories;
}

} // namespace

std::shared_ptr<DeviceTransport> DeviceFactory::CreateTransport()
{
    transport.reset();
    transport = std::make_shared<HidTransport>();
    return transport;
}

DeviceFactory* FindFactory(const char* modelName)
{
    const auto found = Factories().find(modelName);
    return found == Factories().end() ? nullptr : found->second.get();
}

void RegisterFactory(const char* modelName, std::unique_ptr<DeviceFactory> factory)
{
    // Registering a name twice replaces and destroys the earlier factory.
    Factories()[modelName] = std::move(factory);
}
