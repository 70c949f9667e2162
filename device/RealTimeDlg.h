#pragma once

#include <QDialog>
#include <QVector>

#include "app/DeviceEvents.h"
#include "device/DeviceSamples.h"
#include "device/RunStop.h"

#include "Flowgate.h"

class DrawWidget;
class HidDeviceMonitor;
class QHBoxLayout;
class QLabel;
class QPushButton;

// Runs one test of the kind (1 FVC, 2 VC, 3 MVV, 4 MV) against the device,
// draws it live and saves it as .dt and .xml into the visit's test folder,
// then closes. A device arrival or removal starts it again. It never waits on
// the device: a run under way is asked to stop, and the window closes or
// starts again once the run has ended. Nor on the disk: the test folder and
// the files are made on the program's disk thread (ProgramStagedTestWriter),
// which finishes them also after the window went; while the result is saved
// the window says so, starts no run, and holds a close until the save ended.
class RealTimeDlg : public QDialog
{
    Q_OBJECT

public:
    // caseDateFolder: <case root>/<patient id>/<yyyy-MM-dd>; medication 32
    // puts a forced test after medication, anything else before.
    RealTimeDlg(const QString& caseDateFolder, const int& testKind, QWidget* parent, int medication);
    ~RealTimeDlg() override;

    const QString& CaseDateFolder() const { return caseDateFolder; }
    const QString& TestFolder() const { return testFolder; }
    int TestKind() const { return gatherParam.testKind; }
    int Medication() const { return medication; }
    const QVector<CURVE_POINT>& Samples() const { return samples; }
    bool Overspeed() const { return overspeed; }

signals:
    void SendDeviceChange();

public slots:
    void Start();
    void ReStart();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Escape closes as the close button does.
    void reject() override;

private:
    void LoadDeviceLibrary();
    void LoadGatherParams(GATHER_PARAM& params);
    void MakeResultFileNames(QString& dtPath, QString& xmlPath) const;
    // Hands the result's files to the disk thread; Restart when there is no test folder.
    void SaveResult(const REALTIME_TEST_RESULT& result);
    void ShowSaving();
    // The save ended: closes when it saved the test or a close waited for it;
    // else offers Restart. failedPath: what could not be written, empty when saved.
    void ShowSaved(const QString& failedPath);
    void SetStatusPicture(const QString& path);
    DrawWidget* NewView(int chartType, int height);
    void BuildFvcPlots();
    void BuildVcPlot();
    void BuildMvvPlot();
    // A slow or ventilation test: the outcome picture and prompt above the view.
    void BuildBreathingPlot(DrawWidget* view, int indent, const QString& prompt);
    void BuildMvPlot();
    void AddSample(const CURVE_POINT& sample);
    void ShowStatus(int code);
    // The run found the device: the views start afresh.
    void ShowStarted();
    // The run is being stopped: Restart waits for its end, Close too when closing.
    void ShowStopping();

    DrawWidget* flowVolumeView = nullptr;
    DrawWidget* volumeTimeView = nullptr;
    DrawWidget* vcView = nullptr;
    DrawWidget* mvvView = nullptr;
    DrawWidget* mvView = nullptr;
    QString caseDateFolder;
    QString testFolder;
    QHBoxLayout* plotsLayout = nullptr;
    QLabel* statusLabel = nullptr;
    QPushButton* restartButton = nullptr;
    QPushButton* closeButton = nullptr;
    GATHER_PARAM gatherParam{1, 1, 1, 170};
    QLabel* promptLabel = nullptr;
    QLabel* pictureLabel = nullptr;
    bool overspeed = false;
    int medication = 16;
    bool closing = false;
    bool saving = false;
    QVector<CURVE_POINT> samples;
    SampleAccumulator accumulator;
    HidDeviceMonitor* deviceMonitor = nullptr;
    RunStop runStop;
    PostTargetRegistration postTarget{PostTarget::RealTimeDialog, this};
};
