// The assignment window hands the moves of the downloaded tests to the
// program's writer of downloaded tests: it answers meanwhile, says that it
// moves them and takes no other choice, a close waits for the moves, and what
// they came to is shown once they ended.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "tests/support/HeldDiskSteps.h"
#include "app/AppPaths.h"
#include "app/PatientDatabase.h"
#include "app/UserPrompts.h"
#include "device/SelectPatientDlg.h"
#include "device/StagedTestWriter.h"
#include "device/StagingFolder.h"
#include "patients/ManageWidget.h"
#include "tests/support/Screens.h"
#include "tests/support/TestFileBytes.h"
#include "tests/support/Widgets.h"

namespace {

const QString PatientId = QStringLiteral("000000031");

// A downloaded test of the device record and kind at 09:<minute>:07 on 5 March 2024.
TEST_INFO DownloadedTest(int record, int kind, int minute, int medication = 0)
{
    TEST_INFO test;
    test.testKind = kind;
    test.patient.recordNo = record;
    test.patient.recordNoText = QString::number(record);
    test.patient.medication = medication;
    test.patient.testTime = QStringLiteral("2024-03-05 09:%1:07").arg(minute);
    for (int slot = 0; slot < 8; ++slot)
        test.params.value[slot] = QString::number(3 + 0.1 * ((minute + slot) % 7));
    for (int n = 1; n <= 200; ++n) {
        const float t = 0.002f * n;
        test.points.append({t, 4.0f * (1 - std::exp(-t / 0.5f)), 8.0f * std::exp(-t / 0.5f)});
    }
    return test;
}

class DistributeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qRegisterMetaType<QList<QString>>();
        CreatePatientTables();
        Stage();
    }

    void TearDown() override
    {
        FinishProgramStagedWrites();
        QDir(CaseRootPath()).removeRecursively();
    }

    // Device patient 4: two forced tests before medication, one after and a
    // slow test; device patient 9: a forced test. As a download writes them.
    void Stage()
    {
        QDir(CaseRootPath()).removeRecursively();
        const TEST_INFO tests[] = {DownloadedTest(4, 1, 10), DownloadedTest(4, 1, 11), DownloadedTest(4, 1, 12, 1),
                                   DownloadedTest(4, 2, 13), DownloadedTest(9, 1, 20)};
        int sequence = 0;
        for (const TEST_INFO& test : tests)
            ASSERT_TRUE(WriteStagedTest(test, ++sequence, QDateTime(), SampleForm::Absolute));
        for (const QString& record : {QStringLiteral("4"), QStringLiteral("9")})
            staged[record] = TestFileBytes(StagingRecordPath(record));
        ASSERT_EQ(staged["4"].size() + staged["9"].size(), 10);
    }

    // The window for the records, shown, with the patient chosen.
    static std::unique_ptr<SelectPatientDlg> Open(const QList<QString>& records)
    {
        auto dialog = std::make_unique<SelectPatientDlg>(records, nullptr);
        dialog->show();
        PATIENT_INFO patient;
        patient.BASE_ID = PatientId;
        dialog->GetSelectCase(patient);
        return dialog;
    }

    // The staged tests of the records, as they lie at the patient when every one moved whole.
    QHash<QString, QByteArray> Moved(const QStringList& records)
    {
        QHash<QString, QByteArray> files;
        for (const QString& record : records)
            files.insert(staged.value(record));
        return files;
    }

    // "OK": true once a move waits on the disk, none of it written on the GUI thread.
    static bool MovesHeld(SelectPatientDlg& dialog, const DiskWrites& disk)
    {
        ButtonWithText(dialog, "OK")->click();
        EXPECT_EQ(disk.OnGuiThread(), QStringList());
        return disk.OnGuiThread().isEmpty() && QTest::qWaitFor([&] { return disk.Holding(); }, 30000);
    }

    static QHash<QString, QByteArray> AtThePatient() { return TestFileBytes(CaseRootPath() + "/" + PatientId); }

    QHash<QString, QHash<QString, QByteArray>> staged; // by record, the test files below its staging folder
};

// "OK" hands the moves to the writer's thread: the window goes on answering
// while they wait on the disk, says that it moves the tests, and neither its
// list nor its button takes a choice. Closed meanwhile, it stays until the
// moves ended; then every test lies whole at the patient, the records that
// moved are reported once, and the window closes.
TEST_F(DistributeTest, TheTestsMoveOffTheGuiThreadWhileTheWindowSaysSo)
{
    const struct {
        const char* name;
        std::function<void(SelectPatientDlg&)> meanwhile;
    } cases[] = {
        {"left open", nullptr},
        {"closed", [](SelectPatientDlg& dialog) { dialog.close(); }},
        {"escape", [](SelectPatientDlg& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stage();
        DiskWrites disk(DiskWrites::Others::Held);
        auto dialog = Open({"4", "9", "4"});
        QSignalSpy finished(dialog.get(), &SelectPatientDlg::SendSaveFinshed);
        ScopedPromptResponder prompts;
        ASSERT_TRUE(MovesHeld(*dialog, disk));
        const auto* status = dialog->findChild<QLabel*>("statusLabel");
        ASSERT_NE(status, nullptr);
        EXPECT_TRUE(status->isVisible());
        EXPECT_EQ(status->text(), "Moving the tests...");
        EXPECT_FALSE(ButtonWithText(*dialog, "OK")->isEnabled());
        EXPECT_FALSE(dialog->findChild<ManageWidget*>()->isEnabled());
        if (!c.meanwhile) {
            QCoreApplication::processEvents();
            EXPECT_FALSE(SaveScreen(dialog.get(), "assign_patient_moving").isEmpty());
        }


        if (c.meanwhile)
            c.meanwhile(*dialog);
        QCoreApplication::processEvents();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(finished.isEmpty());
        disk.LetGo();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, 30000));
        ASSERT_EQ(finished.size(), 1);
        EXPECT_EQ(finished.first().at(0).value<QList<QString>>(), QList<QString>({"4", "9"}));
        EXPECT_TRUE(prompts.asked().isEmpty()) << prompts.askedTexts().join("|").toStdString();
        EXPECT_EQ(AtThePatient(), Moved({"4", "9"}));
        EXPECT_TRUE(TestFileBytes(StagingRootPath()).isEmpty());
        EXPECT_EQ(disk.OnGuiThread(), QStringList());
    }
}

// What the moves came to is shown once they ended, as before: the path of
// each test folder that could not take its tests, and a record that had no
// test left to move; only the records whose every test moved are reported.
TEST_F(DistributeTest, FailuresAreNamedOnceTheMovesEnded)
{
    // A file where the patient's slow-test folder would be.
    const QString day = VisitFolderPath(PatientId, "2024-03-05");
    ASSERT_TRUE(QDir().mkpath(day));
    QFile blocker(day + "/vc");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    DiskWrites disk(DiskWrites::Others::Held);
    auto dialog = Open({"4", "9", "7"});
    QSignalSpy finished(dialog.get(), &SelectPatientDlg::SendSaveFinshed);
    ScopedPromptResponder prompts;
    ASSERT_TRUE(MovesHeld(*dialog, disk));
    EXPECT_TRUE(prompts.asked().isEmpty());
    disk.LetGo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, 30000));
    EXPECT_EQ(prompts.askedTexts(),
              QStringList({day + "/vc/pre",
                           QString("No test of device patient 7 was found in %1 to move: it was moved or removed "
                                   "before. Its row stays in the list until \"Get data\" downloads the tests again.")
                               .arg(StagingRootPath())}));
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.first().at(0).value<QList<QString>>(), QList<QString>({"9"}));
    QHash<QString, QByteArray> moved = Moved({"4", "9"});
    moved.remove("2024-03-05/vc/pre/20240305091307.dt");
    moved.remove("2024-03-05/vc/pre/20240305091307.xml");
    EXPECT_EQ(AtThePatient(), moved);
}

// The window goes while the tests move (the program ends and its event loops
// return): the moves are finished all the same before the program's end is,
// and nothing is shown for them.
TEST_F(DistributeTest, MovesUnderWayWhenTheWindowGoesAreFinished)
{
    DiskWrites disk(DiskWrites::Others::Held);
    auto dialog = Open({"4", "9"});
    ScopedPromptResponder prompts;
    ASSERT_TRUE(MovesHeld(*dialog, disk));
    dialog.reset();
    disk.LetGo();
    FinishProgramStagedWrites();
    QCoreApplication::processEvents();
    EXPECT_EQ(AtThePatient(), Moved({"4", "9"}));
    EXPECT_TRUE(prompts.asked().isEmpty());
}

} // namespace
