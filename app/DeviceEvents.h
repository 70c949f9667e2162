#pragma once

#include "app/ParamValues.h"
#include "app/ResultFile.h"

#include "Flowgate.h"

#include <QEvent>
#include <QString>
#include <QVector>

class QObject;

// Events that carry the device link's callbacks to the GUI thread. A callback
// copies what it is given (the library's buffers live only during the call)
// into one of these and posts it to the dialog that started the operation.

// The result of a real-time test on its way to the real-time dialog.
// (The library's header uses REALTIME_RESULT for the callback code.)
struct REALTIME_TEST_RESULT {
    int start = 0;            // first sample of the breath
    int end = 0;              // last sample of the breath
    int testKind = 0;         // 1 FVC, 2 VC, 3 MVV, 4 MV
    int count = 0;            // number of device values
    float temperature = 0;    // degrees C
    PARAM_VALUES params;
};

// One live sample.
class myEvent : public QEvent
{
public:
    myEvent(int type, float time, float volume, float flow);
    const float time;
    const float volume;
    const float flow;
};

// A status code of the library and the value passed with it (0 for none).
class myEventInt : public QEvent
{
public:
    myEventInt(int type, int code, int value);
    const int code;
    const int value;
};

// The result of a real-time test.
class myEventReal : public QEvent
{
public:
    myEventReal(int type, const REALTIME_TEST_RESULT& result);
    const REALTIME_TEST_RESULT result;
};

// One test downloaded from the device and its running number in the download.
class myEventGetData : public QEvent
{
public:
    myEventGetData(int type, const TEST_INFO& test, int sequence);
    const TEST_INFO test;
    const int sequence;
};

// What one read or write of the device brought, made on the library's own
// thread: the READ_ or WRITE_ item, its result, and the values read (the
// clock as its seven numbers, the two factors, the two version texts; none
// for a write).
class DeviceReadEvent : public QEvent
{
public:
    DeviceReadEvent(int type, int item, int result, const DEVICE_READING& reading);
    const int item;
    const int result;
    const QVector<int> time;
    const int expiration;
    const int inspiration;
    const QString firstVersion;
    const QString secondVersion;
};

// The event types, registered by RegisterCustomEventTypes (QEvent::None before).
extern QEvent::Type SampleEventType;
extern QEvent::Type StatusEventType;
extern QEvent::Type RecordEventType;
extern QEvent::Type ResultEventType;
extern QEvent::Type ReadEventType;

// Takes thirteen numbers from Qt's registry of user event types, in order:
// samples, nine reserved ones, status, downloaded record, real-time result;
// then one for the reads of the device. Runs once, before the main window is
// built; later calls do nothing.
void RegisterCustomEventTypes();

// The dialogs that receive the events of their device operation.
enum class PostTarget { RealTimeDialog, UploadDialog, CalibrationDialog };

// Makes dialog the target's receiver (a dialog does so in its constructor,
// before it starts a device operation).
void SetPostTarget(PostTarget target, QObject* dialog);

// Clears the target if dialog is still its receiver (a dialog does so in its
// destructor); a newer dialog's registration stays.
void ClearPostTarget(PostTarget target, QObject* dialog);

// Sets the target for its lifetime; for a dialog member.
class PostTargetRegistration
{
public:
    PostTargetRegistration(PostTarget target, QObject* dialog);
    ~PostTargetRegistration();
    PostTargetRegistration(const PostTargetRegistration&) = delete;
    PostTargetRegistration& operator=(const PostTargetRegistration&) = delete;

private:
    const PostTarget target;
    QObject* const dialog;
};

// Posts the event to the target's dialog and returns true; with no dialog the
// event is deleted and false returned. Safe from any thread: one lock guards
// the three targets, so a dialog cannot go away while an event is handed to
// it; the lock is held only for that, never across a call into the device
// library (whose Stop and Close wait for workers that may be posting).
bool PostToTarget(PostTarget target, QEvent* event);

// What the callbacks post, copied from the library's buffers.

// A live sample: time, volume, flow at values[0..2].
bool PostSample(const float* values);
// A status code to the target.
bool PostStatus(PostTarget target, int code, int value);
// The real-time result made from the library's result block.
REALTIME_TEST_RESULT RealTimeResult(const GATHER_RESULT& result);
bool PostRealTimeResult(const GATHER_RESULT* result);
// A downloaded test: kind, header, parameter texts and pointCount samples.
TEST_INFO DownloadedTest(const DEVICE_PATIENT& patient, const DEVICE_TEST& test, int pointCount,
                         const CURVE_POINT* points);
bool PostDownloadedTest(const DEVICE_PATIENT* patient, const DEVICE_TEST* test, int pointCount,
                        const CURVE_POINT* points, int sequence);
// A read or write of the device (a null reading counts as an empty one).
bool PostReading(PostTarget target, int item, int result, const DEVICE_READING* reading);
