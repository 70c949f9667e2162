// The device models the link recognises, in the order they are probed.
#pragma once

#include <cstddef>

struct DeviceModelId {
    const char* name;
    unsigned short vendorId;
    unsigned short productId;
};

constexpr DeviceModelId kDeviceModels[] = {
    {"MX35T", 0x0483, 0x0463},
    {"MX35R", 0x0483, 0x5750},
    {"MXKN", 0x2047, 0x0302},
    {"MX35RPLS", 0x0483, 0x0474},
};

constexpr const char* kNoDeviceName = "NO DEVICE";
