#pragma once

#include <QDialog>

#include <optional>

#include "app/DeviceEvents.h"
#include "app/PatientDatabase.h"
#include "device/DeviceStatus.h"
#include "device/RunStop.h"

class HidDeviceMonitor;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;

// Looks after the spirometer outside a test: connection, the patient data it
// keeps, its expiration flow factor, the calibration with a syringe, its
// version, clock and stored tests. Device arrivals and removals refresh the
// connection label; during a calibration that refresh waits for its end and
// the buttons that talk to the device are disabled. It never waits on the
// device: the connection check, the reads and the writes run on the
// library's own thread and come back as events, the buttons that talk to the
// device disabled meanwhile, and closing cancels them; a calibration under
// way is asked to stop, and the window goes on, or closes, once it has ended.
class SetDeviceDlg : public QDialog
{
    Q_OBJECT

public:
    explicit SetDeviceDlg(QWidget* parent = nullptr);
    ~SetDeviceDlg() override;

    // How long a first volume warning of a calibration shows before the stop.
    static constexpr int VolumeWarningMs = 3000;

    bool Calibrating() const { return calibrating; }
    // A check, read or write of the device is under way.
    bool Requesting() const { return requestsUnderway > 0; }

signals:
    void SendDeviceChange();

public slots:
    bool IsConnect();
    void CloseWindow();
    void ReciveSelectCase(PATIENT_INFO patient);
    void GetDeviceTime();
    void SetDeviceTime();
    void SetPatientInfoToDev();
    void CheckAge();
    void SetScaler();
    void ClearData();
    void GetScaler();
    void GetAboutDevice();
    void BarrelScaler();
    void CancelScaler();

protected:
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Escape closes as the Cancel button does.
    void reject() override;

private:
    void LoadDeviceLibrary();
    void BuildPages();
    QWidget* BuildPatientPage();
    QWidget* BuildCalibrationPage();
    QWidget* BuildAboutPage();
    void DeviceChanged();
    void ShowSystemTime();
    // Asks the library for the READ_ items, or for one WRITE_ item with its
    // arguments; the results come as events.
    void RequestReads(int items);
    void RequestWrite(int item, const DEVICE_WRITING& writing);
    // The request was queued, or failed at once: its items fail.
    void Requested(bool queued, int items);
    // The result of a READ_ item, or the message of a WRITE_ item.
    void ShowResult(int item, int result, const DeviceReadEvent* reading);
    // The device took the check but answered none of the reads behind it.
    void ShowNotAnswering();
    // Sends the new expiration factor with the inspiration factor the device has.
    void SendFactors(int expiration);
    void ShowCalibrationCode(int code, int value);
    void StopAfterVolumeWarning();
    // Asks the calibration to stop; once it ended, its buttons come back.
    // True while its end is still to come. waitingStop is used when the stop
    // that asks is not bound.
    bool StopCalibration(RunStop::StopCall waitingStop);
    void SetCalibrating(bool on);
    // The buttons that talk to the device, usable unless a calibration, a
    // read or a stop is under way.
    void UpdateDeviceButtons();

    bool connected = false;
    bool volumeWarning = false;   // a volume warning came in this calibration
    int calibrationRun = 0;       // counts the calibrations started
    bool calibrating = false;
    bool refreshWaiting = false;  // a device change came during the calibration
    int requestsUnderway = 0;     // requests whose end has not come
    DeviceReadRound readRound;
    std::optional<int> expirationToSend; // waits for the device's factors
    std::optional<int> deviceInspiration;
    int startTimerId = 0;
    int clockTimerId = 0;

    QListWidget* pageList = nullptr;
    QStackedWidget* pageStack = nullptr;
    QLabel* connectionLabel = nullptr;
    QLineEdit* deviceTimeEdit = nullptr;
    QLineEdit* systemTimeEdit = nullptr;
    QButtonGroup* sexGroup = nullptr;
    QLineEdit* ageEdit = nullptr;
    QLineEdit* heightEdit = nullptr;
    QLineEdit* weightEdit = nullptr;
    QComboBox* standardCombo = nullptr;
    QLineEdit* deviceExpirationEdit = nullptr;
    QLineEdit* deviceInspirationEdit = nullptr;
    QLineEdit* newExpirationEdit = nullptr;
    QComboBox* capacityCombo = nullptr;
    QPushButton* startButton = nullptr;
    QLabel* calibrationLabel = nullptr;
    QLabel* versionLabel = nullptr;
    // Every button that talks to the device, the calibration's start among them.
    QList<QPushButton*> deviceButtons;

    HidDeviceMonitor* deviceMonitor = nullptr;
    RunStop runStop;
    PostTargetRegistration postTarget{PostTarget::CalibrationDialog, this};
};
