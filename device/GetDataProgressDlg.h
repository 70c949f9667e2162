#pragma once

#include <QDateTime>
#include <QDialog>
#include <QList>

#include "app/DeviceEvents.h"
#include "app/ResultFile.h"
#include "device/DeviceSamples.h"
#include "device/RunStop.h"
#include "device/StagedTestWriter.h"

class HidDeviceMonitor;
class QLabel;
class QProgressBar;
class QPushButton;

// Copies every test stored in the device into the staging folder
// case/devicedata, showing the progress, and hands the headers of the saved
// tests to the download dialog: all of them once the last has arrived, or
// those that came when the upload ended early. A device arrival or removal
// starts the download again. It never waits on the device: a download under
// way is asked to stop, and the window closes or starts again once it ended.
// Nor on the disk: the tests are written on a thread of their own, in the
// order they came, and a status is shown once the tests before it are written;
// a start settles a move of tests cut short there, and the staging folder is
// emptied there once the device answered.
// Closing it keeps what was received: the window stays, saying that it saves
// them, until they are written, and hands them to the list as it closes.
class GetDataProgressDlg : public QDialog
{
    Q_OBJECT

public:
    explicit GetDataProgressDlg(QWidget* parent = nullptr);
    // Gone while the download runs (the program ends without closing it), it
    // asks the download to stop and keeps the tests that came until then:
    // the program's writer writes them.
    ~GetDataProgressDlg() override;

    // How long the finished download stays on screen.
    static constexpr int FinishedMs = 1000;

signals:
    void SendAllPatient(QList<MY_PATINFO> patients);
    void SendDeviceChange();

public slots:
    void OnBtnStop();
    // Starts the download once the tests of the last one are written and a
    // move of tests cut short is settled; false when none is started
    // (finished, closing, one under way is stopped first, or a start already
    // waits). A close meanwhile starts none.
    bool StartGetData();

protected:
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Escape closes as the close button does.
    void reject() override;

private:
    void LoadDeviceLibrary();
    // The window takes what the download brings: it runs and is not closing.
    bool Taking() const;
    // A downloaded test was written to the staging folder, or could not be.
    void TakeWritten(const MY_PATINFO& header, bool saved);
    void ShowStatus(int code, int value);
    // The run ended before every test came: the saved ones go to the list.
    void EndEarly(const QString& text, bool alarm);
    // The saved tests of this download go to the list.
    void HandOver();
    // The run ended before its last test: the tests that came of those the
    // device said it holds, or that it never said how many.
    void EndFailedRun();
    // The start's move of tests cut short was settled, or could not be: the
    // journals set aside are said, then the download is asked for, or the
    // move that holds back the staging folder is shown.
    void StartSettled(const QStringList& setAside, bool settled);
    // The run found the device: the staging folder and the list start afresh.
    void ShowStarted();
    // Asks the library for the download.
    void StartUpload();
    // The device did not answer the run's check, or the library was busy: a
    // failed start, nothing left running, and Restart to try again.
    void ShowRefusedStart();
    // The window's height after the status changed: as designed, or more
    // when the status takes more lines.
    void FitHeight();
    // A line of the status that names a path: whole when it fits the
    // status's width, else elided in its middle (the log names the path
    // whole), so that no path widens the window or takes more lines.
    QString FittedLine(const QString& line) const;
    // Asks the download to stop: true while its end is still to come, and
    // the button waits for it; then follows once it came. waitingStop is
    // used when the stop that asks is not bound.
    bool StopDownload(RunStop::StopCall waitingStop, std::function<void()> then);
    void ShowStopping();
    // The close waits for the received tests to be written.
    void ShowSaving();
    // No move of tests may be left half done before the staging folder is
    // emptied: one that cannot be settled is shown, with Restart to try again.
    void ShowUnsettledMove();

    static constexpr int Width = 550;
    static constexpr int Height = 100;

    QLabel* countLabel = nullptr;
    QProgressBar* progressBar = nullptr;
    QLabel* statusLabel = nullptr;
    QPushButton* stopButton = nullptr;
    int timerId = 0;
    int requestedKind = 0;
    bool stopped = false;
    QList<MY_PATINFO> records;
    bool listed = false;      // the records went to the list

    bool running = false;     // from a start until the run's end is handled
    bool handOverIfRefused = false; // a download cut short by the start waits to be listed
    bool startWaiting = false;      // a start waits for the last download's tests and a settled move
    bool closing = false;     // a close was asked; new tests are not taken
    bool finished = false;    // every test arrived; the dialog is about to close
    int total = -1;           // the tests the device announced; -1 before it did
    QDateTime downloadTime;
    SampleForm curveForm = SampleForm::Absolute;
    HidDeviceMonitor* deviceMonitor = nullptr;
    RunStop runStop;
    // Writes the downloaded tests; it outlives the window, so what was
    // received is written also when the window goes at once.
    StagedTestWriter& writer = ProgramStagedTestWriter();
    PostTargetRegistration postTarget{PostTarget::UploadDialog, this};
};
