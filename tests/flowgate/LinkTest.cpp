#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "LinkFixture.h"

using spirosim::Bytes;
using spirosim::MakePacket;
using spirosim::SimDeviceState;
using spirosim::SimModelIds;
using spirosim::SimSpirometer;

namespace {

DEVICE_PATIENT Patient(int standard, int age, int height, int weight)
{
    DEVICE_PATIENT patient{};
    patient.sex = 1;
    patient.standard = standard;
    patient.age = age;
    patient.height = height;
    patient.weight = weight;
    patient.extra = 3;
    return patient;
}

TEST_F(LinkTest, WithoutADeviceEveryDeviceExportAnswersZero)
{
    EXPECT_EQ(CheckConnect(), 0);
    int v[7] = {};
    PRODUCT_INFO product{};
    char first[DEVICE_TEXT_LENGTH], second[DEVICE_TEXT_LENGTH];
    const std::function<int()> exports[] = {
        [] { return CloseDevice(); },
        [&] { return GetDevTime(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]); },
        [] { return SetDevTime(2020, 1, 1, 0, 0, 0, 0); },
        [] { return ClearData(); },
        [] { return SetPatInfo(Patient(1, 40, 170, 70)); },
        [] { return StopRealGather(); },
        [] { return StopUpLoadData(); },
        [] { return StopScaler(); },
        [] { return RequestStopRealGather(); },
        [] { return RequestStopUpLoadData(); },
        [] { return RequestStopScaler(); },
        [&] { return SetScaler(0, &v[0], &v[1]); },
        [] { return SetWaitData(1, 2); },
        [&] { return GetProduct(&product); },
        [&] { return GetDevVer(first, second); },
    };
    for (std::size_t i = 0; i < std::size(exports); ++i)
        EXPECT_EQ(exports[i](), 0) << "export " << i;

    char serial[DEVICE_TEXT_LENGTH] = "x";
    EXPECT_EQ(GetDevSerial(serial), 1);
    EXPECT_STREQ(serial, "");
    char name[DEVICE_TEXT_LENGTH];
    EXPECT_EQ(GetDevName(name), 1);
}

TEST_F(LinkTest, EachModelIsRecognisedAndNamed)
{
    using namespace spirosim;
    for (const SimModelIds& model : {kSimMx35t, kSimMx35r, kSimMxkn, kSimMx35rpls}) {
        Plug(model);
        EXPECT_EQ(CheckConnect(), 1) << model.name;
        char name[DEVICE_TEXT_LENGTH] = {};
        GetDevName(name);
        EXPECT_STREQ(name, model.name);
        CloseDevice();
        sim.reset();
    }
}

TEST_F(LinkTest, TheFirstModelInProbeOrderIsTaken)
{
    Plug(spirosim::kSimMxkn);
    SimSpirometer other(bus, spirosim::kSimMx35t);
    ASSERT_EQ(CheckConnect(), 1);
    char name[DEVICE_TEXT_LENGTH] = {};
    GetDevName(name);
    EXPECT_STREQ(name, "MX35T");
    EXPECT_EQ(other.requestCount(0x87), 1);
    EXPECT_EQ(sim->requestCount(0x87), 0);
}

TEST_F(LinkTest, ACraftedNodeNameDoesNotStopTheCheck)
{
    Plug();
    std::filesystem::create_directory(bus.sysfsDir() + "/hidraw184467440737095516160");
    EXPECT_EQ(CheckConnect(), 1);
}

TEST_F(LinkTest, AnUnansweredHeartbeatFailsTheCheck)
{
    Plug().configure([](SimDeviceState& s) { s.answerHeartbeats = false; });
    EXPECT_EQ(CheckConnect(), 0);
}

TEST_F(LinkTest, ADeviceWithReportsTooLongForTheBufferIsNotUsed)
{
    spirosim::FakeHidConfig config;
    config.vendorId = spirosim::kSimMx35r.vendorId;
    config.productId = spirosim::kSimMx35r.productId;
    config.inputReportLength = config.outputReportLength = 129;
    SimSpirometer device(bus, config);
    EXPECT_EQ(CheckConnect(), 0);
    EXPECT_EQ(device.requests().size(), 0u);
}

TEST_F(LinkTest, TheClockIsSetOnlyWithinItsBounds)
{
    SimSpirometer& device = Plug();
    ASSERT_EQ(CheckConnect(), 1);
    EXPECT_EQ(SetDevTime(2099, 12, 31, 24, 60, 60, 1000), 1);
    EXPECT_EQ(SetDevTime(2000, 1, 1, 0, 0, 0, 0), 1);
    const int sent = device.requestCount(0x83);
    EXPECT_EQ(sent, 2);

    struct Time {
        int year, month, day, hour, minute, second, millisecond;
    };
    const Time refused[] = {
        {2100, 1, 1, 0, 0, 0, 0}, {1999, 1, 1, 0, 0, 0, 0}, {2020, 0, 1, 0, 0, 0, 0},
        {2020, 13, 1, 0, 0, 0, 0}, {2020, 1, 0, 0, 0, 0, 0}, {2020, 1, 32, 0, 0, 0, 0},
        {2020, 1, 1, 25, 0, 0, 0}, {2020, 1, 1, -1, 0, 0, 0}, {2020, 1, 1, 0, 61, 0, 0},
        {2020, 1, 1, 0, 0, 61, 0}, {2020, 1, 1, 0, 0, 0, 1001}, {2020, 1, 1, 0, 0, 0, -1},
    };
    for (const Time& t : refused)
        EXPECT_EQ(SetDevTime(t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond), 0)
            << t.year << "-" << t.month << "-" << t.day << " " << t.hour << ":" << t.minute << ":"
            << t.second << "." << t.millisecond;
    Pause(50);
    EXPECT_EQ(device.requestCount(0x83), sent);
}

TEST_F(LinkTest, PatientDataIsSentOnlyWithinItsBounds)
{
    SimSpirometer& device = Plug();
    ASSERT_EQ(CheckConnect(), 1);
    const DEVICE_PATIENT refused[] = {
        Patient(0, 40, 170, 70), Patient(4, 40, 170, 70), Patient(1, 5, 170, 70),
        Patient(1, 101, 170, 70), Patient(1, 40, 79, 70), Patient(1, 40, 241, 70),
        Patient(1, 40, 170, 14), Patient(1, 40, 170, 251), Patient(1, -40, 170, 70),
        Patient(-1, 40, 170, 70),
    };
    for (const DEVICE_PATIENT& patient : refused)
        EXPECT_EQ(SetPatInfo(patient), 0) << patient.standard << " " << patient.age << " "
                                          << patient.height << " " << patient.weight;
    EXPECT_EQ(device.requestCount(0x8B), 0);

    EXPECT_EQ(SetPatInfo(Patient(3, 100, 240, 250)), 1);
    const SimDeviceState state = device.state();
    const std::uint8_t expected[6] = {1, 100, 240, 250, 3, 3};
    EXPECT_EQ(0, std::memcmp(state.patient, expected, 6));
    EXPECT_EQ(SetPatInfo(Patient(1, 6, 80, 15)), 1);
}

TEST_F(LinkTest, SmallExportsReachTheDevice)
{
    SimSpirometer& device = Plug();
    device.setHandler(0xA4, [](SimSpirometer& d, const Bytes&) { d.answer(MakePacket(0xD4, {0})); });
    ASSERT_EQ(CheckConnect(), 1);

    int v[7] = {};
    ASSERT_EQ(GetDevTime(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]), 1);
    EXPECT_EQ(v[0], 2019);
    EXPECT_EQ(v[6], 484);

    PRODUCT_INFO product{};
    ASSERT_EQ(GetProduct(&product), 1);
    EXPECT_EQ(product.productId, 528);

    char first[DEVICE_TEXT_LENGTH] = {}, second[DEVICE_TEXT_LENGTH] = {};
    ASSERT_EQ(GetDevVer(first, second), 1);
    EXPECT_STREQ(second, "1.4.0");

    int expiration = 140, inspiration = 110;
    ASSERT_EQ(SetScaler(1, &expiration, &inspiration), 1);
    expiration = inspiration = 0;
    ASSERT_EQ(SetScaler(0, &expiration, &inspiration), 1);
    EXPECT_EQ(expiration, 140);
    EXPECT_EQ(inspiration, 110);

    device.configure([](SimDeviceState& s) { s.counts[0] = 4; });
    EXPECT_EQ(ClearData(), 1);
    EXPECT_EQ(device.state().counts[0], 0);

    EXPECT_EQ(SetWaitData(7, 9), 1);
    EXPECT_EQ(device.requests(0xA4).at(0), Bytes({0xA4, 7, 9, 0x34, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(CloseDevice(), 1);
    EXPECT_EQ(GetDevTime(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]), 0);
}

} // namespace
