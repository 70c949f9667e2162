#include "device/GetDataProgressDlg.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <atomic>

#include "app/Clock.h"
#include "app/FlowgateLoader.h"
#include "device/DeviceLinkCalls.h"
#include "device/DeviceStatus.h"
#include "device/HidDeviceMonitor.h"
#include "device/StagingFolder.h"
#include "device/TestFileMove.h"

namespace {

// The exports this dialog binds; null until bound.
struct {
    StartUpLoadDataFunc StartUpLoadData = nullptr;
    StopUpLoadDataFunc StopUpLoadData = nullptr;
    RequestStopUpLoadDataFunc RequestStopUpLoadData = nullptr;
    GetDevNameFunc GetDevName = nullptr;
} UploadExports;

// The running number the next downloaded test gets; counted on the library's
// thread, reset on the GUI thread before a run starts.
std::atomic<int> UploadSequence{1};

void UploadCallback(int code, DEVICE_PATIENT* patient, void* data, int pointCount, CURVE_POINT* points)
{
    switch (code) {
    case UPLOAD_FAILED: case FLOWGATE_STARTED: case FLOWGATE_BUSY: case 5: case UPLOAD_ENDED: case UPLOAD_STOPPED:
    case UPLOAD_NO_RECORD:
        PostStatus(PostTarget::UploadDialog, code, pointCount);
        break;
    case UPLOAD_COUNTS:
        if (data)
            PostStatus(PostTarget::UploadDialog, code, static_cast<const int*>(data)[0]);
        break;
    case UPLOAD_RECORD:
        PostDownloadedTest(patient, static_cast<const DEVICE_TEST*>(data), pointCount, points, UploadSequence++);
        break;
    default:
        break;
    }
}

} // namespace

GetDataProgressDlg::GetDataProgressDlg(QWidget* parent) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(tr("Get device data"));
    setFixedSize(Width, Height);

    progressBar = new QProgressBar;
    progressBar->setMinimumWidth(400);
    progressBar->setFixedHeight(20);
    statusLabel = new QLabel;
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    // Room for a folder's path.
    statusLabel->setWordWrap(true);
    stopButton = new QPushButton(tr("Stop"));
    stopButton->setMinimumHeight(30);
    countLabel = new QLabel;
    countLabel->setObjectName(QStringLiteral("countLabel"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(countLabel, 0, 0, 1, -1);
    layout->addWidget(progressBar, 1, 0, Qt::AlignHCenter | Qt::AlignVCenter);
    layout->addWidget(stopButton, 1, 1, Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(statusLabel, 2, 0, 1, -1);

    deviceMonitor = new HidDeviceMonitor(this);
    connect(stopButton, &QPushButton::clicked, this, &GetDataProgressDlg::OnBtnStop);
    connect(this, &GetDataProgressDlg::SendDeviceChange, this, &GetDataProgressDlg::StartGetData);
    connect(deviceMonitor, &HidDeviceMonitor::SendDeviceChange, this, &GetDataProgressDlg::SendDeviceChange);
    connect(&writer, &StagedTestWriter::Written, this, &GetDataProgressDlg::TakeWritten);

    timerId = startTimer(1000);
}

GetDataProgressDlg::~GetDataProgressDlg()
{
    // Gone without a close (the program ends and its event loops return):
    // the download is asked to stop as a close asks it, and the tests the
    // library delivered until then are received.
    if (running) {
        runStop.Request(UploadExports.RequestStopUpLoadData, UploadExports.StopUpLoadData, nullptr);
        if (Taking())
            QCoreApplication::sendPostedEvents(this, RecordEventType);
    }
    // Tests still being written are written after the window went.
    writer.DropReports();
}

void GetDataProgressDlg::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != timerId)
        return;
    killTimer(timerId);
    timerId = 0;
    LoadDeviceLibrary();
    StartGetData();
}

void GetDataProgressDlg::LoadDeviceLibrary()
{
    if (!FlowgateLoader::Load())
        return;
    auto& e = UploadExports;
    e.StartUpLoadData = FlowgateLoader::Resolve<StartUpLoadDataFunc>("StartUpLoadData", "load UpLoadDataDll error!");
    e.StopUpLoadData = FlowgateLoader::Resolve<StopUpLoadDataFunc>("StopUpLoadData", "load StopUpLoadDataDll error!");
    e.RequestStopUpLoadData = FlowgateLoader::Resolve<RequestStopUpLoadDataFunc>(
        "RequestStopUpLoadData", "load RequestStopUpLoadDataDll error!");
    e.GetDevName = FlowgateLoader::Resolve<GetDevNameFunc>("GetDevName", "load GetDevNameDll error!");
}

bool GetDataProgressDlg::StartGetData()
{
    // The finished download's tests are in the list: they stay as they are.
    if (finished || closing || startWaiting)
        return false;
    // A download under way is stopped first: the new one starts once it ended.
    if (StopDownload(nullptr, [this] { StartGetData(); })) {
        ShowStopping();
        return false;
    }
    // What the ended download left queued is handled: its saved tests are
    // listed, and reach the download dialog if the new one is refused.
    QCoreApplication::sendPostedEvents(this, RecordEventType);
    QCoreApplication::sendPostedEvents(this, StatusEventType);
    // Its tests still being written, and the end shown behind them, come
    // first: a download that ended hands over what came before the next
    // starts. Then a move of tests cut short is settled on the writer's
    // thread, as the staging folder is emptied once the device answers:
    // never with half a moved test in it.
    startWaiting = true;
    writer.Run(
        [this]() -> std::function<void()> {
            QStringList setAside;
            const bool settled = RecoverTestMove(setAside);
            return [this, setAside, settled] { StartSettled(setAside, settled); };
        },
        this);
    return true;
}

void GetDataProgressDlg::StartSettled(const QStringList& setAside, bool settled)
{
    // A start asked while a box is open waits for this one.
    ShowSetAsideJournals(setAside, this);
    startWaiting = false;
    if (settled)
        StartUpload();
    else
        ShowUnsettledMove();
}

void GetDataProgressDlg::StartUpload()
{
    if (finished || closing)
        return;
    handOverIfRefused = running;
    running = true;
    UploadSequence = 1;
    // The download checks the device on its own thread: code 1 says it
    // answered, 2 that it did not. The window shows what it showed until then.
    if (!CallBound(UploadExports.StartUpLoadData, &UploadCallback, requestedKind)) {
        writer.Then([this] { ShowRefusedStart(); });
        return;
    }
    // The button stops what it says it stops.
    stopped = false;
    stopButton->setText(tr("Stop"));
}

void GetDataProgressDlg::ShowStarted()
{
    qDebug() << "_______StartGetData";
    handOverIfRefused = false;
    // Nothing of the last download is written after the folder is emptied,
    // and nothing of this one before: the writer empties it in their order.
    writer.Restart();
    writer.Run(
        []() -> std::function<void()> {
            EmptyStagingFolder();
            return {};
        },
        this);
    records.clear();
    listed = false;
    total = -1;
    progressBar->reset();
    countLabel->clear();
    downloadTime = Now();
    curveForm = StoredCurveForm(DeviceText(UploadExports.GetDevName));
    ShowConnection(*statusLabel, true);
    FitHeight();
}

void GetDataProgressDlg::ShowRefusedStart()
{
    qDebug() << "________打开设备ERROR!";
    running = false;
    stopped = true;
    stopButton->setText(tr("Restart"));
    if (handOverIfRefused)
        HandOver();
    handOverIfRefused = false;
    ShowConnection(*statusLabel, false);
    FitHeight();
}

void GetDataProgressDlg::OnBtnStop()
{
    if (stopped) {
        StartGetData();
    } else {
        // The dialog takes nothing more of this download.
        running = false;
        stopButton->setText(tr("Restart"));
        if (StopDownload(UploadExports.StopUpLoadData, [this] {
                ShowConnection(*statusLabel, true);
                FitHeight();
            }))
            ShowStopping();
        stopped = true;
    }
}

bool GetDataProgressDlg::StopDownload(RunStop::StopCall waitingStop, std::function<void()> then)
{
    if (!runStop.Request(UploadExports.RequestStopUpLoadData, waitingStop, [this, then] {
            stopButton->setEnabled(true);
            then();
        }))
        return false;
    stopButton->setEnabled(false);
    return true;
}

void GetDataProgressDlg::ShowStopping()
{
    ShowDeviceStopping(*statusLabel);
    FitHeight();
}

void GetDataProgressDlg::ShowSaving()
{
    stopButton->setEnabled(false);
    ShowState(*statusLabel, tr("Saving the received tests..."), false);
    FitHeight();
}

void GetDataProgressDlg::ShowUnsettledMove()
{
    stopped = true;
    stopButton->setText(tr("Restart"));
    ShowState(*statusLabel, UnsettledMoveText() + QLatin1Char('\n') + FittedLine(DataFolderText()), true);
    FitHeight();
}

bool GetDataProgressDlg::Taking() const
{
    return !closing && running;
}

bool GetDataProgressDlg::event(QEvent* event)
{
    if (event->type() == RecordEventType) {
        const auto* record = static_cast<const myEventGetData*>(event);
        if (Taking())
            writer.Write(record->test, record->sequence, downloadTime, curveForm);
    } else if (event->type() == StatusEventType) {
        const auto* status = static_cast<const myEventInt*>(event);
        if (status->code == FLOWGATE_STARTED) {
            // At once: the emptying of the staging folder is handed to the
            // writer before a test of this download.
            if (Taking())
                ShowStarted();
        } else if (status->code == UPLOAD_COUNTS) {
            // At once too: no test of the download comes before it, and a
            // close while the staging folder is emptied keeps the count.
            if (Taking())
                ShowStatus(status->code, status->value);
        } else {
            // Shown once the tests that came before it are written.
            writer.Then([this, code = status->code, value = status->value] {
                if (Taking())
                    ShowStatus(code, value);
            });
        }
        if (EndsUpload(status->code))
            runStop.Ended();
    }
    return QDialog::event(event);
}

void GetDataProgressDlg::ShowStatus(int code, int value)
{
    switch (code) {
    case FLOWGATE_BUSY:
        ShowRefusedStart();
        break;
    case UPLOAD_COUNTS:
        total = value;
        progressBar->setRange(0, value);
        countLabel->setText(QStringLiteral("%1:%2").arg(tr("Total")).arg(value));
        break;
    case UPLOAD_FAILED:
        EndFailedRun();
        break;
    case UPLOAD_ENDED:
        if (records.size() < total || total < 0)
            EndFailedRun();
        break;
    case UPLOAD_NO_RECORD:
        EndEarly(tr("No test data in device"), false);
        break;
    case 5:
        qDebug() << "ddddd" << 5;
        // The device stopped answering.
        EndFailedRun();
        break;
    default:
        break;
    }
}

void GetDataProgressDlg::EndEarly(const QString& text, bool alarm)
{
    running = false;
    stopped = true;
    stopButton->setText(tr("Restart"));
    ShowState(*statusLabel, text, alarm);
    FitHeight();
    HandOver();
}

void GetDataProgressDlg::HandOver()
{
    listed = true;
    emit SendAllPatient(records);
}

void GetDataProgressDlg::EndFailedRun()
{
    // A failed read before the count: the device's tests are unknown, not none.
    if (total < 0)
        EndEarly(tr("The number of tests in the device could not be read"), true);
    else
        EndEarly(tr("Received %1 of %2 tests").arg(records.size()).arg(total), true);
}

void GetDataProgressDlg::FitHeight()
{
    // A status naming a folder may take more than one line.
    setFixedHeight(qMax(Height, layout()->totalHeightForWidth(Width)));
}

QString GetDataProgressDlg::FittedLine(const QString& line) const
{
    const QMargins margins = layout()->contentsMargins();
    return statusLabel->fontMetrics().elidedText(line, Qt::ElideMiddle, Width - margins.left() - margins.right());
}

void GetDataProgressDlg::TakeWritten(const MY_PATINFO& header, bool saved)
{
    // Also while the window closes: the test was received before.
    if (!running)
        return;
    if (!saved) {
        // A test that is not on disk is not received: the run ends here, and
        // the window stays to say so.
        closing = false;
        if (!StopDownload(UploadExports.StopUpLoadData, [] {}))
            stopButton->setEnabled(true);
        EndEarly(tr("Received %1 of %2 tests; cannot write to\n%3")
                     .arg(records.size())
                     .arg(qMax(total, 0))
                     .arg(FittedLine(QDir::toNativeSeparators(StagingRootPath()))),
                 true);
        return;
    }
    records.append(header);
    progressBar->setValue(records.size());
    if (records.size() != total)
        return;
    running = false;
    finished = true;
    HandOver();
    QTimer::singleShot(FinishedMs, this, &GetDataProgressDlg::close);
}

void GetDataProgressDlg::closeEvent(QCloseEvent* event)
{
    if (!closing) {
        // The tests the library delivered before the close are received.
        QCoreApplication::sendPostedEvents(this, RecordEventType);
        closing = true;
    }
    // The window stays until the download's last callback came, and closes then.
    if (runStop.HoldClose(UploadExports.RequestStopUpLoadData, UploadExports.StopUpLoadData, *this)) {
        stopButton->setEnabled(false);
        ShowStopping();
        event->ignore();
        return;
    }
    // Then until the received tests are written, off the GUI thread.
    if (writer.Pending()) {
        ShowSaving();
        writer.Then([this] {
            if (closing)
                close();
        });
        event->ignore();
        return;
    }
    if (!listed && !records.isEmpty())
        HandOver();
    event->accept();
}

void GetDataProgressDlg::reject()
{
    close();
}
