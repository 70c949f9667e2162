// The plain pieces behind the device dialogs: sample forms, staging names,
// the device settings checks, the moving of test files, the stop of a run and
// the writer of downloaded tests.
#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpressionValidator>
#include <QSemaphore>
#include <QSet>
#include <QTemporaryDir>
#include <QCloseEvent>
#include <QWidget>
#include <QtTest/QTest>

#include <algorithm>
#include <atomic>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/SyncedOnlyDisk.h"
#include "app/AppPaths.h"
#include "app/DataFileWriter.h"
#include "app/IniFile.h"
#include "app/ResultFile.h"
#include "app/TestFilePair.h"
#include "device/DeviceSamples.h"
#include "device/DeviceSettingsInput.h"
#include "device/MoveJournal.h"
#include "device/RunStop.h"
#include "device/StagedTestWriter.h"
#include "device/StagingFolder.h"
#include "device/TestAssignment.h"
#include "device/TestFileMove.h"
#include "tests/support/CraftedIds.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/SyntheticCurves.h"

namespace {

void ExpectPoint(const CURVE_POINT& got, float time, float volume, float flow)
{
    EXPECT_FLOAT_EQ(got.time, time);
    EXPECT_FLOAT_EQ(got.volume, volume);
    EXPECT_FLOAT_EQ(got.flow, flow);
}

TEST(DeviceSamples, StepsAddUpAndTheFlowIsKept)
{
    const QVector<CURVE_POINT> steps{{0.002f, 0.1f, 0.5f}, {0.002f, 0.2f, 0.7f}, {-0.004f, 0.05f, 0.0f}};
    const QVector<CURVE_POINT> curve = AbsoluteCurve(steps, SampleForm::Steps);
    ASSERT_EQ(curve.size(), 3);
    ExpectPoint(curve[0], 0.002f, 0.1f, 0.5f);
    ExpectPoint(curve[1], 0.004f, 0.3f, 0.7f);
    ExpectPoint(curve[2], 0.008f, 0.35f, 0.0f);

    const QVector<CURVE_POINT> absolute = AbsoluteCurve(steps, SampleForm::Absolute);
    ExpectPoint(absolute[1], 0.002f, 0.2f, 0.7f);

    SampleAccumulator accumulator(SampleForm::Steps);
    accumulator.Next({1, 1, 1});
    accumulator.Reset();
    ExpectPoint(accumulator.Next({0.002f, 0.1f, 2}), 0.002f, 0.1f, 2);
}

TEST(DeviceSamples, FormByModel)
{
    const struct {
        const char* model;
        SampleForm realTime;
        SampleForm stored;
    } cases[] = {{"MX35R", SampleForm::Steps, SampleForm::Steps},
                 {"MX35RPLS", SampleForm::Steps, SampleForm::Absolute},
                 {"MXKN", SampleForm::Absolute, SampleForm::Absolute},
                 {"MX35T", SampleForm::Absolute, SampleForm::Absolute},
                 {"", SampleForm::Absolute, SampleForm::Absolute}};
    for (const auto& c : cases) {
        EXPECT_EQ(RealTimeSampleForm(c.model), c.realTime) << c.model;
        EXPECT_EQ(StoredCurveForm(c.model), c.stored) << c.model;
    }
}

class Staging : public ::testing::Test {
protected:
    void SetUp() override { QDir(StagingRootPath()).removeRecursively(); }
    void TearDown() override { QDir(StagingRootPath()).removeRecursively(); }

    static MY_PATINFO Header(const QString& time, int medication = 0)
    {
        MY_PATINFO header;
        header.recordNoText = QStringLiteral("7");
        header.recordNo = 7;
        header.testTime = time;
        header.medication = medication;
        return header;
    }

    static QString Relative(const StagedTest& place)
    {
        return QDir(StagingRootPath()).relativeFilePath(place.dtPath());
    }

    const QDateTime downloaded{QDate(2024, 6, 1), QTime(10, 20, 30)};
};

TEST_F(Staging, FolderAndStemFromTheTestTime)
{
    const struct {
        const char* time;
        int kind;
        int medication;
        const char* expected;
    } cases[] = {
        {"2024-03-05 09:41:07", 1, 0, "7/2024-03-05/fvc/pre/20240305094107.dt"},
        {"2024-03-05 09:41:07", 1, 1, "7/2024-03-05/fvc/after/20240305094107.dt"},
        {"2024-03-05 09:41:07", 2, 1, "7/2024-03-05/vc/pre/20240305094107.dt"},
        {"2024-03-05 09:41:07", 3, 0, "7/2024-03-05/mvv/pre/20240305094107.dt"},
        {"2024-03-05 09:41:07", 4, 0, "7/2024-03-05/mv/pre/20240305094107.dt"},
        // A time that does not parse: the download's time and the sequence.
        {"2024-03-05 25:41:07", 1, 0, "7/2024-03-05/fvc/pre/20240601102030_4.dt"},
        // A date that is none: the download's date as well.
        {"2024-13-45 09:41:07", 2, 0, "7/2024-06-01/vc/pre/20240601102030_4.dt"},
        {"", 4, 0, "7/2024-06-01/mv/pre/20240601102030_4.dt"},
        {"../../x", 1, 0, "7/2024-06-01/fvc/pre/20240601102030_4.dt"},
    };
    for (const auto& c : cases) {
        const StagedTest place = StagingPlace(Header(c.time, c.medication), c.kind, 4, downloaded);
        EXPECT_EQ(Relative(place), c.expected) << c.time << " kind " << c.kind;
        EXPECT_EQ(place.xmlPath().chopped(4), place.dtPath().chopped(3)) << c.time;
    }
    EXPECT_TRUE(StagingPlace(Header("2024-03-05 09:41:07"), 5, 1, downloaded).isEmpty());
    EXPECT_TRUE(StagingPlace(Header("2024-03-05 09:41:07"), 0, 1, downloaded).isEmpty());
}

TEST_F(Staging, ARecordNumberThatIsNoPlainFileNameHasNoPlace)
{
    for (const QString& record : {QString("../../x"), QString("a/b"), QString(".."), QString("."), QString(),
                                  QString("x\\y"), QString("1") + QChar(0) + QString("2")}) {
        MY_PATINFO header = Header("2024-03-05 09:41:07");
        header.recordNoText = record;
        EXPECT_TRUE(StagingPlace(header, 1, 1, downloaded).isEmpty()) << Printable(record);
        EXPECT_TRUE(StagingRecordPath(record).isEmpty()) << Printable(record);
        EXPECT_TRUE(StagingVisitPath(record, "2024-03-05").isEmpty()) << Printable(record);
    }
    EXPECT_EQ(StagingVisitPath("7", "2024-03-05"), StagingRootPath() + "/7/2024-03-05");
    for (const char* date : {"--", "2024-02-30", "../2024-03-05", ""})
        EXPECT_TRUE(StagingVisitPath("7", date).isEmpty()) << date;
}

// Tests go only into a visit folder the patient's id and the staged date can name.
TEST_F(Staging, OnlyDateFoldersGoToAPatientWhoseIdNamesAFolder)
{
    const QString record = StagingRecordPath("7");
    for (const char* file : {"2024-03-05/fvc/pre/t.dt", "2024-03-05/fvc/pre/t.xml", "notadate/fvc/pre/u.dt",
                             "notadate/fvc/pre/u.xml"}) {
        const QString path = record + "/" + file;
        ASSERT_TRUE(MakeDir(QFileInfo(path).path()));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    }
    const QStringList before = EntriesAroundTheDataFolder();
    QStringList failed;
    EXPECT_FALSE(AssignStagedRecord("7", "../x", failed));
    EXPECT_EQ(failed, QStringList({record + "/2024-03-05", record + "/notadate"}));
    EXPECT_EQ(EntriesAroundTheDataFolder(), before);

    failed.clear();
    EXPECT_FALSE(AssignStagedRecord("7", "000000001", failed));
    EXPECT_EQ(failed, QStringList({record + "/notadate"}));
    EXPECT_TRUE(QFile::exists(CaseRootPath() + "/000000001/2024-03-05/fvc/pre/t.dt"));
    EXPECT_TRUE(QFile::exists(record + "/notadate/fvc/pre/u.dt"));
    QDir(CaseRootPath() + "/000000001").removeRecursively();
}

TEST_F(Staging, ATakenStemGetsANumber)
{
    const MY_PATINFO header = Header("2024-03-05 09:41:07");
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        const StagedTest place = StagingPlace(header, 1, i + 1, downloaded);
        ASSERT_TRUE(MakeDir(place.folder));
        // Either file of a test takes its stem.
        QFile file(i == 1 ? place.xmlPath() : place.dtPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        names << place.stem;
    }
    EXPECT_EQ(names, QStringList({"20240305094107", "20240305094107_2", "20240305094107_3"}));
}

TEST(DevicePatientEntry, RangesOfTheFields)
{
    const struct {
        const char* age;
        const char* height;
        const char* weight;
        const char* message; // null: sent
    } cases[] = {
        {"6", "80", "15", nullptr},     {"100", "240", "250", nullptr},
        {"5", "170", "60", "Age between 6~100"},   {"101", "170", "60", "Age between 6~100"},
        {"", "170", "60", "Age between 6~100"},    {"4x", "170", "60", "Age between 6~100"},
        {"40", "79", "60", "Height between 80~240"}, {"40", "241", "60", "Height between 80~240"},
        {"40", "170", "14", "Weight between 15~250"}, {"40", "170", "251", "Weight between 15~250"},
    };
    for (const auto& c : cases) {
        DevicePatientEntry entry;
        entry.sex = 1;
        entry.age = c.age;
        entry.height = c.height;
        entry.weight = c.weight;
        entry.standard = 3;
        DEVICE_PATIENT record;
        const char* message = DevicePatientRecord(entry, record);
        EXPECT_STREQ(message, c.message) << c.age << " " << c.height << " " << c.weight;
        if (!c.message) {
            EXPECT_EQ(record.sex, 1);
            EXPECT_EQ(record.age, QString(c.age).toInt());
            EXPECT_EQ(record.height, QString(c.height).toInt());
            EXPECT_EQ(record.weight, QString(c.weight).toInt());
            EXPECT_EQ(record.standard, 3);
            EXPECT_EQ(record.recordNumber, 1);
            EXPECT_EQ(record.medication, 0);
            EXPECT_EQ(record.extra, 0);
        }
    }
}

TEST(DevicePatientEntry, EveryWeightFrom15To250CanBeTyped)
{
    QRegularExpressionValidator validator{QRegularExpression(WeightPattern)};
    for (int weight = 0; weight <= 300; ++weight) {
        QString text = QString::number(weight);
        int position = text.size();
        const bool acceptable = validator.validate(text, position) == QValidator::Acceptable;
        EXPECT_EQ(acceptable, weight >= 15 && weight <= 250) << weight;
    }
    // Typed digit by digit, every weight gets there.
    for (const char* typed : {"1", "16", "2", "25", "250", "9", "99"}) {
        QString text = typed;
        int position = text.size();
        EXPECT_NE(validator.validate(text, position), QValidator::Invalid) << typed;
    }
}

TEST(ExpirationFactor, From105To150)
{
    EXPECT_FALSE(NewExpirationFactor("104"));
    EXPECT_EQ(NewExpirationFactor("105"), 105);
    EXPECT_EQ(NewExpirationFactor("150"), 150);
    EXPECT_FALSE(NewExpirationFactor("151"));
    EXPECT_FALSE(NewExpirationFactor(""));
    EXPECT_FALSE(IsInspirationFactor(std::nullopt));
    EXPECT_FALSE(IsInspirationFactor(99));
    EXPECT_TRUE(IsInspirationFactor(100));
    EXPECT_TRUE(IsInspirationFactor(150));
    EXPECT_FALSE(IsInspirationFactor(151));
}

// Tests moved from device patient 9's staging folder into the case of
// patient 55, with a folder beside the data folder, outside it.
class FileMove : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }

    static void Clear()
    {
        QDir(CaseRootPath()).removeRecursively();
        QDir(Outside()).removeRecursively();
        for (const QFileInfo& journal : QDir(GetAppPath()).entryInfoList({"~move.ini*"}, QDir::AllEntries | QDir::System | QDir::Hidden)) {
            if (journal.isDir() && !journal.isSymLink())
                QDir(journal.filePath()).removeRecursively();
            else
                QFile::remove(journal.filePath());
        }
    }

    static QString Write(const QString& folder, const QString& name, const QByteArray& content)
    {
        QDir().mkpath(folder);
        const QString path = folder + "/" + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
    static QByteArray Content(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    static QString Outside() { return QFileInfo(GetAppPath()).path() + "/outside"; }
    static QString StagedFolder(const QString& date) { return StagingVisitPath("9", date) + "/fvc/pre"; }
    static QString PatientFolder(const QString& date) { return VisitFolderPath(PatientId, date) + "/fvc/pre"; }
    static QStringList Names(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::System); }

    static constexpr const char* PatientId = "000000055";
    const QString from = StagedFolder("2024-03-05");
    const QString to = PatientFolder("2024-03-05");
};

TEST_F(FileMove, EachTestMovesWithItsPairAndReplacesTheOldOne)
{
    // A test copied from elsewhere may carry its suffixes in capitals.
    const QStringList files{Write(from, "a.dt", "a curve"), Write(from, "b.xml", "b result"),
                            Write(from, "a.xml", "a result"), Write(from, "b.dt", "b curve"),
                            Write(from, "c.DT", "c curve"), Write(from, "c.XML", "c result")};
    Write(to, "a.xml", "old a result");
    QStringList failed;
    EXPECT_EQ(MoveTestFiles(files, to, failed), 3);
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_EQ(QDir(from).entryList(QDir::Files), QStringList());
    EXPECT_EQ(QDir(to).entryList(QDir::Files), QStringList({"a.dt", "a.xml", "b.dt", "b.xml", "c.DT", "c.XML"}));
    EXPECT_EQ(Content(to + "/a.xml"), "a result");
}

TEST_F(FileMove, ATestThatCannotMoveWholeStaysWhereItWas)
{
    const QStringList files{Write(from, "a.dt", "a curve"), Write(from, "a.xml", "a result"),
                            Write(from, "b.dt", "b curve"), Write(from, "b.xml", "b result"),
                            Write(from, "c.dt", "c curve"), Write(from, "c.xml", "c result")};
    Write(to, "a.dt", "old a curve");
    // The result file of the first test is gone when its turn comes.
    QFile::remove(files[1]);
    // A file lies where the old result of the third would be set aside.
    Write(to, "c.xml", "old c result");
    Write(to, "c.xml.replaced", "kept by hand");
    QStringList failed;
    EXPECT_EQ(MoveTestFiles(files, to, failed), 1);
    EXPECT_EQ(failed, QStringList({files[1], to + "/c.xml.replaced"}));
    // Its curve is where it was, and so is the file it would replace; the
    // second test moved.
    EXPECT_EQ(Content(from + "/a.dt"), "a curve");
    EXPECT_EQ(Content(to + "/a.dt"), "old a curve");
    EXPECT_EQ(QDir(from).entryList(QDir::Files), QStringList({"a.dt", "c.dt", "c.xml"}));
    EXPECT_EQ(Content(to + "/c.xml"), "old c result");
    EXPECT_EQ(Content(to + "/c.xml.replaced"), "kept by hand");
    EXPECT_EQ(QDir(to).entryList(QDir::Files), QStringList({"a.dt", "b.dt", "b.xml", "c.xml", "c.xml.replaced"}));
    EXPECT_FALSE(QFileInfo::exists(MoveJournalPath()));
}

// A file that comes to the target after the move was planned (here while its
// journal is written) is not the one recorded there: the test does not move
// over it, and it stays.
TEST_F(FileMove, AFileThatCameToTheTargetSinceThePlanStays)
{
    const QStringList files{Write(from, "a.dt", "a curve"), Write(from, "a.xml", "a result")};
    ASSERT_TRUE(QDir().mkpath(to));
    SetBeforeReplaceHook([this](const QString&) { Write(to, "a.dt", "came meanwhile"); });
    struct Unhook {
        ~Unhook() { SetBeforeReplaceHook({}); }
    } unhook;
    QStringList failed;
    EXPECT_EQ(MoveTestFiles(files, to, failed), 0);
    EXPECT_EQ(failed, QStringList({files[0]}));
    EXPECT_EQ(Names(from), QStringList({"a.dt", "a.xml"}));
    EXPECT_EQ(Names(to), QStringList({"a.dt"}));
    EXPECT_EQ(Content(to + "/a.dt"), "came meanwhile");
    EXPECT_FALSE(MoveJournalExists());
}

// A test is its curve and its result: half of one, one whose curve is a link
// the listing passes over (to a file or to nothing), or one of three files
// moves not at all and is named.
TEST_F(FileMove, OnlyWholePairsMove)
{
    Write(Outside(), "victim.dt", "outside curve");
    Write(from, "t.xml", "t result");
    ASSERT_TRUE(QFile::link(Outside() + "/victim.dt", from + "/t.dt"));
    Write(from, "u.xml", "u result");
    Write(from, "v.dt", "v curve");
    Write(from, "v.xml", "v result");
    // A curve that is a link to nothing, and a test of three files.
    Write(from, "s.xml", "s result");
    ASSERT_TRUE(QFile::link(Outside() + "/gone.dt", from + "/s.dt"));
    for (const char* name : {"w.dt", "w.xml", "w.XML"})
        Write(from, name, name);
    // Two files of one test that are two curves or two results, and a result
    // whose curve is a folder.
    for (const char* name : {"x.dt", "x.DT", "y.xml", "y.XML", "z.xml"})
        Write(from, name, name);
    ASSERT_TRUE(QDir().mkpath(from + "/z.dt"));
    ASSERT_TRUE(QDir().mkpath(to));
    QStringList files;
    ListFilesRecursive(from, {"*.dt", "*.xml"}, files);
    ASSERT_EQ(files.size(), 13) << "the links and the folder are not listed";
    files.sort();
    QStringList failed;
    EXPECT_EQ(MoveTestFiles(files, to, failed), 1);
    failed.sort();
    EXPECT_EQ(failed, QStringList({from + "/s.dt", from + "/t.dt", from + "/u.xml", from + "/w.XML", from + "/x.DT",
                                   from + "/y.XML", from + "/z.dt"}));
    EXPECT_EQ(Names(to), QStringList({"v.dt", "v.xml"}));
    QStringList left = Names(from);
    left.sort();
    EXPECT_EQ(left, QStringList({"s.dt", "s.xml", "t.dt", "t.xml", "u.xml", "w.XML", "w.dt", "w.xml", "x.DT", "x.dt",
                                 "y.XML", "y.xml", "z.xml"}));
    EXPECT_TRUE(QFileInfo(from + "/t.dt").isSymLink());
    EXPECT_EQ(Content(Outside() + "/victim.dt"), "outside curve");
}

TEST_F(FileMove, NoTestMovesWithoutItsJournal)
{
    const QStringList files{Write(from, "a.dt", "a curve"), Write(from, "a.xml", "a result")};
    Write(to, "a.xml", "old a result");
    // What the journal records: the result file replaces one.
    const QVector<MovingFile> plan = PlanTestMove(files, to);
    ASSERT_EQ(plan.size(), 2);
    EXPECT_EQ(plan[0].target, to + "/a.dt");
    EXPECT_FALSE(plan[0].replaces);
    EXPECT_EQ(plan[1].target, to + "/a.xml");
    EXPECT_TRUE(plan[1].replaces);
    QStringList failed;
    EXPECT_EQ(MoveTestFiles(files, to, failed), 1);
    EXPECT_FALSE(QFileInfo::exists(MoveJournalPath()));

    const QStringList next{Write(from, "b.dt", "b curve"), Write(from, "b.xml", "b result")};
    {
        // The journal cannot be written in a data folder that cannot be written.
        ReadOnlyFolder readOnly(GetAppPath());
        ASSERT_TRUE(readOnly.holds());
        EXPECT_EQ(MoveTestFiles(next, to, failed), 0);
    }
    EXPECT_EQ(failed, QStringList({next[0]}));
    EXPECT_EQ(QDir(from).entryList(QDir::Files), QStringList({"b.dt", "b.xml"}));
    EXPECT_EQ(QDir(to).entryList(QDir::Files), QStringList({"a.dt", "a.xml"}));

    // A test taken back leaves no journal either.
    QFile::remove(next[1]);
    EXPECT_EQ(MoveTestFiles(next, to, failed), 0);
    EXPECT_EQ(QDir(from).entryList(QDir::Files), QStringList({"b.dt"}));
    EXPECT_FALSE(QFileInfo::exists(MoveJournalPath()));
}

// Only a move from the staging folder into a patient's test folder is made,
// as only such a move is journaled; the journal names it below the data root.
TEST_F(FileMove, TheJournalHoldsMovesIntoATestFolderBelowTheDataRoot)
{
    const QStringList staged{Write(from, "a.dt", "a curve"), Write(from, "a.xml", "a result")};
    const QVector<MovingFile> plan = PlanTestMove(staged, to);
    ASSERT_TRUE(WriteMoveJournal(plan));
    const QByteArray written = Content(MoveJournalPath());
    EXPECT_TRUE(written.contains("case/devicedata/9/2024-03-05/fvc/pre/a.dt")) << written.toStdString();
    EXPECT_TRUE(written.contains("case/000000055/2024-03-05/fvc/pre/a.xml")) << written.toStdString();
    EXPECT_FALSE(written.contains(GetAppPath().toUtf8())) << written.toStdString();
    const auto read = ReadMoveJournal();
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->size(), 2);
    EXPECT_EQ(read->at(1).source, plan[1].source);
    EXPECT_EQ(read->at(1).target, plan[1].target);
    EXPECT_TRUE(read->at(1).replaces == plan[1].replaces);
    // What each file is before it moves: its size and digest.
    EXPECT_EQ(plan[1].moving.size, 8);
    EXPECT_EQ(plan[1].moving.sha256, QCryptographicHash::hash("a result", QCryptographicHash::Sha256));
    EXPECT_TRUE(read->at(1).moving == plan[1].moving);
    EXPECT_TRUE(read->at(0).moving == plan[0].moving);
    EXPECT_TRUE(read->at(0).replaced.isEmpty());
    ASSERT_TRUE(RemoveMoveJournal());
    // Nor is a move written that does not record its files.
    MovingFile unread = plan[0];
    unread.moving = {};
    EXPECT_FALSE(WriteMoveJournal({unread, plan[1]}));
    MovingFile replacing = plan[0];
    replacing.replaces = true;
    EXPECT_FALSE(WriteMoveJournal({replacing, plan[1]}));
    EXPECT_FALSE(MoveJournalExists());
    // The two files of one test, and nothing else.
    EXPECT_TRUE(AreJournaledMoves({plan[1], plan[0]}));
    EXPECT_FALSE(AreJournaledMoves({plan[0]}));
    EXPECT_FALSE(AreJournaledMoves({plan[0], plan[0]}));
    EXPECT_FALSE(AreJournaledMoves({plan[0], plan[1], plan[1]}));
    const QStringList other{Write(from, "b.dt", "b curve"), Write(from, "b.xml", "b result")};
    EXPECT_FALSE(AreJournaledMoves({plan[0], PlanTestMove(other, to)[1]}));
    QFile::remove(other[0]);
    QFile::remove(other[1]);
    EXPECT_FALSE(AreJournaledMoves({plan[0], PlanTestMove(staged, PatientFolder("2024-03-06"))[1]}));

    // Out of a folder outside, into a folder outside, or into a folder of the
    // case tree that holds no tests: nothing moves.
    const QStringList outside{Write(Outside(), "b.dt", "b curve"), Write(Outside(), "b.xml", "b result")};
    const struct {
        const char* name;
        QStringList files;
        QString target;
    } cases[] = {{"from outside", outside, to},
                 {"to outside", staged, Outside() + "/in"},
                 {"to a visit folder", staged, VisitFolderPath(PatientId, "2024-03-05")},
                 {"to the staging folder", staged, StagedFolder("2024-03-06")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir().mkpath(c.target);
        EXPECT_FALSE(WriteMoveJournal(PlanTestMove(c.files, c.target)));
        QStringList failed;
        EXPECT_EQ(MoveTestFiles(c.files, c.target, failed), 0);
        EXPECT_EQ(failed, QStringList({c.files[0]}));
        EXPECT_EQ(Names(c.target), QStringList());
        EXPECT_FALSE(MoveJournalExists());
    }
    EXPECT_EQ(Names(from), QStringList({"a.dt", "a.xml"}));
    EXPECT_EQ(Names(Outside()), QStringList({"b.dt", "b.xml"}));
}

// Staged tests of device patient 9 assigned to a patient of the database.
class Assignment : public FileMove {
protected:
    // Stages a forced test before medication of the date in the folder.
    void StageTest(const QString& testFolder, const QString& stem)
    {
        Write(testFolder, stem + ".dt", "curve " + stem.toLatin1());
        Write(testFolder, stem + ".xml", "result " + stem.toLatin1());
    }
};

// Nothing is moved out of, or into, a folder that a symbolic link planted in
// the data folder points at; such a date fails while the others move.
TEST_F(Assignment, LinkedFoldersAreRefusedAndAnEarlierFailureIsKept)
{
    const QString linked = Outside() + "/linked";
    const struct {
        const char* name;
        QString link;    // made a link to the folder "linked"
        QString inside;  // where the linked test lies below "linked"
    } cases[] = {
        {"date folder", StagingVisitPath("9", "2024-03-04"), "fvc/pre"},
        {"kind folder", StagingVisitPath("9", "2024-03-04") + "/fvc", "pre"},
        {"test folder", StagedFolder("2024-03-04"), ""},
        {"patient's date folder", VisitFolderPath(PatientId, "2024-03-04"), "fvc/pre"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(CaseRootPath()).removeRecursively();
        QDir(linked).removeRecursively();
        const QString outside = c.inside.isEmpty() ? linked : linked + "/" + c.inside;
        StageTest(outside, "20240304100000");
        ASSERT_TRUE(QDir().mkpath(QFileInfo(c.link).path()));
        ASSERT_TRUE(QFile::link(linked, c.link));
        if (c.link.startsWith(CaseRootPath() + "/" + PatientId))
            StageTest(StagedFolder("2024-03-04"), "20240304100000");
        // The later date, in plain folders.
        StageTest(StagedFolder("2024-03-05"), "20240305100000");

        QStringList failed;
        EXPECT_FALSE(AssignStagedRecord("9", PatientId, failed));
        EXPECT_EQ(failed.size(), 1) << failed.join("|").toStdString();
        EXPECT_TRUE(failed.value(0).contains("2024-03-04")) << failed.join("|").toStdString();
        EXPECT_EQ(Names(outside), QStringList({"20240304100000.dt", "20240304100000.xml"}));
        EXPECT_EQ(Names(StagedFolder("2024-03-04")), QStringList({"20240304100000.dt", "20240304100000.xml"}));
        EXPECT_EQ(Names(PatientFolder("2024-03-05")), QStringList({"20240305100000.dt", "20240305100000.xml"}));
        EXPECT_EQ(Names(StagedFolder("2024-03-05")), QStringList());
    }
}

// A record is assigned only when a test of it moved and none failed; half
// a pair fails it, even in a folder of its own.
TEST_F(Assignment, ARecordIsAssignedWhenTestsMovedAndNoneFailed)
{
    QStringList failed;
    // Its staging folder removed (by a clean-up, or by another program).
    EXPECT_FALSE(AssignStagedRecord("9", PatientId, failed));
    EXPECT_TRUE(failed.isEmpty());
    ASSERT_TRUE(QDir().mkpath(StagedFolder("2024-03-05")));
    EXPECT_FALSE(AssignStagedRecord("9", PatientId, failed));
    EXPECT_TRUE(failed.isEmpty());

    StageTest(StagedFolder("2024-03-05"), "t");
    // A date with a result alone, its curve a link to a file outside.
    Write(Outside(), "victim.dt", "outside curve");
    Write(StagedFolder("2024-03-06"), "u.xml", "u result");
    ASSERT_TRUE(QFile::link(Outside() + "/victim.dt", StagedFolder("2024-03-06") + "/u.dt"));
    EXPECT_FALSE(AssignStagedRecord("9", PatientId, failed));
    EXPECT_EQ(failed, QStringList({StagedFolder("2024-03-06") + "/u.dt"}));
    EXPECT_EQ(Names(PatientFolder("2024-03-05")), QStringList({"t.dt", "t.xml"}));
    EXPECT_EQ(Names(StagedFolder("2024-03-06")), QStringList({"u.dt", "u.xml"}));
    EXPECT_FALSE(QFileInfo::exists(PatientFolder("2024-03-06") + "/u.xml"));
    EXPECT_EQ(Content(Outside() + "/victim.dt"), "outside curve");

    QFile::remove(StagedFolder("2024-03-06") + "/u.dt");
    QFile::remove(StagedFolder("2024-03-06") + "/u.xml");
    StageTest(StagedFolder("2024-03-07"), "v");
    failed.clear();
    EXPECT_TRUE(AssignStagedRecord("9", PatientId, failed));
    EXPECT_TRUE(failed.isEmpty());
}

// What a folder that cannot be synced would keep is not reported done: a
// file written there is in place but said not written, a folder made there
// is said not made, and a test moved there is said not moved, its journal
// kept until a later settling syncs the folder.
TEST_F(Assignment, WhatAFolderThatCannotBeSyncedWouldKeepIsNotReportedDone)
{
    StageTest(StagedFolder("2024-03-05"), "t");
    const QString patient = PatientFolder("2024-03-05");
    ASSERT_TRUE(MakeDir(patient));
    QStringList failed;
    {
        FailingFolderSync failing(patient);
        QString error;
        EXPECT_FALSE(WriteFileWhole(patient + "/note.ini", "new", &error));
        EXPECT_TRUE(error.contains("synced")) << error.toStdString();
        EXPECT_EQ(Content(patient + "/note.ini"), "new");
        EXPECT_FALSE(MakeDir(patient + "/sub"));
        EXPECT_EQ(MoveTestFiles({StagedFolder("2024-03-05") + "/t.dt", StagedFolder("2024-03-05") + "/t.xml"},
                                patient, failed),
                  0);
        EXPECT_EQ(failed, QStringList({patient + "/t.dt"}));
        EXPECT_TRUE(MoveJournalExists());
    }
    EXPECT_TRUE(RecoverTestMove());
    EXPECT_FALSE(MoveJournalExists());
    EXPECT_EQ(Names(patient), QStringList({"note.ini", "t.dt", "t.xml"}));
    EXPECT_EQ(Names(StagedFolder("2024-03-05")), QStringList());
}

// A record distributed on a disk that keeps only what was synced: its test
// t of 2024-03-05 replaces the patient's copy of t, its test u of 2024-03-06
// goes into new folders. The staging folder lies on the data folder's file
// system, or on another, where a move copies.
class DistributionThroughALoss : public Assignment {
protected:
    void Stage()
    {
        Clear();
        StageTest(StagedFolder("2024-03-05"), "t");
        Write(PatientFolder("2024-03-05"), "t.dt", "old curve t");
        Write(PatientFolder("2024-03-05"), "t.xml", "old result t");
        StageTest(StagedFolder("2024-03-06"), "u");
    }

    // The files below the case root when t and u each lie whole in one
    // place: the patient's folder once moved, else the staging folder, and
    // then t's old copy in the patient's.
    static QMap<QString, QByteArray> Lying(bool tMoved, bool uMoved)
    {
        QMap<QString, QByteArray> files;
        const auto put = [&files](const QString& folder, const QByteArray& stem, const QByteArray& old) {
            const QString path = QDir(CaseRootPath()).relativeFilePath(folder + "/" + stem);
            files.insert(path + ".dt", old + "curve " + stem);
            files.insert(path + ".xml", old + "result " + stem);
        };
        put(tMoved ? PatientFolder("2024-03-05") : StagedFolder("2024-03-05"), "t", "");
        if (!tMoved)
            put(PatientFolder("2024-03-05"), "t", "old ");
        put(uMoved ? PatientFolder("2024-03-06") : StagedFolder("2024-03-06"), "u", "");
        return files;
    }

    static QMap<QString, QByteArray> CaseFiles()
    {
        QMap<QString, QByteArray> files = Contents(CaseRootPath());
        for (auto it = files.begin(); it != files.end();)
            it = QFileInfo(CaseRootPath() + "/" + it.key()).isDir() ? files.erase(it) : std::next(it);
        return files;
    }

    static void ExpectEachTestWholeInOnePlace()
    {
        const QMap<QString, QByteArray> files = CaseFiles();
        for (const bool tMoved : {false, true}) {
            for (const bool uMoved : {false, true}) {
                if (files == Lying(tMoved, uMoved))
                    return;
            }
        }
        QStringList lying;
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            lying << it.key() + ": " + it.value();
        ADD_FAILURE() << "The tests lie as: " << lying.join(", ").toStdString();
    }

    static ino_t Inode(const QString& path)
    {
        struct stat status;
        return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
    }
};

TEST_F(DistributionThroughALoss, TestsReportedMovedOutlastAPowerLoss)
{
    for (const bool apart : {false, true}) {
        SCOPED_TRACE(apart ? "staging on another file system" : "one file system");
        Stage();
        const ino_t staged = Inode(StagedFolder("2024-03-05") + "/t.dt");
        std::optional<StagingOnAnotherFileSystem> otherFileSystem;
        if (apart)
            otherFileSystem.emplace();
        SyncedOnlyDisk disk;
        QStringList failed;
        ASSERT_TRUE(AssignStagedRecord("9", PatientId, failed)) << failed.join("|").toStdString();
        EXPECT_EQ(Differences(Lying(true, true), CaseFiles()), QStringList());
        // A move to another file system is a copy.
        EXPECT_EQ(Inode(PatientFolder("2024-03-05") + "/t.dt") != staged, apart);
        const QMap<QString, QByteArray> moved = Contents(CaseRootPath());
        disk.LosePower();
        // The next start settles what a journal still names.
        EXPECT_TRUE(RecoverTestMove());
        EXPECT_EQ(Differences(moved, Contents(CaseRootPath())), QStringList());
        EXPECT_FALSE(MoveJournalExists());
    }
}

// A power loss after any sync of the distribution, the settling at the next
// start, and a second loss once later work synced the data folder (as the
// next move's journal does): each time t and u each lie whole in one place,
// and no journal is left.
TEST_F(DistributionThroughALoss, ALossAfterAnySyncLeavesEachTestWholeInOnePlace)
{
    for (const bool apart : {false, true}) {
        std::optional<StagingOnAnotherFileSystem> otherFileSystem;
        if (apart)
            otherFileSystem.emplace();
        for (int kept = 0;; ++kept) {
            SCOPED_TRACE(testing::Message() << (apart ? "staging on another file system" : "one file system")
                                            << ", the loss after sync " << kept);
            Stage();
            int syncs = 0;
            {
                SyncedOnlyDisk disk;
                QStringList failed;
                AssignStagedRecord("9", PatientId, failed);
                syncs = disk.Syncs();
                disk.LosePower(kept);
            }
            {
                SyncedOnlyDisk disk;
                EXPECT_TRUE(RecoverTestMove());
                ExpectEachTestWholeInOnePlace();
                EXPECT_TRUE(SyncFolder(GetAppPath()));
                disk.LosePower();
            }
            ExpectEachTestWholeInOnePlace();
            EXPECT_FALSE(QFileInfo::exists(MoveJournalPath()));
            EXPECT_FALSE(QFileInfo::exists(MoveJournalPath() + ".rejected"));
            if (kept >= syncs)
                break;
        }
    }
}

// The states a kill can leave at every step of a test's move: the journal
// written, each file set aside and moved (or copied, then its source
// removed), the set-aside files removed. Recovery leaves the whole test in
// exactly one place, with the files it replaced when it goes back.
class MoveRecovery : public Assignment {
protected:
    QString Source(const char* suffix) const { return StagedFolder("2024-03-05") + "/t" + suffix; }
    QString Target(const char* suffix) const { return PatientFolder("2024-03-05") + "/t" + suffix; }

    // The steps of the move of t.dt and t.xml.
    QVector<std::function<bool()>> Steps(bool replacing, bool copying) const
    {
        QVector<std::function<bool()>> steps;
        for (const char* suffix : {".dt", ".xml"}) {
            const QString source = Source(suffix);
            const QString target = Target(suffix);
            if (replacing)
                steps.append([=] { return QFile::rename(target, SetAsidePath(target)); });
            if (copying) {
                steps.append([=] { return QFile::copy(source, target); });
                steps.append([=] { return QFile::remove(source); });
            } else {
                steps.append([=] { return QFile::rename(source, target); });
            }
        }
        if (replacing) {
            for (const char* suffix : {".dt", ".xml"})
                steps.append([this, suffix] { return QFile::remove(SetAsidePath(Target(suffix))); });
        }
        return steps;
    }

    // A forced test as the program writes it: its curve and its result file.
    static void WriteRealTest(const QString& folder, const QString& stem, double fvc)
    {
        ASSERT_TRUE(QDir().mkpath(folder));
        TEST_INFO test;
        test.testKind = 1;
        test.patient.testTime = QDateTime::fromString(stem, "yyyyMMddhhmmss").toString(TEST_TIME_FORMAT);
        test.params[0] = QString::number(fvc, 'f', 2);
        const QVector<CURVE_POINT> curve = SyntheticFvc(fvc, 0.4, 6);
        QString failed;
        ASSERT_TRUE(WriteTestFiles(folder + "/" + stem + ".dt", folder + "/" + stem + ".xml", curve, 0,
                                   curve.size() - 1, std::nullopt, false, test, failed))
            << failed.toStdString();
    }

    // Stages the test, the files it replaces and the journal of its move;
    // the replaced files' contents begin with replaced.
    void Begin(bool replacing, const QByteArray& replaced = "old")
    {
        QDir(CaseRootPath()).removeRecursively();
        Write(StagedFolder("2024-03-05"), "t.dt", "new curve");
        Write(StagedFolder("2024-03-05"), "t.xml", "new result");
        QDir().mkpath(PatientFolder("2024-03-05"));
        if (replacing) {
            Write(PatientFolder("2024-03-05"), "t.dt", replaced + " curve");
            Write(PatientFolder("2024-03-05"), "t.xml", replaced + " result");
        }
        ASSERT_TRUE(WriteMoveJournal(PlanTestMove({Source(".dt"), Source(".xml")}, PatientFolder("2024-03-05"))));
    }
};

TEST_F(MoveRecovery, EveryStepOfACutShortMoveEndsWithTheWholeTestInOnePlace)
{
    const struct {
        const char* name;
        bool replacing;
        QByteArray replaced; // what the replaced files' contents begin with
    } targets[] = {
        {"new", false, ""},
        {"replacing", true, "old"},
        // The same test distributed again: the files it replaces are byte
        // for byte the ones that move.
        {"replacing the same test", true, "new"},
    };
    for (const auto& target : targets) {
        const bool replacing = target.replacing;
        for (const bool copying : {false, true}) {
            const auto steps = Steps(replacing, copying);
            // After this many steps both files are in the patient's folder.
            const int arrived = 2 * ((replacing ? 1 : 0) + (copying ? 2 : 1));
            for (int done = 0; done <= steps.size(); ++done) {
                SCOPED_TRACE(testing::Message() << target.name << (copying ? ", copying" : "")
                                                << ", cut after step " << done);
                Clear();
                Begin(replacing, target.replaced);
                for (int step = 0; step < done; ++step)
                    ASSERT_TRUE(steps[step]()) << step;

                EXPECT_TRUE(RecoverTestMove());
                EXPECT_FALSE(QFileInfo::exists(MoveJournalPath()));
                // Settled, not set aside: every file was the one its journal recorded.
                EXPECT_FALSE(QFileInfo::exists(MoveJournalPath() + ".rejected"));
                const QString staged = StagedFolder("2024-03-05");
                const QString patient = PatientFolder("2024-03-05");
                if (done >= arrived) {
                    EXPECT_EQ(Names(staged), QStringList());
                    EXPECT_EQ(Names(patient), QStringList({"t.dt", "t.xml"}));
                    EXPECT_EQ(Content(Target(".dt")), "new curve");
                    EXPECT_EQ(Content(Target(".xml")), "new result");
                } else {
                    EXPECT_EQ(Names(staged), QStringList({"t.dt", "t.xml"}));
                    EXPECT_EQ(Content(Source(".dt")), "new curve");
                    EXPECT_EQ(Content(Source(".xml")), "new result");
                    EXPECT_EQ(Names(patient), replacing ? QStringList({"t.dt", "t.xml"}) : QStringList());
                    if (replacing) {
                        EXPECT_EQ(Content(Target(".dt")), target.replaced + " curve");
                        EXPECT_EQ(Content(Target(".xml")), target.replaced + " result");
                    }
                }
            }
        }
    }
}

// What the log said while it lived.
class LogLines {
public:
    LogLines() : previous(qInstallMessageHandler(Collect)) { Lines().clear(); }
    ~LogLines() { qInstallMessageHandler(previous); }
    static QStringList& Lines()
    {
        static QStringList lines;
        return lines;
    }

private:
    static void Collect(QtMsgType, const QMessageLogContext&, const QString& line) { Lines().append(line); }
    QtMessageHandler previous;
};

// A journal entry with the record the program writes of its files: what
// lies at its source (else at its target) and, when it replaces, at its
// set-aside path (else at its target). A journal planted with it passes for
// one the program wrote but for the checks of its paths.
QVariantMap Recorded(QVariantMap entry)
{
    const auto at = [&entry](const char* key) {
        return QDir(GetAppPath()).absoluteFilePath(entry.value(key).toString());
    };
    const auto firstOf = [](const QString& path, const QString& otherwise) {
        const FileDigest digest = DigestOf(path);
        return digest.isEmpty() ? DigestOf(otherwise) : digest;
    };
    const FileDigest moving = firstOf(at("source"), at("target"));
    entry.insert("bytes", moving.size);
    entry.insert("sha256", QString::fromLatin1(moving.sha256.toHex()));
    if (entry.value("replaces").toBool()) {
        const FileDigest replaced = firstOf(SetAsidePath(at("target")), at("target"));
        entry.insert("replacedBytes", replaced.size);
        entry.insert("replacedSha256", QString::fromLatin1(replaced.sha256.toHex()));
    }
    return entry;
}

// Every entry below the folder that holds the data folder, and what it is: a
// link and where it points, a folder, a file's bytes, or something else.
QMap<QString, QByteArray> EverythingAroundTheDataFolder()
{
    const QDir around = QFileInfo(GetAppPath()).dir();
    QMap<QString, QByteArray> entries;
    QDirIterator it(around.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        QByteArray what = "something else";
        if (info.isSymLink()) {
            what = "link to " + info.symLinkTarget().toUtf8();
        } else if (info.isDir()) {
            what = "folder";
        } else if (info.isFile()) {
            QFile file(path);
            what = file.open(QIODevice::ReadOnly) ? "file " + file.readAll() : "unreadable file";
        }
        entries.insert(around.relativeFilePath(path), what);
    }
    return entries;
}

// The whole of EverythingAroundTheDataFolder() is as before but for the
// journal, which lies under its set-aside name.
void ExpectOnlyTheJournalSetAside(const QMap<QString, QByteArray>& before)
{
    QMap<QString, QByteArray> expected;
    const QString journal = QFileInfo(GetAppPath()).dir().relativeFilePath(MoveJournalPath());
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        QString name = it.key();
        if (name == journal || name.startsWith(journal + "/"))
            name.insert(journal.size(), ".rejected");
        expected.insert(name, it.value());
    }
    // Named, not dumped: test files are tens of kB.
    const QMap<QString, QByteArray> after = EverythingAroundTheDataFolder();
    QStringList changed;
    const QSet<QString> names =
        QSet<QString>(expected.keyBegin(), expected.keyEnd()) + QSet<QString>(after.keyBegin(), after.keyEnd());
    for (const QString& name : names) {
        if (expected.value(name, "<none>") != after.value(name, "<none>"))
            changed << name + (after.contains(name) ? (expected.contains(name) ? " changed" : " new") : " gone");
    }
    changed.sort();
    EXPECT_EQ(changed, QStringList());
    EXPECT_FALSE(MoveJournalExists());
}

// A journal put into the data folder by someone else settles nothing, even
// one that records its files as the program does: it is set aside, once, and
// everything else, inside and outside the data folder, stays as it was.
TEST_F(MoveRecovery, AJournalTheProgramCouldNotHaveWrittenTouchesNothingAndIsSetAside)
{
    using Entries = QList<QVariantMap>;
    const QString app = GetAppPath();
    const QString staged = "case/devicedata/9/2024-03-05/fvc/pre";
    const QString patient = QString("case/%1/2024-03-05/fvc/pre").arg(PatientId);
    const QString other = "case/000000001/2024-03-05/fvc/pre";
    const auto entry = [](const QString& source, const QString& target) {
        return QVariantMap{{"source", source}, {"target", target}, {"replaces", false}};
    };
    // The first half of a move the program makes, whose curve already arrived.
    const QVariantMap arrived = entry(staged + "/t.dt", patient + "/t.dt");
    const QVariantMap pending = entry(staged + "/t.xml", patient + "/t.xml");
    const Entries tooMany{arrived, pending, pending};

    const struct {
        const char* name;
        Entries entries;  // written as the journal when not empty
        std::function<void()> plant = [] {};
    } cases[] = {
        {"a file outside removed", {arrived, entry(staged + "/t.xml", Outside() + "/victim.dt")}},
        {"the same through a relative path", {arrived, entry(staged + "/t.xml", "../outside/victim.dt")}},
        {"a folder outside moved", {pending, entry(Outside() + "/moved", Outside() + "/folder")}},
        {"a folder outside moved in", {pending, entry(patient + "/folder.dt", Outside() + "/folder")}},
        {"another patient's test removed", {arrived, entry(staged + "/t.xml", "case/devicedata/../000000001/2024-03-05/fvc/pre/t.xml")}},
        {"another patient's test taken", {pending, entry("case/devicedata/../000000001/2024-03-05/fvc/pre/t.dt", patient + "/t.dt")}},
        {"an absolute path beside the data folder", {pending, entry(app + "x/" + staged + "/t.dt", patient + "/t.dt")}},
        {"an entry without its source", {arrived, entry("", patient + "/t.xml")}},
        {"an entry without its target", {arrived, entry(staged + "/t.xml", "")}},
        {"a file that changes its name", {arrived, entry(staged + "/t.xml", patient + "/u.xml")}},
        {"a file that is no test", {arrived, entry(staged + "/t.ini", patient + "/t.ini")}},
        {"a date that is none", {arrived, entry(staged + "/t.xml", QString("case/%1/2024-02-30/fvc/pre/t.xml").arg(PatientId))}},
        {"a test folder the program never fills", {arrived, entry(staged + "/t.xml", QString("case/%1/2024-03-05/vc/after/t.xml").arg(PatientId))}},
        {"a folder below the test folder", {arrived, entry(staged + "/t.xml", patient + "/x/t.xml")}},
        {"a file directly in the staging folder", {arrived, entry("case/devicedata/t.xml", patient + "/t.xml")}},
        {"a folder named like the staging folder", {arrived, entry("case/devicedataX9/2024-03-05/fvc/pre/t.xml", patient + "/t.xml")}},
        {"a folder named like the case folder", {arrived, entry(staged + "/t.xml", "caseX000000055/2024-03-05/fvc/pre/t.xml")}},
        {"the staging folder taken for a patient", {arrived, entry(staged + "/t.xml", "case/devicedata/2024-03-05/fvc/pre/t.xml")}},
        {"a deleted patient's folder", {arrived, entry(staged + "/t.xml", "case/000000001_delete/2024-03-05/fvc/pre/t.xml")}},
        {"a folder that passes for a test", {arrived, entry(staged + "/f.xml", other + "/f.xml")},
         [&] { QDir().mkpath(app + "/" + other + "/f.xml"); }},
        {"a set-aside file that is a link",
         {entry(staged + "/t.dt", other + "/t.dt"),
          {{"source", staged + "/t.xml"}, {"target", other + "/t.xml"}, {"replaces", true}}},
         [&] { QFile::link(Outside() + "/victim.dt", app + "/" + other + "/t.xml.replaced"); }},
        {"a linked staging folder", {arrived, pending},
         [&] {
             QDir().rename(app + "/case/devicedata/9", Outside() + "/9");
             QFile::link(Outside() + "/9", app + "/case/devicedata/9");
         }},
        {"more files than a move has", tooMany},
        {"more files named than it holds", {arrived, pending},
         [] {
             IniFile journal(MoveJournalPath());
             journal.setValue("files/size", 1 << 30);
         }},
        {"a journal that is a folder", {}, [] { QDir().mkpath(MoveJournalPath() + "/sub"); }},
        {"a journal that is a FIFO", {}, [] { ::mkfifo(QFile::encodeName(MoveJournalPath()).constData(), 0600); }},
        {"a journal that is a link", {},
         [&] {
             QFile::copy(MoveJournalPath() + ".good", Outside() + "/journal.ini");
             QFile::link(Outside() + "/journal.ini", MoveJournalPath());
         }},
        {"a journal too large", {},
         [] {
             QFile::copy(MoveJournalPath() + ".good", MoveJournalPath());
             QFile(MoveJournalPath()).resize(1 << 20);
         }},
        {"a journal that moves nothing", {}, [] { Write(GetAppPath(), "~move.ini", "[files]\nsize=0\n"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        // The staged test half moved, another patient's test, and files outside.
        Write(app + "/" + staged, "t.dt", "new curve");
        Write(app + "/" + staged, "t.xml", "new result");
        Write(app + "/" + other, "t.dt", "other curve");
        Write(app + "/" + other, "t.xml", "other result");
        Write(Outside(), "victim.dt", "outside curve");
        Write(Outside() + "/folder", "inner.dt", "inner curve");
        // What the program writes for that move, kept aside for the planted journals.
        ASSERT_TRUE(QDir().mkpath(app + "/" + patient));
        ASSERT_TRUE(WriteMoveJournal(PlanTestMove({app + "/" + staged + "/t.dt", app + "/" + staged + "/t.xml"},
                                                  app + "/" + patient)));
        ASSERT_TRUE(QFile::rename(MoveJournalPath(), MoveJournalPath() + ".good"));
        ASSERT_TRUE(QFile::rename(app + "/" + staged + "/t.dt", app + "/" + patient + "/t.dt"));
        if (!c.entries.isEmpty()) {
            Entries entries;
            std::transform(c.entries.cbegin(), c.entries.cend(), std::back_inserter(entries), Recorded);
            IniFile journal(MoveJournalPath(), IniFile::WriteOnly{});
            journal.writeArray("files", entries);
            ASSERT_TRUE(journal.sync());
        }
        c.plant();
        ASSERT_TRUE(MoveJournalExists());
        const QMap<QString, QByteArray> before = EverythingAroundTheDataFolder();

        LogLines log;
        EXPECT_TRUE(RecoverTestMove());
        EXPECT_TRUE(RecoverTestMove());
        ExpectOnlyTheJournalSetAside(before);
        EXPECT_EQ(log.Lines().filter(MoveJournalPath() + ".rejected").size(), 1) << log.Lines().join("\n").toStdString();
    }
}

// Real tests of five patients beside journals planted to name them: start-up
// and the next "Get data" leave every file of every patient where and as it was.
TEST_F(MoveRecovery, APlantedJournalLeavesEveryPatientsTestsAsTheyWere)
{
    // Patients 101 to 105, sixteen tests of one visit, and a download of
    // device patient 9 that holds 105's first test and one more.
    const QString staged = StagedFolder("2024-03-05");
    QStringList dtFiles;
    for (int patient = 101; patient <= 105; ++patient) {
        const QString folder = VisitFolderPath(QString("000000%1").arg(patient), "2024-03-05") + "/fvc/pre";
        for (int test = 0; test < (patient == 101 ? 4 : 3); ++test)
            dtFiles << QString("%1/20240305%2%3.dt").arg(folder).arg(patient).arg(test, 3, 10, QChar('0'));
    }
    const auto plantTests = [&] {
        Clear();
        for (const QString& dt : qAsConst(dtFiles))
            WriteRealTest(QFileInfo(dt).path(), QFileInfo(dt).completeBaseName(), 2.0 + 0.01 * dtFiles.indexOf(dt));
        WriteRealTest(staged, "20240305105000", 2.5);
        WriteRealTest(staged, "20240305090000", 2.6);
    };
    const QString patient105 = QFileInfo(dtFiles.last()).path();
    const QString a = "/20240305105000", b = "/20240305105001", more = "/20240305090000";
    const auto entry = [](const QString& source, const QString& target) {
        return QVariantMap{{"source", source}, {"target", target}, {"replaces", false}};
    };
    QList<QVariantMap> overFive;
    for (const QString& dt : qAsConst(dtFiles))
        overFive << entry(staged + "/" + QFileInfo(dt).fileName(), dt);

    const QList<QVariantMap> overA{entry(staged + a + ".dt", patient105 + a + ".dt"),
                                   entry(staged + a + ".xml", patient105 + a + ".xml")};
    const QString foreign = "is not one this program wrote";
    const struct {
        const char* name;
        QList<QVariantMap> entries;
        bool recorded; // with the record the program writes (Recorded)
        QString why;
        QStringList named;
    } cases[] = {
        {"a staged file named like 105's result file", {entry(staged + a + ".xml", patient105 + a + ".xml")}, false,
         foreign, {}},
        {"105's test named as arrived",
         {entry(staged + b + ".dt", patient105 + b + ".dt"), entry(staged + b + ".xml", patient105 + b + ".xml"),
          entry(staged + more + ".dt", patient105 + more + ".dt")},
         false, foreign, {}},
        {"sixteen tests of five patients named as arrived", overFive, false, foreign, {}},
        {"the staged test's move over 105's, as an older build journals it", overA, false, "does not record",
         {staged + a + ".dt", patient105 + a + ".dt", staged + a + ".xml", patient105 + a + ".xml"}},
        {"the staged test's move, recorded, over 105's test it does not replace", overA, true,
         "names files that are not the ones it moved", {patient105 + a + ".dt", patient105 + a + ".xml"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        plantTests();
        {
            QList<QVariantMap> entries = c.entries;
            if (c.recorded)
                std::transform(entries.begin(), entries.end(), entries.begin(), Recorded);
            IniFile journal(MoveJournalPath(), IniFile::WriteOnly{});
            journal.writeArray("files", entries);
            ASSERT_TRUE(journal.sync());
        }
        const QMap<QString, QByteArray> before = EverythingAroundTheDataFolder();
        LogLines log;
        EXPECT_TRUE(RecoverTestMove());
        // The next "Get data" settles the journal before it empties the staging folder.
        EXPECT_TRUE(RecoverTestMove());
        ExpectOnlyTheJournalSetAside(before);
        const QStringList lines = log.Lines().filter(MoveJournalPath() + ".rejected");
        EXPECT_EQ(lines.size(), 1) << log.Lines().join("\n").toStdString();
        EXPECT_TRUE(lines.value(0).contains(c.why)) << lines.value(0).toStdString();
        for (const QString& path : c.named)
            EXPECT_TRUE(lines.value(0).contains(path)) << lines.value(0).toStdString();
    }
}

// A file changed since the journal was written (same name, other bytes), at
// every step of the move: it stays where it is and is named, the journal is
// set aside, and nothing is lost but a file replaced by the one that moved.
TEST_F(MoveRecovery, AFileChangedSinceTheJournalWasWrittenStaysAndIsNamed)
{
    QStringList paths;
    for (const char* suffix : {".dt", ".xml"})
        paths << Source(suffix) << Target(suffix) << SetAsidePath(Target(suffix));
    const auto contents = [&paths] {
        QStringList found;
        for (const QString& path : paths) {
            if (QFileInfo::exists(path))
                found << Content(path);
        }
        return found;
    };
    for (const bool replacing : {false, true}) {
        for (const bool copying : {false, true}) {
            const auto steps = Steps(replacing, copying);
            for (int done = 0; done <= steps.size(); ++done) {
                for (const QString& changed : qAsConst(paths)) {
                    Clear();
                    Begin(replacing);
                    for (int step = 0; step < done; ++step)
                        ASSERT_TRUE(steps[step]()) << step;
                    if (!QFileInfo::exists(changed))
                        continue;
                    SCOPED_TRACE(testing::Message() << (replacing ? "replacing" : "new") << (copying ? ", copying" : "")
                                                    << ", cut after step " << done << ", " << changed.toStdString()
                                                    << " changed");
                    Write(QFileInfo(changed).path(), QFileInfo(changed).fileName(), "changed");
                    const QStringList before = contents();

                    LogLines log;
                    EXPECT_TRUE(RecoverTestMove());
                    EXPECT_FALSE(MoveJournalExists());
                    EXPECT_TRUE(QFileInfo::exists(MoveJournalPath() + ".rejected"));
                    EXPECT_EQ(Content(changed), "changed");
                    const QStringList lines = log.Lines().filter(MoveJournalPath() + ".rejected");
                    EXPECT_EQ(lines.size(), 1) << log.Lines().join("\n").toStdString();
                    EXPECT_TRUE(lines.value(0).contains(changed)) << lines.value(0).toStdString();
                    const QStringList after = contents();
                    for (const QString& content : before) {
                        const bool curve = content.endsWith("curve");
                        const bool replacedByTheMove = content.startsWith("old")
                            && Content(Target(curve ? ".dt" : ".xml")) == (curve ? "new curve" : "new result");
                        EXPECT_TRUE(replacedByTheMove || after.contains(content)) << content.toStdString();
                    }
                }
            }
        }
    }
}

// A journal an older build wrote, with absolute paths and no record of what
// its files were, is set aside: its files stay where they are, named.
TEST_F(MoveRecovery, AnOlderJournalIsSetAsideAndItsFilesNamed)
{
    Begin(false);
    ASSERT_TRUE(Steps(false, false)[0]());
    ASSERT_TRUE(RemoveMoveJournal());
    {
        IniFile journal(MoveJournalPath(), IniFile::WriteOnly{});
        journal.writeArray("files", {{{"source", Source(".dt")}, {"target", Target(".dt")}, {"replaces", false}},
                                     {{"source", Source(".xml")}, {"target", Target(".xml")}, {"replaces", false}}});
        ASSERT_TRUE(journal.sync());
    }
    const QMap<QString, QByteArray> before = EverythingAroundTheDataFolder();
    LogLines log;
    EXPECT_TRUE(RecoverTestMove());
    ExpectOnlyTheJournalSetAside(before);
    const QStringList lines = log.Lines().filter(MoveJournalPath() + ".rejected");
    ASSERT_EQ(lines.size(), 1) << log.Lines().join("\n").toStdString();
    EXPECT_TRUE(lines[0].contains(Target(".dt") + ", " + Source(".xml"))) << lines[0].toStdString();
}

// A journal set aside keeps those set aside before; one that cannot be set
// aside stays, so that nothing else moves.
TEST_F(MoveRecovery, AJournalIsSetAsideBesideEarlierOnesOrKept)
{
    const QByteArray hostile = "[files]\nsize=1\n1\\source=case/devicedata/9/2024-03-05/fvc/pre/t.xml\n"
                               "1\\target=../outside/t.xml\n";
    Write(GetAppPath(), "~move.ini.rejected", "set aside before");
    // One set aside before was a link whose file is gone since.
    ASSERT_TRUE(QFile::link(Outside() + "/gone.ini", MoveJournalPath() + ".rejected.2"));
    Write(GetAppPath(), "~move.ini", hostile);
    EXPECT_TRUE(RecoverTestMove());
    EXPECT_FALSE(MoveJournalExists());
    EXPECT_EQ(Content(MoveJournalPath() + ".rejected"), "set aside before");
    EXPECT_EQ(QFileInfo(MoveJournalPath() + ".rejected.2").symLinkTarget(), Outside() + "/gone.ini");
    EXPECT_EQ(Content(MoveJournalPath() + ".rejected.3"), hostile);

    Write(GetAppPath(), "~move.ini", hostile);
    {
        ReadOnlyFolder readOnly(GetAppPath());
        ASSERT_TRUE(readOnly.holds());
        EXPECT_FALSE(RecoverTestMove());
    }
    EXPECT_EQ(Content(MoveJournalPath()), hostile);
    EXPECT_FALSE(QFileInfo::exists(MoveJournalPath() + ".rejected.4"));
}

// A journal that names a test of the program's own moves, but cannot be
// settled, is kept, and no other test moves meanwhile.
TEST_F(MoveRecovery, AJournalThatCannotBeSettledIsKeptAndHoldsBackOtherMoves)
{
    Begin(false);
    ASSERT_TRUE(Steps(false, false)[0]());
    QStringList failed;
    StageTest(StagedFolder("2024-03-06"), "u");
    ASSERT_TRUE(QDir().mkpath(PatientFolder("2024-03-06")));
    {
        // The curve cannot go back while the staging folder is read-only.
        ReadOnlyFolder readOnly(StagedFolder("2024-03-05"));
        EXPECT_FALSE(RecoverTestMove());
        EXPECT_EQ(MoveTestFiles({StagedFolder("2024-03-06") + "/u.dt", StagedFolder("2024-03-06") + "/u.xml"},
                                PatientFolder("2024-03-06"), failed),
                  0);
    }
    EXPECT_TRUE(MoveJournalExists());
    EXPECT_EQ(ReadMoveJournal().value_or(QVector<MovingFile>()).value(0).target, Target(".dt"));
    EXPECT_EQ(Names(StagedFolder("2024-03-06")), QStringList({"u.dt", "u.xml"}));
    EXPECT_EQ(Names(PatientFolder("2024-03-05")), QStringList({"t.dt"}));
    EXPECT_TRUE(UnsettledMoveText().contains(" ~move.ini,")) << "named from the data folder";
    EXPECT_FALSE(UnsettledMoveText().contains(GetAppPath()));

    EXPECT_TRUE(RecoverTestMove());
    EXPECT_EQ(Names(StagedFolder("2024-03-05")), QStringList({"t.dt", "t.xml"}));
    EXPECT_FALSE(MoveJournalExists());
}

// A library stop for RunStop: counts its calls and answers as told.
struct StubStops {
    static inline int requests = 0;
    static inline int waits = 0;
    static inline int answer = 1; // 1: the run's end is still to come
    static int Request() { return ++requests, answer; }
    static int Wait() { return ++waits, 1; }
    StubStops() { requests = waits = 0, answer = 1; }
};

TEST(RunStop, WhatFollowsRunsOnceTheRunEndedOrItsLimitPassed)
{
    const struct {
        const char* name;
        RunStop::StopCall request;
        int answer;
        bool pending; // Request's return
        int waits;    // the waiting stop's calls
    } cases[] = {
        {"a run to end", &StubStops::Request, 1, true, 0},
        {"no run", &StubStops::Request, 0, false, 0},
        {"no stop that asks", nullptr, 1, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const StubStops stops;
        StubStops::answer = c.answer;
        RunStop stop(60000);
        int followed = 0;
        EXPECT_EQ(stop.Request(c.request, &StubStops::Wait, [&] { ++followed; }), c.pending);
        EXPECT_EQ(stop.Stopping(), c.pending);
        EXPECT_EQ(StubStops::waits, c.waits);
        EXPECT_EQ(followed, 0);
        stop.Ended();
        stop.Ended();
        EXPECT_EQ(followed, c.pending ? 1 : 0);
        EXPECT_FALSE(stop.Stopping());
    }

    // A second stop while the first is under way asks nothing and replaces what follows.
    const StubStops stops;
    RunStop stop(20);
    QString followed;
    ASSERT_TRUE(stop.Request(&StubStops::Request, &StubStops::Wait, [&] { followed += "first"; }));
    EXPECT_TRUE(stop.Request(&StubStops::Request, &StubStops::Wait, [&] { followed += "second"; }));
    EXPECT_EQ(StubStops::requests, 1);
    // The run's end never comes: the limit ends the stop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !stop.Stopping(); }, 5000));
    EXPECT_EQ(followed, "second");
}

// A window that holds its close for the stop of its run.
class StoppingWindow : public QWidget
{
public:
    RunStop stop{60000};

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (stop.HoldClose(&StubStops::Request, &StubStops::Wait, *this))
            event->ignore();
        else
            event->accept();
    }
};

// Once its run ended the window closes, even when a run is going by then
// (the library's stop that asks would stop another window's run).
TEST(RunStop, TheCloseThatFollowsTheStopIsNotHeldAgain)
{
    const StubStops stops;
    StoppingWindow window;
    window.show();
    window.close();
    EXPECT_TRUE(window.isVisible());
    window.stop.Ended();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(StubStops::requests, 1);
    // A later close is held again.
    window.show();
    window.close();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(StubStops::requests, 2);
}

// The writer of downloaded tests with a write of its own: it notes what it
// wrote, fails the tests numbered in failing, and holds the test numbered
// held until it is let go.
class Writes
{
public:
    StagedTestWriter::WriteFunction Function()
    {
        return [this](const TEST_INFO&, int sequence, const QDateTime&, SampleForm) {
            if (sequence == held) {
                started.release();
                letGo.tryAcquire(1, 30000);
            }
            std::lock_guard<std::mutex> lock(mutex);
            written.append(sequence);
            return !failing.contains(sequence);
        };
    }
    QList<int> Written()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return written;
    }

    int held = 0;
    QList<int> failing;
    QSemaphore started;
    QSemaphore letGo;

private:
    std::mutex mutex;
    QList<int> written;
};

// Handed in, in order: test n as "n" (its record-number text), "n!" when it
// could not be written, and the steps by name.
class WriterOrder
{
public:
    explicit WriterOrder(StagedTestWriter& writer) : writer(writer)
    {
        QObject::connect(&writer, &StagedTestWriter::Written, [this](const MY_PATINFO& header, bool saved) {
            reported << header.recordNoText + (saved ? "" : "!");
        });
    }
    void Write(int number)
    {
        TEST_INFO test;
        test.patient.recordNoText = QString::number(number);
        writer.Write(test, number, QDateTime(), SampleForm::Absolute);
    }
    void Then(const QString& name)
    {
        writer.Then([this, name] { reported << name; });
    }
    // Waits until the step of that name ran.
    bool Reached(const QString& name)
    {
        Then(name);
        return QTest::qWaitFor([&] { return reported.contains(name); }, 30000);
    }

    StagedTestWriter& writer;
    QStringList reported;
};

// A writer whose first test is held until let go, and what it reports.
struct FirstTestHeld {
    FirstTestHeld() { writes.held = 1; }

    // Hands in test 1, the step, then tests 2 to last; true once test 1 is
    // being written.
    bool HandIn(const QString& step, int last)
    {
        order.Write(1);
        order.Then(step);
        for (int number = 2; number <= last; ++number)
            order.Write(number);
        return writes.started.tryAcquire(1, 30000);
    }

    Writes writes;
    StagedTestWriter writer{nullptr, writes.Function()};
    WriterOrder order{writer};
};

// Handing a test in never waits for the disk; tests and steps come back in
// the order they were handed in, and a step with nothing waiting runs at once.
TEST(StagedTestWriter, WritesInTheOrderHandedInWithoutWaiting)
{
    Writes writes;
    writes.held = 1;
    StagedTestWriter writer(nullptr, writes.Function());
    WriterOrder order(writer);
    order.Then("first");
    EXPECT_EQ(order.reported, QStringList({"first"}));
    order.Write(1);
    order.Then("after 1");
    order.Write(2);
    order.Write(3);
    ASSERT_TRUE(writes.started.tryAcquire(1, 30000));
    // The first test is still being written.
    EXPECT_TRUE(writes.Written().isEmpty());
    EXPECT_EQ(order.reported, QStringList({"first"}));
    writes.letGo.release();
    ASSERT_TRUE(order.Reached("end"));
    EXPECT_EQ(order.reported, QStringList({"first", "1", "after 1", "2", "3", "end"}));
    EXPECT_EQ(writes.Written(), QList<int>({1, 2, 3}));
}

// After a test that could not be written, the download's later tests are
// neither written nor reported; the next download writes again.
TEST(StagedTestWriter, NothingOfADownloadIsWrittenAfterATestThatWasNot)
{
    Writes writes;
    writes.failing = {2};
    StagedTestWriter writer(nullptr, writes.Function());
    WriterOrder order(writer);
    for (int number : {1, 2, 3, 4})
        order.Write(number);
    ASSERT_TRUE(order.Reached("end"));
    EXPECT_EQ(order.reported, QStringList({"1", "2!", "end"}));
    EXPECT_EQ(writes.Written(), QList<int>({1, 2}));

    writer.Restart();
    order.Write(5);
    ASSERT_TRUE(order.Reached("restarted"));
    EXPECT_EQ(order.reported.mid(3), QStringList({"5", "restarted"}));
}

// A restart drops what waits of the last download: none of it is reported
// and none of its steps runs, and once Restart returned nothing of it is written.
TEST(StagedTestWriter, ARestartDropsWhatWaits)
{
    FirstTestHeld held;
    ASSERT_TRUE(held.HandIn("step of the last download", 3));
    held.writes.letGo.release();
    held.writer.Restart();
    const QList<int> written = held.writes.Written();
    held.order.Write(4);
    ASSERT_TRUE(held.order.Reached("end"));
    EXPECT_EQ(held.order.reported, QStringList({"4", "end"}));
    EXPECT_EQ(held.writes.Written(), written + QList<int>({4}));
}

// True once the thread of this process sleeps (as on a lock it waits for);
// false when it does not within the bound.
bool WaitUntilAsleep(pid_t thread, const QDeadlineTimer& bound)
{
    const QString stat = QStringLiteral("/proc/self/task/%1/stat").arg(thread);
    while (!bound.hasExpired()) {
        QFile file(stat);
        // The state follows the command's name in parentheses.
        const QByteArray line = file.open(QIODevice::ReadOnly) ? file.read(4096) : QByteArray();
        const int state = line.lastIndexOf(") ") + 2;
        if (state >= 2 && state < line.size() && line.at(state) == 'S')
            return true;
        QThread::usleep(200);
    }
    return false;
}

// A restart while a test is being written and five more wait returns once
// that test is written, without waiting for the five: it drops them before
// it waits, so none of them is begun after the one being written, written or
// reported. The held test is let go from another thread once the restart
// waits for it; the writer is looked at only here, on its owner's thread.
TEST(StagedTestWriter, ARestartWaitsForTheTestBeingWrittenAlone)
{
    FirstTestHeld held;
    ASSERT_TRUE(held.HandIn("step of the last download", 6));
    const pid_t owner = ::gettid();
    std::atomic<bool> restarting{false};
    std::atomic<bool> restartWaited{false};
    std::thread letGo([&] {
        const QDeadlineTimer bound(20000);
        while (!restarting && !bound.hasExpired())
            QThread::usleep(200);
        // From the flag to the lock the owner's thread does not sleep.
        restartWaited = WaitUntilAsleep(owner, bound);
        held.writes.letGo.release();
    });
    restarting = true;
    held.writer.Restart();
    EXPECT_EQ(held.writes.Written(), QList<int>({1}));
    EXPECT_FALSE(held.writer.Pending());
    letGo.join();
    EXPECT_TRUE(restartWaited) << "the restart did not wait for the test being written";
    held.order.Write(7);
    ASSERT_TRUE(held.order.Reached("end"));
    EXPECT_EQ(held.order.reported, QStringList({"7", "end"}));
    EXPECT_EQ(held.writes.Written(), QList<int>({1, 7}));
}

// The one who handed the tests in goes (a window that closed at once): they
// are still written, in their place in the order, but none of them is
// reported and none of its steps runs; a step handed in afterwards runs once
// they are written.
TEST(StagedTestWriter, TestsOfOneWhoWentAreWrittenUnreported)
{
    FirstTestHeld held;
    ASSERT_TRUE(held.HandIn("step of the one who went", 2));
    held.writer.DropReports();
    EXPECT_TRUE(held.writer.Pending());
    held.order.Then("next");
    held.writes.letGo.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !held.writer.Pending(); }, 30000));
    EXPECT_EQ(held.order.reported, QStringList({"next"}));
    EXPECT_EQ(held.writes.Written(), QList<int>({1, 2}));
}

// A restart while the writer's thread is busy with other work, the tests of
// the last download not yet begun: none of them is written or reported, and
// a step handed in after the restart runs at once.
TEST(StagedTestWriter, ARestartBeforeTheWaitingTestsBeganDropsThem)
{
    Writes writes;
    const StagedTestWriter::WriteFunction write = writes.Function();
    std::atomic<QThread*> writingThread{nullptr};
    StagedTestWriter writer(nullptr, [&](const TEST_INFO& test, int sequence, const QDateTime& time, SampleForm form) {
        writingThread = QThread::currentThread();
        return write(test, sequence, time, form);
    });
    WriterOrder order(writer);
    order.Write(1);
    ASSERT_TRUE(order.Reached("after 1"));
    // The writer's thread waits here, writing nothing, until let go.
    QSemaphore letGo;
    auto* busy = new QObject;
    busy->moveToThread(writingThread);
    QMetaObject::invokeMethod(
        busy,
        [&letGo, busy] {
            letGo.tryAcquire(1, 30000);
            busy->deleteLater();
        },
        Qt::QueuedConnection);
    order.Write(2);
    order.Then("step of the last download");
    order.Write(3);
    writer.Restart();
    order.Then("at once");
    EXPECT_EQ(order.reported, QStringList({"1", "after 1", "at once"}));
    letGo.release();
    order.Write(4);
    ASSERT_TRUE(order.Reached("end"));
    EXPECT_EQ(order.reported, QStringList({"1", "after 1", "at once", "4", "end"}));
    EXPECT_EQ(writes.Written(), QList<int>({1, 4}));
}

// ---- Jobs on the writer's thread ---------------------------------------------

// A job handed in between two tests (a distribution's moves) runs on the
// writer's thread once the test before it is written, and what it returns
// runs on the owner's thread in its place among the reports; a step handed in
// later waits for it. Neither the going of the one who handed the tests in
// nor a new download drops it; the going of its receiver drops what it
// returns, not the job.
TEST(StagedTestWriter, AJobRunsInItsPlaceOnTheWritersThread)
{
    const struct {
        const char* name;
        std::function<void(FirstTestHeld&, std::unique_ptr<QObject>&)> meanwhile;
        QStringList reported;
    } cases[] = {
        {"nothing else", [](FirstTestHeld&, std::unique_ptr<QObject>&) {}, {"1", "job", "2", "end"}},
        {"the one who handed the tests in went",
         [](FirstTestHeld& held, std::unique_ptr<QObject>&) { held.writer.DropReports(); }, {"job", "end"}},
        {"a new download",
         [](FirstTestHeld& held, std::unique_ptr<QObject>&) {
             held.writes.letGo.release();
             held.writer.Restart();
         },
         {"job", "end"}},
        {"its receiver went", [](FirstTestHeld&, std::unique_ptr<QObject>& receiver) { receiver.reset(); },
         {"1", "2", "end"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FirstTestHeld held;
        auto receiver = std::make_unique<QObject>();
        std::atomic<QThread*> jobThread{nullptr};
        QList<int> writtenBeforeTheJob;
        held.order.Write(1);
        held.writer.Run(
            [&]() -> std::function<void()> {
                jobThread = QThread::currentThread();
                writtenBeforeTheJob = held.writes.Written();
                return [&] { held.order.reported << "job"; };
            },
            receiver.get());
        held.order.Write(2);
        ASSERT_TRUE(held.writes.started.tryAcquire(1, 30000));
        c.meanwhile(held, receiver);
        held.writes.letGo.release();
        ASSERT_TRUE(held.order.Reached("end"));
        EXPECT_EQ(held.order.reported, c.reported);
        EXPECT_FALSE(held.writer.Pending());
        EXPECT_NE(jobThread.load(), nullptr);
        EXPECT_NE(jobThread.load(), QThread::currentThread());
        EXPECT_EQ(writtenBeforeTheJob, QList<int>({1}));
    }
}

} // namespace
