/*
 * Runs one live test against the device: the library's callback turns its codes into events posted
 * to this dialog, and event() routes them to the status view, the plots or the save. Start begins
 * a run, or, when one is still under way, asks runStop to stop it and calls Start again once that
 * run's end code arrives. A result is written on the disk thread, and its completion comes back
 * through ShowSaved. The closing and saving flags block new runs and drop late events, and
 * closeEvent holds the window open until the save or the run has ended.
 */
#include "device/RealTimeDlg.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QUuid>
#include <QVBoxLayout>

#include "app/AppPaths.h"
#include "app/AppSettings.h"
#include "app/CaseInfo.h"
#include "app/Clock.h"
#include "app/FlowgateLoader.h"
#include "app/ResultFile.h"
#include "app/TestFilePair.h"
#include "app/UserPrompts.h"
#include "curves/DrawWidget.h"
#include "device/DeviceLinkCalls.h"
#include "device/DeviceStatus.h"
#include "device/HidDeviceMonitor.h"
#include "device/StagedTestWriter.h"
#include "device/TestSubject.h"

namespace {

// The exports this dialog binds; null until bound.
struct {
    // Filled by LoadDeviceLibrary; any export that was not resolved stays null.
    StartRealGatherFunc StartRealGather = nullptr;
    StopRealGatherFunc StopRealGather = nullptr;
    RequestStopRealGatherFunc RequestStopRealGather = nullptr;
    GetDevNameFunc GetDevName = nullptr;
} RealTimeExports;

// Flow above which a forced test is too fast for the device, L/s.
constexpr float MaxAcceptableFlow = 16.0f;

// Called by the library for each code it reports; it only posts, so the dialog handles everything
// in its own event loop. Status codes become status events, a sample arrives as floats in p1, and
// a result arrives in p2. Other codes are dropped, and the return value is always 1.
int RealTimeCallback(int code, void* p1, void* p2)
{
    switch (code) {
    case FLOWGATE_STARTED: case FLOWGATE_BUSY: case REALTIME_START_FAILED: case REALTIME_LINK_LOST:
    case REALTIME_ENDED: case 10: case REALTIME_VC_FAILED: case REALTIME_NO_TIDAL: case REALTIME_VC_READY:
    case REALTIME_TOO_FEW_BREATHS:
        PostStatus(PostTarget::RealTimeDialog, code, 0);
        break;
    case REALTIME_SAMPLE:
        PostSample(static_cast<const float*>(p1));
        break;
    case REALTIME_RESULT:
        PostRealTimeResult(static_cast<const GATHER_RESULT*>(p2));
        break;
    default:
        break;
    }
    return 1;
}

QString Joined(const QStringList& parts)
{
    return parts.join(QLatin1Char('/'));
}

// Makes the test folder if missing, on the disk thread; a failure shows when the test is saved.
void MakeTestFolder(const QString& folder)
{
    // The job hands back an empty continuation and no owner, so nothing runs on the GUI side
    // afterwards.
    ProgramStagedTestWriter().Run(
        [folder]() -> std::function<void()> {
            MakeDir(folder);
            return {};
        },
        nullptr);
}

} // namespace

RealTimeDlg::RealTimeDlg(const QString& caseDateFolder, const int& testKind, QWidget* parent, int medication)
    : QDialog(parent), caseDateFolder(caseDateFolder), medication(medication)
{
    // The dialog size is fixed, and the window keeps only its title and close button.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);
    setWindowTitle(tr("Real-time acquisition"));
    setFixedSize(1000, 580);

    deviceMonitor = new HidDeviceMonitor(this);
    promptLabel = new QLabel;
    promptLabel->setObjectName(QStringLiteral("promptLabel"));
    pictureLabel = new QLabel(this);
    pictureLabel->setObjectName(QStringLiteral("pictureLabel"));

    LoadGatherParams(gatherParam);
    // LoadGatherParams sets the kind to 1, so the real kind is assigned after it.
    gatherParam.testKind = testKind;

    closeButton = new QPushButton(tr("Close"));
    plotsLayout = new QHBoxLayout;
    // Each kind builds its own views and test folder. Kind 1 with medication 32 gives
    // "<caseDateFolder>/fvc/after", kind 1 with any other medication gives ".../fvc/pre", and an
    // unknown kind builds no view and leaves testFolder empty.
    switch (testKind) {
    case 1:
        BuildFvcPlots();
        testFolder = Joined({caseDateFolder, QStringLiteral("fvc"),
                             medication == 32 ? QStringLiteral("after") : QStringLiteral("pre")});
        break;
    case 2:
        BuildVcPlot();
        testFolder = Joined({caseDateFolder, QStringLiteral("vc"), QStringLiteral("pre")});
        break;
    case 3:
        BuildMvvPlot();
        testFolder = Joined({caseDateFolder, QStringLiteral("mvv"), QStringLiteral("pre")});
        break;
    case 4:
        BuildMvPlot();
        testFolder = Joined({caseDateFolder, QStringLiteral("mv"), QStringLiteral("pre")});
        break;
    default:
        break;
    }
    if (!testFolder.isEmpty())
        MakeTestFolder(testFolder);

    restartButton = new QPushButton(tr("Restart"));
    auto* top = new QHBoxLayout;
    top->addSpacing(30);
    top->addWidget(restartButton, 1, Qt::AlignLeft);
    auto* spacer = new QLabel;
    spacer->setFixedHeight(30);
    top->addWidget(spacer);

    statusLabel = new QLabel;
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(statusLabel);
    bottom->addStretch();
    bottom->addWidget(closeButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(plotsLayout);
    layout->addLayout(bottom);

    // The exports must be bound before Start calls StartRealGather.
    LoadDeviceLibrary();
    Start();

    // A device arriving or leaving re-emits this dialog's signal, which starts the run again.
    connect(deviceMonitor, &HidDeviceMonitor::SendDeviceChange, this, &RealTimeDlg::SendDeviceChange);
    connect(this, &RealTimeDlg::SendDeviceChange, this, &RealTimeDlg::Start);
    connect(closeButton, &QPushButton::clicked, this, &RealTimeDlg::close);
    connect(restartButton, &QPushButton::clicked, this, &RealTimeDlg::ReStart);
}

RealTimeDlg::~RealTimeDlg() = default;

DrawWidget* RealTimeDlg::NewView(int chartType, int height)
{
    auto* view = new DrawWidget(this);
    view->SetDrawType(chartType, 1, 0);
    view->SetFilePath(QString());
    view->setFixedHeight(height);
    return view;
}

void RealTimeDlg::BuildFvcPlots()
{
    // The second argument is the fixed height in pixels; the flow-volume view is taller than the
    // volume-time view.
    flowVolumeView = NewView(1, 400);
    volumeTimeView = NewView(2, 270);
    auto* left = new QVBoxLayout;
    left->addWidget(promptLabel, 0, Qt::AlignHCenter);
    left->addWidget(flowVolumeView);
    plotsLayout->addLayout(left, 1);
    plotsLayout->addWidget(volumeTimeView, 1, Qt::AlignBottom);
    // The FVC layout shows no outcome picture.
    pictureLabel->hide();
}

void RealTimeDlg::BuildVcPlot()
{
    vcView = NewView(4, 400);
    BuildBreathingPlot(vcView, 100, tr("Least four smooth breaths"));
}

void RealTimeDlg::BuildMvvPlot()
{
    mvvView = NewView(6, 400);
    BuildBreathingPlot(mvvView, 300, tr("Least two breaths"));
}

void RealTimeDlg::BuildBreathingPlot(DrawWidget* view, int indent, const QString& prompt)
{
    auto* column = new QVBoxLayout;
    auto* row = new QHBoxLayout;
    row->addSpacing(indent);
    // The picture label stays a fixed 70 by 70 so that SetStatusPicture can scale into it; indent
    // is the space in pixels before it.
    pictureLabel->setFixedSize(70, 70);
    row->addWidget(pictureLabel);
    row->addWidget(promptLabel);
    row->addStretch();
    column->addLayout(row);
    column->addWidget(view);
    column->addStretch();
    plotsLayout->addLayout(column);
    promptLabel->setText(prompt);
}

void RealTimeDlg::BuildMvPlot()
{
    mvView = NewView(9, 400);
    auto* column = new QVBoxLayout;
    column->addWidget(promptLabel, 1, Qt::AlignHCenter);
    column->addWidget(mvView);
    column->addStretch();
    plotsLayout->addLayout(column);
    pictureLabel->hide();
}

void RealTimeDlg::LoadGatherParams(GATHER_PARAM& params)
{
    // Sex and height come from the visit's subject and are narrowed to the parameter block's field
    // widths; BTPS is turned into 1 or 0.
    const TestSubject subject = SubjectOfVisit(caseDateFolder);
    params.btps = ReadBtpsSetting() ? 1 : 0;
    params.testKind = 1;
    params.sex = qint8(subject.sex);
    params.height = qint16(subject.height);
}

void RealTimeDlg::LoadDeviceLibrary()
{
    // When the library does not load, every export stays null.
    if (!FlowgateLoader::Load())
        return;
    const char* missing = "load 函数失败!";
    auto& e = RealTimeExports;
    e.StartRealGather = FlowgateLoader::Resolve<StartRealGatherFunc>("StartRealGather", missing);
    e.StopRealGather = FlowgateLoader::Resolve<StopRealGatherFunc>("StopRealGather", missing);
    e.RequestStopRealGather = FlowgateLoader::Resolve<RequestStopRealGatherFunc>("RequestStopRealGather", missing);
    e.GetDevName = FlowgateLoader::Resolve<GetDevNameFunc>("GetDevName", missing);
}

void RealTimeDlg::Start()
{
    qDebug() << "void RealTimeDlg::Start()";
    // No run starts while the window is closing or a result is being saved.
    if (closing || saving)
        return;
    // A run under way is stopped first: the check and the new run follow its end.
    if (runStop.Request(RealTimeExports.RequestStopRealGather, nullptr, [this] { Start(); })) {
        ShowStopping();
        return;
    }
    restartButton->setEnabled(true);
    // Nothing of an ended run is kept: neither its samples nor what it left queued.
    samples.clear();
    // Events already posted by an ended run would otherwise be handled as belonging to the new
    // one.
    for (QEvent::Type type : {SampleEventType, StatusEventType, ResultEventType})
        QCoreApplication::removePostedEvents(this, type);
    // The run checks the device on its own thread: code 1 says it answered,
    // 2 that it did not. The window shows what it showed until then.
    if (!CallBound(RealTimeExports.StartRealGather, &RealTimeCallback, &gatherParam))
        ShowStatus(FLOWGATE_BUSY);
}

void RealTimeDlg::ShowStarted()
{
    // The views and the accumulator are reset only once a run has found the device, not when it is
    // requested.
    ShowConnection(*statusLabel, true);
    restartButton->hide();
    SetStatusPicture(QString());
    // The accumulator is rebuilt for the form the current device reports, so a different device
    // does not inherit the old one's settings.
    accumulator = SampleAccumulator(RealTimeSampleForm(DeviceText(RealTimeExports.GetDevName)));
    for (DrawWidget* view : {flowVolumeView, volumeTimeView, vcView, mvvView, mvView})
        if (view)
            view->ResetRealTime();
}

void RealTimeDlg::ReStart()
{
    Start();
    // Start does not reset the prompt that an earlier status changed, so it is restored here for
    // VC and MVV; only VC also clears its picture.
    if (gatherParam.testKind == 2) {
        SetStatusPicture(QString());
        promptLabel->setText(tr("Least four smooth breaths"));
    } else if (gatherParam.testKind == 3) {
        promptLabel->setText(tr("Least two breaths"));
    }
}

bool RealTimeDlg::event(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == StatusEventType) {
        const int code = static_cast<const myEventInt*>(event)->code;
        // Status codes are still read while closing or saving, so that runStop learns the run
        // ended and a held close or restart can go on.
        if (!closing && !saving)
            ShowStatus(code);
        if (EndsRealTimeRun(code))
            runStop.Ended();
    } else if (!closing && !saving && !runStop.Stopping()) {
        // What a run being stopped, or one whose test is being saved, still sent is not shown.
        if (type == SampleEventType) {
            const auto* sample = static_cast<const myEvent*>(event);
            AddSample(CURVE_POINT{sample->time, sample->volume, sample->flow});
        } else if (type == ResultEventType) {
            SaveResult(static_cast<const myEventReal*>(event)->result);
        }
    }
    return QDialog::event(event);
}

void RealTimeDlg::AddSample(const CURVE_POINT& raw)
{
    // Each raw point goes through the accumulator before it is drawn and stored.
    const CURVE_POINT sample = accumulator.Next(raw);
    if (gatherParam.testKind == 1) {
        flowVolumeView->AddFlowVolumePoint(sample);
        volumeTimeView->AddVolumeTimePoint(sample);
        // Only FVC checks the speed; once set, overspeed stays set for as long as the dialog lives
        // and is saved with the test.
        if (sample.flow > MaxAcceptableFlow) {
            promptLabel->setText(tr("Overspeed,maximum acceptable speed 16.0L/s"));
            overspeed = true;
        }
    } else {
        // Only the view built for this kind is non-null, so only that view gets the point.
        for (DrawWidget* view : {vcView, mvvView, mvView})
            if (view)
                view->AddVolumeTimePoint(sample);
    }
    samples.append(sample);
}

void RealTimeDlg::ShowStatus(int code)
{
    // A started run resets the views first, and only then applies the generic status view for the
    // code.
    if (code == FLOWGATE_STARTED)
        ShowStarted();
    // Refused: the device did not answer the run's check.
    if (code == FLOWGATE_BUSY)
        ShowConnection(*statusLabel, false);
    // RealTimeStatus maps the code to what to show: whether to offer Restart, a prompt and a
    // picture, each of which is optional.
    const RealTimeStatusView view = RealTimeStatus(code);
    if (view.showRestart)
        restartButton->show();
    if (view.prompt)
        promptLabel->setText(tr(view.prompt));
    if (view.picture)
        SetStatusPicture(QString::fromLatin1(view.picture));
}

void RealTimeDlg::SetStatusPicture(const QString& path)
{
    if (path.isEmpty()) {
        pictureLabel->clear();
        return;
    }
    // The picture is scaled into the label's fixed size, keeping its aspect ratio.
    pictureLabel->setPixmap(
        QPixmap(path).scaled(pictureLabel->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void RealTimeDlg::MakeResultFileNames(QString& dtPath, QString& xmlPath) const
{
    // Both files share one stem made of a timestamp and a braced UUID, so they form a test pair,
    // and two tests saved in the same second still get different names.
    const QString stem =
        Now().toString(QStringLiteral("yyyyMMddhhmmss")) + QUuid::createUuid().toString(QUuid::WithBraces);
    dtPath = Joined({testFolder, stem + QStringLiteral(".dt")});
    xmlPath = Joined({testFolder, stem + QStringLiteral(".xml")});
}

void RealTimeDlg::SaveResult(const REALTIME_TEST_RESULT& result)
{
    // The case data is marked changed even when no folder exists and nothing is written.
    CaseDataChanged = true;
    if (testFolder.isEmpty()) {
        restartButton->show();
        return;
    }
    QString dtPath;
    QString xmlPath;
    MakeResultFileNames(dtPath, xmlPath);

    const TestSubject subject = SubjectOfVisit(caseDateFolder);
    TEST_INFO test;
    test.testKind = gatherParam.testKind;
    // Only medication, height and weight describe the patient here; the other patient fields are
    // zero.
    test.patient.recordNo = 0;
    test.patient.sex = 0;
    test.patient.standard = 0;
    test.patient.age = 0;
    test.patient.medication = medication;
    test.patient.height = subject.height;
    test.patient.weight = subject.weight;
    test.params = result.params;
    test.product = DeviceText(RealTimeExports.GetDevName);
    test.temperature = result.temperature;
    test.overspeed = overspeed;

    const std::optional<qint32> fetMs = AnalysedFetMs(result.testKind, result.count, result.params);
    ShowSaving();
    // The folder again, in case it went since the window opened: the test is
    // saved only with the folder that holds it. The job copies what it writes;
    // this is used only by the report, which runs only while the window lives.
    ProgramStagedTestWriter().Run(
        [this, folder = testFolder, dtPath, xmlPath, curve = samples, start = result.start, end = result.end, fetMs,
         test]() -> std::function<void()> {
            // failed starts as the ".dt" path, WriteTestFiles may change it to the path that
            // failed, and it is cleared only when the folder and both files were written.
            QString failed = dtPath;
            if (MakeDir(folder) && WriteTestFiles(dtPath, xmlPath, curve, start, end, fetMs, true, test, failed))
                failed.clear();
            // The continuation runs with this dialog as owner and reports the result through
            // ShowSaved.
            return [this, failed] { ShowSaved(failed); };
        },
        this);
}

void RealTimeDlg::ShowSaving()
{
    // While saving, Start returns at once and posted samples and results are ignored.
    saving = true;
    ShowState(*statusLabel, tr("Saving the test..."), false);
    restartButton->setEnabled(false);
}

void RealTimeDlg::ShowSaved(const QString& failedPath)
{
    saving = false;
    if (!failedPath.isEmpty())
        ShowMessage(tr("The test could not be saved: %1").arg(QDir::toNativeSeparators(failedPath)));
    // After a successful save the window closes; after a failed one it closes only when a close
    // was waiting, otherwise Restart is offered again.
    if (failedPath.isEmpty() || closing) {
        close();
        return;
    }
    ShowConnection(*statusLabel, true);
    restartButton->setEnabled(true);
    restartButton->show();
}

void RealTimeDlg::ShowStopping()
{
    ShowDeviceStopping(*statusLabel);
    restartButton->setEnabled(false);
    // Close stays enabled unless a close is already waiting for the run to end.
    closeButton->setEnabled(!closing);
}

void RealTimeDlg::closeEvent(QCloseEvent* event)
{
    // Setting closing first stops Start and the display of events for the rest of the window's
    // life.
    closing = true;
    samples.clear();
    // A save under way ends first; the window closes once it reported.
    if (saving) {
        closeButton->setEnabled(false);
        event->ignore();
        return;
    }
    // The window stays until the run's last callback came, and closes then.
    if (runStop.HoldClose(RealTimeExports.RequestStopRealGather, RealTimeExports.StopRealGather, *this)) {
        ShowStopping();
        event->ignore();
        return;
    }
    event->accept();
}

void RealTimeDlg::reject()
{
    // Going through close() makes Escape pass the same save and run holds as the close button.
    close();
}
