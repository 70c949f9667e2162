#pragma once

// What the device dialogs show for the status codes of the device link. The
// texts are untranslated: the real-time texts in the context "RealTimeDlg",
// the calibration texts in "SetDeviceDlg" unless `sharedText` says "QObject".

// A real-time status code on the real-time dialog. Codes it does not use
// change nothing.
struct RealTimeStatusView {
    bool showRestart = false;
    const char* prompt = nullptr;  // null: unchanged
    const char* picture = nullptr; // resource path; null: unchanged
};

// 2 refused (not connected, or busy), 4 start failed, 5 link lost and 6
// ended (a run that ended without a result) show the Restart button; 10 to
// 14 the outcomes of the analysis.
RealTimeStatusView RealTimeStatus(int code);

// The calibration code of the device's answer to a stop.
constexpr int CalibrationStopped = 37;

// The codes of a run's last callback (after a stop asked without waiting, it
// is the only one that comes): real time 2, 4, 5 and 6; upload 2, 6, 23 and
// 24 (2: the start was refused, or its connection check failed). An
// upload's code 0 is not among them: it may come before its 6. A
// calibration ends on the codes whose view has Run::Ended.
bool EndsRealTimeRun(int code);
bool EndsUpload(int code);

// A calibration code on the device settings dialog.
struct CalibrationStatusView {
    enum class Run { Unchanged, Running, Ended };
    enum class Text { Unchanged, Fixed, WithValue, CancelOrVolume };

    bool known = false;
    Run run = Run::Unchanged; // Running disables the start button, Ended enables it
    Text textForm = Text::Unchanged;
    const char* text = nullptr;
    bool sharedText = false;  // translated in the context "QObject"
    bool stopFirst = false;   // the dialog sends the stop before it shows the text
    bool volumeWarning = false;
};

// Codes 0 to 40 as the calibration runs; 31, 39 and codes outside that range
// change no text. 39 ends a raw-stream model's calibration.
CalibrationStatusView CalibrationStatus(int code);

// The answers to one request for reads of the device, in the order they come.
// A device that took the connection check but answered none of the reads
// behind it does not answer.
class DeviceReadRound
{
public:
    // A READ_ item other than READ_DONE, and its result.
    void Add(int item, bool result);
    // At READ_DONE: true when the check passed, reads followed and none was
    // answered; the next request starts a new round.
    bool Finish();

private:
    bool connected = false;
    int reads = 0;
    int answered = 0;
};
