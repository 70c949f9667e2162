// The download of stored tests, the download dialog and the assignment of
// downloaded tests, on the simulated spirometers.
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <cstring>
#include <optional>

#include "DeepDataFolder.h"
#include "DeviceFixture.h"
#include "tests/support/HeldDiskSteps.h"
#include "tests/support/SyncedOnlyDisk.h"
#include "tests/support/LaptopScreen.h"
#include "app/AppPaths.h"
#include "app/CaseInfo.h"
#include "app/CurveFile.h"
#include "app/DataFileWriter.h"
#include "app/DialogRunner.h"
#include "app/IniFile.h"
#include "app/PatientDatabase.h"
#include "app/RankingFile.h"
#include "app/ResultFileReader.h"
#include "app/UserPrompts.h"
#include "curves/Draw.h"
#include "curves/DrawWidget.h"
#include "device/GetDataDlg.h"
#include "device/GetDataProgressDlg.h"
#include "device/SelectPatientDlg.h"
#include "device/DeviceStatus.h"
#include "device/MoveJournal.h"
#include "device/StagedTestWriter.h"
#include "device/StagingFolder.h"
#include "device/TestFileMove.h"
#include "patients/CaseManagerWidget.h"
#include "patients/ManageWidget.h"
#include "review/ParamList.h"
#include "review/ResultManage.h"
#include "review/ResultManager.h"
#include "tests/review/TableProbe.h"
#include "tests/support/CraftedIds.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ReadOnlyFolder.h"

using namespace spirosim;

Q_DECLARE_METATYPE(QList<MY_PATINFO>)

namespace {

const QString PatientId = QStringLiteral("000000031");

SimRecord Record(int number, int kind, int minute, int medication = 0)
{
    SimRecord record;
    record.kind = kind;
    record.recordNumber = number;
    record.minute = minute;
    record.medication = medication;
    record.sex = 0;
    record.age = 52;
    record.height = 171;
    record.weight = 77;
    for (int i = 0; i < kSimOnDeviceMx35r.valueCount[kind]; ++i)
        record.values.push_back(300 + 17 * i);
    for (int i = 1; i <= 200; ++i) {
        const double t = 0.002 * i;
        record.curve.push_back({20 * i, int(8000 * std::exp(-t / 0.5)), int(4000 * (1 - std::exp(-t / 0.5)))});
    }
    return record;
}

// Three forced tests of device patient 4 (one after medication), its slow
// test, and a forced test of device patient 9.
std::vector<SimRecord> StoredTests()
{
    return {Record(4, 1, 10), Record(4, 1, 11), Record(4, 1, 12, 1), Record(4, 2, 13), Record(9, 1, 20)};
}

// Every kind of device patient 4: forced tests before and after medication,
// a slow test, an MVV and an MV test; and a forced test of device patient 9.
std::vector<SimRecord> EveryKind()
{
    return {Record(4, 1, 10),    Record(4, 1, 11, 1), Record(4, 2, 12),
            Record(4, 3, 13),    Record(4, 4, 14),    Record(9, 1, 20)};
}

// Twelve tests: the five above and seven more of device patient 9.
std::vector<SimRecord> ManyTests()
{
    std::vector<SimRecord> records = StoredTests();
    for (int minute = 21; minute < 28; ++minute)
        records.push_back(Record(9, 1, minute));
    return records;
}

// The test files below the folder.
QStringList RelativeFiles(const QString& root)
{
    QStringList files;
    ListFilesRecursive(root, {"*.dt", "*.xml"}, files);
    for (QString& file : files)
        file = QDir(root).relativeFilePath(file);
    files.sort();
    return files;
}

// The status of a download whose received tests cannot be written: the
// count, then the staging folder, whole, or elided in its middle when it is
// longer than a line of the status.
::testing::AssertionResult SaysCannotWrite(const QString& status, int received, int total)
{
    const QString start = QString("Received %1 of %2 tests; cannot write to\n").arg(received).arg(total);
    const QString folder = QDir::toNativeSeparators(StagingRootPath());
    const QString named = status.mid(start.size());
    const int elided = named.indexOf(QChar(0x2026));
    const bool namesFolder = named == folder
        || (elided > 0 && folder.startsWith(named.left(elided)) && folder.endsWith(named.mid(elided + 1))
            && named.endsWith(QStringLiteral("devicedata")));
    if (status.startsWith(start) && namesFolder)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Printable(status);
}

class DownloadTest : public DeviceDialogTest {
protected:
    void SetUp() override
    {
        DeviceDialogTest::SetUp();
        qRegisterMetaType<QList<MY_PATINFO>>();
        QDir(CaseRootPath()).removeRecursively();
    }

    void TearDown() override
    {
        DeviceDialogTest::TearDown();
        // What a window left to be written is on disk before the next test
        // empties the folder, as at the program's end.
        FinishProgramStagedWrites();
    }

    SimOnDeviceSpirometer& Store(const std::vector<SimRecord>& records,
                                 const SimOnDeviceModel& model = kSimOnDeviceMx35r)
    {
        SimOnDeviceSpirometer& device = PlugOnDevice(model);
        device.store(WithModelValues(records, model), SimOnDeviceSpirometer::Numbering::AsGiven);
        return device;
    }

    static int Received(const GetDataProgressDlg& dialog) { return dialog.findChild<QProgressBar*>()->value(); }

    // The channels of the device's last two record requests.
    std::vector<int> LastRecordChannels() const
    {
        std::vector<int> channels;
        for (const Bytes& request : onDevice->device().requests(0x91))
            channels.push_back(request[1]);
        return channels.size() < 2 ? channels : std::vector<int>(channels.end() - 2, channels.end());
    }

    static QString Status(const GetDataProgressDlg& dialog) { return Child<QLabel>(dialog, "statusLabel")->text(); }

    // The staging folder of device patient 3's test t, half moved to patient
    // 31 by a move cut short: its curve lies at the patient (HalfMovedPatient),
    // its result in the staging folder (returned), the journal there.
    static QString StageHalfMovedTest()
    {
        const QString staged = StagingVisitPath("3", "2024-03-01") + "/fvc/pre";
        const QString patient = HalfMovedPatient();
        EXPECT_TRUE(QDir().mkpath(staged));
        EXPECT_TRUE(QDir().mkpath(patient));
        for (const char* name : {"/t.dt", "/t.xml"}) {
            QFile file(staged + name);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(name);
        }
        EXPECT_TRUE(WriteMoveJournal(PlanTestMove({staged + "/t.dt", staged + "/t.xml"}, patient)));
        EXPECT_TRUE(QFile::rename(staged + "/t.dt", patient + "/t.dt"));
        return staged;
    }
    static QString HalfMovedPatient() { return VisitFolderPath("000000031", "2024-03-01") + "/fvc/pre"; }

    // The device heard the end of the upload.
    bool UploadEnded() const
    {
        const std::vector<int> channels = LastRecordChannels();
        return std::find(channels.begin(), channels.end(), 126) != channels.end();
    }

    // Shows a progress dialog; lists records the patient lists it hands over.
    std::unique_ptr<GetDataProgressDlg> Download()
    {
        auto dialog = std::make_unique<GetDataProgressDlg>();
        lists = std::make_unique<QSignalSpy>(dialog.get(), &GetDataProgressDlg::SendAllPatient);
        dialog->show();
        return dialog;
    }

    // Once the dialog has a test, the device answers no further record, and
    // takes the end or abort of the download for the start of a stream
    // without end. Returns once the tests that came are written; false when
    // no test came.
    bool GoesOnPastTheStop(GetDataProgressDlg& dialog)
    {
        if (!WaitUntil([&] { return dialog.findChild<QProgressBar*>()->value() >= 1; }))
            return false;
        SimSpirometer& device = onDevice->device();
        device.setHandler(0x92, [](SimSpirometer&, const Bytes&) {});
        device.setHandler(0x91, [](SimSpirometer& d, const Bytes& request) {
            if (request[1] >= 125)
                d.beginRun([](const Bytes&) { return true; }, [](int) { return MakePacket(0xF7, {}); });
        });
        // The library asks for a record it will not get only once it
        // delivered every record before.
        const int asked = device.requestCount(0x91);
        if (!WaitUntil([&] { return device.requestCount(0x91) > asked; }, 30000))
            return false;
        QCoreApplication::sendPostedEvents(&dialog, RecordEventType);
        return WaitUntil([] { return !ProgramStagedTestWriter().Pending(); }, 30000);
    }

    static QList<MY_PATINFO> LastList(const QSignalSpy& lists)
    {
        return lists.isEmpty() ? QList<MY_PATINFO>() : lists.last().at(0).value<QList<MY_PATINFO>>();
    }

    static QStringList Numbers(const QList<MY_PATINFO>& list)
    {
        QStringList numbers;
        for (const MY_PATINFO& header : list)
            numbers << header.recordNoText;
        return numbers;
    }

    // The record numbers of every list handed over, in order.
    QList<QStringList> EveryList() const
    {
        QList<QStringList> numbers;
        for (const QList<QVariant>& list : *lists)
            numbers << Numbers(list.at(0).value<QList<MY_PATINFO>>());
        return numbers;
    }

    std::unique_ptr<QSignalSpy> lists;  // of the last dialog Download() showed
};

TEST_F(DownloadTest, EveryTestArrivesInTheStagingFolderAndTheListWhateverItsNumber)
{
    Store(StoredTests());
    auto dialog = Download();
    ASSERT_TRUE(WaitUntil([&] { return lists->count() == 1; }));
    EXPECT_EQ(Child<QLabel>(*dialog, "countLabel")->text(), "Total:5");
    EXPECT_EQ(dialog->findChild<QProgressBar*>()->value(), 5);
    EXPECT_TRUE(SavePicture(dialog.get(), "download_progress_finished"));
    EXPECT_EQ(Numbers(LastList(*lists)), QStringList({"4", "4", "4", "4", "9"}));
    EXPECT_EQ(RelativeFiles(StagingRootPath()),
              QStringList({"4/2024-03-05/fvc/after/20240305091207.dt", "4/2024-03-05/fvc/after/20240305091207.xml",
                           "4/2024-03-05/fvc/pre/20240305091007.dt", "4/2024-03-05/fvc/pre/20240305091007.xml",
                           "4/2024-03-05/fvc/pre/20240305091107.dt", "4/2024-03-05/fvc/pre/20240305091107.xml",
                           "4/2024-03-05/vc/pre/20240305091307.dt", "4/2024-03-05/vc/pre/20240305091307.xml",
                           "9/2024-03-05/fvc/pre/20240305092007.dt", "9/2024-03-05/fvc/pre/20240305092007.xml"}));
    // The model's curve steps were added up before they were written.
    CURVE_FILE curve;
    ASSERT_TRUE(ReadCurveFile(StagingRootPath() + "/9/2024-03-05/fvc/pre/20240305092007.dt", curve));
    ASSERT_EQ(curve.samples.size(), 200);
    EXPECT_NEAR(curve.samples.last().time, 0.4, 1e-4);
    EXPECT_NEAR(curve.samples.last().volume, 4.0 * (1 - std::exp(-0.4 / 0.5)), 0.01);
    EXPECT_TRUE(WaitUntil([&] { return !dialog->isVisible(); }));
}

// The tests a download handed over, and the staging folders it made, are
// there after a power loss that keeps only what was synced.
TEST_F(DownloadTest, TestsHandedOverOutlastAPowerLoss)
{
    Store(StoredTests());
    ASSERT_FALSE(QFileInfo::exists(CaseRootPath()));
    SyncedOnlyDisk disk;
    auto dialog = Download();
    ASSERT_TRUE(WaitUntil([&] { return lists->count() == 1; }));
    const QMap<QString, QByteArray> handedOver = Contents(CaseRootPath());
    disk.LosePower();
    EXPECT_EQ(Differences(handedOver, Contents(CaseRootPath())), QStringList());
    EXPECT_EQ(RelativeFiles(StagingRootPath()).size(), 10);
}

TEST_F(DownloadTest, ADeviceChangeAfterTheDownloadFinishedKeepsItsTests)
{
    Store(StoredTests());
    auto dialog = Download();
    ASSERT_TRUE(WaitUntil([&] { return lists->count() == 1; }));
    const QStringList staged = RelativeFiles(StagingRootPath());
    ASSERT_EQ(staged.size(), 10);
    emit dialog->SendDeviceChange();
    QCoreApplication::processEvents();
    EXPECT_EQ(RelativeFiles(StagingRootPath()), staged);
    EXPECT_EQ(Child<QLabel>(*dialog, "countLabel")->text(), "Total:5");
    EXPECT_TRUE(WaitUntil([&] { return !dialog->isVisible(); }));
    EXPECT_EQ(lists->count(), 1);
}

TEST_F(DownloadTest, AnUploadThatEndsEarlyHandsOverWhatCame)
{
    Store(StoredTests()).sendForeignCurve(9, 100);
    auto dialog = Download();
    ASSERT_TRUE(WaitUntil([&] { return lists->count() == 1; }));
    EXPECT_EQ(Numbers(LastList(*lists)), QStringList({"4", "4", "4", "4"}));
    EXPECT_EQ(Status(*dialog), "Received 4 of 5 tests");
    EXPECT_TRUE(IsRed(*Child<QLabel>(*dialog, "statusLabel")));
    EXPECT_EQ(ButtonWithText(*dialog, "Restart")->text(), "Restart");
    EXPECT_TRUE(SavePicture(dialog.get(), "download_progress_short"));
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(DownloadTest, AnEmptyDeviceSaysSo)
{
    Store({});
    auto dialog = Download();
    ASSERT_TRUE(WaitUntil([&] { return Status(*dialog) == "No test data in device"; }));
    ASSERT_EQ(lists->count(), 1);
    EXPECT_TRUE(LastList(*lists).isEmpty());
}

// The raw-stream model stores no tests: its download ends as an empty device's.
TEST_F(DownloadTest, AModelThatStoresNoTestsSaysItHasNone)
{
    PlugMxkn();
    auto dialog = Download();
    ASSERT_TRUE(WaitUntil([&] { return Status(*dialog) == "No test data in device"; }));
    EXPECT_FALSE(IsRed(*Child<QLabel>(*dialog, "statusLabel")));
    ASSERT_EQ(lists->count(), 1);
    EXPECT_TRUE(LastList(*lists).isEmpty());
}

// A test staged by an earlier download, which nothing but a started download removes.
QString StageEarlierTest()
{
    const QString folder = StagingVisitPath("7", "2024-03-01") + "/fvc/pre";
    QDir().mkpath(folder);
    QFile file(folder + "/t.dt");
    file.open(QIODevice::WriteOnly);
    file.write("earlier");
    return file.fileName();
}

// Opening on a device that does not answer the download's heartbeat: the
// window shows what it showed before the check, nothing is removed, and it
// closes at once; the device is sent nothing but the heartbeat.
TEST_F(DownloadTest, OpeningNeverWaitsOnTheDevice)
{
    const LongReadTimeout reads;
    SimSpirometer& device = Store(StoredTests()).device();
    AnswerAs(device, SimAnswering::Nothing);
    const QString staged = StageEarlierTest();
    auto dialog = Download();
    ASSERT_TRUE(WaitUntil([&] { return device.requestCount(0x87) == 1; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(Status(*dialog).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(staged));
    dialog->close();
    EXPECT_TRUE(WaitUntil([&] { return !dialog->isVisible(); }));
    EXPECT_TRUE(QFileInfo::exists(staged));
    EXPECT_EQ(lists->count(), 0);
    EXPECT_EQ(device.requests().size(), 1u);
}

// The device patient of a test that comes late.
const QString LateTestNumber = QStringLiteral("/77/");

// A forced test of device patient 77, posted as the library posts a downloaded test.
void PostLateTest()
{
    DEVICE_PATIENT patient{};
    std::strcpy(patient.testTime, "2024-03-05 09:30:00");
    patient.recordNumber = 77;
    patient.age = 40;
    patient.height = 170;
    patient.weight = 70;
    DEVICE_TEST test{};
    test.kind = DEVICE_KIND_FVC;
    CURVE_POINT points[2] = {{0, 0, 1}, {0.1f, 0.2f, 2}};
    PostDownloadedTest(&patient, &test, 2, points, 1);
    QCoreApplication::sendPostedEvents(nullptr, RecordEventType);
}

// A start whose heartbeat fails (a device that answers nothing, or an answer
// lost, as when another program takes it) is a failed start: the red status
// of a failed connection, nothing running, the staged tests kept, and
// Restart starting the download again.
TEST_F(DownloadTest, AStartWhoseHeartbeatFailsIsAFailedStart)
{
    const struct {
        const char* name;
        std::function<void(SimSpirometer&)> fail;
    } cases[] = {
        {"answers nothing", [](SimSpirometer& device) { AnswerAs(device, SimAnswering::Nothing); }},
        {"heartbeat answer lost", [](SimSpirometer& device) { device.dropNextAnswers(1); }},
    };
    const SilentDeviceReads reads;
    const auto requestStop = Export<RequestStopUpLoadDataFunc>("RequestStopUpLoadData");
    std::atomic<int> lateWrites{0};
    SetBeforeReplaceHook([&](const QString& path) { lateWrites += path.contains(LateTestNumber); });
    struct Unhook {
        ~Unhook() { SetBeforeReplaceHook({}); }
    } unhook;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lateWrites = 0;
        SimSpirometer& device = Store(StoredTests()).device();
        c.fail(device);
        const QString staged = StageEarlierTest();
        auto dialog = Download();
        ASSERT_TRUE(WaitUntil([&] { return !Status(*dialog).isEmpty(); }));
        EXPECT_EQ(Status(*dialog), "Check the communication line");
        EXPECT_TRUE(IsRed(*Child<QLabel>(*dialog, "statusLabel")));
        QPushButton* restart = ButtonWithText(*dialog, "Restart");
        ASSERT_NE(restart, nullptr);
        EXPECT_TRUE(restart->isEnabled());
        EXPECT_EQ(requestStop(), 0) << "nothing is running";
        EXPECT_TRUE(QFileInfo::exists(staged));
        EXPECT_EQ(lists->count(), 0);
        EXPECT_EQ(device.requests().size(), 1u);
        EXPECT_TRUE(SavePicture(dialog.get(), "download_progress_refused"));

        // What comes while nothing runs is not taken: a late start changes
        // nothing, a late test is not written.
        HandleStatus(PostTarget::UploadDialog, FLOWGATE_STARTED);
        EXPECT_EQ(Status(*dialog), "Check the communication line");
        EXPECT_TRUE(QFileInfo::exists(staged));
        PostLateTest();

        // Refused again: still nothing received, nothing handed over.
        c.fail(device);
        restart->click();
        ASSERT_TRUE(WaitUntil([&] { return device.requests().size() == 2 && restart->text() == "Restart"; }));
        EXPECT_EQ(Status(*dialog), "Check the communication line");
        EXPECT_EQ(lists->count(), 0);

        AnswerAs(device, SimAnswering::AtOnce);
        restart->click();
        ASSERT_TRUE(WaitUntil([&] { return lists->count() == 1; }));
        EXPECT_EQ(LastList(*lists).size(), 5);
        EXPECT_FALSE(QFileInfo::exists(staged));
        EXPECT_EQ(lateWrites, 0);
        dialog->close();
        dialog.reset();
        CloseLink();
    }
}

// Every last code of a download under way ends in a stated state, also
// before the device said how many tests it holds.
TEST_F(DownloadTest, EveryEndOfADownloadIsStated)
{
    const LongReadTimeout reads;
    const struct {
        int code;
        const char* status;
    } cases[] = {
        {UPLOAD_ENDED, "The number of tests in the device could not be read"},
        {5, "The number of tests in the device could not be read"},
        {FLOWGATE_BUSY, "Check the communication line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The download waits for an answer on its way to the count, which
        // the device never sends.
        SimSpirometer& device = Store(StoredTests()).device();
        AnswerAs(device, SimAnswering::HeartbeatsOnly);
        auto dialog = Download();
        ASSERT_TRUE(WaitUntil([&] { return device.requests().size() == 2; }));
        // Under way, its staging folder emptied.
        ASSERT_TRUE(WaitUntil(
            [&] { return Status(*dialog) == "Device connected" && !ProgramStagedTestWriter().Pending(); }));
        HandleStatus(PostTarget::UploadDialog, c.code);
        EXPECT_EQ(Status(*dialog), c.status);
        EXPECT_TRUE(IsRed(*Child<QLabel>(*dialog, "statusLabel")));
        QPushButton* restart = ButtonWithText(*dialog, "Restart");
        ASSERT_NE(restart, nullptr);
        EXPECT_TRUE(restart->isEnabled());
        if (c.code == UPLOAD_ENDED) {
            EXPECT_TRUE(SavePicture(dialog.get(), "download_progress_no_count"));
        }
        dialog->close();
        ASSERT_TRUE(WaitUntil([&] { return !dialog->isVisible(); }));
        dialog.reset();
        CloseLink();
    }
}

// A count that goes unanswered or comes back garbled is a failed download in
// red, never an empty device.
TEST_F(DownloadTest, ACountThatCannotBeReadIsAFailedDownloadNotAnEmptyDevice)
{
    for (const SimCountFault& c : UnreadableCounts()) {
        SCOPED_TRACE(c.name);
        c.apply(Store(StoredTests()).device());
        auto dialog = Download();
        ASSERT_TRUE(WaitUntil([&] { return lists->count() == 1; }));
        EXPECT_EQ(Status(*dialog), "The number of tests in the device could not be read");
        EXPECT_TRUE(IsRed(*Child<QLabel>(*dialog, "statusLabel")));
        EXPECT_NE(ButtonWithText(*dialog, "Restart"), nullptr);
        EXPECT_TRUE(LastList(*lists).isEmpty());
        EXPECT_EQ(onDevice->device().requestCount(0x91), 0);
        if (std::string(c.name) == "unanswered") {
            EXPECT_TRUE(SavePicture(dialog.get(), "download_progress_count_unread"));
        }
        dialog.reset();
        CloseLink();
    }
}

// A first record that fails ends the download as a failed read, and the
// device hears the end of the upload.
TEST_F(DownloadTest, AFailedFirstRecordEndsTheDownloadOnTheDevice)
{
    Store(StoredTests(), kSimOnDeviceMx35t).device().answerRequestWith(0x91, 1, MakePacket(0xEE, {0, 1}));
    auto dialog = Download();
    ASSERT_TRUE(WaitUntil([&] { return lists->count() == 1; }));
    EXPECT_EQ(Status(*dialog), "Received 0 of 5 tests");
    EXPECT_TRUE(IsRed(*Child<QLabel>(*dialog, "statusLabel")));
    EXPECT_TRUE(LastList(*lists).isEmpty());
    EXPECT_EQ(LastRecordChannels(), std::vector<int>({0, 126}));
}

// The download ends normally one test short: the red count of what came, and
// those tests are handed over.
TEST_F(DownloadTest, ADownloadThatEndsOneTestShortSaysSoAndHandsOverWhatCame)
{
    // The device's silence does not end the upload while the test runs.
    const LongReadTimeout reads;
    Store(StoredTests()).answerRecordsUpTo(5);
    // It counts six tests and sends its five.
    onDevice->device().configure([](SimDeviceState& state) { ++state.counts[0]; });
    auto dialog = Download();
    ASSERT_TRUE(WaitUntil([&] { return Received(*dialog) == 5; }));
    // The library's end of an upload that delivered fewer tests than it counted.
    PostStatus(PostTarget::UploadDialog, UPLOAD_ENDED, 0);
    QCoreApplication::sendPostedEvents(dialog.get(), StatusEventType);
    ASSERT_EQ(lists->count(), 1);
    EXPECT_EQ(Numbers(LastList(*lists)), QStringList({"4", "4", "4", "4", "9"}));
    EXPECT_EQ(Status(*dialog), "Received 5 of 6 tests");
    EXPECT_TRUE(IsRed(*Child<QLabel>(*dialog, "statusLabel")));
    EXPECT_NE(ButtonWithText(*dialog, "Restart"), nullptr);
    EXPECT_TRUE(dialog->isVisible());
}

// Started again (a device arrived or left) while the device no longer answers:
// the download that ended hands over the tests that came, though the library
// reported no failure.
TEST_F(DownloadTest, ADeviceGoneWhenTheDownloadStartsAgainHandsOverWhatCame)
{
    // The download waits for the third test far longer than the test runs.
    const ScopedReadTimeout reads(kStopTestReadTimeoutMs);
    Store(ManyTests()).answerRecordsUpTo(2);
    auto dialog = Download();
    ASSERT_TRUE(WaitUntil([&] { return Received(*dialog) == 2; }));
    // It takes no heartbeat: the connection check after the stop fails.
    onDevice->device().configure([](SimDeviceState& state) { state.answerHeartbeats = false; });
    emit dialog->SendDeviceChange();
    ASSERT_TRUE(WaitUntil([&] { return lists->count() == 1; }, 30000));
    EXPECT_EQ(Status(*dialog), "Check the communication line");
    EXPECT_TRUE(IsRed(*Child<QLabel>(*dialog, "statusLabel")));
    EXPECT_EQ(Numbers(LastList(*lists)), QStringList({"4", "4"}));
    EXPECT_EQ(RelativeFiles(StagingRootPath()).size(), 4);
}

// The download gives up while its tests are still being written (a slow
// disk), and one device change or two start it again: its end comes first,
// handing over what came, and the one new start, refused, says so.
TEST_F(DownloadTest, AnEndStillWaitingBehindItsTestsComesBeforeTheNextStart)
{
    const auto requestStop = Export<RequestStopUpLoadDataFunc>("RequestStopUpLoadData");
    for (int changes : {1, 2}) {
        SCOPED_TRACE(changes);
        SimSpirometer& device = Store(StoredTests()).device();
        onDevice->answerRecordsUpTo(2);
        DiskWrites disk(DiskWrites::Others::Held);
        auto dialog = Download();
        // The device answers nothing more: the download ends the upload on the device and gives up.
        ASSERT_TRUE(WaitUntil([&] { return disk.Holding() && device.requestCount(0x91) >= 3; }));
        device.configure([](SimDeviceState& state) { state.answerHeartbeats = false; });
        ASSERT_TRUE(WaitUntil([&] { return UploadEnded(); }, 30000));
        ASSERT_TRUE(WaitUntil([&] { return requestStop() == 0; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(lists->count(), 0);

        for (int i = 0; i < changes; ++i)
            emit dialog->SendDeviceChange();
        disk.LetGo();
        ASSERT_TRUE(WaitUntil([&] { return Status(*dialog) == "Check the communication line"; }, 30000))
            << Printable(Status(*dialog));
        EXPECT_TRUE(IsRed(*Child<QLabel>(*dialog, "statusLabel")));
        ASSERT_EQ(lists->count(), 1);
        EXPECT_EQ(Numbers(LastList(*lists)), QStringList({"4", "4"}));
        EXPECT_EQ(RelativeFiles(StagingRootPath()).size(), 4);
        dialog.reset();
        CloseLink();
    }
}

// A device change while the last tests are still being written: once they
// are, the download is finished and no other starts.
TEST_F(DownloadTest, AChangeWhileTheLastTestsAreWrittenStartsNothingOnceTheyAre)
{
    SimSpirometer& device = Store(StoredTests()).device();
    DiskWrites disk(DiskWrites::Others::Held);
    auto dialog = Download();
    ASSERT_TRUE(WaitUntil([&] { return disk.Holding() && UploadEnded(); }));
    QCoreApplication::processEvents();
    emit dialog->SendDeviceChange();
    disk.LetGo();
    ASSERT_TRUE(WaitUntil([&] { return !dialog->isVisible(); }, 30000));
    ASSERT_EQ(lists->count(), 1);
    EXPECT_EQ(LastList(*lists).size(), 5);
    EXPECT_EQ(RelativeFiles(StagingRootPath()).size(), 10);
    EXPECT_EQ(device.requestCount(0x87), 1) << "downloaded again";
}

// "Stop" while the tests that came are still being written (a slow disk):
// they are not received, and Restart downloads them again.
TEST_F(DownloadTest, TestsStillBeingWrittenWhenStopIsPressedAreNotReceived)
{
    SimSpirometer& device = Store(StoredTests()).device();
    DiskWrites disk(DiskWrites::Others::Held);
    auto dialog = Download();
    // Every test came and the device heard the end of the upload.
    ASSERT_TRUE(WaitUntil([&] { return disk.Holding() && UploadEnded(); }));
    QCoreApplication::processEvents();
    ButtonWithText(*dialog, "Stop")->click();
    disk.LetGo();
    QPushButton* restart = ButtonWithText(*dialog, "Restart");
    ASSERT_NE(restart, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return restart->isEnabled(); }));
    EXPECT_EQ(lists->count(), 0);
    restart->click();
    ASSERT_TRUE(WaitUntil([&] { return lists->count() == 1; }, 30000));
    EXPECT_GE(device.requestCount(0x87), 2) << "downloaded again";
    EXPECT_EQ(LastList(*lists).size(), 5);
}

// Closing the window right after the device sent its last test, while the
// tests are still being written (a slow disk): the window says that it saves
// them, with nothing written yet, and closes once they are written, handing
// every one to the list. A test that cannot be written keeps it open, saying
// what was received.
TEST_F(DownloadTest, ClosingWhileTheReceivedTestsAreWrittenKeepsThem)
{
    const struct {
        const char* name;
        QString readOnly; // a folder that cannot be written, or none
        QStringList listed;
    } cases[] = {
        {"every test written", QString(), {"4", "4", "4", "4", "9"}},
        {"a folder that cannot be written", StagingRecordPath("9"), {"4", "4", "4", "4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(CaseRootPath()).removeRecursively();
        Store(StoredTests());
        std::optional<ReadOnlyFolder> readOnly;
        if (!c.readOnly.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(c.readOnly));
            readOnly.emplace(c.readOnly);
            ASSERT_TRUE(readOnly->holds());
        }
        DiskWrites disk(DiskWrites::Others::Held);
        auto dialog = Download();
        ASSERT_TRUE(WaitUntil([&] { return disk.Holding() && UploadEnded(); }));
        dialog->close();
        EXPECT_TRUE(dialog->isVisible());
        ASSERT_TRUE(WaitUntil([&] { return Status(*dialog) == "Saving the received tests..."; }))
            << Printable(Status(*dialog));
        EXPECT_FALSE(dialog->findChild<QPushButton*>()->isEnabled());
        EXPECT_TRUE(RelativeFiles(StagingRootPath()).isEmpty()) << "the window waited for the disk";
        EXPECT_EQ(lists->count(), 0);
        if (c.readOnly.isEmpty()) {
            EXPECT_TRUE(SavePicture(dialog.get(), "download_progress_saving"));
        }

        disk.LetGo();
        ASSERT_TRUE(WaitUntil([&] { return lists->count() == 1; }, 30000));
        EXPECT_EQ(Numbers(LastList(*lists)), c.listed);
        EXPECT_EQ(RelativeFiles(StagingRootPath()).size(), 2 * c.listed.size());
        if (c.readOnly.isEmpty()) {
            EXPECT_TRUE(WaitUntil([&] { return !dialog->isVisible(); }));
        } else {
            QCoreApplication::processEvents();
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_TRUE(SaysCannotWrite(Status(*dialog), 4, 5));
            EXPECT_TRUE(IsRed(*Child<QLabel>(*dialog, "statusLabel")));
            QPushButton* restart = ButtonWithText(*dialog, "Restart");
            ASSERT_NE(restart, nullptr);
            EXPECT_TRUE(restart->isEnabled());
            // Closed again, it goes.
            dialog->close();
            EXPECT_TRUE(WaitUntil([&] { return !dialog->isVisible(); }));
            EXPECT_EQ(lists->count(), 1);
        }
        dialog.reset();
        CloseLink();
    }
}

// Every test the library delivered before the window closes is received,
// also those still queued for the window (its thread was busy elsewhere):
// they are written and listed as it closes.
TEST_F(DownloadTest, TestsDeliveredButNotYetTakenWhenTheWindowClosesAreKept)
{
    const LongReadTimeout reads;
    SimSpirometer& device = Store(StoredTests()).device();
    device.holdAnswers(0x91);
    auto dialog = Download();
    ASSERT_TRUE(WaitUntil([&] { return device.heldCount() == 1 && Status(*dialog) == "Device connected"; }));
    // From here the window takes nothing until it is closed.
    device.releaseHeld();
    ASSERT_TRUE(PollUntil([&] { return UploadEnded(); }));
    ASSERT_LT(Received(*dialog), 1) << "a test was taken";
    dialog->close();
    ASSERT_TRUE(WaitUntil([&] { return !dialog->isVisible(); }, 30000));
    EXPECT_EQ(EveryList(), QList<QStringList>({{"4", "4", "4", "4", "9"}}));
    EXPECT_EQ(RelativeFiles(StagingRootPath()).size(), 10);
}

// "Restart" after a download that ended early, then a close while the new
// download waits for its third test: the close lists the two that came.
TEST_F(DownloadTest, ACloseAfterARestartListsTheNewDownloadsTests)
{
    SimOnDeviceSpirometer& device = Store(StoredTests());
    device.sendForeignCurve(9, 100);
    auto dialog = Download();
    ASSERT_TRUE(WaitUntil([&] { return lists->count() == 1; }));
    ASSERT_EQ(Status(*dialog), "Received 4 of 5 tests");

    const LongReadTimeout reads;
    device.answerRecordsUpTo(2);
    ButtonWithText(*dialog, "Restart")->click();
    ASSERT_TRUE(WaitUntil([&] { return Received(*dialog) == 2; }));
    dialog->close();
    ASSERT_TRUE(WaitUntil([&] { return !dialog->isVisible(); }, 30000));
    EXPECT_EQ(EveryList(), QList<QStringList>({{"4", "4", "4", "4"}, {"4", "4"}}));
    EXPECT_EQ(RelativeFiles(StagingRootPath()).size(), 4);
}

// Holds back the downloaded tests and the end codes the download window is
// sent (as a GUI thread busy elsewhere leaves them queued); Release posts
// them again, in their order.
class HeldDownloadEvents : public QObject
{
public:
    explicit HeldDownloadEvents(QObject& window) : window(window) { window.installEventFilter(this); }

    // The download's last code is held.
    bool HoldsItsEnd() const { return heldEnd; }
    void Release()
    {
        window.removeEventFilter(this);
        for (const auto& make : held)
            QCoreApplication::postEvent(&window, make());
        held.clear();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == RecordEventType) {
            const auto* record = static_cast<const myEventGetData*>(event);
            held.push_back([test = record->test, sequence = record->sequence] {
                return new myEventGetData(RecordEventType, test, sequence);
            });
            return true;
        }
        if (event->type() != StatusEventType)
            return false;
        const auto* status = static_cast<const myEventInt*>(event);
        // The start and the count go through.
        if (status->code == FLOWGATE_STARTED || status->code == UPLOAD_COUNTS)
            return false;
        heldEnd = heldEnd || EndsUpload(status->code);
        held.push_back([code = status->code, value = status->value] {
            return new myEventInt(StatusEventType, code, value);
        });
        return true;
    }

private:
    QObject& window;
    std::vector<std::function<QEvent*()>> held;
    bool heldEnd = false;
};

// A download that ended one test short, its tests and its end still queued
// when a device change starts the next: they are taken first, so its tests
// are handed over and its end shown before the next download begins, which
// then runs, or, refused, says so.
TEST_F(DownloadTest, AnEndedDownloadsQueuedTestsAreHandedOverBeforeTheNextStart)
{
    const struct {
        const char* name;
        std::function<void(SimSpirometer&)> next; // the device for the next download
        QList<QStringList> listed;
        QString status;
    } cases[] = {
        {"answered",
         [](SimSpirometer& device) { device.configure([](SimDeviceState& state) { --state.counts[0]; }); },
         {{"4", "4", "4", "4", "9"}, {"4", "4", "4", "4", "9"}}, "Device connected"},
        {"refused",
         [](SimSpirometer& device) { device.configure([](SimDeviceState& state) { state.answerHeartbeats = false; }); },
         {{"4", "4", "4", "4", "9"}}, "Check the communication line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // It counts six tests and sends its five: the download fails on the sixth.
        SimSpirometer& device = Store(StoredTests()).device();
        device.configure([](SimDeviceState& state) { ++state.counts[0]; });
        auto dialog = Download();
        HeldDownloadEvents held(*dialog);
        ASSERT_TRUE(WaitUntil([&] { return held.HoldsItsEnd(); }, 30000));
        ASSERT_LT(Received(*dialog), 1) << "a test went through";
        // Its thread ended too (the library takes no start before).
        CloseLink();
        c.next(device);
        held.Release();
        emit dialog->SendDeviceChange();

        ASSERT_TRUE(WaitUntil([&] { return lists->count() == c.listed.size() && Status(*dialog) == c.status; }, 30000))
            << Printable(Status(*dialog));
        EXPECT_EQ(EveryList(), c.listed);
        EXPECT_EQ(device.requestCount(0x87), 2);
        dialog.reset();
        CloseLink();
    }
}

// "Stop", "Restart", then "Stop" again: the second stop stops the download as
// the first did, and starts none.
TEST_F(DownloadTest, StopAfterRestartStopsAgain)
{
    const LongReadTimeout reads;
    SimSpirometer& device = Store(StoredTests()).device();
    onDevice->answerRecordsUpTo(2);
    auto dialog = Download();
    auto* button = dialog->findChild<QPushButton*>();
    const auto firstRecords = [&] {
        int starts = 0;
        for (const Bytes& request : device.requests(0x91))
            starts += request[1] == 0;
        return starts;
    };
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(WaitUntil([&] { return firstRecords() == run && Received(*dialog) == 2; }, 30000));
        EXPECT_EQ(button->text(), "Stop");
        button->click();
        ASSERT_TRUE(WaitUntil([&] { return button->isEnabled() && button->text() == "Restart"; }, 30000))
            << Printable(button->text());
        EXPECT_EQ(LastRecordChannels(), std::vector<int>({126, 125}));
        if (run == 1) {
            // Its thread ended too (the library takes no start before).
            CloseLink();
            button->click();
        }
    }
    EXPECT_EQ(device.requestCount(0x87), 2) << "started again";
    EXPECT_EQ(lists->count(), 0);
}

// Tests that arrive together are written in their order: tests of one second
// take their numbered names in the order they came.
TEST_F(DownloadTest, TestsArrivingTogetherAreWrittenInTheirOrder)
{
    std::vector<SimRecord> records;
    for (int i = 0; i < 8; ++i) {
        records.push_back(Record(4, 1, 10));
        records.back().values[0] += i;
        records.back().height = 150 + i;
    }
    Store(records, kSimOnDeviceMx35t);
    auto dialog = Download();
    ASSERT_TRUE(WaitUntil([&] { return lists->count() == 1; }));
    ASSERT_EQ(LastList(*lists).size(), 8);
    const QString folder = StagingRootPath() + "/4/2024-03-05/fvc/pre/";
    for (int i = 0; i < 8; ++i) {
        const QString stem = "20240305091007" + (i == 0 ? QString() : QString("_%1").arg(i + 1));
        XML_INFO result;
        ASSERT_TRUE(ReadResultXmlFile(folder + stem + ".xml", result)) << Printable(stem);
        EXPECT_EQ(result.height, 150 + i) << Printable(stem);
        EXPECT_EQ(LastList(*lists)[i].height, 150 + i);
    }
}

// The device is unplugged after its second test, while the download waits for the third.
TEST_F(DownloadTest, UnplugDuringTheDownloadTurnsTheStatusRedAndKeepsWhatCame)
{
    const LongReadTimeout reads;
    Store(StoredTests()).answerRecordsUpTo(2);
    auto dialog = Download();
    ASSERT_TRUE(WaitUntil([&] { return Received(*dialog) == 2; }));
    onDevice->device().unplug();
    ASSERT_TRUE(WaitUntil([&] { return Status(*dialog) == "Check the communication line"; }));
    EXPECT_TRUE(IsRed(*Child<QLabel>(*dialog, "statusLabel")));
    ASSERT_EQ(lists->count(), 1);
    EXPECT_EQ(Numbers(LastList(*lists)), QStringList({"4", "4"}));
}

// Another device arrives after the second test, while the download waits for the third.
TEST_F(DownloadTest, AForeignDeviceDuringTheDownloadStartsItAgainWithoutDuplicates)
{
    const LongReadTimeout reads;
    Store(ManyTests()).answerRecordsUpTo(2);
    auto dialog = Download();
    ASSERT_TRUE(WaitUntil([&] { return Received(*dialog) == 2; }));
    QSignalSpy changes(dialog.get(), &GetDataProgressDlg::SendDeviceChange);
    auto foreign = PlugForeignDevice();
    ASSERT_TRUE(changes.wait(3000));
    // The download started again sends every test.
    onDevice->answerRecordsUpTo(12);
    ASSERT_TRUE(WaitUntil([&] { return lists->count() == 1; }, 30000));
    EXPECT_EQ(LastList(*lists).size(), 12);
    EXPECT_EQ(Numbers(LastList(*lists)), QStringList({"4", "4", "4", "4", "9", "9", "9", "9", "9", "9", "9", "9"}));
    EXPECT_EQ(RelativeFiles(StagingRootPath()).size(), 24);
    EXPECT_EQ(Child<QLabel>(*dialog, "countLabel")->text(), "Total:12");
}

// A foreign device starts the download again while the tests of the first
// run are still being written: the staging folder is emptied before the new
// run's tests are written, and every one of them is received.
TEST_F(DownloadTest, ARestartWhileTestsAreStillWrittenReceivesEveryNewTest)
{
    const LongReadTimeout reads;
    SimSpirometer& device = Store(ManyTests()).device();
    onDevice->answerRecordsUpTo(3);
    // A slow disk: the first run's tests land only once the second run has
    // sent tests of its own (or after half a minute).
    const QDeadlineTimer held(30000);
    SetBeforeReplaceHook([&](const QString&) {
        device.waitForRequests(0x91, 10, int(qMax<qint64>(0, held.remainingTime())));
    });
    struct Unhook {
        ~Unhook() { SetBeforeReplaceHook({}); }
    } unhook;
    auto dialog = Download();
    ASSERT_TRUE(WaitUntil([&] { return device.requestCount(0x91) >= 4; }));
    QSignalSpy changes(dialog.get(), &GetDataProgressDlg::SendDeviceChange);
    onDevice->answerRecordsUpTo(12);
    auto foreign = PlugForeignDevice();
    ASSERT_TRUE(changes.wait(3000));
    ASSERT_TRUE(WaitUntil([&] { return lists->count() == 1; }, 30000));
    EXPECT_EQ(LastList(*lists).size(), 12);
    EXPECT_EQ(RelativeFiles(StagingRootPath()).size(), 24);
    EXPECT_EQ(Status(*dialog), "Device connected");
}

// "Stop" or closing the window during the download: every model hears the end
// and the abort of the upload. The close hands over the tests that came;
// after "Stop" they wait for Restart to download them again.
TEST_F(DownloadTest, AStopDuringTheDownloadEndsItOnEveryModel)
{
    const struct {
        const char* name;
        std::function<void(GetDataProgressDlg&)> stop;
        std::function<bool(const GetDataProgressDlg&)> ended;
        QList<QStringList> listed;
    } stops[] = {
        {"close", [](GetDataProgressDlg& dialog) { dialog.close(); },
         [](const GetDataProgressDlg& dialog) { return !dialog.isVisible(); }, {{"4", "4"}}},
        {"Stop", [](GetDataProgressDlg& dialog) { ButtonWithText(dialog, "Stop")->click(); },
         [](const GetDataProgressDlg& dialog) {
             const auto* button = dialog.findChild<QPushButton*>();
             return button->isEnabled() && button->text() == "Restart";
         },
         {}},
    };
    for (const SimOnDeviceModel* model : kSimOnDeviceModels) {
        for (const auto& stop : stops) {
            SCOPED_TRACE(std::string(model->ids.name) + ", " + stop.name);
            // The download waits for the third test until it is stopped.
            const LongReadTimeout reads;
            Store(ManyTests(), *model).answerRecordsUpTo(2);
            auto dialog = Download();
            ASSERT_TRUE(WaitUntil([&] { return Received(*dialog) == 2; }));
            if (model == &kSimOnDeviceMx35r && std::string(stop.name) == "close") {
                EXPECT_TRUE(SavePicture(dialog.get(), "download_progress_running"));
            }
            stop.stop(*dialog);
            ASSERT_TRUE(WaitUntil([&] { return stop.ended(*dialog); }, 30000));
            EXPECT_EQ(EveryList(), stop.listed);
            EXPECT_EQ(LastRecordChannels(), std::vector<int>({126, 125}));
            dialog.reset();
            CloseLink();
        }
    }
}

// Stops of a download whose device goes on past its stop: the window shows
// that it is stopping and goes on with its events until the download has
// ended.
TEST_F(DownloadTest, TheWindowNeverWaitsForTheDownloadToStop)
{
    const ScopedReadTimeout reads(kStopTestReadTimeoutMs);
    const struct {
        const char* name;
        std::function<void(GetDataProgressDlg&, std::unique_ptr<FakeHidNode>& foreign)> stop;
        // Holds once the stop has ended and what follows it was done.
        std::function<bool(const GetDataProgressDlg&, SimSpirometer&)> ended;
        bool runEnds; // no new download follows
        int lists;    // handed over once it ended: the close lists what came
    } cases[] = {
        {"close", [](GetDataProgressDlg& dialog, std::unique_ptr<FakeHidNode>&) { dialog.close(); },
         [](const GetDataProgressDlg& dialog, SimSpirometer&) { return !dialog.isVisible(); }, true, 1},
        {"Stop",
         [](GetDataProgressDlg& dialog, std::unique_ptr<FakeHidNode>&) { ButtonWithText(dialog, "Stop")->click(); },
         [](const GetDataProgressDlg& dialog, SimSpirometer&) {
             const auto* button = dialog.findChild<QPushButton*>();
             return button->isEnabled() && button->text() == "Restart";
         },
         true, 0},
        // The download starts again: the device is asked for its counts again.
        {"a device removed", [](GetDataProgressDlg&, std::unique_ptr<FakeHidNode>& foreign) { foreign.reset(); },
         [](const GetDataProgressDlg&, SimSpirometer& device) { return device.requestCount(0x90) == 2; }, false, 0},
    };
    const auto requestStop = Export<RequestStopUpLoadDataFunc>("RequestStopUpLoadData");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto foreign = PlugForeignDevice();
        Store(ManyTests()).setRecordDelay(40);
        auto dialog = Download();
        ASSERT_TRUE(GoesOnPastTheStop(*dialog));
        SimSpirometer& device = onDevice->device();

        const GuiThreadPauses pauses;
        c.stop(*dialog, foreign);
        EXPECT_TRUE(WaitUntil([&] { return Status(*dialog) == "Stopping the device..."; }));
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(dialog->findChild<QPushButton*>()->isEnabled());
        ASSERT_TRUE(WaitUntil([&] { return c.ended(*dialog, device); }));
        EXPECT_LT(pauses.LongestMs(), kLongestGuiPauseMs);
        if (c.runEnds) {
            EXPECT_EQ(requestStop(), 0) << "ended before the download's last callback";
            EXPECT_EQ(lists->count(), c.lists);
        }
        device.unplug();
        dialog.reset();
        CloseLink();
    }
}

// A stopping window finishes on the download's end code, not on another
// code it still takes.
TEST_F(DownloadTest, TheDownloadsEndCodeFinishesTheStop)
{
    const ScopedReadTimeout reads(kStopTestReadTimeoutMs);
    // The end of a stopped download, and of a refused start.
    for (int endCode : {int(UPLOAD_STOPPED), int(FLOWGATE_BUSY)}) {
        SCOPED_TRACE(endCode);
        Store(ManyTests()).setRecordDelay(40);
        auto dialog = Download();
        ASSERT_TRUE(GoesOnPastTheStop(*dialog));
        // Escape closes as the close button does.
        ExpectClosedByEndCode(std::move(dialog), PostTarget::UploadDialog, UPLOAD_FAILED, endCode,
                              endCode == UPLOAD_STOPPED ? "download_progress_stopping" : "");
    }
}

// Every staged .dt has its .xml and the other way round.
bool WholePairs(const QStringList& files)
{
    QStringList dts = files.filter(QRegularExpression("\\.dt$"));
    QStringList xmls = files.filter(QRegularExpression("\\.xml$"));
    for (QString& name : dts)
        name.chop(3);
    for (QString& name : xmls)
        name.chop(4);
    return dts == xmls;
}

// A test is received only when both its files are on disk: a read-only
// folder or a full disk ends the download as a failed upload naming the
// folder, with the tests written before it, and the device hears the end and
// the abort of the upload. The device sends nothing past the test that fails
// (the download waits for the next one), so the failure, written on the
// writer's thread, comes while the upload is still under way.
TEST_F(DownloadTest, ATestThatCannotBeWrittenIsNotReceivedAndEndsTheDownload)
{
    const LongReadTimeout reads;
    // Six tests: the last of device patient 9 is not the last of the download.
    std::vector<SimRecord> sixTests = StoredTests();
    sixTests.push_back(Record(9, 1, 21));
    // The same tests with short curves: a curve file smaller than the result file.
    std::vector<SimRecord> shortCurves = sixTests;
    for (SimRecord& record : shortCurves)
        record.curve.resize(50);
    const struct {
        const char* name;
        std::vector<SimRecord> records;
        QString readOnly;      // a folder made read-only, or none
        rlim_t sizeLimit;      // a limit on file sizes, or 0
        QStringList received;  // the record numbers handed over
    } cases[] = {
        {"read-only staging folder", sixTests, StagingRootPath(), 0, {}},
        {"read-only folder of a device patient", sixTests, StagingRecordPath("9"), 0, {"4", "4", "4", "4"}},
        {"full disk, curve file", sixTests, QString(), 1024, {}},
        {"full disk, result file", shortCurves, QString(), 1024, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(CaseRootPath()).removeRecursively();
        Store(c.records).answerRecordsUpTo(c.received.size() + 1);
        std::optional<ReadOnlyFolder> readOnly;
        if (!c.readOnly.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(c.readOnly));
            readOnly.emplace(c.readOnly);
            ASSERT_TRUE(readOnly->holds());
        }
        std::optional<FileSizeLimit> limit;
        if (c.sizeLimit)
            limit.emplace(c.sizeLimit);
        auto dialog = Download();
        // The write failed and the download ended.
        ASSERT_TRUE(WaitUntil([&] { return lists->count() == 1; }, 30000));
        // The device is told to stop, and hears the abort last.
        EXPECT_TRUE(WaitUntil([&] { return LastRecordChannels() == std::vector<int>({126, 125}); }, 30000));
        limit.reset();
        readOnly.reset();

        EXPECT_EQ(lists->count(), 1);
        EXPECT_EQ(Numbers(LastList(*lists)), c.received);
        EXPECT_TRUE(SaysCannotWrite(Status(*dialog), c.received.size(), 6));
        auto* status = Child<QLabel>(*dialog, "statusLabel");
        EXPECT_TRUE(IsRed(*status));
        QCoreApplication::processEvents();
        EXPECT_GE(status->height(), status->heightForWidth(status->width())) << "the folder is cut off";
        EXPECT_NE(ButtonWithText(*dialog, "Restart"), nullptr);
        EXPECT_TRUE(dialog->isVisible());
        const QStringList staged = RelativeFiles(StagingRootPath());
        EXPECT_EQ(staged.size(), 2 * c.received.size()) << staged.join(" ").toStdString();
        EXPECT_TRUE(WholePairs(staged)) << staged.join(" ").toStdString();
        if (c.sizeLimit) {
            EXPECT_TRUE(SavePicture(dialog.get(), "download_progress_not_written"));
        }
        dialog->close();
        CloseLink();
    }
}

// A test left half moved by a "Distribute" that was cut short keeps the
// staging folder from being emptied until it is whole again: nothing runs,
// and Restart tries again.
TEST_F(DownloadTest, AHalfMovedTestKeepsTheStagingFolderUntilItIsWhole)
{
    const QString staged = StageHalfMovedTest();
    const QString patient = HalfMovedPatient();

    Store(StoredTests());
    std::unique_ptr<GetDataProgressDlg> dialog;
    {
        // The curve cannot go back while the staging folder is read-only.
        ReadOnlyFolder readOnly(staged);
        dialog = Download();
        ASSERT_TRUE(WaitUntil([&] { return !Status(*dialog).isEmpty(); }));
        const QStringList lines = Status(*dialog).split('\n');
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines.first(), UnsettledMoveText());
        EXPECT_TRUE(lines.last().startsWith("The data folder: ")) << lines.last().toStdString();
        EXPECT_TRUE(IsRed(*Child<QLabel>(*dialog, "statusLabel")));
        EXPECT_EQ(QDir(staged).entryList(QDir::Files), QStringList({"t.xml"}));
        EXPECT_TRUE(QFileInfo::exists(MoveJournalPath()));
        EXPECT_EQ(onDevice->device().requests().size(), 0u);
        EXPECT_TRUE(SavePicture(dialog.get(), "download_progress_unsettled_move"));
    }
    QPushButton* restart = ButtonWithText(*dialog, "Restart");
    ASSERT_NE(restart, nullptr) << "the button says what it does";
    restart->click();
    ASSERT_TRUE(WaitUntil([&] { return lists->count() == 1; }));
    EXPECT_FALSE(QFileInfo::exists(MoveJournalPath()));
    EXPECT_EQ(QDir(patient).entryList(QDir::Files), QStringList());
    EXPECT_EQ(RelativeFiles(StagingRootPath()).size(), 10);
}

// A journal the program did not write keeps no download from emptying the
// staging folder: it is set aside and the files it names stay.
TEST_F(DownloadTest, AJournalTheProgramDidNotWriteIsSetAside)
{
    const QString outside = QFileInfo(GetAppPath()).path() + "/outside.dt";
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("outside");
    }
    {
        IniFile journal(MoveJournalPath(), IniFile::WriteOnly{});
        journal.writeArray("files", {{{"source", "case/devicedata/3/t.dt"}, {"target", outside}}});
        ASSERT_TRUE(journal.sync());
    }
    Store(StoredTests());
    ScopedPromptResponder prompts;
    auto dialog = Download();
    ASSERT_TRUE(WaitUntil([&] { return lists->count() == 1; }));
    EXPECT_EQ(RelativeFiles(StagingRootPath()).size(), 10);
    EXPECT_FALSE(MoveJournalExists());
    EXPECT_TRUE(QFileInfo(MoveJournalPath() + ".rejected").isFile());
    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_TRUE(prompts.askedTexts().first().contains("~move.ini.rejected"));
    EXPECT_TRUE(QFileInfo(outside).isFile());
    QFile::remove(MoveJournalPath() + ".rejected");
    QFile::remove(outside);
}

// ---- The download dialog and the assignment ------------------------------------

class DownloadDialogTest : public DownloadTest {
protected:
    void SetUp() override
    {
        DownloadTest::SetUp();
        CreatePatientTables();
        PatientDbConnection connection;
        QSqlQuery query(connection.database());
        ExecStatement(query, "DELETE FROM BASE_PATIENT_INFO");
        ExecStatement(query, "INSERT INTO BASE_PATIENT_INFO VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                      {PatientId, "Wang Fang", "1972-04-02", 1, 1, 2, QString(), QString()});
    }

    // Opens the download dialog and runs a download into it.
    std::unique_ptr<GetDataDlg> OpenDownloaded(const std::vector<SimRecord>& records)
    {
        Store(records);
        auto dialog = std::make_unique<GetDataDlg>();
        dialog->show();
        // The offscreen screen is small: a window of a clinic's screen.
        dialog->setWindowState(Qt::WindowNoState);
        dialog->resize(1400, 860);
        ScopedDialogResponder progress([](QDialog& shown) {
            shown.show();
            EXPECT_TRUE(WaitUntil([&] { return !shown.isVisible(); }));
            return 0;
        });
        ButtonWithText(*dialog, GetDataDlg::tr("Get data"))->click();
        return dialog;
    }

    // Distributes the ticked rows to the patient of the database; returns
    // once the window closed after the moves.
    static void DistributeToPatient(const GetDataDlg& dialog)
    {
        ScopedDialogResponder assign([](QDialog& shown) {
            shown.show();
            PATIENT_INFO patient;
            patient.BASE_ID = PatientId;
            qobject_cast<SelectPatientDlg*>(&shown)->GetSelectCase(patient);
            ButtonWithText(shown, "OK")->click();
            EXPECT_TRUE(WaitUntil([&] { return !shown.isVisible(); }, 30000));
            return 0;
        });
        ButtonWithText(dialog, "Distribute")->click();
    }

    static QStandardItemModel* Rows(const GetDataDlg& dialog)
    {
        return qobject_cast<QStandardItemModel*>(Child<QTableView>(dialog, "devicePatients")->model());
    }
    static void Tick(const GetDataDlg& dialog, int row)
    {
        auto* view = Child<QTableView>(dialog, "devicePatients");
        qobject_cast<QCheckBox*>(view->indexWidget(view->model()->index(row, 6)))->setChecked(true);
    }
    static QStringList ShownTests(const GetDataDlg& dialog)
    {
        QStringList names;
        for (DrawWidget* view : dialog.findChildren<DrawWidget*>())
            for (const DATAORDERINFO& info : view->FileInfos())
                names << info.fileName;
        names.removeDuplicates();
        names.sort();
        return names;
    }
};

TEST_F(DownloadDialogTest, TheLastDevicePatientBecomesTheCaseInFocusWithItsTests)
{
    auto dialog = OpenDownloaded(StoredTests());
    ASSERT_EQ(Rows(*dialog)->rowCount(), 5);
    EXPECT_EQ(Rows(*dialog)->item(0, 1)->text(), "Male");
    EXPECT_EQ(Rows(*dialog)->item(0, 2)->text(), "KNUDSON");
    EXPECT_EQ(dialog->CurrentRecord(), "9");
    EXPECT_EQ(CurrentCase.baseId, "9");
    EXPECT_EQ(CurrentCase.height, 171);
    EXPECT_EQ(CurrentCase.weight, 77);
    EXPECT_EQ(CurrentCase.age, 52);
    EXPECT_EQ(ShownTests(*dialog), QStringList({"20240305092007"}));
    EXPECT_EQ(Child<QComboBox>(*dialog, "afterDates")->currentText(), "--");

    // Device patient 4: two tests before medication, one after.
    auto* view = Child<QTableView>(*dialog, "devicePatients");
    view->clicked(view->model()->index(1, 0));
    EXPECT_EQ(CurrentCase.baseId, "4");
    EXPECT_EQ(ShownTests(*dialog), QStringList({"20240305091007", "20240305091107", "20240305091207"}));
    EXPECT_TRUE(SavePicture(dialog.get(), "download_dialog"));
}

TEST_F(DownloadDialogTest, DistributingMovesTheForcedTestsOfTheTickedNumbers)
{
    auto dialog = OpenDownloaded(StoredTests());
    ScopedPromptResponder prompts;
    {
        ScopedDialogResponder none;
        ButtonWithText(*dialog, "Distribute")->click();
        EXPECT_TRUE(none.ran().isEmpty());
    }
    EXPECT_EQ(prompts.askedTexts(), QStringList({"Please click on check box in list"}));

    Tick(*dialog, 0);
    bool pictured = false;
    ScopedDialogResponder assign([&](QDialog& shown) {
        auto* select = qobject_cast<SelectPatientDlg*>(&shown);
        EXPECT_NE(select, nullptr);
        shown.show();
        // The list loads shortly after it is built.
        WaitUntil([&] {
            const auto* patients = shown.findChild<QTableView*>("patients");
            return patients && patients->model() && patients->model()->rowCount() > 0;
        }, 3000);
        pictured = SavePicture(&shown, "assign_patient");
        // "OK" before a patient is chosen asks for one.
        ButtonWithText(shown, "OK")->click();
        PATIENT_INFO patient;
        patient.BASE_ID = PatientId;
        select->GetSelectCase(patient);
        ButtonWithText(shown, "OK")->click();
        EXPECT_TRUE(WaitUntil([&] { return !shown.isVisible(); }, 30000));
        return 0;
    });
    ButtonWithText(*dialog, "Distribute")->click();
    EXPECT_TRUE(pictured);
    EXPECT_EQ(prompts.askedTexts().value(1), "Please choose item in list");

    // Every test of number 4 moved, its slow test too; one row left the list.
    EXPECT_EQ(RelativeFiles(CaseRootPath() + "/" + PatientId),
              QStringList({"2024-03-05/fvc/after/20240305091207.dt", "2024-03-05/fvc/after/20240305091207.xml",
                           "2024-03-05/fvc/pre/20240305091007.dt", "2024-03-05/fvc/pre/20240305091007.xml",
                           "2024-03-05/fvc/pre/20240305091107.dt", "2024-03-05/fvc/pre/20240305091107.xml",
                           "2024-03-05/vc/pre/20240305091307.dt", "2024-03-05/vc/pre/20240305091307.xml"}));
    EXPECT_EQ(RelativeFiles(StagingRootPath() + "/4"), QStringList());
    EXPECT_EQ(Rows(*dialog)->rowCount(), 4);
    EXPECT_EQ(dialog->Patients().size(), 4);
}

TEST_F(DownloadDialogTest, ATargetFolderThatCannotBeMadeIsShownAndTheTestsStay)
{
    auto dialog = OpenDownloaded(StoredTests());
    // A file where the patient's day folder would be.
    QDir().mkpath(CaseRootPath() + "/" + PatientId);
    QFile blocker(CaseRootPath() + "/" + PatientId + "/2024-03-05");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    Tick(*dialog, 4);
    ScopedPromptResponder prompts;
    DistributeToPatient(*dialog);
    EXPECT_EQ(prompts.askedTexts(), QStringList({CaseRootPath() + "/" + PatientId + "/2024-03-05/fvc/pre"}))
        << prompts.askedTexts().join("|").toStdString();
    EXPECT_EQ(RelativeFiles(StagingRootPath() + "/9").size(), 2);
    EXPECT_EQ(Rows(*dialog)->rowCount(), 5);
}

TEST_F(DownloadDialogTest, APatientWhoseIdNamesNoFolderReceivesNoTests)
{
    const QStringList staged = {"2024-03-05/fvc/after/u.dt", "2024-03-05/fvc/after/u.xml",
                                "2024-03-05/fvc/pre/t.dt", "2024-03-05/fvc/pre/t.xml"};
    for (const QString& file : staged) {
        const QString path = StagingRootPath() + "/9/" + file;
        ASSERT_TRUE(MakeDir(QFileInfo(path).path()));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    }
    const QStringList before = EntriesAroundTheDataFolder();
    for (const QString& id : CraftedPatientIds()) {
        SelectPatientDlg dialog({"9"}, nullptr);
        QSignalSpy finished(&dialog, &SelectPatientDlg::SendSaveFinshed);
        dialog.show();
        PATIENT_INFO patient;
        patient.BASE_ID = id;
        patient.NAME = "Crafted";
        dialog.GetSelectCase(patient);
        ScopedPromptResponder prompts;
        ButtonWithText(dialog, "OK")->click();
        EXPECT_EQ(prompts.askedTexts(),
                  QStringList({"This patient's record cannot be used: its id is not a valid folder name."}))
            << Printable(id);
        EXPECT_TRUE(finished.isEmpty()) << Printable(id);
        EXPECT_TRUE(dialog.isVisible()) << "another patient can be chosen";
        EXPECT_EQ(RelativeFiles(StagingRootPath() + "/9"), staged) << Printable(id);
    }
    EXPECT_EQ(EntriesAroundTheDataFolder(), before);
}

// A record whose staged tests are gone (a clean-up, another program) moved
// nothing: it is named, with what clears its row, and its row stays. When it
// stays after the others moved, its box is clear and the button ticks it.
TEST_F(DownloadDialogTest, ARecordWithNoTestLeftToMoveStaysListedAndIsNamed)
{
    const QString named = QString("No test of device patient 9 was found in %1 to move: it was moved or removed "
                                  "before. Its row stays in the list until \"Get data\" downloads the tests again.")
                              .arg(StagingRootPath());
    const struct {
        const char* name;
        std::function<void(const GetDataDlg&)> tick;
        QStringList left;
        QString picture;
    } cases[] = {
        {"its row alone ticked", [](const GetDataDlg& dialog) { Tick(dialog, 4); }, {"4", "4", "4", "4", "9"}, ""},
        {"every row ticked", [](const GetDataDlg& dialog) { ButtonWithText(dialog, "Select all")->click(); },
         {"9"}, "download_dialog_record_left"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = OpenDownloaded(StoredTests());
        ASSERT_TRUE(QDir(StagingRecordPath("9")).removeRecursively());
        c.tick(*dialog);
        ScopedPromptResponder prompts;
        DistributeToPatient(*dialog);
        EXPECT_EQ(prompts.askedTexts(), QStringList({named}));
        EXPECT_EQ(Numbers(dialog->Patients()), c.left);
        ASSERT_EQ(Rows(*dialog)->rowCount(), c.left.size());
        if (c.left.size() == 1) {
            auto* view = Child<QTableView>(*dialog, "devicePatients");
            EXPECT_FALSE(qobject_cast<QCheckBox*>(view->indexWidget(view->model()->index(0, 6)))->isChecked());
            QPushButton* selectAll = ButtonWithText(*dialog, "Select all");
            ASSERT_NE(selectAll, nullptr) << "the button says what it does";
            // The boxes of the rows that left go, as the event loop has them go.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(SavePicture(dialog.get(), c.picture));
            selectAll->click();
            EXPECT_TRUE(qobject_cast<QCheckBox*>(view->indexWidget(view->model()->index(0, 6)))->isChecked());
            EXPECT_NE(ButtonWithText(*dialog, "Cancel all"), nullptr);
        }
        dialog.reset();
        CloseLink();
        QDir(CaseRootPath()).removeRecursively();
    }
}

// The windows go at once (the program ends, its event loops return) while
// the received tests are still being written: none of them waits for the
// disk, and the tests are written all the same before the program's end has
// finished.
TEST_F(DownloadDialogTest, TestsReceivedWhenTheWindowsGoAreWrittenBeforeTheProgramEnds)
{
    Store(StoredTests());
    DiskWrites disk(DiskWrites::Others::Held);
    auto dialog = std::make_unique<GetDataDlg>();
    dialog->show();
    {
        ScopedDialogResponder progress([&](QDialog& shown) {
            shown.show();
            EXPECT_TRUE(WaitUntil([&] { return disk.Holding() && UploadEnded(); }));
            shown.close();
            EXPECT_TRUE(shown.isVisible());
            return 0;
        });
        ButtonWithText(*dialog, "Get data")->click();
    }
    dialog.reset();
    EXPECT_TRUE(RelativeFiles(StagingRootPath()).isEmpty()) << "a window waited for the disk";
    disk.LetGo();
    FinishProgramStagedWrites();
    EXPECT_EQ(RelativeFiles(StagingRootPath()).size(), 10);
}

// While a move cut short cannot be settled, "Distribute" moves nothing and
// says which journal holds it and what to do.
TEST_F(DownloadDialogTest, AnUnsettledMoveHoldsBackTheDistributionAndIsNamed)
{
    auto dialog = OpenDownloaded(StoredTests());
    const QString staged = StagingVisitPath("4", "2024-03-05") + "/fvc/pre";
    const QString patient = VisitFolderPath("000000032", "2024-03-05") + "/fvc/pre";
    const QString test = "/20240305091007";
    ASSERT_TRUE(QDir().mkpath(patient));
    ASSERT_TRUE(WriteMoveJournal(PlanTestMove({staged + test + ".dt", staged + test + ".xml"}, patient)));
    ASSERT_TRUE(QFile::rename(staged + test + ".dt", patient + test + ".dt"));
    Tick(*dialog, 4);
    ScopedPromptResponder prompts;
    {
        ReadOnlyFolder readOnly(staged);
        DistributeToPatient(*dialog);
    }
    EXPECT_EQ(prompts.askedTexts(), QStringList({UnsettledMoveText()}));
    EXPECT_EQ(prompts.asked().value(0).details, DataFolderText());
    EXPECT_EQ(RelativeFiles(StagingRecordPath("9")).size(), 2);
    EXPECT_EQ(RelativeFiles(CaseRootPath() + "/" + PatientId), QStringList());
    EXPECT_EQ(Rows(*dialog)->rowCount(), 5);
    EXPECT_TRUE(MoveJournalExists());
    ASSERT_TRUE(RecoverTestMove());
}

TEST_F(DownloadDialogTest, SelectAllTicksEveryRowAndDistributesEverything)
{
    auto dialog = OpenDownloaded(StoredTests());
    ButtonWithText(*dialog, "Select all")->click();
    EXPECT_EQ(ButtonWithText(*dialog, "Cancel all")->text(), "Cancel all");
    DistributeToPatient(*dialog);
    EXPECT_EQ(Rows(*dialog)->rowCount(), 0);
    EXPECT_EQ(RelativeFiles(CaseRootPath() + "/" + PatientId).size(), 10);
    EXPECT_TRUE(ShownTests(*dialog).isEmpty());
}

TEST_F(DownloadDialogTest, EveryKindOfATickedRecordMovesIntoThePatientsCaseAndShowsThere)
{
    auto dialog = OpenDownloaded(EveryKind());
    ASSERT_EQ(Numbers(dialog->Patients()), QStringList({"4", "4", "4", "4", "4", "9"}));
    Tick(*dialog, 0);
    ScopedPromptResponder prompts;
    DistributeToPatient(*dialog);
    EXPECT_TRUE(prompts.asked().isEmpty()) << prompts.askedTexts().join("|").toStdString();
    EXPECT_EQ(RelativeFiles(CaseRootPath() + "/" + PatientId),
              QStringList({"2024-03-05/fvc/after/20240305091107.dt", "2024-03-05/fvc/after/20240305091107.xml",
                           "2024-03-05/fvc/pre/20240305091007.dt", "2024-03-05/fvc/pre/20240305091007.xml",
                           "2024-03-05/mv/pre/20240305091407.dt", "2024-03-05/mv/pre/20240305091407.xml",
                           "2024-03-05/mvv/pre/20240305091307.dt", "2024-03-05/mvv/pre/20240305091307.xml",
                           "2024-03-05/vc/pre/20240305091207.dt", "2024-03-05/vc/pre/20240305091207.xml"}));
    EXPECT_EQ(RelativeFiles(StagingRecordPath("4")), QStringList());
    EXPECT_EQ(Numbers(dialog->Patients()), QStringList({"4", "4", "4", "4", "9"}));

    // The patient's result windows of the slow, MVV and MV tests show them.
    CurrentCase = CASE_INFO();
    CurrentCase.baseId = PatientId;
    CurrentCase.visitDate = "2024-03-05";
    CurrentCase.medication = 16;
    const struct {
        char kind;
        const char* test;
    } windows[] = {{2, "20240305091207"}, {4, "20240305091307"}, {8, "20240305091407"}};
    for (const auto& w : windows) {
        SCOPED_TRACE(int(w.kind));
        ResultManage window(w.kind, nullptr);
        ResultManager* manager = window.Manager();
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->ShownDate(), "2024-03-05");
        QStringList curves;
        for (const DATAORDERINFO& info : manager->Views().first()->FileInfos())
            curves << info.fileName;
        EXPECT_EQ(curves, QStringList({w.test}));
        TableProbe table(*manager->Table());
        EXPECT_EQ(table.visibleHeaders().count("trial"), 1);
    }

    // The case page's table has the best value of every kind.
    CaseManagerWidget page(nullptr);
    PATIENT_INFO patient;
    patient.BASE_ID = PatientId;
    patient.NAME = "Wang Fang";
    patient.BIRTHDAY = QDate(1972, 4, 2);
    page.ReciveSelectCase(patient);
    TableProbe table(*page.Table());
    for (const char* row : {"FVC", "VC", "MVV", "MV"}) {
        const QString best = table.cell(table.column(0).indexOf(row), ColBest);
        EXPECT_FALSE(best.isEmpty() || best == "--") << row;
    }
}

TEST_F(DownloadDialogTest, ARecordWhoseSlowTestCannotMoveKeepsItsRows)
{
    auto dialog = OpenDownloaded(EveryKind());
    // A file where the patient's slow-test folder would be.
    const QString day = VisitFolderPath(PatientId, "2024-03-05");
    ASSERT_TRUE(QDir().mkpath(day));
    QFile blocker(day + "/vc");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // Two rows of device patient 4, one of 9.
    for (int row : {0, 1, 5})
        Tick(*dialog, row);
    ScopedPromptResponder prompts;
    DistributeToPatient(*dialog);
    EXPECT_EQ(prompts.askedTexts(), QStringList({day + "/vc/pre"}));
    // The slow test stays staged and device patient 4 keeps every row; 9 moved and left.
    EXPECT_EQ(RelativeFiles(StagingRecordPath("4")),
              QStringList({"2024-03-05/vc/pre/20240305091207.dt", "2024-03-05/vc/pre/20240305091207.xml"}));
    EXPECT_EQ(RelativeFiles(StagingRecordPath("9")), QStringList());
    EXPECT_EQ(RelativeFiles(CaseRootPath() + "/" + PatientId).size(), 10);
    EXPECT_EQ(Numbers(dialog->Patients()), QStringList({"4", "4", "4", "4", "4"}));
    EXPECT_EQ(Rows(*dialog)->rowCount(), 5);
}

// ---- On a laptop's 1366 x 768 screen ---------------------------------------------

TEST_F(DownloadDialogTest, OnALaptopScreenEveryWindowOfTheDownloadShowsWhole)
{
    {
        PatientDbConnection connection;
        QSqlQuery query(connection.database());
        ExecStatement(query, "INSERT INTO BASE_PATIENT_INFO VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                      {"000000032", "Holdout Normal", "1980-01-01", 0, 8, 1, QString(), QString()});
        ExecStatement(query, "INSERT INTO BASE_PATIENT_INFO VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                      {"000000033", QString::fromUtf8("欧阳娜娜"), "1990-01-01", 1, 2, 1, QString(), QString()});
    }
    for (const QString& language : laptop::Languages()) {
        const laptop::ScopedLanguage scoped(language);
        SCOPED_TRACE(language.toStdString());
        // Device patient 4: three tests before medication, one after.
        std::vector<SimRecord> records = StoredTests();
        records.push_back(Record(4, 1, 14));
        auto dialog = OpenDownloaded(records);
        auto* view = Child<QTableView>(*dialog, "devicePatients");
        view->clicked(view->model()->index(1, 0));
        EXPECT_TRUE(laptop::ShowMaximised(*dialog));
        EXPECT_TRUE(laptop::ShowsWhole(*dialog));
        for (const QTableView* table : dialog->findChildren<QTableView*>())
            EXPECT_TRUE(laptop::ColumnsWhole(*table)) << table->objectName().toStdString();
        EXPECT_TRUE(SavePicture(dialog.get(), "laptop-download-dialog-" + language));

        // Every name whole, in a chooser of at least its 400 x 500.
        SelectPatientDlg assign(QList<QString>({"4"}), nullptr);
        auto* list = assign.findChild<ManageWidget*>();
        ASSERT_TRUE(list);
        // The rows come first, their names gauged after them.
        QSignalSpy loaded(list, &ManageWidget::ListLoaded);
        laptop::ShowAtOwnSize(assign);
        auto* patients = Child<QTableView>(assign, "patients");
        ASSERT_TRUE(WaitUntil([&] { return !loaded.isEmpty(); }));
        ASSERT_EQ(patients->model()->rowCount(), 3);
        laptop::Settle();
        EXPECT_GE(assign.width(), 400);
        EXPECT_GE(assign.height(), 500);
        // No wider than its rows need.
        EXPECT_LE(assign.width(), qMax(400, assign.width() - list->width() + list->WholeRowsWidth()));
        EXPECT_TRUE(laptop::FitsWorkArea(assign));
        EXPECT_TRUE(laptop::ShowsWhole(assign));
        EXPECT_TRUE(laptop::ColumnsWhole(*patients));
        EXPECT_TRUE(SavePicture(&assign, "laptop-assign-dialog-" + language));
        // Made wider by the user, it stays so when its list is read again.
        assign.resize(900, assign.height());
        QSignalSpy reloaded(list, &ManageWidget::ListLoaded);
        list->UpdatePatientList();
        ASSERT_TRUE(reloaded.wait(5000));
        EXPECT_EQ(assign.width(), 900);
        dialog.reset();
        CloseLink();
    }
}

TEST_F(DownloadTest, OnALaptopScreenAFailedStartShowsWhole)
{
    Store(StoredTests());
    AnswerAs(onDevice->device(), SimAnswering::Nothing);
    const SilentDeviceReads reads;
    for (const QString& language : laptop::Languages()) {
        const laptop::ScopedLanguage scoped(language);
        SCOPED_TRACE(language.toStdString());
        auto dialog = Download();
        ASSERT_TRUE(WaitUntil([&] { return !Status(*dialog).isEmpty(); }));
        laptop::Settle();
        EXPECT_TRUE(laptop::FitsWorkArea(*dialog));
        EXPECT_TRUE(laptop::ShowsWhole(*dialog));
        EXPECT_TRUE(SavePicture(dialog.get(), "laptop-download-progress-refused-" + language));
        dialog->close();
    }
}

TEST_F(DownloadTest, OnALaptopScreenTheProgressShowsItsStatusWhole)
{
    enum class Cause { ReadOnlyStaging, CountUnread, UnsettledMove };
    const struct {
        const char* picture;
        Cause cause;
    } statuses[] = {
        // A status that names the staging folder takes more than one line.
        {"laptop-download-progress-", Cause::ReadOnlyStaging},
        {"laptop-download-progress-count-unread-", Cause::CountUnread},
        // A long status, and a line that names the data folder.
        {"laptop-download-progress-unsettled-move-", Cause::UnsettledMove},
    };
    for (const QString& language : laptop::Languages()) {
        const laptop::ScopedLanguage scoped(language);
        for (const auto& status : statuses) {
            SCOPED_TRACE(status.picture + language.toStdString());
            QDir(CaseRootPath()).removeRecursively();
            QFile::remove(MoveJournalPath());
            ASSERT_TRUE(QDir().mkpath(StagingRootPath()));
            SimSpirometer& device = Store(StoredTests()).device();
            std::optional<ReadOnlyFolder> readOnly;
            switch (status.cause) {
            case Cause::ReadOnlyStaging:
                readOnly.emplace(StagingRootPath());
                break;
            case Cause::CountUnread:
                UnreadableCounts().front().apply(device);
                break;
            case Cause::UnsettledMove:
                // Half a test moved, whose curve cannot go back.
                readOnly.emplace(StageHalfMovedTest());
                break;
            }
            ASSERT_TRUE(!readOnly || readOnly->holds());
            auto dialog = Download();
            ASSERT_TRUE(WaitUntil([&] {
                return status.cause == Cause::UnsettledMove ? !Status(*dialog).isEmpty() : lists->count() == 1;
            }));
            laptop::Settle();
            EXPECT_TRUE(laptop::FitsWorkArea(*dialog));
            EXPECT_TRUE(laptop::ShowsWhole(*dialog));
            EXPECT_TRUE(SavePicture(dialog.get(), status.picture + language));
            dialog.reset();
            readOnly.reset();
            CloseLink();
        }
    }
    QFile::remove(MoveJournalPath());
}

// The status names the staging folder and the data folder within the window
// whatever the length of the data folder's path: the test above, run again with a data folder of
// hundreds of characters, whatever the temporary folder.
TEST(DownloadProgress, OnALaptopScreenShowsItsStatusWholeWithADeepDataFolder)
{
    EXPECT_TRUE(PassesWithDataFolderOf(300, "DownloadTest.OnALaptopScreenTheProgressShowsItsStatusWhole"));
}

// ---- The program's end and what the GUI thread writes ------------------------

// The downloaded tests are shown ranked without a write on the GUI thread:
// their folders were ranked as they were staged. Nor does showing another
// device patient write, nor the list refreshed after a distribution in which
// a test could not move and stays staged.
TEST_F(DownloadDialogTest, ShowingTheDownloadedTestsWritesNothingOnTheGuiThread)
{
    const DiskWrites writes;
    auto dialog = OpenDownloaded(StoredTests());
    ASSERT_EQ(Rows(*dialog)->rowCount(), 5);
    EXPECT_EQ(ShownTests(*dialog), QStringList({"20240305092007"}));
    // Device patient 4: two tests before medication, one after.
    auto* view = Child<QTableView>(*dialog, "devicePatients");
    view->clicked(view->model()->index(1, 0));
    EXPECT_EQ(ShownTests(*dialog), QStringList({"20240305091007", "20240305091107", "20240305091207"}));
    for (const char* phase : {"pre", "after"}) {
        QList<DATAORDERINFO> ranking;
        ReadResultIni(3, ResultIniPath(StagingVisitPath("4", "2024-03-05") + "/fvc/" + phase), ranking);
        EXPECT_EQ(ranking.size(), QString(phase) == "pre" ? 2 : 1) << phase;
    }
    // A folder where one of device patient 4's tests would go.
    const QString blocked = VisitFolderPath(PatientId, "2024-03-05") + "/fvc/pre/20240305091007.dt";
    ASSERT_TRUE(QDir().mkpath(blocked));
    Tick(*dialog, 0);
    Tick(*dialog, 4);
    ScopedPromptResponder prompts;
    DistributeToPatient(*dialog);
    EXPECT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(Numbers(dialog->Patients()), QStringList({"4", "4", "4", "4"}));
    EXPECT_EQ(ShownTests(*dialog), QStringList({"20240305091007"}));
    EXPECT_EQ(writes.OnGuiThread(), QStringList());
}

// The program is told to end while a download runs (a desktop session
// logging out): its event loops return and the windows go without a close.
// The download is asked to stop as they go: after the quit the device hears
// nothing but the end of the upload. The tests it sent before, still queued
// for the window and held by a slow disk, are all on disk once the program's
// writes are finished.
TEST_F(DownloadDialogTest, AQuitDuringADownloadStopsItAndKeepsWhatCame)
{
    SimSpirometer& device = Store(StoredTests()).device();
    // The tests come once the GUI thread is held (below).
    onDevice->setRecordDelay(100);
    onDevice->answerRecordsUpTo(2);
    DiskWrites disk(DiskWrites::Others::Held);
    GetDataDlg dialog;
    dialog.show();
    std::size_t askedBeforeTheQuit = 0;
    bool quit = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const auto* progress = qobject_cast<GetDataProgressDlg*>(QApplication::activeModalWidget());
        if (!progress || Status(*progress) != "Device connected")
            return;
        watch.stop();
        // The GUI thread is held while the device sends two tests and is
        // asked for the third, which it does not answer: they wait in its queue.
        EXPECT_TRUE(PollUntil([&] { return device.requestCount(0x91) >= 3; }));
        askedBeforeTheQuit = device.requests(0x91).size();
        onDevice->answerRecordsUpTo(5);
        quit = true;
        QCoreApplication::quit();
    });
    watch.start(5);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &QCoreApplication::quit);
    guard.start(kWaitGuardMs);
    QTimer::singleShot(0, &dialog, [&] { ButtonWithText(dialog, "Get data")->click(); });
    QApplication::exec();
    guard.stop();
    ASSERT_TRUE(quit) << "the download did not start";
    EXPECT_TRUE(dialog.Patients().isEmpty());

    ASSERT_TRUE(PollUntil([&] { return UploadEnded(); }));
    const std::vector<Bytes> asked = device.requests(0x91);
    for (std::size_t i = askedBeforeTheQuit; i < asked.size(); ++i)
        EXPECT_GE(int(asked[i][1]), 125) << "asked for a record after the quit";
    disk.LetGo();
    FinishProgramStagedWrites();
    EXPECT_EQ(RelativeFiles(StagingRootPath()),
              QStringList({"4/2024-03-05/fvc/pre/20240305091007.dt", "4/2024-03-05/fvc/pre/20240305091007.xml",
                           "4/2024-03-05/fvc/pre/20240305091107.dt", "4/2024-03-05/fvc/pre/20240305091107.xml"}));
}

} // namespace
