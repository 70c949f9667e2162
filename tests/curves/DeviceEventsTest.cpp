// Events from the device link's threads to the dialogs: registration, post
// targets, copied payloads and a live run drawn from a worker thread.
#include "app/DeviceEvents.h"
#include "curves/DrawWidget.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

namespace {

// A dialog's stand-in: receives the events of its target and records them.
class Receiver : public QObject
{
public:
    // The registration lives exactly as long as the receiver, so destroying a Receiver also
    // withdraws it as its target's post destination.
    explicit Receiver(PostTarget target, DrawWidget* view = nullptr) : registration(target, this), view(view) {}

    // Event kinds in arrival order, so tests can check both the order and the content of what was
    // delivered.
    QStringList log;
    // Copies of delivered payloads. records and sequences stay index-aligned because each record
    // event appends to both.
    QList<REALTIME_TEST_RESULT> results;
    QList<TEST_INFO> records;
    QList<int> sequences;

    // Dispatches on the registered event types and casts to the matching event class. The cast is
    // sound only because each type number is paired with one event class.
    bool event(QEvent* e) override
    {
        if (e->type() == SampleEventType) {
            const auto* sample = static_cast<myEvent*>(e);
            log << QStringLiteral("sample %1").arg(double(sample->time));
            // Only the live-drawing test passes a view. Elsewhere samples are just logged.
            if (view)
                view->AddFlowVolumePoint({sample->time, sample->volume, sample->flow});
        } else if (e->type() == StatusEventType) {
            const auto* status = static_cast<myEventInt*>(e);
            log << QStringLiteral("status %1 %2").arg(status->code).arg(status->value);
        } else if (e->type() == ResultEventType) {
            results << static_cast<myEventReal*>(e)->result;
            log << "result";
        } else if (e->type() == RecordEventType) {
            const auto* record = static_cast<myEventGetData*>(e);
            records << record->test;
            sequences << record->sequence;
            log << "record";
        }
        // Defers to the base class so events this receiver does not log are still handled
        // normally.
        return QObject::event(e);
    }

private:
    PostTargetRegistration registration;
    DrawWidget* view;
};

// Handles posted events until the condition holds (bounded, so a fault ends the test).
template <typename Condition>
void ProcessUntil(Condition done)
{
    // Stops after at most 100000 rounds of up to 10 ms each, so a missing event fails the
    // assertions instead of hanging the test.
    for (int i = 0; i < 100000 && !done(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(DeviceEvents, ThirteenTypesRegisteredInOrderOnce)
{
    // The sample type must be a real registered number inside Qt's user event range.
    ASSERT_NE(SampleEventType, QEvent::None);
    EXPECT_GE(int(SampleEventType), int(QEvent::User));
    EXPECT_LE(int(SampleEventType), int(QEvent::MaxUser));
    // The other three types sit at fixed offsets below the sample type: 10, 11 and 12 lower.
    EXPECT_EQ(int(StatusEventType), int(SampleEventType) - 10);
    EXPECT_EQ(int(RecordEventType), int(SampleEventType) - 11);
    EXPECT_EQ(int(ResultEventType), int(SampleEventType) - 12);
    const QEvent::Type before[] = {SampleEventType, StatusEventType, RecordEventType, ResultEventType};
    // Registering a second time must leave every number as it was.
    RegisterCustomEventTypes();
    EXPECT_EQ(SampleEventType, before[0]);
    EXPECT_EQ(ResultEventType, before[3]);
    // The reserved numbers are taken: the registry hands out a lower one next.
    EXPECT_LT(QEvent::registerEventType(), int(ResultEventType));
}

TEST(DeviceEvents, NoTargetNoEvent)
{
    const float sample[3] = {1, 2, 3};
    // With no receiver registered for a target, each post reports false instead of queuing an
    // event.
    EXPECT_FALSE(PostSample(sample));
    EXPECT_FALSE(PostStatus(PostTarget::UploadDialog, 6, 0));
    EXPECT_FALSE(PostStatus(PostTarget::CalibrationDialog, 31, 0));
    // A receiver for one target must not catch posts meant for another target.
    Receiver other(PostTarget::CalibrationDialog);
    EXPECT_FALSE(PostStatus(PostTarget::RealTimeDialog, 5, 0));
    // Null payloads are refused outright.
    EXPECT_FALSE(PostSample(nullptr));
    EXPECT_FALSE(PostRealTimeResult(nullptr));
    // Runs the queue so that any wrongly queued event would show up in the log.
    QCoreApplication::processEvents();
    EXPECT_TRUE(other.log.isEmpty());
}

TEST(DeviceEvents, DestroyedTargetIsNeverPosted)
{
    auto first = std::make_unique<Receiver>(PostTarget::RealTimeDialog);
    EXPECT_TRUE(PostStatus(PostTarget::RealTimeDialog, 3, 0));
    first.reset();  // its queued event goes with it
    QCoreApplication::processEvents();
    // Once its receiver is gone, the target has no destination and posting fails.
    EXPECT_FALSE(PostStatus(PostTarget::RealTimeDialog, 3, 0));

    // A newer dialog keeps its registration when an older one goes away.
    auto older = std::make_unique<Receiver>(PostTarget::UploadDialog);
    Receiver newer(PostTarget::UploadDialog);
    // Destroying the older receiver must not clear the newer one's registration for the same
    // target.
    older.reset();
    EXPECT_TRUE(PostStatus(PostTarget::UploadDialog, 7, 12));
    QCoreApplication::processEvents();
    // Status events log as "status code value", so code 7 and value 12 appear in that order.
    EXPECT_EQ(newer.log, QStringList({"status 7 12"}));
}

TEST(DeviceEvents, TargetsComeAndGoWhileAWorkerPosts)
{
    std::atomic<bool> stop{false};
    std::atomic<int> posted{0};
    // Posts as fast as it can from another thread while the main thread creates and destroys
    // receivers for the target it posts to.
    std::thread worker([&] {
        const float sample[3] = {0.5f, 1, 2};
        while (!stop)
            posted += PostSample(sample) ? 1 : 0;
    });
    int received = 0;
    for (int i = 0; i < 50; ++i) {
        // Each loop builds and tears down a receiver, so posts race with registration and
        // unregistration.
        Receiver receiver(PostTarget::RealTimeDialog);
        QCoreApplication::processEvents();
        received += receiver.log.size();
    }
    stop = true;
    // The worker is joined before the final processEvents so no post is still running when the
    // test ends.
    worker.join();
    QCoreApplication::processEvents();
    // Each delivered event must come from a successful post: events may be lost to unregistration,
    // but never duplicated or invented.
    EXPECT_LE(received, posted.load());
}

TEST(DeviceEvents, PayloadsAreCopiedOutOfTheLibrarysBuffers)
{
    Receiver realTime(PostTarget::RealTimeDialog);
    float buffer[3] = {0.25f, 1.5f, -2};
    ASSERT_TRUE(PostSample(buffer));
    // Changed after posting: the logged 0.25 shows the payload was copied when posted, not when
    // delivered.
    buffer[0] = 99;
    GATHER_RESULT result;
    std::memset(&result, 0, sizeof result);
    result.start = 5;
    result.end = 120;
    result.temperature = 23;
    result.test.kind = DEVICE_KIND_MVV;
    result.test.count = 2;
    result.test.values[0] = 12345;
    result.test.values[1] = 30;
    ASSERT_TRUE(PostRealTimeResult(&result));
    // Also changed after posting, yet the copy must still carry 12345.
    result.test.values[0] = 1;
    QCoreApplication::processEvents();
    EXPECT_EQ(realTime.log, QStringList({"sample 0.25", "result"}));
    ASSERT_EQ(realTime.results.size(), 1);
    const REALTIME_TEST_RESULT& copy = realTime.results[0];
    EXPECT_EQ(copy.start, 5);
    EXPECT_EQ(copy.end, 120);
    EXPECT_EQ(copy.testKind, DEVICE_KIND_MVV);
    EXPECT_EQ(copy.count, 2);
    EXPECT_FLOAT_EQ(copy.temperature, 23);
    // The test expects values[0] = 12345 at slot 45 as "123.45" and values[1] = 30 at slot 46 as
    // "0.30", that is hundredths shown with two decimals. Slots that were not filled read "--".
    EXPECT_EQ(copy.params[45], "123.45");
    EXPECT_EQ(copy.params[46], "0.30");
    EXPECT_EQ(copy.params[0], "--");
}

TEST(DeviceEvents, DownloadedTestIsCopiedIntoATestRecord)
{
    Receiver upload(PostTarget::UploadDialog);
    DEVICE_PATIENT patient;
    std::memset(&patient, 0, sizeof patient);
    // The last byte is not ASCII, and it is expected back read as Latin-1.
    std::strcpy(patient.firstText, "ABC\xe9");
    // Fills the field with no terminator. The copied text must still be exactly these digits, so
    // the copy must stop at the field's length.
    std::memcpy(patient.secondText, "01234567890123456789", DEVICE_TEXT_LENGTH);
    std::strcpy(patient.testTime, "2024-02-03 04:05:06");
    patient.recordNumber = 17;
    patient.sex = 1;
    patient.standard = 2;
    patient.age = 33;
    patient.height = 170;
    patient.weight = 65;
    patient.medication = 32;
    patient.extra = 7;
    DEVICE_TEST test;
    std::memset(&test, 0, sizeof test);
    test.kind = DEVICE_KIND_MV;
    test.count = 1;
    test.values[0] = 815;
    CURVE_POINT points[3] = {{0, 0, 1}, {0.1f, 0.2f, 2}, {0.2f, 0.4f, 3}};
    // The final argument comes back as the record's sequence. Posts 4, 5 and 6 succeed, in that
    // order.
    ASSERT_TRUE(PostDownloadedTest(&patient, &test, 3, points, 4));
    // Changed after the first post, which must keep 0.2.
    points[1].volume = 9;
    // A negative point count copies no points, but the record is still posted.
    ASSERT_TRUE(PostDownloadedTest(&patient, &test, -1, points, 5));
    ASSERT_TRUE(PostDownloadedTest(&patient, &test, 3, nullptr, 6));
    // A missing patient or test refuses the whole post.
    EXPECT_FALSE(PostDownloadedTest(nullptr, &test, 3, points, 7));
    EXPECT_FALSE(PostDownloadedTest(&patient, nullptr, 3, points, 7));
    QCoreApplication::processEvents();

    ASSERT_EQ(upload.records.size(), 3);
    EXPECT_EQ(upload.sequences, QList<int>({4, 5, 6}));
    const TEST_INFO& record = upload.records[0];
    EXPECT_EQ(record.testKind, DEVICE_KIND_MV);
    EXPECT_EQ(record.patient.text1, QString::fromLatin1("ABC\xe9"));
    EXPECT_EQ(record.patient.text2, "01234567890123456789");
    EXPECT_EQ(record.patient.testTime, "2024-02-03 04:05:06");
    EXPECT_EQ(record.patient.recordNoText, "17");
    EXPECT_EQ(record.patient.recordNo, 17);
    EXPECT_EQ(record.patient.sex, 1);
    EXPECT_EQ(record.patient.standard, 2);
    EXPECT_EQ(record.patient.age, 33);
    EXPECT_EQ(record.patient.height, 170);
    EXPECT_EQ(record.patient.weight, 65);
    EXPECT_EQ(record.patient.medication, 32);
    EXPECT_EQ(record.patient.extra, 7);
    EXPECT_EQ(record.patient.reserved, 0);
    // 815 for the MV kind is expected at slot 47 as "8.15".
    EXPECT_EQ(record.params[47], "8.15");
    ASSERT_EQ(record.points.size(), 3);
    EXPECT_FLOAT_EQ(record.points[1].volume, 0.2f);
    // These fields have no source in the device structs and must come out empty or zero.
    EXPECT_TRUE(record.product.isEmpty());
    EXPECT_EQ(record.temperature, 0);
    EXPECT_FALSE(record.overspeed);
    EXPECT_TRUE(upload.records[1].points.isEmpty());
    EXPECT_TRUE(upload.records[2].points.isEmpty());
}

TEST(DeviceEvents, LiveRunPostedFromAWorkerThreadIsDrawn)
{
    DrawWidget view;
    view.resize(400, 310);
    view.SetDrawType(1, 0, 0);
    view.SetFilePath(QString());
    // Clears live state so LivePoints holds only this run's samples.
    view.ResetRealTime();
    Receiver dialog(PostTarget::RealTimeDialog, &view);
    // Receives the calibration status, proving that posts from one thread reach different targets.
    Receiver calibration(PostTarget::CalibrationDialog);

    constexpr int Samples = 300;
    std::thread worker([] {
        PostStatus(PostTarget::RealTimeDialog, REALTIME_STREAMING, 0);
        for (int i = 0; i < Samples; ++i) {
            const float t = i * 0.01f;
            // Volume equals t, and flow is 0 for the first five samples, then 6(1 − t/3). At i =
            // 150, t = 1.5, so the point is volume 1.5 and flow 3.
            const float sample[3] = {t, 3.0f * t / 3.0f, i < 5 ? 0.0f : 6.0f * (1 - t / 3.0f)};
            PostSample(sample);
        }
        GATHER_RESULT result;
        std::memset(&result, 0, sizeof result);
        result.test.kind = DEVICE_KIND_FVC;
        PostRealTimeResult(&result);
        PostStatus(PostTarget::CalibrationDialog, 31, 0);
    });
    // Joined first so every event is queued before processing. The wait then ends on the last
    // event of each target.
    worker.join();
    ProcessUntil([&] { return dialog.results.size() == 1 && calibration.log.size() == 1; });

    // One status, 300 samples and one result give 302 entries.
    ASSERT_EQ(dialog.log.size(), Samples + 2);
    EXPECT_EQ(dialog.log.first(), QString("status %1 0").arg(REALTIME_STREAMING));
    EXPECT_EQ(dialog.log[1], "sample 0");
    // Index Samples is the last sample, because index 0 holds the status.
    EXPECT_EQ(dialog.log[Samples], QString("sample %1").arg(double((Samples - 1) * 0.01f)));
    EXPECT_EQ(dialog.log.last(), "result");
    EXPECT_EQ(calibration.log, QStringList({"status 31 0"}));
    ASSERT_EQ(view.LivePoints().size(), Samples);
    const PLOT_INFO& plot = view.PlotInfo();
    // Pixel of volume 1.5 and flow 3, with y subtracted because flow grows upward.
    const QPointF middle(plot.originX + 1.5 * plot.xScale, plot.originY - 3.0 * plot.yScale);
    bool blue = false;
    // Searches a 5 × 5 window around the point so line width and rounding cannot miss the drawn
    // curve.
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy) {
            const QColor c = view.Picture().pixelColor(middle.toPoint() + QPoint(dx, dy));
            blue = blue || (c.blue() > 200 && c.red() < 120);
        }
    EXPECT_TRUE(blue);
    // The blow is expected to start on the origin's row, where the first five zero-flow samples
    // lie.
    EXPECT_EQ(view.BlowStart().y(), int(plot.originY));
}

} // namespace
