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

#include "app/AppPaths.h"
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
    CheckConnectFunc CheckConnect = nullptr;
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

GetDataProgressDlg::~GetDataProgressDlg() = default;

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
    e.CheckConnect = FlowgateLoader::Resolve<CheckConnectFunc>("CheckConnect", "load CheckConnectDll error!");
    e.StopUpLoadData = FlowgateLoader::Resolve<StopUpLoadDataFunc>("StopUpLoadData", "load StopUpLoadDataDll error!");
    e.RequestStopUpLoadData = FlowgateLoader::Resolve<RequestStopUpLoadDataFunc>(
        "RequestStopUpLoadData", "load RequestStopUpLoadDataDll error!");
    e.GetDevName = FlowgateLoader::Resolve<GetDevNameFunc>("GetDevName", "load GetDevNameDll error!");
}

bool GetDataProgressDlg::StartGetData()
{
    // The finished download's tests are in the list: they stay as they are.
    if (finished || closing)
        return false;
    // A download under way is stopped first: the new one starts once it ended.
    if (StopDownload(nullptr, [this] { StartGetData(); })) {
        ShowStopping();
        return false;
    }
    // The staging folder is emptied below: never with half a moved test in it.
    if (!RecoverTestMove()) {
        ShowState(*statusLabel, UnsettledMoveText(), true);
        FitHeight();
        return false;
    }
    // Without a stop that asks, the check ends a download under way, which
    // has then posted all it will.
    const bool connected = CallBound(UploadExports.CheckConnect) != 0;
    if (!connected) {
        qDebug() << "________打开设备ERROR!";
        EndWithoutDevice();
        return false;
    }
    qDebug() << "_______StartGetData";
    QCoreApplication::removePostedEvents(this, RecordEventType);
    QCoreApplication::removePostedEvents(this, StatusEventType);
    writer.Restart();
    RemoveDirContents(StagingRootPath());
    records.clear();
    total = -1;
    running = true;
    progressBar->reset();
    countLabel->clear();
    downloadTime = Now();
    curveForm = StoredCurveForm(DeviceText(UploadExports.GetDevName));
    UploadSequence = 1;
    CallBound(UploadExports.StartUpLoadData, &UploadCallback, requestedKind);
    ShowConnection(*statusLabel, true);
    FitHeight();
    stopButton->setText(tr("Stop"));
    return true;
}

void GetDataProgressDlg::OnBtnStop()
{
    if (stopped) {
        StartGetData();
        stopButton->setText(tr("Stop"));
    } else {
        // The dialog takes nothing more of this download.
        running = false;
        stopButton->setText(tr("Restart"));
        if (StopDownload(UploadExports.StopUpLoadData, [this] {
                ShowConnection(*statusLabel, true);
                FitHeight();
            }))
            ShowStopping();
    }
    stopped = !stopped;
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

void GetDataProgressDlg::EndWithoutDevice()
{
    // What the ended download left queued is handled, and its tests are
    // written: the saved ones reach the list.
    QCoreApplication::sendPostedEvents(this, RecordEventType);
    QCoreApplication::sendPostedEvents(this, StatusEventType);
    writer.Then([this] {
        if (running)
            EndEarly(ShortText(), true);
        ShowState(*statusLabel, QCoreApplication::translate("QObject", "Check the communication line"), true);
        FitHeight();
    });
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
        // Shown once the tests that came before it are written.
        const auto* status = static_cast<const myEventInt*>(event);
        writer.Then([this, code = status->code, value = status->value] {
            if (Taking())
                ShowStatus(code, value);
        });
        if (EndsUpload(status->code))
            runStop.Ended();
    }
    return QDialog::event(event);
}

void GetDataProgressDlg::ShowStatus(int code, int value)
{
    switch (code) {
    case UPLOAD_COUNTS:
        total = value;
        progressBar->setRange(0, value);
        countLabel->setText(QStringLiteral("%1:%2").arg(tr("Total")).arg(value));
        break;
    case UPLOAD_FAILED:
        EndEarly(ShortText(), true);
        break;
    case UPLOAD_ENDED:
        if (records.size() < total)
            EndEarly(ShortText(), true);
        break;
    case UPLOAD_NO_RECORD:
        EndEarly(tr("No test data in device"), false);
        break;
    case 5:
        qDebug() << "ddddd" << 5;
        break;
    default:
        break;
    }
}

QString GetDataProgressDlg::ShortText() const
{
    // A failed read before the count: the device's tests are unknown, not none.
    if (total < 0)
        return tr("The number of tests in the device could not be read");
    return tr("Received %1 of %2 tests").arg(records.size()).arg(total);
}

void GetDataProgressDlg::EndEarly(const QString& text, bool alarm)
{
    running = false;
    stopped = true;
    stopButton->setText(tr("Restart"));
    ShowState(*statusLabel, text, alarm);
    FitHeight();
    emit SendAllPatient(records);
}

void GetDataProgressDlg::FitHeight()
{
    // A status naming a folder may take more than one line.
    setFixedHeight(qMax(Height, layout()->totalHeightForWidth(Width)));
}

void GetDataProgressDlg::TakeWritten(const MY_PATINFO& header, bool saved)
{
    if (!Taking())
        return;
    if (!saved) {
        // A test that is not on disk is not received: the run ends here.
        StopDownload(UploadExports.StopUpLoadData, [] {});
        EndEarly(tr("Received %1 of %2 tests; cannot write to %3")
                     .arg(records.size())
                     .arg(qMax(total, 0))
                     .arg(QDir::toNativeSeparators(StagingRootPath())),
                 true);
        return;
    }
    records.append(header);
    progressBar->setValue(records.size());
    if (records.size() != total)
        return;
    running = false;
    finished = true;
    emit SendAllPatient(records);
    QTimer::singleShot(FinishedMs, this, &GetDataProgressDlg::close);
}

void GetDataProgressDlg::closeEvent(QCloseEvent* event)
{
    closing = true;
    // The window stays until the download's last callback came, and closes then.
    if (runStop.HoldClose(UploadExports.RequestStopUpLoadData, UploadExports.StopUpLoadData, *this)) {
        stopButton->setEnabled(false);
        ShowStopping();
        event->ignore();
        return;
    }
    event->accept();
}

void GetDataProgressDlg::reject()
{
    close();
}
