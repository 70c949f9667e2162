/*
 * Loads the built library with dlopen and checks what its dynamic symbol table offers. Every C
 * export must resolve, and two internal C++ members, named by their mangled symbols, must not. Two
 * exports are called through dlsym pointers with no device attached. The fixture opens the library
 * in its member initializer. SetUp fails the test when the load failed, and TearDown closes the
 * handle.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "Flowgate.h"

namespace {

class Library : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(handle, nullptr) << dlerror(); }
    void TearDown() override
    {
        if (handle)
            dlclose(handle);
    }
    // RTLD_NOW resolves every symbol at load, so a missing dependency fails here; RTLD_LOCAL keeps
    // the symbols out of the global scope.
    void* handle = dlopen(FLOWGATE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
};

TEST_F(Library, ExportsTheWholeCInterface)
{
    for (const char* name : {"CheckConnect", "CloseDevice", "StartRealGather", "StopRealGather",
                             "RequestStopRealGather", "StartUpLoadData", "StopUpLoadData",
                             "RequestStopUpLoadData", "ClearData", "GetDevTime", "SetDevTime", "SetPatInfo",
                             "StartScaler", "StopScaler", "RequestStopScaler", "SetScaler", "SetWaitData",
                             "GetProduct", "GetDevVer", "GetDevName", "GetDevSerial", "GetPredicted",
                             "StartReadDevice", "StartWriteDevice", "StopReadDevice"})
        EXPECT_NE(dlsym(handle, name), nullptr) << name;
}

TEST_F(Library, KeepsItsInsidesToItself)
{
    EXPECT_EQ(dlsym(handle, "_ZN10DeviceLink8InstanceEv"), nullptr);
    EXPECT_EQ(dlsym(handle, "_ZN14DeviceProtocol9HeartbeatEi"), nullptr);
}

TEST_F(Library, AnswersWithoutADeviceThroughItsBoundExports)
{
    auto getSerial = reinterpret_cast<GetDevSerialFunc>(dlsym(handle, "GetDevSerial"));
    auto clearData = reinterpret_cast<ClearDataFunc>(dlsym(handle, "ClearData"));
    ASSERT_NE(getSerial, nullptr);
    ASSERT_NE(clearData, nullptr);
    // Seeded with "x" to show the serial is cleared to an empty text when no device is attached.
    char serial[DEVICE_TEXT_LENGTH] = "x";
    EXPECT_EQ(getSerial(serial), 1);
    EXPECT_STREQ(serial, "");
    EXPECT_EQ(clearData(), 0);
}

} // namespace
