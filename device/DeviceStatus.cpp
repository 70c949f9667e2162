/*
 * Maps the device link's status codes to what the real-time and device settings dialogs show, and
 * tells which codes end a run. DeviceReadRound counts the answers to one round of reads between
 * the connection check and READ_DONE. Finish both judges the round and clears it, so it is called
 * once per round.
 */
#include "device/DeviceStatus.h"

#include <QtGlobal>

#include "Flowgate.h"

namespace {

const char* const FailPicture = ":/images/fail.png";
const char* const SmilePicture = ":/images/smile.png";

} // namespace

RealTimeStatusView RealTimeStatus(int code)
{
    switch (code) {
    // These codes only bring back the Restart button; the prompt and the picture stay.
    case 2: case 4: case 5: case 6:
        return {true, nullptr, nullptr};
    case 10:
        return {true, QT_TRANSLATE_NOOP("RealTimeDlg", "Param result error"), nullptr};
    case 11:
        return {true, QT_TRANSLATE_NOOP("RealTimeDlg", "VC failed"), FailPicture};
    case 12:
        return {true, QT_TRANSLATE_NOOP("RealTimeDlg", "Least four smooth breaths"), FailPicture};
    case 13:
        // Four smooth breaths found is the one listed outcome that hides Restart.
        return {false, QT_TRANSLATE_NOOP("RealTimeDlg", "Four smooth breaths have finded"), SmilePicture};
    case 14:
        return {true, QT_TRANSLATE_NOOP("RealTimeDlg", "Least two breaths"), FailPicture};
    default:
        return {};
    }
}

bool EndsRealTimeRun(int code)
{
    return code == FLOWGATE_BUSY || code == REALTIME_START_FAILED || code == REALTIME_LINK_LOST
        || code == REALTIME_ENDED;
}

bool EndsUpload(int code)
{
    return code == FLOWGATE_BUSY || code == UPLOAD_ENDED || code == UPLOAD_STOPPED || code == UPLOAD_NO_RECORD;
}

CalibrationStatusView CalibrationStatus(int code)
{
    using Run = CalibrationStatusView::Run;
    using Text = CalibrationStatusView::Text;
    CalibrationStatusView view;
    // Codes in 0 to 40 without a case below, 31 among them, are known but leave the run state and
    // the text as they are.
    view.known = code >= 0 && code <= 40;
    auto set = [&view](Run run, Text form, const char* text) {
        view.run = run;
        view.textForm = form;
        view.text = text;
    };
    switch (code) {
    case 0: set(Run::Ended, Text::WithValue, QT_TRANSLATE_NOOP("SetDeviceDlg", "Communication line error")); break;
    case 1: set(Run::Running, Text::Fixed, QT_TRANSLATE_NOOP("SetDeviceDlg", "Push calibration barrel first,then pull.")); break;
    case 2: set(Run::Ended, Text::Fixed, QT_TRANSLATE_NOOP("SetDeviceDlg", "Device open error")); break;
    case 32: set(Run::Running, Text::Fixed, QT_TRANSLATE_NOOP("SetDeviceDlg", "Again push pull barrel")); break;
    case 33: set(Run::Running, Text::Fixed, QT_TRANSLATE_NOOP("SetDeviceDlg", "Again calibration")); break;
    case 34:
        // The device goes on; the dialog stops it.
        set(Run::Unchanged, Text::Fixed, QT_TRANSLATE_NOOP("SetDeviceDlg", "Check barrel volume"));
        view.volumeWarning = true;
        break;
    case 35: set(Run::Ended, Text::Fixed, QT_TRANSLATE_NOOP("SetDeviceDlg", "Calibration failed")); break;
    case 36:
        set(Run::Ended, Text::Fixed, QT_TRANSLATE_NOOP("QObject", "Calibration success"));
        view.sharedText = true;
        break;
    case CalibrationStopped: set(Run::Ended, Text::CancelOrVolume, nullptr); break;
    case 38:
        set(Run::Ended, Text::Fixed, QT_TRANSLATE_NOOP("SetDeviceDlg", "Scaler timeout"));
        view.stopFirst = true;
        break;
    // 39 ends the run but keeps the current text.
    case 39: set(Run::Ended, Text::Unchanged, nullptr); break;
    case 40: set(Run::Running, Text::Fixed, QT_TRANSLATE_NOOP("SetDeviceDlg", "Push pull barrel")); break;
    default: break;
    }
    return view;
}

void DeviceReadRound::Add(int item, bool result)
{
    if (item == READ_CONNECTION) {
        connected = result;
    } else {
        // Every item but the connection check counts as a read; a true result counts as answered.
        ++reads;
        answered += result ? 1 : 0;
    }
}

bool DeviceReadRound::Finish()
{
    // A passed check with 3 reads and 0 answers gives true. One answer, no reads or a failed check
    // give false. The round is cleared before the result returns.
    const bool unanswered = connected && reads > 0 && answered == 0;
    *this = DeviceReadRound();
    return unanswered;
}
