/*
 * Copies what the device library's callbacks hand over into Qt events and posts each one to the
 * dialog registered for its target. RegisterCustomEventTypes fills the event type numbers once.
 * Dialogs set and clear their targets, and every post reads the target table under one mutex, so
 * callbacks may run on any thread. An event that finds no receiver is deleted by the poster, so
 * the caller never frees one.
 */
#include "app/DeviceEvents.h"

#include <QCoreApplication>

#include <mutex>

QEvent::Type SampleEventType = QEvent::None;
QEvent::Type StatusEventType = QEvent::None;
QEvent::Type RecordEventType = QEvent::None;
QEvent::Type ResultEventType = QEvent::None;
QEvent::Type ReadEventType = QEvent::None;

namespace {

// The count of type numbers taken and left unused between the sample type and the status type.
constexpr int ReservedEventTypes = 9;

std::mutex TargetLock;
// Indexed by PostTarget's value. A null entry means no dialog receives that target's events.
QObject* Targets[3] = {nullptr, nullptr, nullptr};

QObject*& TargetSlot(PostTarget target)
{
    return Targets[int(target)];
}

QEvent::Type NextEventType()
{
    return QEvent::Type(QEvent::registerEventType());
}

// A text field of the device record: Latin-1 up to the first zero byte.
QString DeviceText(const char* field)
{
    int length = 0;
    // The loop also stops at DEVICE_TEXT_LENGTH, so a field filled to the end with no zero byte is
    // read only within its bounds.
    while (length < DEVICE_TEXT_LENGTH && field[length] != '\0')
        ++length;
    return QString::fromLatin1(field, length);
}

} // namespace

myEvent::myEvent(int type, float time, float volume, float flow)
    : QEvent(QEvent::Type(type)), time(time), volume(volume), flow(flow)
{
}

myEventInt::myEventInt(int type, int code, int value) : QEvent(QEvent::Type(type)), code(code), value(value) {}

myEventReal::myEventReal(int type, const REALTIME_TEST_RESULT& result) : QEvent(QEvent::Type(type)), result(result)
{
}

myEventGetData::myEventGetData(int type, const TEST_INFO& test, int sequence)
    : QEvent(QEvent::Type(type)), test(test), sequence(sequence)
{
}

// The clock becomes a vector of the first seven ints of reading.time. The factors and version
// texts are copied as well, so nothing points into the library's buffer once the callback returns.
DeviceReadEvent::DeviceReadEvent(int type, int item, int result, const DEVICE_READING& reading)
    : QEvent(QEvent::Type(type)),
      item(item),
      result(result),
      time(reading.time, reading.time + 7),
      expiration(reading.factors[0]),
      inspiration(reading.factors[1]),
      firstVersion(DeviceText(reading.first)),
      secondVersion(DeviceText(reading.second))
{
}

void RegisterCustomEventTypes()
{
    // SampleEventType stays None until the first call, so a second call returns here and takes no
    // more numbers.
    if (SampleEventType != QEvent::None)
        return;
    SampleEventType = NextEventType();
    // Sample is the first number taken and Status the eleventh; the nine numbers between them are
    // drawn and left unused.
    for (int i = 0; i < ReservedEventTypes; ++i)
        NextEventType();
    StatusEventType = NextEventType();
    RecordEventType = NextEventType();
    ResultEventType = NextEventType();
    ReadEventType = NextEventType();
}

void SetPostTarget(PostTarget target, QObject* dialog)
{
    const std::lock_guard<std::mutex> lock(TargetLock);
    TargetSlot(target) = dialog;
}

void ClearPostTarget(PostTarget target, QObject* dialog)
{
    const std::lock_guard<std::mutex> lock(TargetLock);
    if (TargetSlot(target) == dialog)
        TargetSlot(target) = nullptr;
}

PostTargetRegistration::PostTargetRegistration(PostTarget target, QObject* dialog) : target(target), dialog(dialog)
{
    SetPostTarget(target, dialog);
}

PostTargetRegistration::~PostTargetRegistration()
{
    ClearPostTarget(target, dialog);
}

bool PostToTarget(PostTarget target, QEvent* event)
{
    {
        const std::lock_guard<std::mutex> lock(TargetLock);
        // postEvent takes ownership of the event here. The lock is dropped before the delete
        // below, which needs no lock.
        if (QObject* receiver = TargetSlot(target)) {
            QCoreApplication::postEvent(receiver, event);
            return true;
        }
    }
    // With no receiver, the event was never handed to Qt, so it is freed here.
    delete event;
    return false;
}

bool PostSample(const float* values)
{
    if (!values)
        return false;
    return PostToTarget(PostTarget::RealTimeDialog, new myEvent(SampleEventType, values[0], values[1], values[2]));
}

bool PostStatus(PostTarget target, int code, int value)
{
    return PostToTarget(target, new myEventInt(StatusEventType, code, value));
}

REALTIME_TEST_RESULT RealTimeResult(const GATHER_RESULT& result)
{
    REALTIME_TEST_RESULT copy;
    copy.start = result.start;
    copy.end = result.end;
    copy.testKind = result.test.kind;
    copy.count = result.test.count;
    copy.temperature = float(result.temperature);
    DeviceParamsToStrings(result.test, copy.params);
    return copy;
}

bool PostRealTimeResult(const GATHER_RESULT* result)
{
    if (!result)
        return false;
    return PostToTarget(PostTarget::RealTimeDialog, new myEventReal(ResultEventType, RealTimeResult(*result)));
}

TEST_INFO DownloadedTest(const DEVICE_PATIENT& patient, const DEVICE_TEST& test, int pointCount,
                         const CURVE_POINT* points)
{
    TEST_INFO info;
    info.testKind = test.kind;
    MY_PATINFO& header = info.patient;
    header.text1 = DeviceText(patient.firstText);
    header.text2 = DeviceText(patient.secondText);
    header.testTime = DeviceText(patient.testTime);
    // The record number is kept both as text and as a number.
    header.recordNoText = QStringLiteral("%1").arg(patient.recordNumber);
    header.recordNo = patient.recordNumber;
    header.sex = patient.sex;
    header.standard = patient.standard;
    header.age = patient.age;
    header.height = patient.height;
    header.weight = patient.weight;
    header.medication = patient.medication;
    header.extra = patient.extra;
    header.reserved = 0;
    DeviceParamsToStrings(test, info.params);
    // A null points pointer or a count of zero or below leaves the curve empty. Otherwise
    // pointCount points are copied, so points must hold that many.
    if (points && pointCount > 0)
        info.points = QVector<CURVE_POINT>(points, points + pointCount);
    return info;
}

bool PostDownloadedTest(const DEVICE_PATIENT* patient, const DEVICE_TEST* test, int pointCount,
                        const CURVE_POINT* points, int sequence)
{
    // Without a header or a test, nothing is built or posted.
    if (!patient || !test)
        return false;
    return PostToTarget(PostTarget::UploadDialog,
                        new myEventGetData(RecordEventType, DownloadedTest(*patient, *test, pointCount, points),
                                           sequence));
}

bool PostReading(PostTarget target, int item, int result, const DEVICE_READING* reading)
{
    // A null reading posts a value-initialised record: a zero clock, zero factors and empty
    // version texts.
    const DEVICE_READING empty{};
    return PostToTarget(target, new DeviceReadEvent(ReadEventType, item, result, reading ? *reading : empty));
}
