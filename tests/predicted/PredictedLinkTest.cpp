// The program's predicted-value call against the library built beside it,
// with the data moved elsewhere and no application object.

#include "LinkTestSupport.h"

#include "app/AppPaths.h"
#include "app/FlowgateLoader.h"
#include "app/PredictedValues.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstring>

namespace {

// Read in main before any test runs, so LoadsOnFirstCallAndKeepsTheLibrary can see whether loading
// waits for the first call, whatever the order the tests run in.
bool LibraryLoadedAtStart = false;
QString DataDir;  // DIRUVIDARI_APP_DIR, not there before the run

// RTLD_NOLOAD returns a handle only if the library is already loaded and never loads it; dlclose
// gives back the reference that this check took.
bool LibraryLoaded()
{
    void* handle = dlopen(FLOWGATE_FILE, RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

// slot is the index of a 4-byte field in MY_PREDIENTPARAM; value is the expected number.
struct Slot {
    int slot;
    double value;
};

// ECSC man, 40 years, 175 cm, 75 kg, worked out from the equations by hand.
const Slot kEcscMan40[] = {
    {0, 4.70},        // FVC: 0.0576·175 − 0.026·40 − 4.34
    {1, 9.175},       // PEF: 0.0614·175 − 0.043·40 + 0.15
    {2, 0},
    {3, 3.875},       // FEV1: 0.043·175 − 0.029·40 − 2.49
    {4, 4.768475},    // FEV3: 0.0001758·175² − (0.0001365·40 + 0.02)·40 + 0.403
    {5, 4.70},        // FEV6 = FVC
    {6, 0},
    {7, 80.01},       // FEV1/FVC: 87.21 − 0.18·40
    {8, 101.456915},  // FEV3/FVC
    {9, 100},
    {10, 82.446809},  // FEV1/FEV6
    {11, 7.925},      // FEF25: 0.0546·175 − 0.029·40 − 0.47
    {12, 2.1875},     // FEF75: 0.0261·175 − 0.026·40 − 1.34
    {13, 4.375},      // FEF2575: 0.0194·175 − 0.043·40 + 2.7
    {14, 5.0425},     // FEF50: 0.0379·175 − 0.031·40 − 0.35
    {16, 4.70},       // FIVC
    {17, 3.875},      // FIV1
    {18, 9.175},      // PIF
    {19, 80.01},      // FIV1/FIVC
    {20, 7.925},      // FIF25
    {21, 2.1875},     // FIF75
    {22, 4.375},      // FIF2575
    {23, 5.0425},     // FIF50
    {24, 0},
    {25, 0},
    {26, 4.70},       // VC
    {27, 3.281},      // IC = FVC − ERV
    {28, 1.419},      // ERV: 0.01028·175 − 0.013·40 + 0.14
    {29, 0},          // IRV: no equation
    {30, 4.70},       // EVC
    {31, 4.70},       // IVC
    {32, 0}, {33, 0},
    {34, 15},         // RR
    {35, 0}, {36, 0}, {37, 0}, {38, 0}, {39, 0}, {40, 0},
    {42, 6},          // FET
    {43, 0},
    {44, 138.1086},   // MVV: 1.1926·175 − 0.81621·40 − 37.948
};

// Reads the field at byte offset slot·4; memcpy avoids type-punning through a pointer cast.
float SlotValue(const MY_PREDIENTPARAM& values, int slot)
{
    float value;
    std::memcpy(&value, reinterpret_cast<const char*>(&values) + slot * 4, sizeof value);
    return value;
}

// Slots 15 and 41 are not in the table; fev1Vc is set beforehand so the test can show the call
// leaves it as it was.
TEST(PredictedValuesLink, FillsEverySlotButFev1Vc)
{
    MY_PREDIENTPARAM values;
    values.fev1Vc = 12.5f;
    GetPredictedValues(PredictionPatient(1, 0, 40, 175, 75), values);

    // The tolerance is relative, 2e-6 of the value, but never less than 2e-6 absolute, so zeros
    // and small values still pass.
    for (const Slot& s : kEcscMan40)
        EXPECT_NEAR(SlotValue(values, s.slot), s.value, 2e-6 * std::max(1.0, std::abs(s.value)))
            << "slot " << s.slot;
    EXPECT_EQ(values.ela, 40);
    EXPECT_EQ(values.fev1Vc, 12.5f);
    EXPECT_EQ(CountLinesStartingWith("Load Flowgate.dll error!"), 0);
}

TEST(PredictedValuesLink, PassesSexStandardAndAgeThrough)
{
    MY_PREDIENTPARAM knudsonGirl;
    GetPredictedValues(PredictionPatient(2, 1, 15, 160, 50), knudsonGirl);
    // FEF75: −4.4009 + 0.0243·160 + 0.2923·15 − 0.0075·15²
    EXPECT_NEAR(knudsonGirl.fef75, 2.1841, 2e-6);
    EXPECT_EQ(knudsonGirl.ela, 15);

    MY_PREDIENTPARAM usaMan;
    GetPredictedValues(PredictionPatient(3, 0, 30, 180, 80), usaMan);
    // FEF50: 9.45 − 0.042·180 − 0.038·30 + 2.35·1.996421 m²
    EXPECT_NEAR(usaMan.fef50, 5.441589, 1e-5);
}

TEST(PredictedValuesLink, LoadsOnFirstCallAndKeepsTheLibrary)
{
    // The library must not be loaded before the program's first predicted-value call.
    EXPECT_FALSE(LibraryLoadedAtStart);

    MY_PREDIENTPARAM first;
    GetPredictedValues(PredictionPatient(1, 0, 40, 175, 75), first);
    EXPECT_TRUE(LibraryLoaded());

    MY_PREDIENTPARAM second;
    GetPredictedValues(PredictionPatient(1, 0, 40, 175, 75), second);
    // A second call on the already loaded library must give the same bytes.
    EXPECT_EQ(std::memcmp(&first, &second, sizeof first), 0);
    EXPECT_TRUE(LibraryLoaded());
}

TEST(PredictedValuesLink, LibraryIsFoundBesideTheProgramNotInTheDataFolder)
{
    EXPECT_EQ(FlowgateLoader::LibraryPath(), QStringLiteral(FLOWGATE_FILE));
    // The library comes from FLOWGATE_FILE next to the program, while GetAppPath follows
    // DIRUVIDARI_APP_DIR.
    EXPECT_NE(QFileInfo(FlowgateLoader::LibraryPath()).absolutePath(), GetAppPath());
    EXPECT_EQ(GetAppPath(), DataDir);
    // main names only a subfolder of a fresh temporary folder, so this check passes only because
    // the program has created it.
    EXPECT_TRUE(QFileInfo(DataDir).isDir());
}

TEST(PredictedValuesLink, UnknownExportIsNullAndLogged)
{
    ASSERT_TRUE(FlowgateLoader::Load());
    EXPECT_NE(FlowgateLoader::Resolve("GetPredicted"), nullptr);
    // With the second argument as the message, an export that cannot be found gives null and
    // writes that message once.
    EXPECT_EQ(FlowgateLoader::Resolve("NoSuchExport", "load NoSuchExportDll error!"), nullptr);
    EXPECT_EQ(CountLinesStartingWith("load NoSuchExportDll error!"), 1);
}

} // namespace

int main(int argc, char** argv)
{
    // runDir lives until main returns, so the data folder stays valid for every test.
    QTemporaryDir runDir;
    DataDir = runDir.filePath(QStringLiteral("data"));
    // The data path is set before any code can ask for it, and the debug lines are caught before
    // any test writes one.
    SetDataDir(DataDir);
    CaptureDebugLog();
    LibraryLoadedAtStart = LibraryLoaded();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
