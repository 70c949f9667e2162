// The device settings dialog on the simulated spirometers.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>

#include <optional>

#include "DeviceFixture.h"
#include "tests/support/LaptopScreen.h"
#include "app/DeviceEvents.h"
#include "device/DeviceStatus.h"
#include "app/UserPrompts.h"
#include "device/SetDeviceDlg.h"

using namespace spirosim;

namespace {

class SetDeviceTest : public DeviceDialogTest {
protected:
    // Opens the dialog and waits for its first reading of the device.
    std::unique_ptr<SetDeviceDlg> Open()
    {
        auto dialog = std::make_unique<SetDeviceDlg>();
        dialog->show();
        EXPECT_TRUE(WaitUntil([&] { return !Label(*dialog, "versionLabel").isEmpty() && !dialog->Reading(); }));
        return dialog;
    }

    static QString Label(const SetDeviceDlg& dialog, const char* name)
    {
        return Child<QLabel>(dialog, name)->text();
    }
    static QLineEdit* Edit(const SetDeviceDlg& dialog, const char* name) { return Child<QLineEdit>(dialog, name); }

    static void Press(const SetDeviceDlg& dialog, const QString& text)
    {
        if (QPushButton* button = ButtonWithText(dialog, text))
            button->click();
    }
    static void Click(const SetDeviceDlg& dialog, const char* name)
    {
        if (auto* button = Child<QAbstractButton>(dialog, name))
            button->click();
    }

    // Posts a calibration code as the library's callback does.
    static void Post(SetDeviceDlg& dialog, int code)
    {
        QCoreApplication::postEvent(&dialog, new myEventInt(StatusEventType, code, 0));
        QCoreApplication::processEvents();
    }

    SimSpirometer& Sim() { return onDevice->device(); }

    // A calibration that polls until it is stopped, started in a new dialog.
    std::unique_ptr<SetDeviceDlg> OpenHeldCalibration()
    {
        PlugOnDevice(kSimOnDeviceMx35r);
        Sim().configure([](SimDeviceState& s) {
            s.calibrationStates = {1};
            s.runsHoldTheDevice = true;
        });
        auto dialog = Open();
        Press(*dialog, "Start");
        return dialog;
    }
    // Stop requests of the calibration the device received.
    int CalibrationStops() const
    {
        int stops = 0;
        for (const Bytes& request : onDevice->device().requests(0x8A))
            stops += request[1] != 0;
        return stops;
    }
};

TEST_F(SetDeviceTest, OpeningReadsConnectionClockFactorsAndVersion)
{
    PlugOnDevice(kSimOnDeviceMx35r);
    Sim().configure([](SimDeviceState& s) {
        s.expirationFactor = 124;
        s.inspirationFactor = 117;
    });
    auto dialog = Open();
    EXPECT_EQ(Label(*dialog, "connectionLabel"), "Device connected");
    EXPECT_FALSE(IsRed(*Child<QLabel>(*dialog, "connectionLabel")));
    EXPECT_EQ(Edit(*dialog, "deviceTimeEdit")->text(), "2019-05-31 12:30:00");
    EXPECT_EQ(Edit(*dialog, "deviceExpirationEdit")->text(), "124");
    EXPECT_EQ(Label(*dialog, "versionLabel"), "Device version: 1.1.0 1.4.0");
    EXPECT_TRUE(WaitUntil([&] { return !Edit(*dialog, "systemTimeEdit")->text().isEmpty(); }));

    // The clock and erase groups are on the page "About device".
    Child<QListWidget>(*dialog, "pageList")->setCurrentRow(2);
    const QWidget* page = dialog->findChild<QStackedWidget*>()->currentWidget();
    EXPECT_TRUE(page->isAncestorOf(Edit(*dialog, "deviceTimeEdit")));
    EXPECT_TRUE(page->isAncestorOf(ButtonWithText(*dialog, "Delete all")));
    EXPECT_TRUE(page->isAncestorOf(ButtonWithText(*dialog, "Synchro")));
    EXPECT_TRUE(SavePicture(dialog.get(), "device_settings_about"));
}

// Opening on a device that has not answered yet: the window shows what it
// showed before the check, its buttons that talk to the device wait, and it
// closes at once, sending nothing more.
TEST_F(SetDeviceTest, OpeningNeverWaitsOnTheDevice)
{
    const LongReadTimeout reads;
    const struct {
        SimAnswering answering;
        std::uint8_t pending; // the request the device leaves unanswered
        const char* connection;
        const char* picture;
    } cases[] = {
        {SimAnswering::Nothing, 0x87, "", "device_settings_checking"},
        {SimAnswering::HeartbeatsOnly, 0x89, "Device connected", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(AnsweringName(c.answering));
        PlugOnDevice(kSimOnDeviceMx35r);
        AnswerAs(Sim(), c.answering);
        auto dialog = std::make_unique<SetDeviceDlg>();
        dialog->show();
        ASSERT_TRUE(WaitUntil([&] { return Sim().requestCount(c.pending) == 1; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(Label(*dialog, "connectionLabel"), c.connection);
        EXPECT_TRUE(dialog->Reading());
        for (const char* button : {"Synchro", "Delete all", "Start"})
            EXPECT_FALSE(ButtonWithText(*dialog, button)->isEnabled()) << button;
        EXPECT_TRUE(Edit(*dialog, "deviceTimeEdit")->text().isEmpty());
        EXPECT_TRUE(Label(*dialog, "versionLabel").isEmpty());
        if (c.picture) {
            Child<QListWidget>(*dialog, "pageList")->setCurrentRow(2);
            EXPECT_TRUE(SavePicture(dialog.get(), c.picture));
        }
        ScopedPromptResponder prompts;
        dialog->close();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_TRUE(prompts.asked().isEmpty());
        dialog.reset();
        QTest::qWait(300);
        EXPECT_EQ(Sim().requestCount(0x84) + Sim().requestCount(0x82), 0) << "reads after the close";
        EXPECT_EQ(Sim().requestCount(0x87), 1) << "one check, made once";
        onDevice.reset();
        CloseLink();
    }
}

// A device that answers each request a second late: the window shows what
// it showed until the answers come, then all of them.
TEST_F(SetDeviceTest, LateAnswersAreShownWhenTheyCome)
{
    const ScopedReadTimeout reads(3000);
    PlugOnDevice(kSimOnDeviceMx35r);
    Sim().setAnswerDelay(1000);
    SetDeviceDlg dialog;
    dialog.show();
    ASSERT_TRUE(WaitUntil([&] { return Sim().requestCount(0x87) == 1; }));
    EXPECT_TRUE(Label(dialog, "connectionLabel").isEmpty());
    ASSERT_TRUE(WaitUntil([&] { return !dialog.Reading(); }, 20000));
    EXPECT_EQ(Label(dialog, "connectionLabel"), "Device connected");
    EXPECT_EQ(Edit(dialog, "deviceTimeEdit")->text(), "2019-05-31 12:30:00");
    EXPECT_EQ(Edit(dialog, "deviceExpirationEdit")->text(), "120");
    EXPECT_EQ(Label(dialog, "versionLabel"), "Device version: 1.1.0 1.4.0");
}

// No device, one that fails its heartbeat (sent no read), and one that
// answers only its heartbeats (not answering, once its reads failed): the
// window says so, and nothing more is sent to the device.
TEST_F(SetDeviceTest, WithoutAnAnsweringDeviceEverythingSaysSo)
{
    const struct {
        std::optional<SimAnswering> answering; // none: no device
        std::vector<std::uint8_t> requests;
    } cases[] = {
        {std::nullopt, {}},
        {SimAnswering::Nothing, {0x87}},
        {SimAnswering::HeartbeatsOnly, {0x87, 0x89, 0x84, 0x82}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answering ? AnsweringName(*c.answering) : "no device");
        if (c.answering) {
            PlugOnDevice(kSimOnDeviceMx35r);
            AnswerAs(Sim(), *c.answering);
        }
        auto dialog = Open();
        EXPECT_EQ(Label(*dialog, "connectionLabel"), "Check the communication line");
        EXPECT_TRUE(IsRed(*Child<QLabel>(*dialog, "connectionLabel")));
        EXPECT_TRUE(Edit(*dialog, "deviceExpirationEdit")->text().isEmpty());
        EXPECT_TRUE(Edit(*dialog, "deviceTimeEdit")->text().isEmpty());
        EXPECT_EQ(Label(*dialog, "versionLabel"), "Device version:  ");
        EXPECT_TRUE(ButtonWithText(*dialog, "Synchro")->isEnabled());

        ScopedPromptResponder prompts;
        Edit(*dialog, "newExpirationEdit")->setText("120");
        Click(*dialog, "sendFactorButton");
        Press(*dialog, "Synchro");
        EXPECT_EQ(prompts.askedTexts(),
                  QStringList({"Check the communication line", "Failed to synchronization device time"}));
        if (!c.answering) {
            EXPECT_TRUE(SavePicture(dialog.get(), "device_settings_no_device"));
            continue;
        }
        std::vector<std::uint8_t> codes;
        for (const Bytes& request : Sim().requests())
            codes.push_back(request[0]);
        EXPECT_EQ(codes, c.requests);
        dialog.reset();
        onDevice.reset();
        CloseLink();
    }
}

TEST_F(SetDeviceTest, PatientDataIsCheckedThenSent)
{
    PlugOnDevice(kSimOnDeviceMx35r);
    auto dialog = Open();
    ScopedPromptResponder prompts;
    const struct {
        const char* age;
        const char* height;
        const char* weight;
        const char* message;
    } cases[] = {{"", "170", "60", "Age between 6~100"},
                 {"101", "170", "60", "Age between 6~100"},
                 {"40", "241", "60", "Height between 80~240"},
                 {"40", "170", "251", "Weight between 15~250"},
                 {"100", "240", "17", "Set patient info success"}};
    for (const auto& c : cases) {
        Edit(*dialog, "ageEdit")->setText(c.age);
        Edit(*dialog, "heightEdit")->setText(c.height);
        Edit(*dialog, "weightEdit")->setText(c.weight);
        for (QRadioButton* sex : dialog->findChildren<QRadioButton*>())
            sex->setChecked(sex->text() == "Female");
        Child<QComboBox>(*dialog, "standardCombo")->setCurrentIndex(2);
        Click(*dialog, "sendPatientButton");
        EXPECT_EQ(prompts.askedTexts().value(prompts.asked().size() - 1), c.message) << c.age;
    }
    EXPECT_EQ(Sim().requestCount(0x8B), 1);
    const SimDeviceState state = Sim().state();
    // sex, age, height, weight, standard, extra
    EXPECT_EQ(state.patient[0], 1);
    EXPECT_EQ(state.patient[1], 100);
    EXPECT_EQ(state.patient[2], 240);
    EXPECT_EQ(state.patient[4], 3);
    EXPECT_EQ(state.patient[5], 0);
}

TEST_F(SetDeviceTest, ANewExpirationFactorGoesWithTheDevicesInspirationFactor)
{
    PlugOnDevice(kSimOnDeviceMx35r);
    Sim().configure([](SimDeviceState& s) {
        s.expirationFactor = 120;
        s.inspirationFactor = 112;
    });
    auto dialog = Open();
    ScopedPromptResponder prompts;
    Edit(*dialog, "newExpirationEdit")->setText("104");
    Click(*dialog, "sendFactorButton");
    Edit(*dialog, "newExpirationEdit")->setText("150");
    Click(*dialog, "sendFactorButton");
    EXPECT_EQ(prompts.askedTexts(), QStringList({"Please input value 105~150", "Set param success"}));
    EXPECT_EQ(Sim().state().expirationFactor, 150);
    EXPECT_EQ(Sim().state().inspirationFactor, 112);
}

TEST_F(SetDeviceTest, AnInspirationFactorOutOfRangeSendsNothing)
{
    PlugOnDevice(kSimOnDeviceMx35r);
    Sim().configure([](SimDeviceState& s) { s.inspirationFactor = 99; });
    auto dialog = Open();
    ScopedPromptResponder prompts;
    Edit(*dialog, "newExpirationEdit")->setText("130");
    Click(*dialog, "sendFactorButton");
    EXPECT_EQ(prompts.askedTexts(), QStringList({"The inspiration factor of the device is not known or not "
                                                 "within 100~150: nothing was sent."}));
    EXPECT_EQ(Sim().state().expirationFactor, 120);
}

TEST_F(SetDeviceTest, AnInspirationFactorNotReadAtOpeningIsReadBeforeSending)
{
    PlugOnDevice(kSimOnDeviceMx35r);
    Sim().configure([](SimDeviceState& s) { s.inspirationFactor = 131; });
    // The factors cannot be read when the dialog opens.
    Sim().answerRequestWith(0x84, 1, MakePacket(0xF7, {}));
    auto dialog = Open();
    ASSERT_TRUE(Edit(*dialog, "deviceExpirationEdit")->text().isEmpty());
    ScopedPromptResponder prompts;
    Edit(*dialog, "newExpirationEdit")->setText("125");
    Click(*dialog, "sendFactorButton");
    EXPECT_TRUE(WaitUntil([&] { return !prompts.asked().isEmpty(); }));
    EXPECT_EQ(prompts.askedTexts(), QStringList({"Set param success"}));
    EXPECT_EQ(Sim().state().expirationFactor, 125);
    EXPECT_EQ(Sim().state().inspirationFactor, 131);
}

TEST_F(SetDeviceTest, SynchroSetsTheDeviceClock)
{
    PlugOnDevice(kSimOnDeviceMx35r);
    auto dialog = Open();
    ScopedPromptResponder prompts;
    Edit(*dialog, "systemTimeEdit")->setText("2025-02-03 04:05:06");
    Press(*dialog, "Synchro");
    EXPECT_EQ(prompts.askedTexts(), QStringList({"Sync time success"}));
    const SimDeviceState state = Sim().state();
    EXPECT_EQ(std::vector<int>({state.year, state.month, state.day, state.hour, state.minute, state.second}),
              std::vector<int>({2025, 2, 3, 4, 5, 6}));
}

TEST_F(SetDeviceTest, EraseAsksFirstAndCancelKeepsTheTests)
{
    PlugOnDevice(kSimOnDeviceMx35r);
    auto dialog = Open();
    ScopedPromptResponder prompts;
    prompts.queue({false, {}});
    Press(*dialog, "Delete all");
    EXPECT_EQ(Sim().requestCount(0x93), 0);
    Press(*dialog, "Delete all");
    EXPECT_EQ(Sim().requestCount(0x93), 1);
    ASSERT_EQ(prompts.asked().size(), 3);
    EXPECT_EQ(prompts.asked()[0].kind, Prompt::Kind::Confirmation);
    EXPECT_EQ(prompts.asked()[0].text, "Delete test data in device.\nAnd not recoverable.");
    EXPECT_EQ(prompts.asked()[2].text, "Delete data success");
}

TEST_F(SetDeviceTest, CalibrationRunsToItsOutcome)
{
    PlugOnDevice(kSimOnDeviceMx35r);
    Sim().configure([](SimDeviceState& s) { s.calibrationStates = {2, 3, 6}; });
    auto dialog = Open();
    Child<QComboBox>(*dialog, "capacityCombo")->setCurrentText("2");
    Press(*dialog, "Start");
    EXPECT_TRUE(dialog->Calibrating());
    EXPECT_FALSE(ButtonWithText(*dialog, "Synchro")->isEnabled());
    ASSERT_TRUE(WaitUntil([&] { return !dialog->Calibrating(); }));
    EXPECT_EQ(Label(*dialog, "calibrationLabel"), "Calibration success");
    EXPECT_TRUE(Child<QAbstractButton>(*dialog, "startButton")->isEnabled());
    EXPECT_TRUE(ButtonWithText(*dialog, "Synchro")->isEnabled());
    EXPECT_EQ(Sim().state().calibrationLitres, 2);
}

TEST_F(SetDeviceTest, CalibrationMessagesByCode)
{
    auto dialog = Open();
    const struct {
        int code;
        const char* text;
        bool running;
    } steps[] = {{1, "Push calibration barrel first,then pull.", true},
                 {40, "Push pull barrel", true},
                 {32, "Again push pull barrel", true},
                 {31, "Again push pull barrel", true},
                 {33, "Again calibration", true},
                 {35, "Calibration failed", false},
                 {2, "Device open error", false},
                 {0, "Communication line error 0", false},
                 {38, "Scaler timeout", false},
                 {37, "Scaler cancel", false},
                 {39, "Scaler cancel", false},
                 {41, "Scaler cancel", false}};
    for (const auto& step : steps) {
        Post(*dialog, step.code);
        EXPECT_EQ(Label(*dialog, "calibrationLabel"), step.text) << step.code;
        EXPECT_EQ(dialog->Calibrating(), step.running) << step.code;
        EXPECT_EQ(Child<QAbstractButton>(*dialog, "startButton")->isEnabled(), !step.running) << step.code;
    }
}

TEST_F(SetDeviceTest, AVolumeWarningStopsTheCalibrationOnceAndStays)
{
    PlugOnDevice(kSimOnDeviceMx35r);
    // The device keeps warning while it polls on.
    Sim().configure([](SimDeviceState& s) {
        s.calibrationStates = {1, 4, 4, 4};
        s.runsHoldTheDevice = true;
    });
    auto dialog = Open();
    Press(*dialog, "Start");
    ASSERT_TRUE(WaitUntil([&] { return Label(*dialog, "calibrationLabel") == "Check barrel volume"; }));
    EXPECT_TRUE(dialog->Calibrating());
    ASSERT_TRUE(WaitUntil([&] { return !dialog->Calibrating(); }, 2 * SetDeviceDlg::VolumeWarningMs));
    QTest::qWait(100);
    EXPECT_EQ(Label(*dialog, "calibrationLabel"), "Check barrel volume");
    // The dialog's stop and the one that closes every calibration run.
    EXPECT_EQ(CalibrationStops(), 2);

    // A later calibration cancelled by the user says so.
    Sim().configure([](SimDeviceState& s) { s.calibrationStates = {1}; });
    Press(*dialog, "Start");
    ASSERT_TRUE(WaitUntil([&] { return Label(*dialog, "calibrationLabel") != "Check barrel volume"; }));
    Click(*dialog, "cancelCalibrationButton");
    ASSERT_TRUE(WaitUntil([&] { return Label(*dialog, "calibrationLabel") == "Scaler cancel"; }));
    EXPECT_FALSE(dialog->Calibrating());
}

TEST_F(SetDeviceTest, ADeviceChangeDuringACalibrationWaitsForItsEnd)
{
    PlugOnDevice(kSimOnDeviceMx35r);
    Sim().configure([](SimDeviceState& s) {
        s.calibrationStates = {1};
        s.runsHoldTheDevice = true;
    });
    auto dialog = Open();
    QSignalSpy changes(dialog.get(), &SetDeviceDlg::SendDeviceChange);
    Press(*dialog, "Start");
    ASSERT_TRUE(WaitUntil([&] { return Label(*dialog, "calibrationLabel") == "Push calibration barrel first,then pull."; }));

    auto foreign = PlugForeignDevice();
    ASSERT_TRUE(changes.wait(3000));
    QTest::qWait(200);
    // Not interrupted: a check of the connection would have ended it with code 0.
    EXPECT_TRUE(dialog->Calibrating());
    EXPECT_EQ(Label(*dialog, "calibrationLabel"), "Push calibration barrel first,then pull.");
    EXPECT_FALSE(ButtonWithText(*dialog, "Recapture")->isEnabled());
    Child<QListWidget>(*dialog, "pageList")->setCurrentRow(1);
    EXPECT_TRUE(SavePicture(dialog.get(), "device_settings_calibrating"));

    Click(*dialog, "cancelCalibrationButton");
    ASSERT_TRUE(WaitUntil([&] { return Label(*dialog, "calibrationLabel") == "Scaler cancel"; }));
    EXPECT_EQ(Label(*dialog, "connectionLabel"), "Device connected");
}

TEST_F(SetDeviceTest, UnplugDuringACalibrationEndsItAndTheLabelTurnsRed)
{
    auto dialog = OpenHeldCalibration();
    ASSERT_TRUE(WaitUntil([&] { return Label(*dialog, "calibrationLabel") == "Push calibration barrel first,then pull."; }));
    Sim().unplug();
    ASSERT_TRUE(WaitUntil([&] { return !dialog->Calibrating(); }));
    EXPECT_EQ(Label(*dialog, "calibrationLabel"), "Communication line error 0");
    ASSERT_TRUE(WaitUntil([&] { return Label(*dialog, "connectionLabel") == "Check the communication line"; }));
}

TEST_F(SetDeviceTest, ClosingDuringACalibrationStopsItFirst)
{
    auto dialog = OpenHeldCalibration();
    ASSERT_TRUE(WaitUntil([&] { return dialog->Calibrating() && Sim().requestCount(0x8A) == 1; }));
    ScopedPromptResponder prompts;
    dialog->close();
    // Stopped, not cut off by closing the device: the run reports the device's answer to a stop.
    EXPECT_TRUE(WaitUntil([&] { return Label(*dialog, "calibrationLabel") == "Scaler cancel"; }));
    EXPECT_TRUE(WaitUntil([&] { return !dialog->isVisible(); }));
    EXPECT_TRUE(prompts.asked().isEmpty());
}

// Stops of a calibration whose device goes on past its stop: the window
// shows that it is stopping and goes on with its events until the
// calibration has ended.
TEST_F(SetDeviceTest, TheWindowNeverWaitsForACalibrationToStop)
{
    const ScopedReadTimeout reads(kStopTestReadTimeoutMs);
    const struct {
        const char* name;
        std::function<void(SetDeviceDlg&)> stop;
        const char* stopping; // the label that says so
        std::function<bool(const SetDeviceDlg&)> ended;
    } cases[] = {
        {"close", [](SetDeviceDlg& dialog) { dialog.close(); }, "connectionLabel",
         [](const SetDeviceDlg& dialog) { return !dialog.isVisible(); }},
        {"Cancel", [](SetDeviceDlg& dialog) { Click(dialog, "cancelCalibrationButton"); }, "calibrationLabel",
         [](const SetDeviceDlg& dialog) { return !dialog.Calibrating(); }},
    };
    const auto requestStop = Export<RequestStopScalerFunc>("RequestStopScaler");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlugOnDevice(kSimOnDeviceMx35r);
        GoesOnPastItsStop(Sim(), 0x8A, [](int) { return MakePacket(0xFA, {0, 1}); });
        auto dialog = Open();
        Press(*dialog, "Start");
        ASSERT_TRUE(WaitUntil([&] { return dialog->Calibrating() && Sim().requestCount(0x8A) == 1; }));

        ScopedPromptResponder prompts;
        const GuiThreadPauses pauses;
        c.stop(*dialog);
        EXPECT_TRUE(WaitUntil([&] { return Label(*dialog, c.stopping) == "Stopping the device..."; }));
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(ButtonWithText(*dialog, "Recapture")->isEnabled());
        ASSERT_TRUE(WaitUntil([&] { return c.ended(*dialog); }));
        EXPECT_LT(pauses.LongestMs(), kLongestGuiPauseMs);
        EXPECT_EQ(requestStop(), 0) << "ended before the calibration's last callback";
        EXPECT_TRUE(prompts.asked().isEmpty());
        Sim().unplug();
        dialog.reset();
        CloseLink();
    }
}

// A window closing during a calibration closes on its end code, not on
// another code it still takes.
TEST_F(SetDeviceTest, TheCalibrationsEndCodeFinishesTheStop)
{
    const ScopedReadTimeout reads(kStopTestReadTimeoutMs);
    PlugOnDevice(kSimOnDeviceMx35r);
    GoesOnPastItsStop(Sim(), 0x8A, [](int) { return MakePacket(0xFA, {0, 1}); });
    auto dialog = Open();
    Press(*dialog, "Start");
    ASSERT_TRUE(WaitUntil([&] { return dialog->Calibrating() && Sim().requestCount(0x8A) == 1; }));
    // Escape closes as the close button does.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    Post(*dialog, 1);
    EXPECT_TRUE(dialog->isVisible());
    Post(*dialog, CalibrationStopped);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(SetDeviceTest, ATimeoutStopsTheCalibrationTheDeviceStillRuns)
{
    auto dialog = OpenHeldCalibration();
    ASSERT_TRUE(WaitUntil([&] { return dialog->Calibrating() && Sim().requestCount(0x8A) == 1; }));
    ASSERT_EQ(CalibrationStops(), 0);
    Post(*dialog, 38);
    EXPECT_FALSE(dialog->Calibrating());
    // The dialog's stop and the one that closes every calibration run; the
    // second reaches the device from the run's own thread.
    EXPECT_TRUE(WaitUntil([&] { return CalibrationStops() >= 2; }));
    EXPECT_EQ(CalibrationStops(), 2);
}

TEST_F(SetDeviceTest, RawStreamModelCalibrates)
{
    PlugMxkn();
    // Its states come back as s + 1: 40 "Push pull barrel", then 36.
    rawStream->configure([](SimDeviceState& s) { s.calibrationStates = {0, 4}; });
    auto dialog = Open();
    Press(*dialog, "Start");
    ASSERT_TRUE(WaitUntil([&] { return Label(*dialog, "calibrationLabel") == "Calibration success"; }));
    EXPECT_FALSE(dialog->Calibrating());
}


TEST_F(SetDeviceTest, OnALaptopScreenACheckUnderWayShowsWhole)
{
    const LongReadTimeout reads;
    PlugOnDevice(kSimOnDeviceMx35r);
    AnswerAs(Sim(), SimAnswering::Nothing);
    for (const QString& language : laptop::Languages()) {
        const laptop::ScopedLanguage scoped(language);
        SCOPED_TRACE(language.toStdString());
        Sim().clearRequests();
        auto dialog = std::make_unique<SetDeviceDlg>();
        dialog->show();
        ASSERT_TRUE(WaitUntil([&] { return Sim().requestCount(0x87) == 1; }));
        laptop::Settle();
        EXPECT_TRUE(dialog->Reading());
        EXPECT_TRUE(laptop::FitsWorkArea(*dialog));
        EXPECT_TRUE(laptop::ShowsWhole(*dialog));
        EXPECT_TRUE(SavePicture(dialog.get(), "laptop-device-settings-checking-" + language));
        dialog->close();
    }
}

TEST_F(SetDeviceTest, OnALaptopScreenEveryPageShowsWhole)
{
    PlugOnDevice(kSimOnDeviceMx35r);
    for (const QString& language : laptop::Languages()) {
        const laptop::ScopedLanguage scoped(language);
        SCOPED_TRACE(language.toStdString());
        auto dialog = Open();
        EXPECT_TRUE(laptop::FitsWorkArea(*dialog));
        // The longest calibration message.
        Post(*dialog, 1);
        for (int page = 0; page < 3; ++page) {
            Child<QListWidget>(*dialog, "pageList")->setCurrentRow(page);
            laptop::Settle();
            EXPECT_TRUE(laptop::ShowsWhole(*dialog)) << page;
            EXPECT_TRUE(SavePicture(dialog.get(), QString("laptop-device-settings-%1-%2").arg(page).arg(language)));
        }
    }
}

} // namespace
