/*
 * Runs a three-page device settings window over an exported device library. Patient data, time,
 * factors and a clear go to the device as writes, while connection, time, factors and version come
 * back as reads; a barrel calibration reports through a stream of status codes. Requests are
 * queued through the bound exports with RequestCallback, and their results reach event() as read
 * events, each request closing with READ_DONE; calibration codes arrive there as status events.
 * requestsUnderway, calibrating and runStop together gate the device buttons. The library is bound
 * and the opening reads are sent from the event loop 100 ms after construction.
 */
#include "device/SetDeviceDlg.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/CaseInfo.h"
#include "app/Clock.h"
#include "app/FlowgateLoader.h"
#include "app/UserPrompts.h"
#include "device/DeviceLinkCalls.h"
#include "device/DeviceSettingsInput.h"
#include "device/DeviceStatus.h"
#include "device/HidDeviceMonitor.h"

namespace {

// The exports this dialog binds; null until bound.
struct {
    // This is one static struct in the file, so every instance of the dialog shares it, and each
    // LoadDeviceLibrary that loads the library resolves all seven again.
    StartScalerFunc StartScaler = nullptr;
    CloseDeviceFunc CloseDevice = nullptr;
    StopScalerFunc StopScaler = nullptr;
    RequestStopScalerFunc RequestStopScaler = nullptr;
    StartReadDeviceFunc StartReadDevice = nullptr;
    StartWriteDeviceFunc StartWriteDevice = nullptr;
    StopReadDeviceFunc StopReadDevice = nullptr;
} DeviceSettingExports;

// The reads the window shows when it opens.
constexpr int OpeningReads = READ_CONNECTION | READ_TIME | READ_FACTORS | READ_VERSION;

// What the window says of a write's result.
struct WriteMessages {
    // One WRITE_ flag; ShowResult matches the item it is given against it.
    int item;
    const char* success; // shared
    const char* failure; // the window's own
};
// ShowResult looks here first: an item found in this table is a write, and its result only picks
// which of the two texts is shown. QT_TRANSLATE_NOOP only marks the texts, and the translation
// happens when they are shown.
constexpr WriteMessages WriteResults[] = {
    {WRITE_TIME, QT_TRANSLATE_NOOP("QObject", "Sync time success"),
     QT_TRANSLATE_NOOP("SetDeviceDlg", "Failed to synchronization device time")},
    {WRITE_FACTORS, QT_TRANSLATE_NOOP("QObject", "Set param success"),
     QT_TRANSLATE_NOOP("SetDeviceDlg", "Failed set param")},
    {WRITE_PATIENT, QT_TRANSLATE_NOOP("QObject", "Set patient info success"),
     QT_TRANSLATE_NOOP("SetDeviceDlg", "Failed send to device")},
    {WRITE_CLEAR_DATA, QT_TRANSLATE_NOOP("QObject", "Delete data success"), QT_TRANSLATE_NOOP("SetDeviceDlg", "Failed")},
};

const QString ComboStyle = QStringLiteral("QComboBox QAbstractItemView{}");
// SetDeviceTime reads the fields back from the shown system time at fixed positions 0, 5, 8, 11,
// 14 and 17, so this layout must keep its field widths and separators.
const QString TimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

void CalibrationCallback(int code)
{
    // The calibration's code is passed on with a value of 0.
    PostStatus(PostTarget::CalibrationDialog, code, 0);
}

void RequestCallback(int item, int result, const DEVICE_READING* reading)
{
    // Every read or write result, including the READ_DONE that closes a request, goes out through
    // here.
    PostReading(PostTarget::CalibrationDialog, item, result, reading);
}

// The device clock as the window shows it; empty when it is no date and time.
QString DeviceTimeText(const QVector<int>& t)
{
    // The lenient single-letter format accepts the device's unpadded fields, so month 3 and minute
    // 7 come out as 03 and 07. An impossible date gives an invalid QDateTime, whose text is empty.
    // t must hold at least six values.
    const QDateTime time = QDateTime::fromString(
        QStringLiteral("%1-%2-%3 %4:%5:%6").arg(t[0]).arg(t[1]).arg(t[2]).arg(t[3]).arg(t[4]).arg(t[5]),
        QStringLiteral("yyyy-M-d h:m:s"));
    return time.toString(TimeFormat);
}

QString Shared(const char* text)
{
    // Uses the same "QObject" context that the table marks its success texts with.
    return QCoreApplication::translate("QObject", text);
}

// The number at characters from..from+count of text, 0 when none.
int NumberAt(const QString& text, int from, int count)
{
    bool ok = false;
    // A slice past the end of text is empty, so toInt fails and the result is 0; for "ab12" with
    // from 2 and count 2 the result is 12.
    const int value = text.mid(from, count).toInt(&ok, 10);
    return ok ? value : 0;
}

// The widget under a name the tests find it by.
template <typename Widget>
Widget* Named(Widget* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A page of the groups, top down; the row of pages gives the margins.
QWidget* NewPage(std::initializer_list<QWidget*> groups)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* group : groups)
        layout->addWidget(group);
    // The stretch packs the groups at the top of the page.
    layout->addStretch();
    return page;
}

QLineEdit* ReadOnlyEdit()
{
    auto* edit = new QLineEdit;
    edit->setReadOnly(true);
    return edit;
}

} // namespace

SetDeviceDlg::SetDeviceDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("Set device"));
    setFixedSize(600, 400);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    deviceMonitor = new HidDeviceMonitor(this);
    // Must come before ShowSystemTime, which writes to systemTimeEdit, and BuildAboutPage creates
    // that edit.
    BuildPages();

    // The computer's own time needs no device.
    ShowSystemTime();
    // One-shot in effect: timerEvent kills it on its first tick, binds the library there and sends
    // the opening reads.
    startTimerId = startTimer(100, Qt::CoarseTimer);
    clockTimerId = startTimer(1000, Qt::CoarseTimer);

    connect(this, &SetDeviceDlg::SendDeviceChange, this, &SetDeviceDlg::DeviceChanged);
    // The monitor's signal is re-emitted as the dialog's own SendDeviceChange, which DeviceChanged
    // handles.
    connect(deviceMonitor, &HidDeviceMonitor::SendDeviceChange, this, &SetDeviceDlg::SendDeviceChange);
}

SetDeviceDlg::~SetDeviceDlg() = default;

void SetDeviceDlg::BuildPages()
{
    pageList = Named(new QListWidget, "pageList");
    QFont listFont = pageList->font();
    listFont.setPointSize(10);
    pageList->setFont(listFont);
    pageList->setFixedWidth(150);
    pageList->addItems({tr("Patient info"), tr("Calibration"), tr("About device")});

    pageStack = new QStackedWidget;
    pageStack->addWidget(BuildPatientPage());
    pageStack->addWidget(BuildCalibrationPage());
    pageStack->addWidget(BuildAboutPage());
    // A row of pageList selects the page at the same index, so the list items and the addWidget
    // calls must stay in the same order.
    connect(pageList, &QListWidget::currentRowChanged, pageStack, &QStackedWidget::setCurrentIndex);

    auto* pages = new QHBoxLayout;
    pages->setContentsMargins(5, 5, 5, 5);
    pages->setSpacing(5);
    pages->addWidget(pageList);
    pages->addWidget(pageStack);

    connectionLabel = Named(new QLabel, "connectionLabel");
    auto* closeButton = new QPushButton(tr("Cancel"));
    // Goes through close(), so a calibration that is running holds the window in closeEvent.
    connect(closeButton, &QPushButton::clicked, this, &SetDeviceDlg::CloseWindow);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(connectionLabel);
    bottom->addStretch();
    bottom->addWidget(closeButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(pages);
    layout->addLayout(bottom);
}

QWidget* SetDeviceDlg::BuildPatientPage()
{
    auto* male = new QRadioButton(tr("Male"));
    auto* female = new QRadioButton(tr("Female"));
    // With male checked and the group exclusive, checkedId is never -1.
    male->setChecked(true);
    sexGroup = new QButtonGroup(this);
    sexGroup->setExclusive(true);
    // The ids 0 and 1 are sent as the sex, and ReciveSelectCase picks a button by patient.GENDER,
    // so the ids must follow that coding.
    sexGroup->addButton(male, 0);
    sexGroup->addButton(female, 1);

    ageEdit = Named(new QLineEdit, "ageEdit");
    ageEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(AgePattern), ageEdit));
    heightEdit = Named(new QLineEdit, "heightEdit");
    heightEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(HeightPattern), heightEdit));
    weightEdit = Named(new QLineEdit, "weightEdit");
    weightEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(WeightPattern), weightEdit));
    // CheckAge only logs the value; the range check happens in DevicePatientRecord when the data
    // is sent.
    connect(ageEdit, &QLineEdit::editingFinished, this, &SetDeviceDlg::CheckAge);

    standardCombo = Named(new QComboBox, "standardCombo");
    standardCombo->setStyleSheet(ComboStyle);
    standardCombo->addItems(StandardNames);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Sex")), 0, 0, Qt::AlignTop);
    auto* sexes = new QHBoxLayout;
    sexes->addWidget(male);
    sexes->addWidget(female);
    sexes->addStretch();
    grid->addLayout(sexes, 0, 1, 1, 2);
    grid->addWidget(new QLabel(tr("Age")), 1, 0);
    grid->addWidget(ageEdit, 1, 1);
    grid->addWidget(new QLabel(tr("(6~100)")), 1, 2);
    grid->addWidget(new QLabel(tr("Height")), 2, 0);
    grid->addWidget(heightEdit, 2, 1);
    grid->addWidget(new QLabel(tr("cm (80~240)")), 2, 2);
    grid->addWidget(new QLabel(tr("Weight")), 3, 0);
    grid->addWidget(weightEdit, 3, 1);
    grid->addWidget(new QLabel(tr("kg (15~250)")), 3, 2);
    grid->addWidget(new QLabel(tr("Predict standard")), 4, 0);
    grid->addWidget(standardCombo, 4, 1, 1, 2);
    for (QLineEdit* edit : {ageEdit, heightEdit, weightEdit})
        edit->setMaximumWidth(90);

    auto* send = Named(new QPushButton(tr("Send")), "sendPatientButton");
    connect(send, &QPushButton::clicked, this, &SetDeviceDlg::SetPatientInfoToDev);
    // Every button in deviceButtons is enabled or disabled together by UpdateDeviceButtons.
    deviceButtons << send;

    auto* group = new QGroupBox(tr("Set patient info to device"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(grid);
    groupLayout->addWidget(send, 0, Qt::AlignRight);

    return NewPage({group});
}

QWidget* SetDeviceDlg::BuildCalibrationPage()
{
    deviceExpirationEdit = Named(ReadOnlyEdit(), "deviceExpirationEdit");
    deviceInspirationEdit = ReadOnlyEdit();
    // The edit stays hidden, but it is still filled on each factor read.
    deviceInspirationEdit->hide();
    newExpirationEdit = Named(new QLineEdit, "newExpirationEdit");
    // QIntValidator still lets intermediate text such as "1" through, so SetScaler checks the
    // value again with NewExpirationFactor.
    newExpirationEdit->setValidator(new QIntValidator(MinExpirationFactor, MaxExpirationFactor, newExpirationEdit));

    auto* recapture = Named(new QPushButton(tr("Recapture")), "recaptureFactorButton");
    connect(recapture, &QPushButton::clicked, this, &SetDeviceDlg::GetScaler);
    auto* send = Named(new QPushButton(tr("Send")), "sendFactorButton");
    connect(send, &QPushButton::clicked, this, &SetDeviceDlg::SetScaler);
    auto* factors = new QGroupBox(tr("Param calibration"));
    auto* factorGrid = new QGridLayout(factors);
    factorGrid->addWidget(new QLabel(tr("Device expiration")), 0, 0);
    factorGrid->addWidget(deviceExpirationEdit, 0, 1);
    factorGrid->addWidget(recapture, 0, 2);
    factorGrid->addWidget(deviceInspirationEdit, 1, 1);
    factorGrid->addWidget(new QLabel(tr("New expiration")), 2, 0);
    factorGrid->addWidget(newExpirationEdit, 2, 1);
    factorGrid->addWidget(send, 2, 2);

    capacityCombo = Named(new QComboBox, "capacityCombo");
    capacityCombo->setStyleSheet(ComboStyle);
    capacityCombo->setMinimumWidth(50);
    capacityCombo->addItems({QStringLiteral("2"), QStringLiteral("3")});
    // Index 1 preselects "3"; BarrelScaler turns the chosen text into the litres it passes to
    // StartScaler.
    capacityCombo->setCurrentIndex(1);
    startButton = Named(new QPushButton(tr("Start")), "startButton");
    connect(startButton, &QPushButton::clicked, this, &SetDeviceDlg::BarrelScaler);
    auto* cancel = Named(new QPushButton(tr("Cancel")), "cancelCalibrationButton");
    connect(cancel, &QPushButton::clicked, this, &SetDeviceDlg::CancelScaler);
    calibrationLabel = Named(new QLabel, "calibrationLabel");
    calibrationLabel->setWordWrap(true);

    auto* barrel = new QGroupBox(tr("Barrel calibration"));
    auto* barrelLayout = new QVBoxLayout(barrel);
    auto* capacityRow = new QHBoxLayout;
    capacityRow->addWidget(new QLabel(tr("Capacity")));
    capacityRow->addWidget(capacityCombo);
    capacityRow->addWidget(new QLabel(QStringLiteral("L")));
    capacityRow->addStretch();
    capacityRow->addWidget(startButton);
    barrelLayout->addLayout(capacityRow);
    barrelLayout->addWidget(cancel, 0, Qt::AlignRight);
    barrelLayout->addWidget(calibrationLabel);

    // The calibration's Cancel is left out of deviceButtons, so it stays usable while a
    // calibration disables the buttons in the list.
    deviceButtons << recapture << send << startButton;

    auto* group = new QGroupBox(tr("Calibration"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(factors);
    groupLayout->addWidget(barrel);

    return NewPage({group});
}

QWidget* SetDeviceDlg::BuildAboutPage()
{
    versionLabel = Named(new QLabel, "versionLabel");
    auto* versionGroup = new QGroupBox;
    auto* versionLayout = new QVBoxLayout(versionGroup);
    versionLayout->addWidget(versionLabel);

    deviceTimeEdit = Named(ReadOnlyEdit(), "deviceTimeEdit");
    systemTimeEdit = Named(ReadOnlyEdit(), "systemTimeEdit");
    for (QLineEdit* edit : {deviceTimeEdit, systemTimeEdit})
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 16);
    auto* recapture = Named(new QPushButton(tr("Recapture")), "recaptureTimeButton");
    connect(recapture, &QPushButton::clicked, this, &SetDeviceDlg::GetDeviceTime);
    auto* synchro = Named(new QPushButton(tr("Synchro")), "synchroButton");
    connect(synchro, &QPushButton::clicked, this, &SetDeviceDlg::SetDeviceTime);
    auto* timeGroup = new QGroupBox(tr("Time"));
    auto* timeGrid = new QGridLayout(timeGroup);
    timeGrid->addWidget(new QLabel(tr("Device time")), 0, 0);
    timeGrid->addWidget(deviceTimeEdit, 1, 0);
    timeGrid->addWidget(recapture, 1, 1);
    timeGrid->addWidget(new QLabel(tr("System time")), 2, 0);
    timeGrid->addWidget(systemTimeEdit, 3, 0);
    timeGrid->addWidget(synchro, 3, 1);

    auto* deleteAll = Named(new QPushButton(tr("Delete all")), "deleteAllButton");
    connect(deleteAll, &QPushButton::clicked, this, &SetDeviceDlg::ClearData);
    auto* deleteGroup = new QGroupBox(tr("Tests stored in the device"));
    auto* deleteGrid = new QGridLayout(deleteGroup);
    deleteGrid->addWidget(deleteAll, 0, 0, Qt::AlignTop | Qt::AlignRight);

    deviceButtons << recapture << synchro << deleteAll;

    return NewPage({versionGroup, timeGroup, deleteGroup});
}

void SetDeviceDlg::LoadDeviceLibrary()
{
    // When loading fails, the exports keep their values, and those are null the first time.
    if (!FlowgateLoader::Load())
        return;
    auto& e = DeviceSettingExports;
    e.StartScaler = FlowgateLoader::Resolve<StartScalerFunc>("StartScaler", "load StartScalerDll error!");
    e.CloseDevice = FlowgateLoader::Resolve<CloseDeviceFunc>("CloseDevice", " load  CloseDeviceDll error!");
    e.StopScaler = FlowgateLoader::Resolve<StopScalerFunc>("StopScaler", "load StopScalerDll error!");
    e.RequestStopScaler =
        FlowgateLoader::Resolve<RequestStopScalerFunc>("RequestStopScaler", "load RequestStopScalerDll error!");
    e.StartReadDevice =
        FlowgateLoader::Resolve<StartReadDeviceFunc>("StartReadDevice", "load StartReadDeviceDll error!");
    e.StartWriteDevice =
        FlowgateLoader::Resolve<StartWriteDeviceFunc>("StartWriteDevice", "load StartWriteDeviceDll error!");
    e.StopReadDevice = FlowgateLoader::Resolve<StopReadDeviceFunc>("StopReadDevice", "load StopReadDeviceDll error!");
}

void SetDeviceDlg::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == startTimerId) {
        // The id is set to 0, and Qt never hands out 0 as a timer id, so no later event matches
        // this branch.
        killTimer(startTimerId);
        startTimerId = 0;
        LoadDeviceLibrary();
        // Sent only after binding, so the opening reads use the exports just resolved.
        RequestReads(OpeningReads);
    } else if (event->timerId() == clockTimerId) {
        ShowSystemTime();
    }
}

void SetDeviceDlg::ShowSystemTime()
{
    systemTimeEdit->setText(Now().toString(TimeFormat));
}

bool SetDeviceDlg::IsConnect()
{
    RequestReads(READ_CONNECTION);
    // This gives the flag from the last check. The read requested here answers later through
    // event().
    return connected;
}

void SetDeviceDlg::RequestReads(int items)
{
    // CallBound reports whether the request was queued; a queued request is balanced later by one
    // READ_DONE event.
    Requested(CallBound(DeviceSettingExports.StartReadDevice, &RequestCallback, items), items);
}

void SetDeviceDlg::RequestWrite(int item, const DEVICE_WRITING& writing)
{
    Requested(CallBound(DeviceSettingExports.StartWriteDevice, &RequestCallback, item, &writing), item);
}

void SetDeviceDlg::Requested(bool queued, int items)
{
    if (queued) {
        ++requestsUnderway;
        UpdateDeviceButtons();
        return;
    }
    // Without the library every request fails, its items in the library's order.
    for (int item = READ_CONNECTION; item <= WRITE_CLEAR_DATA; item <<= 1)
        if (items & item)
            ShowResult(item, 0, nullptr);
}

void SetDeviceDlg::ShowResult(int item, int result, const DeviceReadEvent* reading)
{
    // A read counts as successful only with a nonzero result and a reading to take the values
    // from.
    const bool read = result && reading;
    for (const WriteMessages& write : WriteResults) {
        // Writes return here, so readRound sees only reads.
        if (write.item == item) {
            ShowMessage(result ? Shared(write.success) : tr(write.failure));
            return;
        }
    }
    // Every read, failed or not, is recorded, and at READ_DONE readRound.Finish decides whether
    // ShowNotAnswering runs.
    readRound.Add(item, read);
    switch (item) {
    case READ_CONNECTION:
        connected = read;
        ShowConnection(*connectionLabel, connected);
        break;
    case READ_TIME:
        // On failure the edit keeps its previous text.
        if (read)
            deviceTimeEdit->setText(DeviceTimeText(reading->time));
        else
            qDebug() << "获取失败";
        break;
    case READ_FACTORS:
        if (read) {
            deviceInspiration = reading->inspiration;
            deviceExpirationEdit->setText(QString::number(reading->expiration));
            deviceInspirationEdit->setText(QString::number(reading->inspiration));
        }
        // A value SetScaler kept back is sent once the factors have been read, whether the read
        // succeeded or not; SendFactors then checks the inspiration itself.
        if (expirationToSend) {
            const int expiration = *expirationToSend;
            // Cleared before sending, so a later factor read cannot send the value a second time.
            expirationToSend.reset();
            SendFactors(expiration);
        }
        break;
    case READ_VERSION:
        // A failed read shows the label with both parts empty.
        versionLabel->setText(QStringLiteral("%1: %2 %3")
                                  .arg(tr("Device version"), read ? reading->firstVersion : QString(),
                                       read ? reading->secondVersion : QString()));
        break;
    default:
        break;
    }
}

void SetDeviceDlg::ShowNotAnswering()
{
    // Nothing more is sent to it: the link is closed until the next check.
    CallBound(DeviceSettingExports.CloseDevice);
    connected = false;
    ShowConnection(*connectionLabel, false);
}

void SetDeviceDlg::DeviceChanged()
{
    // Checking the connection would end the calibration: it waits for its end.
    if (calibrating || runStop.Stopping())
        refreshWaiting = true;
    else
        IsConnect();
}

void SetDeviceDlg::CloseWindow()
{
    close();
}

void SetDeviceDlg::ReciveSelectCase(PATIENT_INFO patient)
{
    // An id with no button leaves the sex as it was.
    if (QAbstractButton* button = sexGroup->button(patient.GENDER))
        button->setChecked(true);
    // The age is the difference between the years only: someone born 30 years before the current
    // year gets 30, even before the birthday.
    ageEdit->setText(QString::number(Today().year() - patient.BIRTHDAY.year()));
}

void SetDeviceDlg::GetDeviceTime()
{
    RequestReads(READ_TIME);
}

void SetDeviceDlg::SetDeviceTime()
{
    // The shown text is at most one second old, since clockTimerId refreshes it every second.
    const QString text = systemTimeEdit->text();
    qDebug() << text;
    DEVICE_WRITING writing{};
    const int fields[][2] = {{0, 4}, {5, 2}, {8, 2}, {11, 2}, {14, 2}, {17, 2}};
    for (int i = 0; i < 6; ++i)
        writing.time[i] = NumberAt(text, fields[i][0], fields[i][1]);
    RequestWrite(WRITE_TIME, writing);
}

void SetDeviceDlg::SetPatientInfoToDev()
{
    DevicePatientEntry entry;
    entry.sex = sexGroup->checkedId();
    entry.age = ageEdit->text();
    entry.height = heightEdit->text();
    entry.weight = weightEdit->text();
    // The index is sent 1-based, so the first name gives 1; a name not in the list gives 0.
    entry.standard = 1 + StandardNames.indexOf(standardCombo->currentText());
    DEVICE_WRITING writing{};
    // A non-null message means the entry was refused and nothing was filled or sent.
    if (const char* message = DevicePatientRecord(entry, writing.patient)) {
        ShowMessage(tr(message));
        return;
    }
    RequestWrite(WRITE_PATIENT, writing);
}

void SetDeviceDlg::CheckAge()
{
    qDebug() << "结束年龄输入";
}

void SetDeviceDlg::GetScaler()
{
    RequestReads(READ_FACTORS);
}

void SetDeviceDlg::SetScaler()
{
    // The connection as the last check found it.
    if (!connected) {
        ShowMessage(Shared("Check the communication line"));
        return;
    }
    const std::optional<int> expiration = NewExpirationFactor(newExpirationEdit->text());
    if (!expiration) {
        ShowMessage(tr("Please input value 105~150"));
        return;
    }
    // The device takes both factors at once: the inspiration factor stays as
    // the device has it, read first when it is not known.
    if (!deviceInspiration) {
        expirationToSend = *expiration;
        GetScaler();
        return;
    }
    SendFactors(*expiration);
}

void SetDeviceDlg::SendFactors(int expiration)
{
    // This covers both an inspiration that was never read and one outside the accepted range.
    if (!IsInspirationFactor(deviceInspiration)) {
        ShowMessage(tr("The inspiration factor of the device is not known or not within 100~150: "
                       "nothing was sent."));
        return;
    }
    DEVICE_WRITING writing{};
    // The device takes the expiration factor first and the inspiration factor second.
    writing.factors[0] = expiration;
    writing.factors[1] = *deviceInspiration;
    RequestWrite(WRITE_FACTORS, writing);
}

void SetDeviceDlg::ClearData()
{
    if (!AskConfirmation(tr("Delete test data in device.\nAnd not recoverable.")))
        return;
    // The write carries no data; the item alone asks for the clear.
    RequestWrite(WRITE_CLEAR_DATA, DEVICE_WRITING{});
}

void SetDeviceDlg::GetAboutDevice()
{
    RequestReads(READ_VERSION);
}

void SetDeviceDlg::BarrelScaler()
{
    // Whatever an ended calibration left queued is not this one's.
    QCoreApplication::removePostedEvents(this, StatusEventType);
    volumeWarning = false;
    // Invalidates the volume-warning timers armed during earlier runs.
    ++calibrationRun;
    const int litres = capacityCombo->currentText().toInt();
    // calibrating turns on only when StartScaler is bound and accepts the run.
    if (CallBound(DeviceSettingExports.StartScaler, &CalibrationCallback, litres))
        SetCalibrating(true);
}

void SetDeviceDlg::CancelScaler()
{
    // On false, StopCalibration has already turned calibrating off, and there is no stop to show.
    if (StopCalibration(DeviceSettingExports.StopScaler))
        ShowDeviceStopping(*calibrationLabel);
}

bool SetDeviceDlg::StopCalibration(RunStop::StopCall waitingStop)
{
    // Runs from RunStop::Ended, on the end code or when the limit passes. The check on calibrating
    // keeps an end text the device has already shown.
    const auto ended = [this] {
        // Ended without its end code: as when the device answers the stop.
        if (calibrating)
            ShowCalibrationCode(CalibrationStopped, 0);
        SetCalibrating(false);
    };
    if (runStop.Request(DeviceSettingExports.RequestStopScaler, waitingStop, ended))
        return true;
    // Nothing is left to wait for: no run was going, or the waiting stop has ended it.
    SetCalibrating(false);
    return false;
}

bool SetDeviceDlg::event(QEvent* event)
{
    if (event->type() == ReadEventType) {
        const auto* reading = static_cast<const DeviceReadEvent*>(event);
        if (reading->item == READ_DONE) {
            // Balances the increment in Requested for each queued request.
            --requestsUnderway;
            if (readRound.Finish())
                ShowNotAnswering();
            UpdateDeviceButtons();
        } else {
            ShowResult(reading->item, reading->result, reading);
        }
    } else if (event->type() == StatusEventType) {
        const auto* status = static_cast<const myEventInt*>(event);
        // Shown before Ended, so an end code sets its own text and state first, and the follow-up
        // then finds calibrating off.
        ShowCalibrationCode(status->code, status->value);
        if (CalibrationStatus(status->code).run == CalibrationStatusView::Run::Ended)
            runStop.Ended();
    }
    // Every event still goes to QDialog, including the two handled here.
    return QDialog::event(event);
}

void SetDeviceDlg::ShowCalibrationCode(int code, int value)
{
    const CalibrationStatusView view = CalibrationStatus(code);
    if (!view.known)
        return;
    if (view.volumeWarning) {
        calibrationLabel->setText(tr("Check barrel volume"));
        // The device goes on polling after its first warning: it is stopped
        // once the user has seen it. Later warnings keep the text.
        if (!volumeWarning) {
            // Only the first warning of a run arms the timer.
            volumeWarning = true;
            QTimer::singleShot(VolumeWarningMs, this, [this, run = calibrationRun] {
                // A timer from an earlier calibration finds calibrationRun changed and does
                // nothing.
                if (run == calibrationRun)
                    StopAfterVolumeWarning();
            });
        }
        return;
    }
    // After a stop asked for, the code is the calibration's end.
    const bool stopping =
        view.stopFirst && !runStop.Stopping() && StopCalibration(DeviceSettingExports.StopScaler);
    using Text = CalibrationStatusView::Text;
    switch (view.textForm) {
    case Text::Fixed:
        calibrationLabel->setText(view.sharedText ? Shared(view.text) : tr(view.text));
        break;
    case Text::WithValue:
        calibrationLabel->setText(QStringLiteral("%1 %2").arg(tr(view.text)).arg(value));
        break;
    case Text::CancelOrVolume:
        // After a volume warning, a cancel code keeps telling the user to check the volume.
        calibrationLabel->setText(volumeWarning ? tr("Check barrel volume") : tr("Scaler cancel"));
        break;
    case Text::Unchanged:
        break;
    }
    // A calibration that still runs after the stop ends with its own end code.
    if (view.run != CalibrationStatusView::Run::Unchanged && !stopping)
        SetCalibrating(view.run == CalibrationStatusView::Run::Running);
}

void SetDeviceDlg::StopAfterVolumeWarning()
{
    // The calibration may already have ended during the warning's delay.
    if (calibrating)
        StopCalibration(DeviceSettingExports.StopScaler);
}

void SetDeviceDlg::SetCalibrating(bool on)
{
    calibrating = on;
    UpdateDeviceButtons();
    // Runs the connection check that DeviceChanged put off. The follow-up from RunStop runs after
    // Stopping has cleared, so this check is not put off again.
    if (!on && refreshWaiting) {
        refreshWaiting = false;
        IsConnect();
    }
}

void SetDeviceDlg::UpdateDeviceButtons()
{
    // For example, two queued reads keep the buttons off until both READ_DONE events have arrived.
    const bool on = !calibrating && requestsUnderway == 0 && !runStop.Stopping();
    for (QPushButton* button : qAsConst(deviceButtons))
        button->setEnabled(on);
}

void SetDeviceDlg::closeEvent(QCloseEvent* event)
{
    // The window stays until the calibration's last callback came, and closes then.
    if (runStop.HoldClose(DeviceSettingExports.RequestStopScaler, calibrating ? DeviceSettingExports.StopScaler : nullptr,
                          *this)) {
        ShowDeviceStopping(*connectionLabel);
        UpdateDeviceButtons();
        // Ignored here: RunStop closes the window itself once the calibration has ended or its
        // limit has passed.
        event->ignore();
        return;
    }
    // No request comes back any more, and none waiting is sent; closing the
    // link ends one under way.
    CallBound(DeviceSettingExports.StopReadDevice);
    // The short-circuit skips CloseDevice when the device was never connected and no request is
    // under way.
    const bool closed = (connected || requestsUnderway > 0) && CallBound(DeviceSettingExports.CloseDevice);
    // An error is reported only when the window believed the device was connected.
    if (connected && !closed)
        ShowMessage(tr("Close device error"));
    event->accept();
}

void SetDeviceDlg::reject()
{
    // Sends Escape through closeEvent, so a calibration being stopped holds it as well.
    close();
}
