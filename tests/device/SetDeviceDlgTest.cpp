// The device settings dialog on the simulated spirometers.
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>

#include <atomic>
#include <optional>

#include "DeviceFixture.h"
#include "tests/support/LaptopScreen.h"
#include "app/Clock.h"
#include "app/DeviceEvents.h"
#include "device/DeviceStatus.h"
#include "app/UserPrompts.h"
#include "device/SetDeviceDlg.h"

using namespace spirosim;

namespace {

// The computer's time while it lives, as the window shows it.
class FixedNow {
public:
    // The one fixed time, both set as the computer's clock and compared with the window's text.
    // Synchro's request carries it field by field with the year in two digits: 2025-11-23 14:35:56
    // goes out as 25, 11, 23, 14, 35, 56 after the code 0x83.
    static constexpr const char* kText = "2025-11-23 14:35:56";

    // The text is parsed with the same pattern the window shows it in, so a later comparison of
    // the edit's text with kText is exact.
    FixedNow() { SetFixedNow(QDateTime::fromString(kText, "yyyy-MM-dd hh:mm:ss")); }
    // A null QDateTime ends the fixed time, so later tests see the clock again.
    ~FixedNow() { SetFixedNow(QDateTime()); }
    // Not copyable, so the fixed time is undone once, by the one object that set it.
    FixedNow(const FixedNow&) = delete;
    FixedNow& operator=(const FixedNow&) = delete;
};

// True when the request begins with every byte of start; an empty start matches any request. The
// size check comes first so that std::equal never reads past the end of a shorter request, and a
// request of {0x84, 0, 150, ...} matches the start {0x84, 0}.
bool StartsWith(const Bytes& request, const Bytes& start)
{
    return request.size() >= start.size() && std::equal(start.begin(), start.end(), request.begin());
}

// READ_DONE of the library's requests, for a request that shows when those
// queued before it are done.
std::atomic<int> requestsDone{0};
// Has the library's callback signature and counts only READ_DONE items; the other two arguments
// and any other item are ignored.
void CountDone(int item, int, const DEVICE_READING*)
{
    if (item == READ_DONE)
        ++requestsDone;
}

// A button of the window that talks to the device, and what the device gets.
struct ButtonRequest {
    // Shown in the trace, and compared with "Synchro" to choose the one case that saves a picture.
    const char* name;
    // What the device holds once the window has opened.
    std::function<void(SimDeviceState&)> holds;
    // Fills in what the button sends and presses it.
    std::function<void(SetDeviceDlg&)> press;
    // The start of the request the device gets (its code first).
    Bytes sent;
    // Prompts before the request (a confirmation).
    int promptsBefore;
    // Makes the device refuse the write; none for a read.
    std::function<void(SimDeviceState&)> refuse;
    // The message of the result; none for a read.
    const char* success;
    // Expected instead of success when the case is run with refuse applied.
    const char* failure;
    // What a success shows or changed on the device.
    std::function<void(const SetDeviceDlg&, const SimDeviceState&)> done;
};

// Each test plugs its own simulated device through the fixture; Sim() and CalibrationStops()
// dereference onDevice and so need a device plugged first.
class SetDeviceTest : public DeviceDialogTest {
protected:
    // Opens the dialog and waits for its first reading of the device.
    std::unique_ptr<SetDeviceDlg> Open()
    {
        // The window starts its reads on show; the wait ends once the version label has any text
        // and no request runs.
        auto dialog = std::make_unique<SetDeviceDlg>();
        dialog->show();
        // With no answering device the label still reads "Device version:  ", not empty, so Open
        // returns for a silent device too.
        EXPECT_TRUE(WaitUntil([&] { return !Label(*dialog, "versionLabel").isEmpty() && !dialog->Requesting(); }));
        return dialog;
    }

    // Text of the named label; the names are the window's object names.
    static QString Label(const SetDeviceDlg& dialog, const char* name)
    {
        return Child<QLabel>(dialog, name)->text();
    }
    static QLineEdit* Edit(const SetDeviceDlg& dialog, const char* name) { return Child<QLineEdit>(dialog, name); }

    // Clicks the first push button with that text, and does nothing when there is none.
    static void Press(const SetDeviceDlg& dialog, const QString& text)
    {
        if (QPushButton* button = ButtonWithText(dialog, text))
            button->click();
    }
    // Same as Press but by object name, for buttons whose texts repeat, such as the two "Send" and
    // the two "Recapture".
    static void Click(const SetDeviceDlg& dialog, const char* name)
    {
        if (auto* button = Child<QAbstractButton>(dialog, name))
            button->click();
    }

    // Posts a calibration code as the library's callback does.
    static void Post(SetDeviceDlg& dialog, int code)
    {
        // The code travels as a StatusEventType event; processEvents delivers it before returning,
        // so the caller can check the label at once.
        QCoreApplication::postEvent(&dialog, new myEventInt(StatusEventType, code, 0));
        QCoreApplication::processEvents();
    }

    // The simulated spirometer behind the device plugged with PlugOnDevice.
    SimSpirometer& Sim() { return onDevice->device(); }

    // The window's buttons that talk to the device.
    static QList<QPushButton*> DeviceButtons(const SetDeviceDlg& dialog)
    {
        // Texts, not names: "Send" and "Recapture" each match two buttons, so with all enabled the
        // count comes to seven, as the button tests assert.
        const QStringList texts{"Send", "Recapture", "Start", "Synchro", "Delete all"};
        QList<QPushButton*> buttons;
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (texts.contains(button->text()))
                buttons << button;
        return buttons;
    }
    static int EnabledDeviceButtons(const SetDeviceDlg& dialog)
    {
        int enabled = 0;
        // A bool adds 1 for each enabled button and 0 otherwise.
        for (const QPushButton* button : DeviceButtons(dialog))
            enabled += button->isEnabled();
        return enabled;
    }

    static const std::vector<ButtonRequest>& ButtonRequests()
    {
        // Built once and shared by the tests that run each button; a read has no refuse, no
        // messages and a done that checks the edit the read fills.
        static const std::vector<ButtonRequest> requests{
            {"Synchro", {}, [](SetDeviceDlg& d) { Press(d, "Synchro"); }, {0x83, 25, 11, 23, 14, 35, 56, 0, 0}, 0,
             [](SimDeviceState& s) { s.setTimeStatus = 1; }, "Sync time success",
             "Failed to synchronization device time",
             [](const SetDeviceDlg&, const SimDeviceState& s) {
                 // The device clock holds the full year 2025 though the request carried 25.
                 EXPECT_EQ(std::vector<int>({s.year, s.month, s.day, s.hour, s.minute, s.second}),
                           std::vector<int>({2025, 11, 23, 14, 35, 56}));
             }},
            {"Send patient", {},
             [](SetDeviceDlg& d) {
                 Edit(d, "ageEdit")->setText("100");
                 Edit(d, "heightEdit")->setText("240");
                 Edit(d, "weightEdit")->setText("17");
                 for (QRadioButton* sex : d.findChildren<QRadioButton*>())
                     sex->setChecked(sex->text() == "Female");
                 // Index 2 of the standard combo goes out as 3, the fifth value of the request,
                 // and lands in patient[4]; Female goes out as 1 in the first.
                 Child<QComboBox>(d, "standardCombo")->setCurrentIndex(2);
                 Click(d, "sendPatientButton");
             },
             Join({{0x8B}, HighBitsGroup({1, 100, 240, 17, 3, 0})}), 0,
             [](SimDeviceState& s) { s.setPatientStatus = 1; }, "Set patient info success", "Failed send to device",
             [](const SetDeviceDlg&, const SimDeviceState& s) {
                 EXPECT_EQ(std::vector<int>(s.patient, s.patient + 6), std::vector<int>({1, 100, 240, 17, 3, 0}));
             }},
            {"Send factor", {},
             [](SetDeviceDlg& d) {
                 // 150 is the top of the accepted 105~150 range; it goes out with 118, the
                 // inspiration factor the device already holds, in the third place of the write.
                 Edit(d, "newExpirationEdit")->setText("150");
                 Click(d, "sendFactorButton");
             },
             Join({{0x84, 0}, HighBitsGroup({150, 0, 118, 0})}), 0,
             [](SimDeviceState& s) { s.scalerWriteStatus = 1; }, "Set param success", "Failed set param",
             [](const SetDeviceDlg&, const SimDeviceState& s) {
                 // The write changes the expiration factor only; the inspiration factor is the one
                 // sent back unchanged.
                 EXPECT_EQ(s.expirationFactor, 150);
                 EXPECT_EQ(s.inspirationFactor, 118);
             }},
            {"Delete all", {}, [](SetDeviceDlg& d) { Press(d, "Delete all"); }, {0x93}, 1,
             [](SimDeviceState& s) { s.clearStatus = 1; }, "Delete data success", "Failed",
             [](const SetDeviceDlg&, const SimDeviceState& s) {
                 // Erasing empties all four test counts, including the three tests
                 // OpenHoldingAnswers stores.
                 EXPECT_EQ(std::vector<int>(s.counts, s.counts + 4), std::vector<int>({0, 0, 0, 0}));
             }},
            {"Recapture clock",
             [](SimDeviceState& s) {
                 // Only the year and minute differ from the device's starting clock of 2019-05-31
                 // 12:30:00, so the edit must read 2024-05-31 12:45:00, showing that the read
                 // replaced every field.
                 s.year = 2024;
                 s.minute = 45;
             },
             [](SetDeviceDlg& d) { Click(d, "recaptureTimeButton"); }, {0x89}, 0, {}, nullptr, nullptr,
             [](const SetDeviceDlg& d, const SimDeviceState&) {
                 // The recapture fills the device time edit, not a prompt.
                 EXPECT_EQ(Edit(d, "deviceTimeEdit")->text(), "2024-05-31 12:45:00");
             }},
            {"Recapture factors", [](SimDeviceState& s) { s.expirationFactor = 133; },
             [](SetDeviceDlg& d) { Click(d, "recaptureFactorButton"); }, {0x84, 1}, 0, {}, nullptr, nullptr,
             [](const SetDeviceDlg& d, const SimDeviceState&) {
                 // Read with {0x84, 1}; a second byte of 0 is the write, as the factor tests count
                 // them.
                 EXPECT_EQ(Edit(d, "deviceExpirationEdit")->text(), "133");
             }},
        };
        // A reference to the static, valid for the whole run.
        return requests;
    }

    // Plugs a device that holds tests, opens the window, and holds the
    // answers to the button's request once the device holds what it should.
    std::unique_ptr<SetDeviceDlg> OpenHoldingAnswers(const ButtonRequest& button, bool refused)
    {
        // Three stored tests give the erase something to delete.
        PlugOnDevice(kSimOnDeviceMx35r);
        Sim().configure([](SimDeviceState& s) { s.counts[0] = 3; });
        // Open runs before holds and refuse, so the opening reads see the device's defaults and
        // only the button's own request meets the changed state.
        auto dialog = Open();
        if (button.holds)
            Sim().configure(button.holds);
        // Only called with refused for entries that have a refuse; the button test skips the
        // others.
        if (refused)
            Sim().configure(button.refuse);
        // Clearing first leaves the opening's reads out, so the test sees the button's request
        // alone.
        Sim().clearRequests();
        // Answers to the request's code are held until Sim().releaseHeld(), leaving the window
        // waiting on the device.
        Sim().holdAnswers(button.sent[0]);
        return dialog;
    }

    // A calibration that polls until it is stopped, started in a new dialog.
    std::unique_ptr<SetDeviceDlg> OpenHeldCalibration()
    {
        // A single state of 1 with runsHoldTheDevice keeps the device polling, so the run ends
        // only when something stops it.
        PlugOnDevice(kSimOnDeviceMx35r);
        Sim().configure([](SimDeviceState& s) {
            s.calibrationStates = {1};
            s.runsHoldTheDevice = true;
        });
        auto dialog = Open();
        // The run starts on the click; callers wait for its first poll before acting on it.
        Press(*dialog, "Start");
        return dialog;
    }
    // Stop requests of the calibration the device received.
    int CalibrationStops() const
    {
        // Only 0x8A requests with a non-zero second byte count; those with a zero second byte are
        // left out.
        int stops = 0;
        for (const Bytes& request : onDevice->device().requests(0x8A))
            stops += request[1] != 0;
        return stops;
    }
};

// The opening reads connection, clock, factors and version, each checked against the device's
// defaults or what configure set.
TEST_F(SetDeviceTest, OpeningReadsConnectionClockFactorsAndVersion)
{
    const FixedNow now;
    PlugOnDevice(kSimOnDeviceMx35r);
    Sim().configure([](SimDeviceState& s) {
        s.expirationFactor = 124;
        s.inspirationFactor = 117;
    });
    auto dialog = Open();
    EXPECT_EQ(Label(*dialog, "connectionLabel"), "Device connected");
    EXPECT_FALSE(IsRed(*Child<QLabel>(*dialog, "connectionLabel")));
    // The simulated device's clock starts at this time unless configured otherwise.
    EXPECT_EQ(Edit(*dialog, "deviceTimeEdit")->text(), "2019-05-31 12:30:00");
    EXPECT_EQ(Edit(*dialog, "deviceExpirationEdit")->text(), "124");
    EXPECT_EQ(Label(*dialog, "versionLabel"), "Device version: 1.1.0 1.4.0");
    // The computer's time, kept current.
    EXPECT_EQ(Edit(*dialog, "systemTimeEdit")->text(), FixedNow::kText);
    // Moving the fixed time after the window opened, with no device request, must show in the
    // edit; the wait allows for the window taking it up later.
    SetFixedNow(QDateTime::fromString("2026-01-02 03:04:05", "yyyy-MM-dd hh:mm:ss"));
    EXPECT_TRUE(WaitUntil([&] { return Edit(*dialog, "systemTimeEdit")->text() == "2026-01-02 03:04:05"; }));

    // The clock and erase groups are on the page "About device".
    Child<QListWidget>(*dialog, "pageList")->setCurrentRow(2);
    // The first stacked widget of the dialog holds the pages the list switches.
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
    // The long read timeout keeps the unanswered request pending through the checks below, rather
    // than failing it.
    const LongReadTimeout reads;
    const FixedNow now;
    const struct {
        SimAnswering answering;
        // 0x87 is the heartbeat of the connection check; a device answering heartbeats only leaves
        // the next read, 0x89 of the clock, pending.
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
        // Waits until the pending request has gone out once; processEvents then lets the window
        // take any queued event before the checks.
        ASSERT_TRUE(WaitUntil([&] { return Sim().requestCount(c.pending) == 1; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(Label(*dialog, "connectionLabel"), c.connection);
        EXPECT_TRUE(dialog->Requesting());
        for (const char* button : {"Synchro", "Delete all", "Start"})
            EXPECT_FALSE(ButtonWithText(*dialog, button)->isEnabled()) << button;
        EXPECT_TRUE(Edit(*dialog, "deviceTimeEdit")->text().isEmpty());
        EXPECT_TRUE(Label(*dialog, "versionLabel").isEmpty());
        // The computer's time needs no device.
        EXPECT_EQ(Edit(*dialog, "systemTimeEdit")->text(), FixedNow::kText);
        if (c.picture) {
            Child<QListWidget>(*dialog, "pageList")->setCurrentRow(2);
            EXPECT_TRUE(SavePicture(dialog.get(), c.picture));
        }
        ScopedPromptResponder prompts;
        // The close must neither prompt nor wait on the pending request.
        dialog->close();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_TRUE(prompts.asked().isEmpty());
        dialog.reset();
        // Time for the library to send anything still queued; none of the factor or version reads
        // may follow the close.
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
    // Reads get 3000 ms, more than the device's 1000 ms delay on each answer.
    const ScopedReadTimeout reads(3000);
    PlugOnDevice(kSimOnDeviceMx35r);
    Sim().setAnswerDelay(1000);
    SetDeviceDlg dialog;
    dialog.show();
    ASSERT_TRUE(WaitUntil([&] { return Sim().requestCount(0x87) == 1; }));
    EXPECT_TRUE(Label(dialog, "connectionLabel").isEmpty());
    // 20000 ms covers several requests in a row, each a second late.
    ASSERT_TRUE(WaitUntil([&] { return !dialog.Requesting(); }, 20000));
    EXPECT_EQ(Label(dialog, "connectionLabel"), "Device connected");
    EXPECT_EQ(Edit(dialog, "deviceTimeEdit")->text(), "2019-05-31 12:30:00");
    EXPECT_EQ(Edit(dialog, "deviceExpirationEdit")->text(), "120");
    EXPECT_EQ(Label(dialog, "versionLabel"), "Device version: 1.1.0 1.4.0");
}

// No device, one that fails its heartbeat (sent no read), and one that
// answers only its heartbeats (not answering, once its reads failed): the
// window says so. A button then checks the connection again before its
// request, which a device failing the check is never sent.
TEST_F(SetDeviceTest, WithoutAnAnsweringDeviceEverythingSaysSo)
{
    // Expected codes in order. The factor send adds no request in either device case. A device
    // silent to heartbeats gets the opening check and Synchro's check only; one answering
    // heartbeats gets the opening's four requests, then Synchro's check and its 0x83.
    const struct {
        std::optional<SimAnswering> answering; // none: no device
        std::vector<std::uint8_t> requests;
    } cases[] = {
        {std::nullopt, {}},
        {SimAnswering::Nothing, {0x87, 0x87}},
        {SimAnswering::HeartbeatsOnly, {0x87, 0x89, 0x84, 0x82, 0x87, 0x83}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answering ? AnsweringName(*c.answering) : "no device");
        if (c.answering) {
            PlugOnDevice(kSimOnDeviceMx35r);
            AnswerAs(Sim(), *c.answering);
        }
        // Returns at once here too, since the version label reads "Device version:  " when the
        // reads fail.
        auto dialog = Open();
        EXPECT_EQ(Label(*dialog, "connectionLabel"), "Check the communication line");
        EXPECT_TRUE(IsRed(*Child<QLabel>(*dialog, "connectionLabel")));
        EXPECT_TRUE(Edit(*dialog, "deviceExpirationEdit")->text().isEmpty());
        EXPECT_TRUE(Edit(*dialog, "deviceTimeEdit")->text().isEmpty());
        EXPECT_EQ(Label(*dialog, "versionLabel"), "Device version:  ");
        // Synchro stays enabled without a connection, so a press can check it again.
        EXPECT_TRUE(ButtonWithText(*dialog, "Synchro")->isEnabled());

        ScopedPromptResponder prompts;
        Edit(*dialog, "newExpirationEdit")->setText("120");
        Click(*dialog, "sendFactorButton");
        Press(*dialog, "Synchro");
        // Both prompts come from the two presses, the factor's first.
        EXPECT_TRUE(WaitUntil([&] { return prompts.asked().size() == 2; }));
        EXPECT_EQ(prompts.askedTexts(),
                  QStringList({"Check the communication line", "Failed to synchronization device time"}));
        if (!c.answering) {
            EXPECT_TRUE(SavePicture(dialog.get(), "device_settings_no_device"));
            // Nothing to close: closing says nothing.
            dialog->close();
            EXPECT_FALSE(dialog->isVisible());
            EXPECT_EQ(prompts.asked().size(), 2);
            continue;
        }
        std::vector<std::uint8_t> codes;
        // The first byte of each request is its code.
        for (const Bytes& request : Sim().requests())
            codes.push_back(request[0]);
        EXPECT_EQ(codes, c.requests);
        dialog.reset();
        onDevice.reset();
        CloseLink();
    }
}

// A device that did not answer at opening and answers after a device
// change is shown connected.
TEST_F(SetDeviceTest, ADeviceAnsweringAgainAfterAChangeIsShownConnected)
{
    PlugOnDevice(kSimOnDeviceMx35r);
    // Heartbeats only: the opening ends with the red "Check the communication line".
    AnswerAs(Sim(), SimAnswering::HeartbeatsOnly);
    auto dialog = Open();
    ASSERT_EQ(Label(*dialog, "connectionLabel"), "Check the communication line");
    AnswerAs(Sim(), SimAnswering::AtOnce);
    // The window checks again on a device change; AtOnce lets every read answer this time.
    emit dialog->SendDeviceChange();
    ASSERT_TRUE(WaitUntil([&] { return !dialog->Requesting(); }));
    EXPECT_EQ(Label(*dialog, "connectionLabel"), "Device connected");
    EXPECT_FALSE(IsRed(*Child<QLabel>(*dialog, "connectionLabel")));
}

// Each case fills the form and checks the last prompt; only the final case is within all ranges,
// so the device gets a single 0x8B.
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
        const int before = prompts.asked().size();
        Click(*dialog, "sendPatientButton");
        ASSERT_TRUE(WaitUntil([&] { return prompts.asked().size() > before && !dialog->Requesting(); }));
        // value() on the last index reads the newest prompt of this case.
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

// 104 is below 105 and is refused with no request; 150 goes out with the device's own inspiration
// factor of 112.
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
    ASSERT_TRUE(WaitUntil([&] { return prompts.asked().size() == 2; }));
    EXPECT_EQ(prompts.askedTexts(), QStringList({"Please input value 105~150", "Set param success"}));
    EXPECT_EQ(Sim().state().expirationFactor, 150);
    EXPECT_EQ(Sim().state().inspirationFactor, 112);
}

TEST_F(SetDeviceTest, AnInspirationFactorOutOfRangeSendsNothing)
{
    PlugOnDevice(kSimOnDeviceMx35r);
    // 99 is below 100, so the window has no inspiration factor it may send with.
    Sim().configure([](SimDeviceState& s) { s.inspirationFactor = 99; });
    auto dialog = Open();
    ScopedPromptResponder prompts;
    Edit(*dialog, "newExpirationEdit")->setText("130");
    Click(*dialog, "sendFactorButton");
    // Checked right after the click, with no wait: the refusal comes before any request.
    EXPECT_EQ(prompts.askedTexts(), QStringList({"The inspiration factor of the device is not known or not "
                                                 "within 100~150: nothing was sent."}));
    // 120 is the device's default expiration factor, still unchanged.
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
    // With no factor known, the send reads the factors first and writes 125 with the 131 it read.
    Click(*dialog, "sendFactorButton");
    EXPECT_TRUE(WaitUntil([&] { return !prompts.asked().isEmpty(); }));
    EXPECT_EQ(prompts.askedTexts(), QStringList({"Set param success"}));
    EXPECT_EQ(Sim().state().expirationFactor, 125);
    EXPECT_EQ(Sim().state().inspirationFactor, 131);
    // The factors read again later send nothing.
    ASSERT_TRUE(WaitUntil([&] { return !dialog->Requesting(); }));
    Click(*dialog, "recaptureFactorButton");
    ASSERT_TRUE(WaitUntil([&] { return !dialog->Requesting(); }));
    EXPECT_EQ(Edit(*dialog, "deviceExpirationEdit")->text(), "125");
    EXPECT_EQ(prompts.askedTexts(), QStringList({"Set param success"}));
    // A second byte of 0 marks a write; exactly one proves the later recapture read only.
    int writes = 0;
    for (const Bytes& request : Sim().requests(0x84))
        writes += request[1] == 0;
    EXPECT_EQ(writes, 1);
}

TEST_F(SetDeviceTest, SynchroSetsTheDeviceClock)
{
    PlugOnDevice(kSimOnDeviceMx35r);
    auto dialog = Open();
    ScopedPromptResponder prompts;
    // Synchro sends the time in the edit, here typed by hand, not the fixed clock.
    Edit(*dialog, "systemTimeEdit")->setText("2025-02-03 04:05:06");
    Press(*dialog, "Synchro");
    ASSERT_TRUE(WaitUntil([&] { return !prompts.asked().isEmpty(); }));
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
    // The first prompt, the confirmation, is answered no; the later ones get the default answer.
    prompts.queue({false, {}});
    Press(*dialog, "Delete all");
    // Cancelled: no 0x93 erase reaches the device.
    EXPECT_EQ(Sim().requestCount(0x93), 0);
    Press(*dialog, "Delete all");
    // Three prompts: the refused confirmation, the accepted one and the result.
    ASSERT_TRUE(WaitUntil([&] { return prompts.asked().size() == 3; }));
    EXPECT_EQ(Sim().requestCount(0x93), 1);
    EXPECT_EQ(prompts.asked()[0].kind, Prompt::Kind::Confirmation);
    EXPECT_EQ(prompts.asked()[0].text, "Delete test data in device.\nAnd not recoverable.");
    EXPECT_EQ(prompts.asked()[2].text, "Delete data success");
}

// Each button's request goes to the library's thread and the press returns
// at once, the device not having answered: the buttons that talk to the
// device wait, no result shows; the device gets the request; once it
// answers the result shows (the message of a write, success or failure)
// and the buttons come back.
TEST_F(SetDeviceTest, EachButtonReturnsAtOnceAndShowsItsResultWhenItComes)
{
    // Each button is run once answered and, where it writes, once refused.
    const LongReadTimeout reads;
    const FixedNow now;
    for (const ButtonRequest& button : ButtonRequests()) {
        for (bool refused : {false, true}) {
            if (refused && !button.refuse)
                continue;
            SCOPED_TRACE(std::string(button.name) + (refused ? ", refused" : ""));
            auto dialog = OpenHoldingAnswers(button, refused);
            const int deviceButtons = EnabledDeviceButtons(*dialog);
            // Seven buttons: two "Send", two "Recapture", "Start", "Synchro" and "Delete all".
            ASSERT_EQ(deviceButtons, 7);
            ScopedPromptResponder prompts;

            button.press(*dialog);
            // The press has already returned while the answer is held, so the window must still
            // show the request running.
            EXPECT_TRUE(dialog->Requesting());
            EXPECT_EQ(EnabledDeviceButtons(*dialog), 0);
            ASSERT_TRUE(Sim().waitForRequests(button.sent[0], 1, 5000));
            QCoreApplication::processEvents();
            EXPECT_TRUE(dialog->Requesting());
            EXPECT_EQ(EnabledDeviceButtons(*dialog), 0);
            EXPECT_EQ(prompts.asked().size(), button.promptsBefore);
            const std::vector<Bytes> sent = Sim().requests();
            // A connected device gets the button's request alone, with no check before it.
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_TRUE(StartsWith(sent[0], button.sent));
            if (button.name == std::string("Synchro") && !refused) {
                Child<QListWidget>(*dialog, "pageList")->setCurrentRow(2);
                EXPECT_TRUE(SavePicture(dialog.get(), "device_settings_writing"));
            }

            // Only now does the device answer, releasing the result.
            Sim().releaseHeld();
            ASSERT_TRUE(WaitUntil([&] { return !dialog->Requesting(); }));
            // Skips the confirmation prompt Delete all asks before its request.
            const QStringList results = prompts.askedTexts().mid(button.promptsBefore);
            if (button.success)
                EXPECT_EQ(results, QStringList({refused ? button.failure : button.success}));
            else
                EXPECT_TRUE(results.isEmpty());
            // Every device button is back enabled.
            EXPECT_EQ(EnabledDeviceButtons(*dialog), deviceButtons);
            if (!refused)
                button.done(*dialog, Sim().state());
            EXPECT_EQ(Label(*dialog, "connectionLabel"), "Device connected");
            dialog.reset();
            onDevice.reset();
            CloseLink();
        }
    }
}

// Closing while a button's request waits on the device closes at once: the
// result never shows, and what was queued behind it is never sent.
TEST_F(SetDeviceTest, ClosingDuringAButtonsRequestCancelsWhatWaits)
{
    const LongReadTimeout reads;
    // The library's own read start, used to queue a request behind whatever the window left.
    const auto startRead = Export<StartReadDeviceFunc>("StartReadDevice");
    for (const ButtonRequest& button : ButtonRequests()) {
        SCOPED_TRACE(button.name);
        auto dialog = OpenHoldingAnswers(button, false);
        ScopedPromptResponder prompts;
        button.press(*dialog);
        ASSERT_TRUE(Sim().waitForRequests(button.sent[0], 1, 5000));
        // A device change queues a check behind the request.
        emit dialog->SendDeviceChange();

        dialog->close();
        EXPECT_FALSE(dialog->isVisible());
        Sim().releaseHeld();
        // Whatever the library still had of the window's would come before this.
        const int done = requestsDone;
        // READ_DONE of this READ_CONNECTION comes only after the requests queued before it are
        // done.
        ASSERT_EQ(startRead(&CountDone, READ_CONNECTION), 1);
        ASSERT_TRUE(WaitUntil([&] { return requestsDone > done; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(prompts.asked().size(), button.promptsBefore) << "a result after the close";
        // The request, then the heartbeat of the last check only.
        std::vector<std::uint8_t> codes;
        for (const Bytes& request : Sim().requests())
            codes.push_back(request[0]);
        // The 0x87 is the test's own READ_CONNECTION; the change's check was dropped.
        EXPECT_EQ(codes, std::vector<std::uint8_t>({button.sent[0], 0x87}));
        dialog.reset();
        onDevice.reset();
        CloseLink();
    }
}

// A calibration ends by closing the link: after one, cancelled or run to its
// end, each button's request checks the connection first and reaches the
// device, and the window shows what it brought. The version, which the
// window reads when it opens, likewise.
TEST_F(SetDeviceTest, AfterACalibrationEveryButtonReachesTheDevice)
{
    const LongReadTimeout reads;
    const FixedNow now;
    std::vector<ButtonRequest> requests = ButtonRequests();
    // firmware[4] set to 5 turns the shown "1.4.0" into "1.5.0", proving the version was read
    // after the calibration.
    requests.push_back({"Version", [](SimDeviceState& s) { s.firmware[4] = 5; },
                        [](SetDeviceDlg& d) { d.GetAboutDevice(); }, {0x82}, 0, {}, nullptr, nullptr,
                        [](const SetDeviceDlg& d, const SimDeviceState&) {
                            EXPECT_EQ(Label(d, "versionLabel"), "Device version: 1.1.0 1.5.0");
                        }});
    const struct {
        const char* name;
        std::vector<int> states;
        bool cancelled;
    } calibrations[] = {{"cancelled", {1}, true}, {"to its end", {2, 3, 6}, false}};
    for (const auto& calibration : calibrations) {
        for (const ButtonRequest& button : requests) {
            SCOPED_TRACE(std::string(button.name) + " after a calibration " + calibration.name);
            PlugOnDevice(kSimOnDeviceMx35r);
            Sim().configure([&](SimDeviceState& s) {
                s.counts[0] = 3;
                s.calibrationStates = calibration.states;
                s.runsHoldTheDevice = calibration.cancelled;
            });
            auto dialog = Open();
            Press(*dialog, "Start");
            if (calibration.cancelled) {
                // Cancels only once the first poll has gone out, so the run has begun.
                ASSERT_TRUE(WaitUntil([&] { return Sim().requestCount(0x8A) == 1; }));
                Click(*dialog, "cancelCalibrationButton");
            }
            ASSERT_TRUE(WaitUntil([&] { return !dialog->Calibrating() && !dialog->Requesting(); }));
            EXPECT_EQ(Label(*dialog, "calibrationLabel"),
                      calibration.cancelled ? "Scaler cancel" : "Calibration success");
            if (button.holds)
                Sim().configure(button.holds);
            // Only requests after the calibration are checked.
            Sim().clearRequests();

            ScopedPromptResponder prompts;
            button.press(*dialog);
            ASSERT_TRUE(WaitUntil([&] { return !dialog->Requesting(); }));
            const std::vector<Bytes> sent = Sim().requests();
            // any_of, since a connection check may come first in the list.
            EXPECT_TRUE(std::any_of(sent.begin(), sent.end(),
                                    [&](const Bytes& request) { return StartsWith(request, button.sent); }));
            const QStringList results = prompts.askedTexts().mid(button.promptsBefore);
            EXPECT_EQ(results, button.success ? QStringList({button.success}) : QStringList());
            button.done(*dialog, Sim().state());
            EXPECT_EQ(Label(*dialog, "connectionLabel"), "Device connected");
            dialog.reset();
            onDevice.reset();
            CloseLink();
        }
    }
}

// The chosen capacity reaches the device: "2" in the combo gives 2 litres.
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
    // No device needed: the codes are posted straight to the window.
    auto dialog = Open();
    // The steps share one dialog in order; code 2 ends a run and the next code 1 starts one again.
    const struct {
        int code;
        const char* text;
        bool running;
    } steps[] = {{1, "Push calibration barrel first,then pull.", true},
                 {40, "Push pull barrel", true},
                 {32, "Again push pull barrel", true},
                 {31, "Again push pull barrel", true},
                 {33, "Again calibration", true},
                 {2, "Device open error", false},
                 {1, "Push calibration barrel first,then pull.", true},
                 {35, "Calibration failed", false},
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
    // The window stops the run itself within twice VolumeWarningMs.
    ASSERT_TRUE(WaitUntil([&] { return !dialog->Calibrating(); }, 2 * SetDeviceDlg::VolumeWarningMs));
    // Gives later events time to overwrite the warning, which must stay.
    QTest::qWait(100);
    EXPECT_EQ(Label(*dialog, "calibrationLabel"), "Check barrel volume");
    // The dialog's stop and the one that closes every calibration run.
    EXPECT_EQ(CalibrationStops(), 2);

    // A later calibration cancelled by the user says so.
    Sim().configure([](SimDeviceState& s) { s.calibrationStates = {1}; });
    Press(*dialog, "Start");
    // The label leaves the warning once the new run reports, so the cancel hits a running
    // calibration.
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
    // Counts the device changes the window emits.
    QSignalSpy changes(dialog.get(), &SetDeviceDlg::SendDeviceChange);
    Press(*dialog, "Start");
    ASSERT_TRUE(WaitUntil([&] { return Label(*dialog, "calibrationLabel") == "Push calibration barrel first,then pull."; }));

    // Plugging another device makes the window emit a change.
    auto foreign = PlugForeignDevice();
    ASSERT_TRUE(changes.wait(3000));
    // Time for any check the change started to reach the device.
    QTest::qWait(200);
    // Not interrupted: a check of the connection would have ended it with code 0.
    EXPECT_TRUE(dialog->Calibrating());
    EXPECT_EQ(Label(*dialog, "calibrationLabel"), "Push calibration barrel first,then pull.");
    // The device buttons stay disabled for the whole run.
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
    // Unplugging ends the run with code 0 and a later check turns the connection label red.
    Sim().unplug();
    ASSERT_TRUE(WaitUntil([&] { return !dialog->Calibrating(); }));
    EXPECT_EQ(Label(*dialog, "calibrationLabel"), "Communication line error 0");
    ASSERT_TRUE(WaitUntil([&] { return Label(*dialog, "connectionLabel") == "Check the communication line"; }));
}

TEST_F(SetDeviceTest, ClosingDuringACalibrationStopsItFirst)
{
    auto dialog = OpenHeldCalibration();
    // Closes only once the run's first poll has gone out.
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
    // A shorter read timeout for the stop tests.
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
        // Every 0x8A gets an 0xFA packet of {0, 1}, so the device keeps going after the stop.
        GoesOnPastItsStop(Sim(), 0x8A, [](int) { return MakePacket(0xFA, {0, 1}); });
        auto dialog = Open();
        Press(*dialog, "Start");
        ASSERT_TRUE(WaitUntil([&] { return dialog->Calibrating() && Sim().requestCount(0x8A) == 1; }));

        ScopedPromptResponder prompts;
        // Measures how long the GUI thread goes without handling events while the stop runs.
        const GuiThreadPauses pauses;
        c.stop(*dialog);
        // Each way of stopping says so on its own label while the calibration still runs.
        EXPECT_TRUE(WaitUntil([&] { return Label(*dialog, c.stopping) == "Stopping the device..."; }));
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(ButtonWithText(*dialog, "Recapture")->isEnabled());
        ASSERT_TRUE(WaitUntil([&] { return c.ended(*dialog); }));
        EXPECT_LT(pauses.LongestMs(), kLongestGuiPauseMs);
        // Checked after the end.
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
    // A code other than the end code leaves the window open.
    Post(*dialog, 1);
    EXPECT_TRUE(dialog->isVisible());
    // CalibrationStopped finishes the close.
    Post(*dialog, CalibrationStopped);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(SetDeviceTest, ATimeoutStopsTheCalibrationTheDeviceStillRuns)
{
    auto dialog = OpenHeldCalibration();
    ASSERT_TRUE(WaitUntil([&] { return dialog->Calibrating() && Sim().requestCount(0x8A) == 1; }));
    ASSERT_EQ(CalibrationStops(), 0);
    // Code 38 is the timeout; it ends the run in the window at once.
    Post(*dialog, 38);
    EXPECT_FALSE(dialog->Calibrating());
    // The dialog's stop and the one that closes every calibration run; the
    // second reaches the device from the run's own thread.
    EXPECT_TRUE(WaitUntil([&] { return CalibrationStops() >= 2; }));
    EXPECT_EQ(CalibrationStops(), 2);
}

TEST_F(SetDeviceTest, RawStreamModelCalibrates)
{
    // A raw stream device, configured through rawStream rather than Sim().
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
    const FixedNow now;
    PlugOnDevice(kSimOnDeviceMx35r);
    // A silent device keeps the first check under way while each language is laid out.
    AnswerAs(Sim(), SimAnswering::Nothing);
    for (const QString& language : laptop::Languages()) {
        const laptop::ScopedLanguage scoped(language);
        SCOPED_TRACE(language.toStdString());
        Sim().clearRequests();
        auto dialog = std::make_unique<SetDeviceDlg>();
        dialog->show();
        // The dialog is checked while its 0x87 is still unanswered.
        ASSERT_TRUE(WaitUntil([&] { return Sim().requestCount(0x87) == 1; }));
        EXPECT_TRUE(dialog->Requesting());
        EXPECT_TRUE(laptop::FitsWorkArea(*dialog));
        // The patient's page, and the clock's with the computer's time.
        for (int page : {0, 2}) {
            Child<QListWidget>(*dialog, "pageList")->setCurrentRow(page);
            laptop::Settle();
            EXPECT_TRUE(laptop::ShowsWhole(*dialog)) << page;
            EXPECT_TRUE(SavePicture(dialog.get(),
                                    QString("laptop-device-settings-checking-%1-%2").arg(page).arg(language)));
        }
        // Closed for each language; the device stays plugged.
        dialog->close();
    }
}

TEST_F(SetDeviceTest, OnALaptopScreenEveryPageShowsWhole)
{
    PlugOnDevice(kSimOnDeviceMx35r);
    // One device serves every language's window.
    for (const QString& language : laptop::Languages()) {
        const laptop::ScopedLanguage scoped(language);
        SCOPED_TRACE(language.toStdString());
        auto dialog = Open();
        EXPECT_TRUE(laptop::FitsWorkArea(*dialog));
        // The longest calibration message.
        Post(*dialog, 1);
        // All three pages of the list.
        for (int page = 0; page < 3; ++page) {
            Child<QListWidget>(*dialog, "pageList")->setCurrentRow(page);
            laptop::Settle();
            EXPECT_TRUE(laptop::ShowsWhole(*dialog)) << page;
            EXPECT_TRUE(SavePicture(dialog.get(), QString("laptop-device-settings-%1-%2").arg(page).arg(language)));
        }
    }
}

} // namespace
