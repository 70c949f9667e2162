// A move journal set aside is said in a box, and the files it names in the
// staging folder outlive the downloads after it.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMessageBox>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>

#include "DeepDataFolder.h"
#include "JournalFixture.h"
#include "tests/support/LaptopScreen.h"
#include "tests/support/Screens.h"
#include "app/AppPaths.h"
#include "app/DialogRunner.h"
#include "app/IniFile.h"
#include "app/InterfaceLanguage.h"
#include "app/MainWindow.h"
#include "app/UserPrompts.h"
#include "device/GetDataDlg.h"
#include "device/GetDataProgressDlg.h"
#include "device/MoveJournal.h"
#include "device/SelectPatientDlg.h"
#include "device/StagedTestWriter.h"
#include "device/StagingFolder.h"
#include "device/TestFileMove.h"

using namespace spirosim;

namespace {

const QString PatientId = QStringLiteral("000000101");
const QString Date = QStringLiteral("2024-03-01");
const QString Stem = QStringLiteral("20240301101500");

QString StagedFolder()
{
    return StagingVisitPath("3", Date) + "/vc/pre";
}
QString PatientFolder()
{
    return VisitFolderPath(PatientId, Date) + "/vc/pre";
}
QString Staged(const char* suffix)
{
    return StagedFolder() + "/" + Stem + suffix;
}
QString AtPatient(const char* suffix)
{
    return PatientFolder() + "/" + Stem + suffix;
}

QString Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) << path.toStdString();
    return path;
}

QByteArray Content(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every file below the folder.
QStringList FilesBelow(const QString& folder)
{
    QStringList files;
    ListFilesRecursive(folder, {"*"}, files);
    files.sort();
    return files;
}

// A journal as an older build wrote it: absolute paths, no record of what
// the files were.
void WriteJournal(const QString& path, const QList<QVariantMap>& entries)
{
    IniFile journal(path, IniFile::WriteOnly{});
    journal.writeArray("files", entries);
    ASSERT_TRUE(journal.sync());
}
QVariantMap OlderEntry(const QString& source, const QString& target)
{
    return {{"source", source}, {"target", target}, {"replaces", false}};
}
void WriteOlderJournalOfTheTest()
{
    WriteJournal(MoveJournalPath(), {OlderEntry(Staged(".xml"), AtPatient(".xml")),
                                     OlderEntry(Staged(".dt"), AtPatient(".dt"))});
}

void StageTheTest()
{
    Write(Staged(".dt"), "curve");
    Write(Staged(".xml"), "result");
}

// The path as the box names it: from the data folder.
QString Named(const QString& path)
{
    EXPECT_TRUE(path.startsWith(GetAppPath() + "/")) << path.toStdString();
    return QDir::toNativeSeparators(path.mid(GetAppPath().size() + 1));
}

// The box names the paths from the data folder, which only its details give.
void ExpectTheDataFolderInTheDetailsAlone(const Prompt& box)
{
    EXPECT_FALSE(box.text.contains(QDir::toNativeSeparators(GetAppPath()))) << box.text.toStdString();
    EXPECT_EQ(box.details, "The data folder: " + QDir::toNativeSeparators(GetAppPath()));
}

// The texts that are missing from the text.
QStringList MissingFrom(const QString& text, const QStringList& named)
{
    QStringList missing;
    for (const QString& name : named) {
        if (!text.contains(name))
            missing << name;
    }
    return missing;
}

class SetAsideJournal : public JournalTest {
protected:
    // Runs "Get data" in the progress window, as the download dialog does,
    // from the device plugged, until it says the device holds no test; the
    // status it ended with.
    static QString GetData(QDialog& progress)
    {
        progress.show();
        auto* status = progress.findChild<QLabel*>("statusLabel");
        WaitUntil([&] { return status->text() == "No test data in device"; });
        const QString said = status->text();
        progress.close();
        return said;
    }
};

// An older build killed between the two renames of a slow test: its result
// is at the patient, its curve still staged. The start says so, and a "Get
// data" from a device with nothing stored keeps the staged curve whole.
TEST_F(SetAsideJournal, AnOlderBuildsSplitTestIsShownAtStartAndItsStagedHalfOutlivesTheNextDownload)
{
    const QByteArray curve = "curve of the slow test";
    const QByteArray result = "result of the slow test";
    Write(Staged(".dt"), curve);
    Write(AtPatient(".xml"), result);
    WriteOlderJournalOfTheTest();
    PlugEmptyDevice();

    ScopedPromptResponder prompts;
    {
        MainWindow window;
        ASSERT_TRUE(WaitUntil([&] { return !prompts.asked().isEmpty(); }, 30000));
        ASSERT_EQ(prompts.asked().size(), 1) << prompts.askedTexts().join("\n").toStdString();
        const Prompt box = prompts.asked().first();
        EXPECT_EQ(box.icon, PromptIcon::Warning);
        EXPECT_EQ(MissingFrom(box.text, {"patient " + PatientId, Date, "VC before medication", Stem,
                                         Named(Staged(".dt")), Named(AtPatient(".xml")),
                                         Named(MoveJournalPath() + ".rejected"), Named(PatientFolder())}),
                  QStringList())
            << box.text.toStdString();
        ExpectTheDataFolderInTheDetailsAlone(box);
        // The file at neither end is not named as found.
        EXPECT_FALSE(box.text.contains(Named(Staged(".xml")))) << box.text.toStdString();

        QString status;
        ScopedDialogResponder dialogs([&](QDialog& shown) {
            if (auto* download = qobject_cast<GetDataDlg*>(&shown))
                ButtonWithText(*download, GetDataDlg::tr("Get data"))->click();
            else
                status = GetData(shown);
            return 0;
        });
        QAction* getData = nullptr;
        for (QAction* action : window.findChildren<QAction*>()) {
            if (action->text() == "&Get device data")
                getData = action;
        }
        ASSERT_NE(getData, nullptr);
        getData->trigger();
        EXPECT_EQ(dialogs.ran(), QStringList({"GetDataDlg", "GetDataProgressDlg"}));
        EXPECT_EQ(status, "No test data in device");
    }
    EXPECT_EQ(prompts.asked().size(), 1) << prompts.askedTexts().join("\n").toStdString();
    EXPECT_EQ(Content(Staged(".dt")), curve);
    EXPECT_EQ(Content(AtPatient(".xml")), result);
    EXPECT_TRUE(QFileInfo(MoveJournalPath() + ".rejected").isFile());
}

// A journal found when a download starts is set aside there and said in a
// box; the download keeps in the staging folder the files it names, and
// nothing else: a folder with no journal set aside is emptied as before.
TEST_F(SetAsideJournal, AJournalSetAsideWhenADownloadStartsIsShownAndOnlyTheFilesItNamesStay)
{
    const QString outside = Outside() + "/elsewhere.dt";
    const QString aside = MoveJournalPath() + ".rejected";
    const struct {
        const char* name;
        std::function<void()> plant;     // stages the test and writes the journal
        QMap<QString, QByteArray> kept;  // the staged files the download keeps, as they are then
        QStringList said;                // what the box says; no box when empty
    } cases[] = {
        {"no journal", StageTheTest, {}, {}},
        {"an older build's, before its first rename",
         [] {
             StageTheTest();
             WriteOlderJournalOfTheTest();
         },
         {{Staged(".dt"), "curve"}, {Staged(".xml"), "result"}},
         {"an earlier version", "patient " + PatientId, Named(Staged(".dt")), Named(Staged(".xml")),
          Named(PatientFolder()), Named(aside)}},
        {"the program's, its staged result changed since",
         [] {
             StageTheTest();
             QDir().mkpath(PatientFolder());
             ASSERT_TRUE(WriteMoveJournal(PlanTestMove({Staged(".dt"), Staged(".xml")}, PatientFolder())));
             ASSERT_TRUE(QFile::rename(Staged(".dt"), AtPatient(".dt")));
             Write(Staged(".xml"), "changed");
         },
         // The curve goes back; the changed result stays.
         {{Staged(".dt"), "curve"}, {Staged(".xml"), "changed"}},
         {"not the ones it moved", "patient " + PatientId, Named(Staged(".dt")), Named(Staged(".xml")),
          Named(aside)}},
        {"not the program's",
         [&] {
             StageTheTest();
             Write(outside, "elsewhere");
             WriteJournal(MoveJournalPath(), {OlderEntry(Staged(".dt"), outside)});
         },
         {{Staged(".dt"), "curve"}},
         {"not one this program wrote", Named(Staged(".dt")), Named(aside)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        c.plant();
        // An earlier download's test of another device patient, and one beside the journal's.
        Write(StagingVisitPath("7", Date) + "/fvc/pre/e.dt", "earlier");
        Write(StagedFolder() + "/beside.dt", "beside");

        ScopedPromptResponder prompts;
        PlugEmptyDevice();
        GetDataProgressDlg progress;
        EXPECT_EQ(GetData(progress), "No test data in device");
        if (c.said.isEmpty()) {
            EXPECT_EQ(prompts.askedTexts(), QStringList());
        } else {
            ASSERT_EQ(prompts.asked().size(), 1) << prompts.askedTexts().join("\n").toStdString();
            EXPECT_EQ(MissingFrom(prompts.askedTexts().first(), c.said), QStringList())
                << prompts.askedTexts().first().toStdString();
            ExpectTheDataFolderInTheDetailsAlone(prompts.asked().first());
        }
        QStringList left;
        for (auto it = c.kept.cbegin(); it != c.kept.cend(); ++it) {
            EXPECT_EQ(Content(it.key()), it.value()) << it.key().toStdString();
            left << it.key();
        }
        EXPECT_EQ(FilesBelow(StagingRootPath()), left);
        if (c.kept.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(StagingRootPath()));
        }
        EXPECT_FALSE(MoveJournalExists());
        CloseLink();
        onDevice.reset();
    }
    EXPECT_EQ(Content(outside), "elsewhere");
}

// A start asked while the box is open, as a device plugged in meanwhile
// asks, is the one that shows it.
TEST_F(SetAsideJournal, AStartAskedWhileTheBoxIsOpenIsTheOneShowingIt)
{
    StageTheTest();
    WriteOlderJournalOfTheTest();
    PlugEmptyDevice();
    GetDataProgressDlg progress;
    QList<bool> startedMeanwhile;
    SetPromptResponder([&](const Prompt&) {
        startedMeanwhile << progress.StartGetData();
        return PromptAnswer();
    });
    const QString status = GetData(progress);
    SetPromptResponder({});
    EXPECT_EQ(startedMeanwhile, QList<bool>({false}));
    EXPECT_EQ(status, "No test data in device");
}

// The journals set aside are read only as regular files of a few kB, each of
// the names they are set aside under, whatever names are free between them.
TEST_F(SetAsideJournal, OnlyRegularJournalsOfAFewKbKeepWhatTheyName)
{
    const QString named = Write(StagedFolder() + "/named.dt", "named");
    const QString byLink = Write(StagedFolder() + "/link.dt", "named by a link");
    const QString byLarge = Write(StagedFolder() + "/large.dt", "named by a large journal");
    Write(Outside() + "/journal.ini", "[files]\nsize=1\n1\\source=" + byLink.toUtf8() + "\n");
    ASSERT_TRUE(QFile::link(Outside() + "/journal.ini", MoveJournalPath() + ".rejected"));
    // Far within what a settings file may be, far beyond a journal.
    Write(MoveJournalPath() + ".rejected.2",
          "[files]\nsize=1\n1\\source=" + byLarge.toUtf8() + "\n" + QByteArray(100 * 1024, '\n'));
    WriteJournal(MoveJournalPath() + ".rejected.4", {OlderEntry(named, AtPatient(".dt"))});

    EmptyStagingFolder();
    EXPECT_EQ(FilesBelow(StagingRootPath()), QStringList({named}));
    EXPECT_EQ(Content(named), "named");
}

// A journal found when "Distribute" starts is said in a box once the moves
// ended, and the test it names, whole in the staging folder, goes to no
// patient: it is no test of the device patient distributed now, who came
// with a later download under the same record number.
TEST_F(SetAsideJournal, ADistributeSaysAJournalSetAsideAndMovesNoTestItNames)
{
    StageTheTest();
    WriteOlderJournalOfTheTest();
    const QString later = StagedFolder() + "/20240301111500";
    Write(later + ".dt", "later curve");
    Write(later + ".xml", "later result");
    const QString chosen = QStringLiteral("000000102");

    ScopedPromptResponder prompts;
    SelectPatientDlg dialog({"3"}, nullptr);
    dialog.show();
    PATIENT_INFO patient;
    patient.BASE_ID = chosen;
    dialog.GetSelectCase(patient);
    ButtonWithText(dialog, "OK")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 30000));

    ASSERT_EQ(prompts.asked().size(), 1) << prompts.askedTexts().join("\n").toStdString();
    EXPECT_EQ(MissingFrom(prompts.asked().first().text,
                          {"patient " + PatientId, Named(Staged(".dt")), Named(Staged(".xml")),
                           Named(MoveJournalPath() + ".rejected")}),
              QStringList())
        << prompts.asked().first().text.toStdString();
    ExpectTheDataFolderInTheDetailsAlone(prompts.asked().first());
    EXPECT_EQ(FilesBelow(StagingRootPath()), QStringList({Staged(".dt"), Staged(".xml")}));
    const QString atChosen = VisitFolderPath(chosen, Date) + "/vc/pre/20240301111500";
    EXPECT_EQ(Content(atChosen + ".dt"), "later curve");
    EXPECT_EQ(Content(atChosen + ".xml"), "later result");
    EXPECT_EQ(FilesBelow(VisitFolderPath(chosen, Date)), QStringList({atChosen + ".dt", atChosen + ".xml"}));
}

// The interface in a language as the program installs it, with Qt's own
// texts, such as the box's details button.
class ProgramLanguage {
public:
    explicit ProgramLanguage(const QString& language)
    {
        EXPECT_TRUE(InstallInterfaceTranslation(laptop::Languages().indexOf(language))) << language.toStdString();
    }
    ~ProgramLanguage() { InstallInterfaceTranslation(0); }
    ProgramLanguage(const ProgramLanguage&) = delete;
    ProgramLanguage& operator=(const ProgramLanguage&) = delete;
};

// The box of a split test, as a laptop's screen shows it in each language:
// within the screen, nothing of it cut, and its details, the data folder's
// path, within the screen too.
TEST_F(SetAsideJournal, OnALaptopScreenTheBoxOfASplitTestShowsWhole)
{
    for (const QString& language : laptop::Languages()) {
        const ProgramLanguage scoped(language);
        SCOPED_TRACE(language.toStdString());
        Clear();
        Write(Staged(".dt"), "curve");
        Write(AtPatient(".xml"), "result");
        WriteOlderJournalOfTheTest();
        QStringList setAside;
        ASSERT_TRUE(RecoverTestMove(setAside));
        ASSERT_EQ(setAside.size(), 1);

        const QString name =
            QStringLiteral("set-aside-journal-box-%1-data-folder-%2").arg(language).arg(GetAppPath().size());
        bool seen = false;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            look.stop();
            seen = true;
            laptop::Settle();
            EXPECT_TRUE(laptop::FitsWorkArea(*box));
            EXPECT_TRUE(laptop::ShowsWhole(*box));
            EXPECT_FALSE(SaveScreen(box, name).isEmpty());
            if (QPushButton* details = ButtonWithText(*box, QMessageBox::tr("Show Details..."))) {
                details->click();
                laptop::Settle();
                EXPECT_TRUE(laptop::FitsWorkArea(*box));
                EXPECT_FALSE(SaveScreen(box, name + "-details").isEmpty());
            }
            box->accept();
        });
        look.start(20);
        // Closed by the look, or after a minute by the guard.
        QTimer::singleShot(60000, [] {
            if (QWidget* shown = QApplication::activeModalWidget())
                shown->close();
        });
        ShowSetAsideJournals(setAside, nullptr);
        EXPECT_TRUE(seen);
    }
}

// The box of a split test shows whole whatever the length of the data
// folder's path: the test above, run again with data folders of tens and
// hundreds of characters, whatever the temporary folder.
TEST(SetAsideJournalBox, ShowsWholeWithADataFolderOfAnyLength)
{
    for (const int length : {40, 150, 500}) {
        EXPECT_TRUE(PassesWithDataFolderOf(length, "SetAsideJournal.OnALaptopScreenTheBoxOfASplitTestShowsWhole"))
            << length;
    }
}

} // namespace
