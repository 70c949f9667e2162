// The exported C interface: argument checks, then the device link.
#include "Flowgate.h"

#include "DeviceLink.h"

namespace {

// All exports share the link returned by DeviceLink::Instance().
DeviceLink& Link() { return DeviceLink::Instance(); }

// Inclusive at both ends.
bool Within(int value, int low, int high) { return value >= low && value <= high; }

// Unsigned comparison: negative values are out of range too.
bool WithinUnsigned(int value, unsigned low, unsigned high)
{
    // A negative value such as -1 converts to a very large unsigned number, above every high bound
    // used here.
    return static_cast<unsigned>(value) >= low && static_cast<unsigned>(value) <= high;
}

// The only item bits StartReadDevice accepts; any other bit makes it fail with 0.
constexpr int kReadItems = READ_CONNECTION | READ_TIME | READ_FACTORS | READ_VERSION;

// One read or write of StartReadDevice and StartWriteDevice, through the
// export it stands for; the link makes the connection check itself.
int DeviceItem(int item, const DEVICE_WRITING& writing, DEVICE_READING& reading);

} // namespace

extern "C" {

FLOWGATE_API int CheckConnect(void) { return Link().CheckConnect(); }

FLOWGATE_API int CloseDevice(void) { return Link().CloseDevice(); }

FLOWGATE_API int GetDevTime(int* year, int* month, int* day, int* hour, int* minute, int* second,
                            int* millisecond)
{
    // A missing device, or any null output pointer, gives 0 before the device is asked.
    const auto device = Link().Device();
    if (!device || !year || !month || !day || !hour || !minute || !second || !millisecond)
        return 0;
    return device->GetDevTime(year, month, day, hour, minute, second, millisecond);
}

FLOWGATE_API int SetDevTime(int year, int month, int day, int hour, int minute, int second,
                            int millisecond)
{
    // All seven fields are checked before anything is sent: a single field out of range, such as
    // month 13, fails the call without contacting the device. The upper bounds 24, 60, 60 and 1000
    // are themselves accepted.
    const bool valid = Within(year, 2000, 2099) && Within(month, 1, 12) && Within(day, 1, 31)
        && Within(hour, 0, 24) && Within(minute, 0, 60) && Within(second, 0, 60)
        && Within(millisecond, 0, 1000);
    const auto device = Link().Device();
    if (!valid || !device)
        return 0;
    return device->SetDevTime(year, month, day, hour, minute, second, millisecond);
}

FLOWGATE_API int ClearData(void)
{
    const auto device = Link().Device();
    return device ? device->ClearData() : 0;
}

FLOWGATE_API int SetPatInfo(DEVICE_PATIENT patient)
{
    // sex and extra are not range-checked. The four checked fields use unsigned comparison, so a
    // negative age fails just as 101 does.
    const bool valid = WithinUnsigned(patient.standard, 1, 3) && WithinUnsigned(patient.age, 6, 100)
        && WithinUnsigned(patient.height, 80, 240) && WithinUnsigned(patient.weight, 15, 250);
    const auto device = Link().Device();
    if (!valid || !device)
        return 0;
    return device->SetPatInfo(patient);
}

// No checks here; callback and params go to the link unchanged.
FLOWGATE_API int StartRealGather(REALTIME_CALLBACK callback, GATHER_PARAM* params)
{
    return Link().StartRealGather(callback, params);
}

FLOWGATE_API int StopRealGather(void) { return Link().StopRealGather(); }

FLOWGATE_API int RequestStopRealGather(void) { return Link().RequestStopRealGather(); }

FLOWGATE_API int StartUpLoadData(UPLOAD_CALLBACK callback, int kind)
{
    return Link().StartUpLoadData(callback, kind);
}

FLOWGATE_API int StopUpLoadData(void) { return Link().StopUpLoadData(); }

FLOWGATE_API int RequestStopUpLoadData(void) { return Link().RequestStopUpLoadData(); }

FLOWGATE_API int StartScaler(CALIBRATION_CALLBACK callback, int litres)
{
    return Link().StartScaler(callback, litres);
}

FLOWGATE_API int StopScaler(void) { return Link().StopScaler(); }

FLOWGATE_API int RequestStopScaler(void) { return Link().RequestStopScaler(); }

FLOWGATE_API int SetScaler(int write, int* expiration, int* inspiration)
{
    const auto device = Link().Device();
    // write selects the direction as in DeviceProtocol::Scaler. Both pointers are required in
    // either direction: they supply the factors for a write and receive them for a read.
    if (!device || !expiration || !inspiration)
        return 0;
    return device->Scaler(write, expiration, inspiration);
}

FLOWGATE_API int SetWaitData(int a, int b) { return Link().SetWaitData(a, b); }

FLOWGATE_API int GetProduct(PRODUCT_INFO* out)
{
    const auto device = Link().Device();
    return device && out ? device->GetProduct(out) : 0;
}

FLOWGATE_API int GetDevVer(char* first, char* second)
{
    const auto device = Link().Device();
    return device && first && second ? device->GetDevVer(first, second) : 0;
}

FLOWGATE_API int GetDevName(char* name)
{
    // name is passed to the link without a check here, and the export reports 1 regardless.
    Link().GetDevName(name);
    return 1;
}

FLOWGATE_API int GetDevSerial(char* serial)
{
    Link().GetDevSerial(serial);
    return 1;
}

FLOWGATE_API int StartReadDevice(READ_CALLBACK callback, int items)
{
    // Only read bits are allowed: READ_TIME | READ_VERSION passes, while any other bit fails with
    // 0 before the link is reached.
    if ((items & ~kReadItems) != 0)
        return 0;
    // DeviceItem is handed over so that each requested item is carried out through the matching
    // export below.
    return Link().StartDeviceRequest(callback, items, nullptr, DeviceItem);
}

FLOWGATE_API int StartWriteDevice(READ_CALLBACK callback, int items, const DEVICE_WRITING* writing)
{
    // The item bits and writing are passed on exactly as given.
    return Link().StartDeviceRequest(callback, items, writing, DeviceItem);
}

FLOWGATE_API int StopReadDevice(void)
{
    Link().StopDeviceRequests();
    return 1;
}

} // extern "C"

namespace {

int DeviceItem(int item, const DEVICE_WRITING& writing, DEVICE_READING& reading)
{
    // t and w alias the seven time fields, in order from year to millisecond.
    int* const t = reading.time;
    const int32_t* const w = writing.time;
    // Copied so that SetScaler can take non-const pointers without touching writing.
    int factors[2] = {writing.factors[0], writing.factors[1]};
    switch (item) {
    case READ_TIME:
        // Each item calls the exported function rather than the device, so it gets the same null
        // and range checks as a direct call.
        return GetDevTime(&t[0], &t[1], &t[2], &t[3], &t[4], &t[5], &t[6]);
    case READ_FACTORS:
        return SetScaler(0, &reading.factors[0], &reading.factors[1]);
    case READ_VERSION:
        return GetDevVer(reading.first, reading.second);
    case WRITE_TIME:
        // The written time passes SetDevTime's range checks; a field out of range fails this item.
        return SetDevTime(w[0], w[1], w[2], w[3], w[4], w[5], w[6]);
    case WRITE_FACTORS:
        return SetScaler(1, &factors[0], &factors[1]);
    case WRITE_PATIENT:
        return SetPatInfo(writing.patient);
    case WRITE_CLEAR_DATA:
        return ClearData();
    default:
        // An unknown item does nothing and fails.
        return 0;
    }
}

} // namespace
