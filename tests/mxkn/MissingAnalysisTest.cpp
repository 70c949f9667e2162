// The library as the program finds it, in a folder of its own that holds the
// analysis library of new firmware only: a device with older firmware cannot
// run a real-time test (code 4, no start command), one with new firmware can.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <memory>

#include "Flowgate.h"
#include "RunRecorder.h"
#include "SimMxkn.h"

using namespace spirosim;
using mxkn_test::RunRecorder;
namespace fs = std::filesystem;

namespace {

// Owns a fresh temporary folder of copied library files and the handle of the flowgate copy. The
// destructor closes the handle before removing the folder.
class LibraryFolder {
public:
    LibraryFolder()
    {
        char pattern[] = "/tmp/mxkn-library-XXXXXX";
        folder = mkdtemp(pattern);
        for (const char* file : {FLOWGATE_FILE, CORDLET_FILE, BREV2_FILE})
            fs::copy_file(file, folder / fs::path(file).filename());
        // RTLD_NOW resolves every symbol at load time, so an unresolved symbol makes dlopen return
        // null here rather than failing at a later call.
        handle = dlopen((folder / fs::path(FLOWGATE_FILE).filename()).c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    ~LibraryFolder()
    {
        if (handle)
            dlclose(handle);
        fs::remove_all(folder);
    }

    template <class Function>
    Function Resolve(const char* name) const
    {
        // dlsym returns null for an absent symbol, and SetUp checks both results.
        return reinterpret_cast<Function>(dlsym(handle, name));
    }

    fs::path folder;
    void* handle = nullptr;
};

class MissingAnalysisTest : public ::testing::Test {
protected:
    // One folder and one loaded library serve every test of the suite and are removed after the
    // last one.
    static void SetUpTestSuite() { library = std::make_unique<LibraryFolder>(); }
    static void TearDownTestSuite() { library.reset(); }

    void SetUp() override
    {
        ASSERT_NE(library->handle, nullptr) << dlerror();
        // The old-firmware outcome depends on libbrev1.so being absent from the folder.
        ASSERT_FALSE(fs::exists(library->folder / "libbrev1.so"));
        start = library->Resolve<StartRealGatherFunc>("StartRealGather");
        close = library->Resolve<CloseDeviceFunc>("CloseDevice");
        ASSERT_TRUE(start && close);
        // The recorder is a shared instance, so it is reset to keep outcomes from one test out of
        // the next.
        RunRecorder::Instance().Reset();
    }

    // Runs an FVC test on a device with the given firmware version.
    void RunWithFirmware(std::uint8_t major, std::uint8_t minor, std::uint8_t revision)
    {
        SimSpirometer device(bus, kSimMxkn);
        device.configure([&](SimDeviceState& s) {
            // Firmware bytes 3, 4 and 5 hold revision, minor and major.
            s.firmware[3] = revision;
            s.firmware[4] = minor;
            s.firmware[5] = major;
            s.expirationFactor = 50;
            s.inspirationFactor = 48;
        });
        SimMxkn mxkn(device);
        mxkn.Load({ForcedExpiration(4.0, 0.5, 4.0), ForcedInspiration(3.8, 0.8, 3.0)});
        GATHER_PARAM params{0, DEVICE_KIND_FVC, 0, 170};
        // A return of 1 only accepts the run; its outcomes arrive through the recorder's callback.
        ASSERT_EQ(start(&RunRecorder::Callback, &params), 1);
        ASSERT_TRUE(RunRecorder::Instance().WaitForEnd(20000));
        // The device is closed before StartCount is read.
        close();
        starts = mxkn.StartCount();
    }

    static inline std::unique_ptr<LibraryFolder> library;
    FakeHidBus bus;
    StartRealGatherFunc start = nullptr;
    CloseDeviceFunc close = nullptr;
    int starts = 0;
};

TEST_F(MissingAnalysisTest, OldFirmwareWithoutItsAnalysisLibraryCannotStart)
{
    RunWithFirmware(1, 3, 9);
    EXPECT_EQ(RunRecorder::Instance().Outcomes(),
              (std::vector<int>{FLOWGATE_STARTED, REALTIME_START_FAILED}));
    EXPECT_EQ(starts, 0);
}

TEST_F(MissingAnalysisTest, NewFirmwareFindsItsAnalysisLibrary)
{
    RunWithFirmware(1, 4, 0);
    EXPECT_EQ(RunRecorder::Instance().Outcomes(), (std::vector<int>{FLOWGATE_STARTED, REALTIME_STREAMING,
                                                                   REALTIME_RESULT, REALTIME_ENDED}));
    EXPECT_EQ(starts, 1);
    // Values are sent ×100, so about 400 ± 3 is expected for the loaded 4.0 L expiration.
    EXPECT_NEAR(RunRecorder::Instance().result.test.values[0] / 100.0, 4.0, 0.03);
}

} // namespace
