// The analysis libraries, loaded by full path from beside the test as the
// device link loads them from beside itself, fed raw streams built from known
// flows.
#include "AnalysisLibrary.h"
#include "SyntheticStream.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <climits>
#include <memory>
#include <cmath>
#include <string>

namespace analysis_test {
namespace {

// Expiration and inspiration factors as a device with BTPS correction has
// them: 10 mL and 10.3 mL per pulse.
constexpr int kExpirationFactor = 100;
constexpr int kInspirationFactor = 103;

// Opens one analysis library and resolves its entries by name. Failures are gathered in error_
// instead of being thrown, so the fixture can assert on them with the full text.
class LoadedLibrary {
public:
    explicit LoadedLibrary(const std::string& fileName)
        : handle_(dlopen((AnalysisLibrary::OwnFolder() + fileName).c_str(), RTLD_NOW | RTLD_LOCAL))
    {
        // When dlopen fails, the dlerror text is kept and no symbol is resolved, so every entry of
        // api_ stays null.
        if (handle_ == nullptr) {
            error_ = dlerror();
            return;
        }
        // Each missing symbol adds its own "missing <name>; " note, so a single error names every
        // absent entry.
        Resolve(api_.setScaler, "PF_SetScaler");
        Resolve(api_.init, "PF_anaInit");
        Resolve(api_.setStatus, "PF_anaSetStatus");
        Resolve(api_.start, "PF_anaStart");
        Resolve(api_.gridCount, "PF_gOCCount");
        Resolve(api_.gridFlows, "PF_gOneCircle");
        Resolve(api_.getResult, "PF_anaGetResult");
        Resolve(api_.results, "PF_pfrst");
    }
    ~LoadedLibrary()
    {
        if (handle_ != nullptr)
            dlclose(handle_);
    }
    // Copying is deleted because the destructor calls dlclose on the handle; two copies would
    // close it twice.
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    const std::string& Error() const { return error_; }
    const AnalysisApi& Api() const { return api_; }

private:
    template <typename Fn>
    void Resolve(Fn& fn, const char* name)
    {
        // dlsym returns a void pointer, which is cast to the exact function pointer type of the
        // field being filled.
        fn = reinterpret_cast<Fn>(dlsym(handle_, name));
        if (fn == nullptr)
            error_ += std::string("missing ") + name + "; ";
    }

    void* handle_;
    std::string error_;
    AnalysisApi api_;
};

class AnalysisLibraryTest : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        // The parameter is the library file name. A failed ASSERT in SetUp stops the test, so a
        // test body runs only when all eight entries resolved.
        library_ = std::make_unique<LoadedLibrary>(GetParam());
        ASSERT_TRUE(library_->Error().empty()) << library_->Error();
    }
    const AnalysisApi& Api() const { return library_->Api(); }

    // Every stream built here uses the device's BTPS factors, so its pulse sizes match the ones
    // the library is given in FeedLikeDevice.
    static SyntheticStream Stream() { return SyntheticStream(kExpirationFactor, kInspirationFactor); }

private:
    std::unique_ptr<LoadedLibrary> library_;
};

// A forced blow: flow rises linearly to the peak in 40 ms, then decays
// exponentially (a straight descending limb of the flow-volume loop).
struct ForcedBlow {
    double peak = 8.0;  // L/s
    double rise = 0.04; // s
    double tau = 0.55;  // s
    // Seconds of the whole phase; by 7 s the decay has all but ended, so Volume(duration) serves
    // as the FVC.
    double duration = 7.0;

    // The linear rise gives peak·t²/(2·rise). The exponential limb adds peak·tau·(1 −
    // e^(−(t−rise)/tau)) to the rise's peak·rise/2. With the defaults that is 0.16 L at 40 ms and
    // about 4.56 L at 7 s.
    double Volume(double t) const
    {
        if (t < rise)
            return peak * t * t / (2.0 * rise);
        return peak * rise / 2.0 + peak * tau * (1.0 - std::exp(-(t - rise) / tau));
    }
    // Inverts only the exponential limb, so it holds for v from peak·rise/2 up to below the limb's
    // asymptote.
    double TimeOfVolume(double v) const
    {
        return rise - tau * std::log(1.0 - (v - peak * rise / 2.0) / (peak * tau));
    }
    // On the decay limb the flow falls by 1/tau per litre, giving the straight descending limb.
    // Example: at v = 0.16 L it is 8 L/s, and at 2.36 L it is 4 L/s.
    double FlowAtVolume(double v) const { return peak - (v - peak * rise / 2.0) / tau; }
    // The tangent at the peak meets zero volume halfway up the rise.
    double TimeZero() const { return rise / 2.0; }
    // The lambda captures this, so the returned shape must not outlive the ForcedBlow.
    FlowShape Shape() const
    {
        return {[this](double t) { return Volume(t); }, duration};
    }
};

TEST_P(AnalysisLibraryTest, ForcedBlowAndInspirationGiveTheirKnownParameters)
{
    const ForcedBlow blow;
    const double pif = 5.0, inspirationTime = 1.5;
    SyntheticStream stream = Stream();
    stream.AddPhase(blow.Shape(), 0.5);
    // A half sine moving V litres in T seconds peaks at π·V/(2T). A volume of 2·pif·T/π (about
    // 4.77 L here) therefore makes the peak exactly pif.
    stream.AddPhase(HalfSine(2.0 * pif * inspirationTime / kPi, inspirationTime), 0.3);
    const RunReport run = FeedLikeDevice(Api(), stream);
    ASSERT_EQ(run.phases.size(), 2u);
    EXPECT_TRUE(run.allFinite);

    const auto& e = run.phases[0].results;
    const double pulse = stream.PulseLitres(true);
    const double fvc = blow.Volume(blow.duration);
    // The stream stamps only whole pulses, so the measured volume can fall short of the true FVC
    // by up to one pulse.
    EXPECT_NEAR(e[PF_R_VOLUME], fvc, pulse);
    EXPECT_NEAR(e[PF_R_PEAK_FLOW], blow.peak, 0.02 * blow.peak);
    // The back-extrapolated volume is the volume at time zero: 8·0.02²/(2·0.04) = 0.04 L with the
    // defaults.
    EXPECT_NEAR(e[PF_R_BACK_VOLUME], blow.Volume(blow.TimeZero()), 0.015);
    // The peak time is counted from time zero in milliseconds: (40 − 20) ms = 20 ms for the
    // defaults.
    EXPECT_NEAR(e[PF_R_PEAK_TIME], (blow.rise - blow.TimeZero()) * 1000.0, 8.0);
    const struct {
        int slot;
        double seconds;
    } timed[] = {{PF_R_VOLUME_05S, 0.5}, {PF_R_VOLUME_075S, 0.75}, {PF_R_VOLUME_1S, 1.0},
                 {PF_R_VOLUME_3S, 3.0},  {PF_R_VOLUME_6S, 6.0}};
    for (const auto& t : timed)
        EXPECT_NEAR(e[t.slot], blow.Volume(blow.TimeZero() + t.seconds), pulse) << t.seconds << " s";
    const struct {
        int slot;
        double fraction;
    } flows[] = {{PF_R_FLOW_25, 0.25}, {PF_R_FLOW_50, 0.50}, {PF_R_FLOW_75, 0.75}};
    for (const auto& f : flows) {
        const double expected = blow.FlowAtVolume(f.fraction * fvc);
        EXPECT_NEAR(e[f.slot], expected, 0.03 * expected) << f.fraction;
    }
    // FEF25–75 is the middle half of the FVC divided by the time the blow took to pass from 25 %
    // to 75 % of it.
    const double fef2575 = 0.5 * fvc / (blow.TimeOfVolume(0.75 * fvc) - blow.TimeOfVolume(0.25 * fvc));
    EXPECT_NEAR(e[PF_R_FLOW_25_75], fef2575, 0.02 * fef2575);
    // The blow ends when the last whole pulse has passed.
    EXPECT_GE(e[PF_R_TIME], blow.TimeOfVolume(fvc - 2.0 * pulse) - blow.TimeZero());
    EXPECT_LE(e[PF_R_TIME], blow.duration - blow.TimeZero());

    const auto& i = run.phases[1].results;
    const double fivc = 2.0 * pif * inspirationTime / kPi;
    // The tangent at the sine's peak (flow pif at T/2, volume V/2) reaches zero volume (V/2)/pif =
    // T/π earlier.
    const double sineTimeZero = inspirationTime / 2.0 - inspirationTime / kPi;
    auto inspired = [&](double t) { return fivc / 2.0 * (1.0 - std::cos(kPi * t / inspirationTime)); };
    EXPECT_NEAR(i[PF_R_VOLUME], fivc, stream.PulseLitres(false));
    EXPECT_NEAR(i[PF_R_PEAK_FLOW], pif, 0.01 * pif);
    EXPECT_NEAR(i[PF_R_VOLUME_1S], inspired(sineTimeZero + 1.0), 0.02);
    EXPECT_NEAR(i[PF_R_BACK_VOLUME], inspired(sineTimeZero), 0.02);
    // At 25 % of the volume cos(πt/T) = 0.5, so πt/T = π/3. At 75 % it is 2π/3. Both give a flow
    // of pif·sin(π/3).
    EXPECT_NEAR(i[PF_R_FLOW_25], pif * std::sin(kPi / 3.0), 0.02 * pif);
    EXPECT_NEAR(i[PF_R_FLOW_50], pif, 0.02 * pif);
    EXPECT_NEAR(i[PF_R_FLOW_75], pif * std::sin(kPi / 3.0), 0.02 * pif);
    // Between 25 % and 75 % of a half sine lie T/3 and 2T/3, so the middle half takes T/3 seconds.
    EXPECT_NEAR(i[PF_R_FLOW_25_75], 0.5 * fivc / (inspirationTime / 3.0), 0.02 * fivc);
}

TEST_P(AnalysisLibraryTest, GridFlowsFollowTheRawClockAndCarryTheVolume)
{
    const ForcedBlow blow;
    SyntheticStream stream = Stream();
    stream.AddPhase(blow.Shape(), 0.5);
    stream.AddPhase(HalfSine(3.0, 1.5), 0.3);
    const RunReport run = FeedLikeDevice(Api(), stream);

    // One grid point per 2 ms of raw clock, none lost between phases.
    const std::int32_t lastStamp = stream.Phases().back().stamps.back();
    // The grid is 2 ms, or 200 stamp ticks; integer division counts only complete grid steps up to
    // the last stamp.
    EXPECT_EQ(run.gridPoints, lastStamp / 200);
    for (const PhaseReport& phase : run.phases) {
        // The grid volume integrates the last flow of each step over the step's grid points, so it
        // must agree with the library's own phase volume.
        EXPECT_NEAR(phase.gridVolume, phase.results[PF_R_VOLUME], 0.05);
        EXPECT_NEAR(phase.gridPeakFlow, phase.results[PF_R_PEAK_FLOW], 0.03 * phase.results[PF_R_PEAK_FLOW]);
    }
}

// A cough: 40 ms of extra flow, half a sine wave, early in the blow.
struct CoughSpike {
    double at = 0.15;  // s after the blow began
    double peak = 3.0; // L/s on top of the blow
    double duration = 0.04;

    // The integral of a half sine of peak p over d seconds is 2·p·d/π: about 0.0764 L for 3 L/s
    // over 40 ms.
    double Litres() const { return 2.0 * peak * duration / kPi; }
    double Volume(double t) const
    {
        if (t <= at)
            return 0.0;
        if (t >= at + duration)
            return Litres();
        return Litres() / 2.0 * (1.0 - std::cos(kPi * (t - at) / duration));
    }
};

TEST_P(AnalysisLibraryTest, ACoughSpikeEarlyInTheBlowMovesNeitherTimeZeroNorTheTimedVolumes)
{
    const ForcedBlow blow;
    const CoughSpike cough;
    SyntheticStream clean = Stream();
    clean.AddPhase(blow.Shape(), 0.5);
    SyntheticStream coughing = Stream();
    // The same blow with the cough's volume added, so the two runs differ only by the cough.
    coughing.AddPhase({[&](double t) { return blow.Volume(t) + cough.Volume(t); }, blow.duration}, 0.5);
    const auto c = FeedLikeDevice(Api(), clean).phases[0].results;
    const auto r = FeedLikeDevice(Api(), coughing).phases[0].results;

    // Over the cough the flow rises above the blow's peak.
    ASSERT_GT(blow.FlowAtVolume(blow.Volume(cough.at + cough.duration / 2.0)) + cough.peak, blow.peak);
    const double pulse = clean.PulseLitres(true);
    // Time zero comes from the tangent at peak flow; an unchanged back volume shows the cough did
    // not move that point.
    EXPECT_NEAR(r[PF_R_BACK_VOLUME], c[PF_R_BACK_VOLUME], pulse);
    EXPECT_NEAR(r[PF_R_VOLUME], c[PF_R_VOLUME] + cough.Litres(), pulse);
    // The timed volumes hold the cough's air, and nothing more.
    for (int slot : {PF_R_VOLUME_05S, PF_R_VOLUME_075S, PF_R_VOLUME_1S, PF_R_VOLUME_3S})
        EXPECT_NEAR(r[slot], c[slot] + cough.Litres(), pulse) << "slot " << slot;
}

TEST_P(AnalysisLibraryTest, FlowsStayTrueWhenSinglePulsesComeEarlyOrLate)
{
    // A weak blow of 12 mL pulses: at the peak a 10 ms window holds two of them.
    const ForcedBlow blow{2.5, 0.1, 0.8, 6.0};
    for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        SyntheticStream stream(120, 120);
        stream.AddPhase(blow.Shape(), 0.5);
        // Each seed moves each pulse by up to 10 % of its interval; five seeds give five different
        // but repeatable streams.
        stream.JitterLastPhase(0.10, seed);
        const auto r = FeedLikeDevice(Api(), stream).phases[0].results;
        EXPECT_NEAR(r[PF_R_PEAK_FLOW], blow.peak, 0.03 * blow.peak);
        const struct {
            int slot;
            double fraction;
        } flows[] = {{PF_R_FLOW_25, 0.25}, {PF_R_FLOW_50, 0.50}, {PF_R_FLOW_75, 0.75}};
        for (const auto& f : flows) {
            const double expected = blow.FlowAtVolume(f.fraction * blow.Volume(blow.duration));
            EXPECT_NEAR(r[f.slot], expected, 0.04 * expected) << f.fraction;
        }
    }
}

TEST_P(AnalysisLibraryTest, PeakFlowIsTheFlowSustainedForTenMilliseconds)
{
    // 1 mL pulses at a steady 6 L/s, and a burst of 4 ms peaking 6 L/s higher:
    // eight pulses pass in about 1 ms, but the peak flow is held for 10 ms.
    const CoughSpike burst{0.3, 6.0, 0.004};
    SyntheticStream stream(10, 10);
    // There is no pause, and the flow is a steady 6 L/s plus the burst.
    stream.AddPhase({[&](double t) { return 6.0 * t + burst.Volume(t); }, 1.0});
    const auto r = FeedLikeDevice(Api(), stream).phases[0].results;
    // The burst's 0.0153 L spread over the 10 ms window adds about 1.53 L/s, so the expected value
    // is about 7.53 L/s.
    EXPECT_NEAR(r[PF_R_PEAK_FLOW], 6.0 + burst.Litres() / 0.010, 0.05);
}

// Breathing made of half-sine phases of known volume and duration.
struct BreathingCase {
    const char* name;
    // Phases are fed in order and alternate direction, as AddPhase assigns them.
    std::vector<std::pair<double, double>> phases; // litres, seconds; expiration first
};

BreathingCase SlowVc()
{
    // Four tidal breaths, then a deep expiration, a full inspiration and a final expiration:
    // eleven phases.
    BreathingCase c{"slow VC", {}};
    for (int i = 0; i < 4; ++i) {
        c.phases.push_back({0.5, 2.2});
        c.phases.push_back({0.5, 1.6});
    }
    c.phases.push_back({2.0, 4.0}); // expiratory reserve and the tidal volume
    c.phases.push_back({3.8, 3.0}); // up to total lung capacity
    c.phases.push_back({1.8, 2.5});
    return c;
}

// MVV: 12 s at 90 breaths a minute with 1.5 L breaths.
BreathingCase Mvv()
{
    BreathingCase c{"MVV", {}};
    // Eighteen breaths of two 1/3 s phases take 12 s, which is 90 breaths a minute.
    for (int i = 0; i < 18; ++i) {
        c.phases.push_back({1.5, 1.0 / 3.0});
        c.phases.push_back({1.5, 1.0 / 3.0});
    }
    return c;
}

TEST_P(AnalysisLibraryTest, EveryPhaseOfTidalAndRapidBreathingIsMeasured)
{
    for (const BreathingCase& c : {SlowVc(), Mvv()}) {
        SCOPED_TRACE(c.name);
        SyntheticStream stream = Stream();
        for (const auto& [litres, seconds] : c.phases)
            stream.AddPhase(HalfSine(litres, seconds));
        const RunReport run = FeedLikeDevice(Api(), stream);
        ASSERT_EQ(run.phases.size(), c.phases.size());
        EXPECT_TRUE(run.allFinite);
        for (std::size_t k = 0; k < c.phases.size(); ++k) {
            const auto& [litres, seconds] = c.phases[k];
            const auto& r = run.phases[k].results;
            // The peak of a half sine of V litres over T seconds is π·V/(2T).
            const double peak = kPi * litres / (2.0 * seconds);
            // The tolerance is one pulse of the phase's own direction, because expiration and
            // inspiration pulses differ.
            EXPECT_NEAR(r[PF_R_VOLUME], litres, stream.PulseLitres(run.phases[k].expiration)) << "phase " << k;
            EXPECT_NEAR(r[PF_R_PEAK_FLOW], peak, 0.02 * peak) << "phase " << k;
            EXPECT_NEAR(run.phases[k].gridVolume, litres, 0.05) << "phase " << k;
        }
    }
}

TEST_P(AnalysisLibraryTest, MvvFromTheExpiredVolumesMatchesRateTimesVolume)
{
    const BreathingCase c = Mvv();
    SyntheticStream stream = Stream();
    for (const auto& [litres, seconds] : c.phases)
        stream.AddPhase(HalfSine(litres, seconds));
    const RunReport run = FeedLikeDevice(Api(), stream);
    double expired = 0.0;
    for (const PhaseReport& phase : run.phases)
        expired += phase.expiration ? phase.results[PF_R_VOLUME] : 0.0;
    // The last stamp falls just before 12 s, so the rate is computed over the time the stream
    // actually covers.
    const double seconds = stream.Phases().back().stamps.back() * PF_TICK_SECONDS;
    // 27 L over 12 s is 135 L/min, with a 2 % tolerance.
    EXPECT_NEAR(expired * 60.0 / seconds, 1.5 * 90.0, 0.02 * 135.0);
}

TEST_P(AnalysisLibraryTest, PhaseWithoutPulsesGivesZerosAndAValidFlowPointer)
{
    // Drives the entries by hand with no start call, so the phase has no pulse at all.
    Api().setScaler(kExpirationFactor, kInspirationFactor);
    Api().init();
    Api().setStatus(PF_PHASE_EXPIRATION);
    EXPECT_EQ(Api().gridCount(), 0);
    ASSERT_NE(Api().gridFlows(), nullptr);
    EXPECT_EQ(Api().gridFlows()[0], 0.0f);
    Api().getResult();
    // With a null argument, results gives a pointer that is read here as the library's own array
    // of PF_RESULT_COUNT values.
    const float* own = Api().results(nullptr);
    ASSERT_NE(own, nullptr);
    for (int k = 0; k < PF_RESULT_COUNT; ++k)
        EXPECT_EQ(own[k], 0.0f) << k;
}

TEST_P(AnalysisLibraryTest, StreamWithoutExpirationStillMeasuresTheInspiration)
{
    SyntheticStream stream = Stream();
    // An expiration with no pulses, followed by a normal 2 L inspiration.
    stream.AddPhase(Still(1.0));
    stream.AddPhase(HalfSine(2.0, 1.2));
    const RunReport run = FeedLikeDevice(Api(), stream);
    ASSERT_EQ(run.phases.size(), 2u);
    EXPECT_TRUE(run.allFinite);
    for (float r : run.phases[0].results)
        EXPECT_EQ(r, 0.0f);
    EXPECT_NEAR(run.phases[1].results[PF_R_VOLUME], 2.0, stream.PulseLitres(false));
}

TEST_P(AnalysisLibraryTest, ZeroCalibrationFactorsGiveZerosNeverNonFiniteValues)
{
    SyntheticStream reference = Stream();
    reference.AddPhase(ForcedBlow().Shape());
    reference.AddPhase(HalfSine(3.0, 1.5));
    // The same time stamps, but with factors of 0 and below.
    Api().setScaler(0, -5);
    Api().init();
    Api().setStatus(PF_PHASE_EXPIRATION);
    std::int32_t previous = 0;
    for (const StreamPhase& phase : reference.Phases()) {
        for (std::int32_t stamp : phase.stamps) {
            Api().start(stamp - previous);
            previous = stamp;
            const unsigned n = Api().gridCount();
            // With a grid count of zero, entry 0 is still read, as FeedLikeDevice does.
            for (unsigned k = 0; k < std::max(n, 1u); ++k)
                EXPECT_EQ(Api().gridFlows()[k], 0.0f);
        }
        Api().getResult();
        std::array<float, PF_RESULT_COUNT> r{};
        Api().results(r.data());
        for (float v : r)
            EXPECT_EQ(v, 0.0f);
        Api().init();
        Api().setStatus(phase.expiration ? PF_PHASE_INSPIRATION : PF_PHASE_EXPIRATION);
    }
}

TEST_P(AnalysisLibraryTest, TimeStampsThatDoNotMoveForwardAreDropped)
{
    const AnalysisApi& api = Api();
    api.setScaler(kExpirationFactor, kInspirationFactor);
    api.init();
    api.setStatus(PF_PHASE_EXPIRATION);
    api.start(1000); // stamp 1000: one pulse after 10 ms
    // 1000 ticks is 10 ms, so five 2 ms grid points follow. One 10 mL pulse over 10 ms is 1 L/s.
    EXPECT_EQ(api.gridCount(), 5);
    EXPECT_FLOAT_EQ(api.gridFlows()[4], 1.0f);
    for (int glitch : {0, -300}) { // stamps 1000 and 700
        api.start(glitch);
        // A stamp that does not pass the last accepted one adds no grid points and leaves the last
        // flow as it was.
        EXPECT_EQ(api.gridCount(), 0);
        EXPECT_FLOAT_EQ(api.gridFlows()[0], 1.0f);
    }
    api.start(800); // stamp 1500: 5 ms after the last pulse
    // The running stamp is 700 + 800 = 1500, and the flow is measured from the accepted stamp
    // 1000. That is 5 ms with grid points at 12 and 14 ms, and 10 mL over 5 ms is 2 L/s.
    EXPECT_EQ(api.gridCount(), 2);
    EXPECT_FLOAT_EQ(api.gridFlows()[1], 2.0f);
    api.getResult();
    // Only the two accepted pulses count: 2 × 10 mL.
    EXPECT_FLOAT_EQ(api.results(nullptr)[PF_R_VOLUME], 0.02f);
}

TEST_P(AnalysisLibraryTest, LongSilenceIsCappedAndStaysFinite)
{
    const AnalysisApi& api = Api();
    api.setScaler(kExpirationFactor, kInspirationFactor);
    api.init();
    api.setStatus(PF_PHASE_INSPIRATION);
    // INT_MAX ticks is over five hours of silence before the first pulse.
    api.start(INT_MAX);
    // The grid count is capped at 65535 entries however long the silence.
    EXPECT_EQ(api.gridCount(), 65535);
    EXPECT_TRUE(std::isfinite(api.gridFlows()[65534]));
    EXPECT_GT(api.gridFlows()[65534], 0.0f);
    api.start(100); // 1 ms later: 10.3 mL in 1 ms
    EXPECT_NEAR(api.gridFlows()[0], 10.3f, 1e-3);
    api.getResult();
    std::array<float, PF_RESULT_COUNT> r{};
    api.results(r.data());
    for (float v : r)
        EXPECT_TRUE(std::isfinite(v));
    // Each inspiration pulse is 10.3 mL, and two were fed.
    EXPECT_NEAR(r[PF_R_VOLUME], 2 * 0.0103, 1e-6);
    EXPECT_NEAR(r[PF_R_PEAK_FLOW], 0.0103 / 0.080, 1e-4); // two pulses: the flow window is at its 80 ms limit
}

TEST_P(AnalysisLibraryTest, SetScalerStartsANewRun)
{
    SyntheticStream stream = Stream();
    stream.AddPhase(HalfSine(1.0, 1.0));
    const RunReport first = FeedLikeDevice(Api(), stream);
    // FeedLikeDevice calls setScaler and init first, so the second run must begin from the same
    // state as the first.
    const RunReport second = FeedLikeDevice(Api(), stream);
    EXPECT_EQ(first.gridPoints, second.gridPoints);
    EXPECT_EQ(first.phases[0].results, second.phases[0].results);
}

INSTANTIATE_TEST_SUITE_P(BothVersions, AnalysisLibraryTest, testing::Values("libbrev1.so", "libbrev2.so"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // Characters 3 to 7 of the file name, brev1 or brev2, become the test
                             // name suffix.
                             return std::string(info.param).substr(3, 5);
                         });

} // namespace
} // namespace analysis_test
