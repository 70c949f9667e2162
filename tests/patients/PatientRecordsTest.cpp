/*
 * Tests saving, updating and deleting patients. InsertNewPatient picks the next free id at save
 * time, passing over ids whose case folder exists. It writes the base, detail and visit rows all
 * or nothing and reports whether the patient or the visit part failed. UpdatePatient writes the
 * base and detail rows together, and DeletePatientRows removes all three kinds of row together.
 * DeletePatient works off the GUI thread: it moves the case folder to a "_delete" name, waits for
 * the case root to be synced, then deletes the rows, moving the folder back if the rows stay, and
 * reports through a callback tied to a receiver QObject. Failures are forced with refusing
 * triggers, a reader holding the database, a database path taken by a folder, and folder sync
 * hooks.
 */
#include "app/AppPaths.h"
#include "patients/PatientRecords.h"
#include "tests/patients/PatientsTestSupport.h"
#include "tests/support/CraftedIds.h"
#include "tests/support/HeldDiskSteps.h"
#include "tests/support/SyncedOnlyDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <memory>
#include <optional>

namespace {

// BASE_ID is only a proposal; InsertNewPatient overwrites it with the id it actually takes.
PATIENT_INFO NewPatient(const QString& name)
{
    PATIENT_INFO patient;
    patient.BASE_ID = QStringLiteral("000000001");  // what the dialog proposed
    patient.NAME = name;
    patient.BIRTHDAY = QDate(1985, 7, 9);
    patient.GENDER = 1;
    patient.NATION = 9;
    patient.STANDARD = 3;
    patient.IDCARD = QStringLiteral("X1");
    patient.CITY = QStringLiteral("Town");
    patient.EMAIL = QStringLiteral("a@b.c");
    return patient;
}

// Leaves BASE_ID and VISIT_DATE unset, since InsertNewPatient fills both in.
PatientVisit FirstVisit()
{
    PatientVisit visit;
    visit.ID = QStringLiteral("V7");
    visit.HEIGHT = 160;
    visit.WEIGHT = 50;
    visit.SMOKING = 2;
    visit.VISIT_CAUSE = 1;
    visit.NOTE = QStringLiteral("first");
    return visit;
}

class PatientRecordsTest : public PatientsTest {};

TEST_F(PatientRecordsTest, ANewPatientTakesTheNextIdAndStoresAllThreeRows)
{
    // A stored 000000041 makes 000000042 the next id, so the proposed 000000001 must be replaced.
    AddPatient(QStringLiteral("000000041"), QStringLiteral("older"));
    PATIENT_INFO patient = NewPatient(QStringLiteral("Zhao"));
    PatientVisit visit = FirstVisit();
    QString error;
    ASSERT_EQ(InsertNewPatient(patient, visit, &error), NewPatientFailure::None) << error.toStdString();
    EXPECT_EQ(patient.BASE_ID, QStringLiteral("000000042")) << "the id taken while saving, not the proposed one";
    EXPECT_EQ(visit.BASE_ID, patient.BASE_ID);
    // The visit date comes from the fixed clock, Wednesday.
    EXPECT_EQ(visit.VISIT_DATE, QStringLiteral("2024-05-22"));

    const QList<PATIENT_INFO> stored =
        QueryPatients(QStringLiteral("SELECT * FROM BASE_PATIENT_INFO WHERE BASE_ID = ?"), {patient.BASE_ID});
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(IsSamePatientInfo(stored.first(), patient));
    // Checked on its own so the date is seen to survive the round trip through the database.
    EXPECT_EQ(stored.first().BIRTHDAY, QDate(1985, 7, 9));
    const QList<PatientVisit> visits =
        QueryVisits(QStringLiteral("SELECT * FROM VISIT_INFO WHERE BASE_ID = ?"), {patient.BASE_ID});
    ASSERT_EQ(visits.size(), 1);
    EXPECT_EQ(visits.first().VISIT_DATE, QStringLiteral("2024-05-22"));
    EXPECT_EQ(visits.first().HEIGHT, 160);
    EXPECT_EQ(visits.first().SMOKING, 2);
    EXPECT_EQ(visits.first().NOTE, QStringLiteral("first"));
}

// An id whose case folder is there, as a folder, a file or a link that
// leads nowhere, is passed over; a folder set aside takes no id.
TEST_F(PatientRecordsTest, ANewPatientPassesOverIdsWhoseCaseFolderIsThere)
{
    // With no patient stored but a case folder for 000000001, the folder alone is enough to pass
    // that id over.
    const QString root = CaseRootPath();
    WriteBytes(root + QStringLiteral("/000000001/2024-01-22/fvc/pre/t1.dt"), "curve");
    EXPECT_EQ(NextPatientId(), QStringLiteral("000000002")) << "no patient stored";

    // After 000000041, candidates 000000042, 000000043 and 000000044 are taken by a folder, a
    // plain file and a link to a missing place. "000000045_delete" does not block 000000045.
    AddPatient(QStringLiteral("000000041"), QStringLiteral("older"));
    WriteBytes(root + QStringLiteral("/000000042/2024-01-22/fvc/pre/t1.dt"), "curve");
    WriteBytes(root + QStringLiteral("/000000043"), "a file");
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/nowhere"), root + QStringLiteral("/000000044")));
    WriteBytes(root + QStringLiteral("/000000045_delete/old.dt"), "older");
    EXPECT_EQ(NextPatientId(), QStringLiteral("000000045"));
    PATIENT_INFO patient = NewPatient(QStringLiteral("Zhao"));
    PatientVisit visit = FirstVisit();
    QString error;
    ASSERT_EQ(InsertNewPatient(patient, visit, &error), NewPatientFailure::None) << error.toStdString();
    EXPECT_EQ(patient.BASE_ID, QStringLiteral("000000045")) << "the id stored passes over them too";
    EXPECT_EQ(CountRows(QStringLiteral("VISIT_INFO"), QStringLiteral("000000045")), 1);
}

TEST_F(PatientRecordsTest, AFailingStatementLeavesNothingStored)
{
    // Each row refuses inserts into one table through a trigger. A refusal in the base or detail
    // table reports Patient, and one in the visit table reports Visit.
    const struct {
        const char* table;
        NewPatientFailure failure;
    } cases[] = {{"BASE_PATIENT_INFO", NewPatientFailure::Patient},
                 {"DETAIL_PATIENT_INFO", NewPatientFailure::Patient},
                 {"VISIT_INFO", NewPatientFailure::Visit}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        // Rebuilds a fresh database for each row, dropping the previous row's trigger and any
        // rows.
        SetUp();
        RefuseStatements(QStringLiteral("INSERT"), QLatin1String(c.table));
        PATIENT_INFO patient = NewPatient(QStringLiteral("Zhao"));
        PatientVisit visit = FirstVisit();
        QString error;
        EXPECT_EQ(InsertNewPatient(patient, visit, &error), c.failure);
        EXPECT_TRUE(error.contains(QStringLiteral("refused"))) << error.toStdString();
        // No table keeps a row, so inserts that ran before the refused one were rolled back too.
        for (const char* table : {"BASE_PATIENT_INFO", "DETAIL_PATIENT_INFO", "VISIT_INFO"})
            EXPECT_EQ(CountRows(QLatin1String(table), QStringLiteral("000000001")), 0) << table;
        // The name follows the refuse_<kind>_<table> pattern that RefuseStatements builds.
        RunStatement(QStringLiteral("DROP TRIGGER refuse_INSERT_%1").arg(QLatin1String(c.table)));
        EXPECT_EQ(InsertNewPatient(patient, visit, &error), NewPatientFailure::None) << "a second try succeeds";
        // The retry again takes 000000001, so the failed try used up no id.
        EXPECT_EQ(patient.BASE_ID, QStringLiteral("000000001"));
    }
}

// Every statement went through, but the commit cannot take the database
// while the patient list reads it: the patient is not saved.
TEST_F(PatientRecordsTest, ACommitThatFailsIsAFailureOfThePatient)
{
    PATIENT_INFO patient = NewPatient(QStringLiteral("Zhao"));
    PatientVisit visit = FirstVisit();
    QString error;
    {
        // While this object lives, the commit finds the database locked and InsertNewPatient
        // reports Patient. It goes away at the closing brace, before the retry.
        const ReaderHoldingTheDatabase reader;
        EXPECT_EQ(InsertNewPatient(patient, visit, &error), NewPatientFailure::Patient);
    }
    EXPECT_TRUE(error.contains(QStringLiteral("locked"))) << error.toStdString();
    for (const char* table : {"BASE_PATIENT_INFO", "DETAIL_PATIENT_INFO", "VISIT_INFO"})
        EXPECT_EQ(CountRows(QLatin1String(table), QStringLiteral("000000001")), 0) << table;
    EXPECT_EQ(InsertNewPatient(patient, visit, &error), NewPatientFailure::None) << "a second try succeeds";
}

TEST_F(PatientRecordsTest, AnUnopenableDatabaseStoresNothing)
{
    ResetAppDir();
    // A directory now stands at the database path itself, so the database cannot be opened as a
    // file.
    ASSERT_TRUE(QDir().mkpath(PatientDatabasePath() + QStringLiteral("/blocked")));
    PATIENT_INFO patient = NewPatient(QStringLiteral("Zhao"));
    PatientVisit visit = FirstVisit();
    QString error;
    EXPECT_EQ(InsertNewPatient(patient, visit, &error), NewPatientFailure::Patient);
    EXPECT_FALSE(error.isEmpty());
    // Update and delete fail the same way rather than pretending to succeed.
    EXPECT_FALSE(UpdatePatient(patient, &error));
    EXPECT_FALSE(DeletePatientRows(patient.BASE_ID, &error));
}

TEST_F(PatientRecordsTest, AnUpdateWritesBothRowsAndAddsAMissingDetailRow)
{
    // Runs once with a detail row and once without, each on a fresh database.
    for (const bool hasDetail : {true, false}) {
        SCOPED_TRACE(hasDetail);
        SetUp();
        AddPatient(QStringLiteral("000000003"), QStringLiteral("Before"));
        // Set directly in the row, so the test can check that the update keeps the stored card and
        // ignores the patient's one.
        RunStatement(QStringLiteral("UPDATE BASE_PATIENT_INFO SET MEDICALCARD = 'M-1'"));
        if (hasDetail)
            AddDetail(QStringLiteral("000000003"), QStringLiteral("Old town"));
        PATIENT_INFO patient = NewPatient(QStringLiteral("After"));
        patient.BASE_ID = QStringLiteral("000000003");
        patient.MEDICALCARD = QStringLiteral("ignored");
        QString error;
        ASSERT_TRUE(UpdatePatient(patient, &error)) << error.toStdString();
        const PATIENT_INFO stored =
            QueryPatients(QStringLiteral("SELECT * FROM BASE_PATIENT_INFO WHERE BASE_ID = ?"), {patient.BASE_ID})
                .value(0);
        EXPECT_TRUE(IsSamePatientInfo(stored, patient));
        EXPECT_EQ(stored.MEDICALCARD, QStringLiteral("M-1"));
        // Exactly one detail row either way: a missing one is added and an existing one is not
        // duplicated.
        EXPECT_EQ(CountRows(QStringLiteral("DETAIL_PATIENT_INFO"), patient.BASE_ID), 1);
    }
}

TEST_F(PatientRecordsTest, AFailedUpdateChangesNeitherRow)
{
    AddPatient(QStringLiteral("000000003"), QStringLiteral("Before"));
    AddDetail(QStringLiteral("000000003"), QStringLiteral("Old town"));
    // The base update can run, but the detail update is refused.
    RefuseStatements(QStringLiteral("UPDATE"), QStringLiteral("DETAIL_PATIENT_INFO"));
    PATIENT_INFO patient = NewPatient(QStringLiteral("After"));
    patient.BASE_ID = QStringLiteral("000000003");
    QString error;
    EXPECT_FALSE(UpdatePatient(patient, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("refused")));
    const PATIENT_INFO stored =
        QueryPatients(QStringLiteral("SELECT * FROM BASE_PATIENT_INFO WHERE BASE_ID = ?"), {patient.BASE_ID}).value(0);
    // The base row still holds the old name, so the base update was undone with the detail one.
    EXPECT_EQ(stored.NAME, QStringLiteral("Before"));
    EXPECT_EQ(stored.CITY, QStringLiteral("Old town"));

    // An unknown id fails and must not leave a detail row behind.
    patient.BASE_ID = QStringLiteral("000000077");
    EXPECT_FALSE(UpdatePatient(patient, &error)) << "no such patient";
    EXPECT_EQ(CountRows(QStringLiteral("DETAIL_PATIENT_INFO"), patient.BASE_ID), 0);
}

// IDs and medical cards may differ between equal patients. Each listed change to another field
// must break sameness, and the case-only changes to name, ID card, city and email show the
// comparison is case-sensitive.
TEST_F(PatientRecordsTest, SamePatientComparesEveryFieldButIdAndMedicalCard)
{
    const PATIENT_INFO base = NewPatient(QStringLiteral("Zhao"));
    PATIENT_INFO other = base;
    other.BASE_ID = QStringLiteral("000000099");
    other.MEDICALCARD = QStringLiteral("M");
    EXPECT_TRUE(IsSamePatientInfo(base, other));
    const std::function<void(PATIENT_INFO&)> changes[] = {
        [](PATIENT_INFO& p) { p.NAME = "zhao"; },          [](PATIENT_INFO& p) { p.GENDER = 0; },
        [](PATIENT_INFO& p) { p.BIRTHDAY = p.BIRTHDAY.addDays(1); },
        [](PATIENT_INFO& p) { p.STANDARD = 1; },           [](PATIENT_INFO& p) { p.NATION = 0; },
        [](PATIENT_INFO& p) { p.IDCARD = "x1"; },          [](PATIENT_INFO& p) { p.OCCUPATION = "o"; },
        [](PATIENT_INFO& p) { p.STREET_ADDR = "s"; },      [](PATIENT_INFO& p) { p.ZIP_CODE = "z"; },
        [](PATIENT_INFO& p) { p.CITY = "town"; },          [](PATIENT_INFO& p) { p.PROVINCE = "p"; },
        [](PATIENT_INFO& p) { p.COUNTRY = "c"; },          [](PATIENT_INFO& p) { p.PHONE = "1"; },
        [](PATIENT_INFO& p) { p.EMAIL = "A@b.c"; },
    };
    int i = 0;
    for (const auto& change : changes) {
        PATIENT_INFO changed = base;
        change(changed);
        // i numbers the change, so a failure points at which one was not noticed.
        EXPECT_FALSE(IsSamePatientInfo(base, changed)) << "change " << i++;
    }
}

TEST_F(PatientRecordsTest, DeletingRemovesTheThreeKindsOfRowsOfThatPatientOnly)
{
    // Two patients with detail rows and two visits each, so deleting one must leave every row of
    // the other.
    for (const char* id : {"000000001", "000000002"}) {
        AddPatient(QLatin1String(id), QStringLiteral("P"));
        AddDetail(QLatin1String(id), QStringLiteral("T"));
        AddVisit(QLatin1String(id), QStringLiteral("2024-05-01"));
        AddVisit(QLatin1String(id), QStringLiteral("2024-05-02"));
    }
    // Captures logged lines for the check that follows.
    MessageLog log;
    QString error;
    ASSERT_TRUE(DeletePatientRows(QStringLiteral("000000001"), &error));
    EXPECT_TRUE(MessageLog::lines().contains(QStringLiteral("deleted visit!")));
    for (const char* table : {"BASE_PATIENT_INFO", "DETAIL_PATIENT_INFO", "VISIT_INFO"}) {
        EXPECT_EQ(CountRows(QLatin1String(table), QStringLiteral("000000001")), 0) << table;
        EXPECT_GT(CountRows(QLatin1String(table), QStringLiteral("000000002")), 0) << table;
    }
}

TEST_F(PatientRecordsTest, AFailingDeleteKeepsEveryRow)
{
    AddPatient(QStringLiteral("000000001"), QStringLiteral("P"));
    AddDetail(QStringLiteral("000000001"), QStringLiteral("T"));
    AddVisit(QStringLiteral("000000001"), QStringLiteral("2024-05-01"));
    // Only the visit delete is refused, yet all three rows stay, so the three deletes stand or
    // fall together.
    RefuseStatements(QStringLiteral("DELETE"), QStringLiteral("VISIT_INFO"));
    QString error;
    EXPECT_FALSE(DeletePatientRows(QStringLiteral("000000001"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("refused")));
    for (const char* table : {"BASE_PATIENT_INFO", "DETAIL_PATIENT_INFO", "VISIT_INFO"})
        EXPECT_EQ(CountRows(QLatin1String(table), QStringLiteral("000000001")), 1) << table;
}

// A deletion moves the folder off the GUI thread and deletes the rows only
// once the move is synced; rows that stay bring the folder back, off the GUI
// thread too. A deletion handed in is carried through also when the one who
// asked for it went.
TEST_F(PatientRecordsTest, ADeletionMovesTheFolderOffTheGuiThreadBeforeItDeletesTheRows)
{
    const QString root = CaseRootPath();
    const QString test = QStringLiteral("/2024-05-01/fvc/pre/t1.dt");
    const struct {
        const char* what;
        bool rowsRefused;
        bool receiverStays;
        PatientDeletion::Failure failure;
        // Setting the folder aside syncs the root once, and bringing it back after refused rows
        // syncs it a second time.
        int rootSyncs;  // off the GUI thread: aside, and back
        // The folder the test file ends up in: the "_delete" name when rows were deleted, the
        // original name when they stayed.
        const char* testsIn;
    } cases[] = {
        {"deleted", false, true, PatientDeletion::Failure::None, 1, "000000001_delete"},
        {"rows refused", true, true, PatientDeletion::Failure::Rows, 2, "000000001"},
        {"asked by one who went", false, false, PatientDeletion::Failure::None, 1, "000000001_delete"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        AddPatient(QStringLiteral("000000001"), QStringLiteral("P"));
        WriteBytes(root + QStringLiteral("/000000001") + test, "curve");
        if (c.rowsRefused)
            RefuseStatements(QStringLiteral("DELETE"), QStringLiteral("BASE_PATIENT_INFO"));
        auto receiver = std::make_unique<QObject>();
        std::optional<PatientDeletion> reported;
        // Holds folder syncs, so the test can look at the state between the move and its sync.
        FolderSyncs syncs(FolderSyncs::Others::Held);
        DeletePatient(QStringLiteral("000000001"), receiver.get(),
                      [&reported](const PatientDeletion& deletion) { reported = deletion; });
        ASSERT_TRUE(syncs.WaitUntilHolding()) << syncs.OnGuiThread().join('|').toStdString();
        // The folder is already renamed while its sync is held.
        EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/000000001"))) << "moved, not yet synced";
        EXPECT_EQ(CountRows(QStringLiteral("BASE_PATIENT_INFO"), QStringLiteral("000000001")), 1)
            << "the rows wait for the move";
        if (!c.receiverStays)
            receiver.reset();
        syncs.LetGo();
        // Waits until the disk work handed off by DeletePatient has finished, so the checks below
        // see its end state.
        ASSERT_TRUE(ProgramDiskWorkDone());
        ASSERT_EQ(reported.has_value(), c.receiverStays);
        if (reported) {
            EXPECT_EQ(reported->failure, c.failure);
            EXPECT_TRUE(reported->moveError.isEmpty()) << reported->moveError.toStdString();
        }
        EXPECT_EQ(CountRows(QStringLiteral("BASE_PATIENT_INFO"), QStringLiteral("000000001")), c.rowsRefused ? 1 : 0);
        EXPECT_EQ(ReadBytes(root + QLatin1Char('/') + QLatin1String(c.testsIn) + test), QByteArray("curve"));
        // No folder sync happened on the GUI thread at all.
        EXPECT_EQ(syncs.OnGuiThread(), QStringList());
        QStringList rootSyncs;
        for (int i = 0; i < c.rootSyncs; ++i)
            rootSyncs << root;
        EXPECT_EQ(syncs.OffGuiThread(), rootSyncs);
    }
}

// A move aside whose folder cannot be synced might not outlast a power loss:
// the folder is renamed back and nothing is deleted.
TEST_F(PatientRecordsTest, AFolderSetAsideThatCannotBeSyncedComesBackAndNothingIsDeleted)
{
    const QString root = CaseRootPath();
    const QString test = QStringLiteral("/2024-05-01/fvc/pre/t1.dt");
    AddPatient(QStringLiteral("000000001"), QStringLiteral("P"));
    WriteBytes(root + QStringLiteral("/000000001") + test, "curve");
    std::optional<PatientDeletion> reported;
    {
        // Makes syncing the case root fail for this scope, so the deletion started inside it runs
        // into that failure.
        const FailingFolderSync failing(root);
        QObject receiver;
        DeletePatient(QStringLiteral("000000001"), &receiver,
                      [&reported](const PatientDeletion& deletion) { reported = deletion; });
        ASSERT_TRUE(ProgramDiskWorkDone());
    }
    // The report carries both paths and an error text, so the caller can say what could not be
    // synced.
    ASSERT_TRUE(reported.has_value());
    EXPECT_EQ(reported->failure, PatientDeletion::Failure::Folder);
    EXPECT_EQ(reported->moveFrom, root + QStringLiteral("/000000001"));
    EXPECT_EQ(reported->moveTo, root + QStringLiteral("/000000001_delete"));
    EXPECT_FALSE(reported->moveError.isEmpty());
    EXPECT_EQ(ReadBytes(root + QStringLiteral("/000000001") + test), QByteArray("curve"));
    // The folder was renamed back and the rows stayed, so nothing was lost.
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/000000001_delete")));
    EXPECT_EQ(CountRows(QStringLiteral("BASE_PATIENT_INFO"), QStringLiteral("000000001")), 1);
}

TEST_F(PatientRecordsTest, TheCaseFolderGoesToTheFirstFreeDeletedName)
{
    const QString root = CaseRootPath();
    QString target;
    // A missing folder counts as success.
    EXPECT_TRUE(MoveCaseFolderAside(QStringLiteral("000000005"), &target)) << "no folder is no error";

    WriteBytes(root + QStringLiteral("/000000005/2024-05-01/fvc/pre/t1.dt"), "curve");
    // "_delete" is taken, so the move must pick "_delete1" and leave the older folder's content
    // alone.
    WriteBytes(root + QStringLiteral("/000000005_delete/old.dt"), "older");
    ASSERT_TRUE(MoveCaseFolderAside(QStringLiteral("000000005"), &target));
    EXPECT_EQ(target, root + QStringLiteral("/000000005_delete1"));
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/000000005")));
    EXPECT_EQ(ReadBytes(target + QStringLiteral("/2024-05-01/fvc/pre/t1.dt")), QByteArray("curve"));
    EXPECT_EQ(ReadBytes(root + QStringLiteral("/000000005_delete/old.dt")), QByteArray("older"));

    // A case folder that is a link to a lost place is set aside too.
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/nowhere"), root + QStringLiteral("/000000006")));
    ASSERT_TRUE(MoveCaseFolderAside(QStringLiteral("000000006"), &target));
    EXPECT_EQ(target, root + QStringLiteral("/000000006_delete"));
    // The link itself is renamed, not followed to its missing target.
    EXPECT_FALSE(QFileInfo(root + QStringLiteral("/000000006")).isSymLink());
    EXPECT_TRUE(QFileInfo(target).isSymLink());

    // Ids that are empty, ".." or hold a '/' return true and leave the case root in place.
    for (const char* id : {"", "..", "a/b"}) {
        EXPECT_TRUE(MoveCaseFolderAside(QLatin1String(id), &target)) << id;
        EXPECT_TRUE(QDir(root).exists()) << id;
    }
}

// Where an id that names no folder of its own would lead there is a folder:
// a deletion leaves it where it is and makes no "_delete" folder beside it.
TEST_F(PatientRecordsTest, AnIdThatNamesNoFolderMovesNothingAside)
{
    const QString root = CaseRootPath();
    const struct {
        QString id;
        QString ledTo;  // the folder the id names when joined to the case root
    } cases[] = {
        {QStringLiteral("a/b"), root + QStringLiteral("/a/b")},
        {QStringLiteral("../outside"), GetAppPath() + QStringLiteral("/outside")},
        {QStringLiteral("a/.."), root},
        {QStringLiteral(".."), GetAppPath()},
        {QStringLiteral("."), root},
        {QString(), root},
        {QStringLiteral("c") + QChar(0) + QStringLiteral("d"), root + QStringLiteral("/c")},
    };
    for (const auto& c : cases) {
        // A file is placed where joining the id to the case root would lead. The id must neither
        // move that folder nor create a "_delete" beside it.
        const QString marker = c.ledTo + QStringLiteral("/2024-05-01/fvc/pre/t1.dt");
        WriteBytes(marker, "curve");
        QString target;
        EXPECT_TRUE(MoveCaseFolderAside(c.id, &target)) << Printable(c.id);
        EXPECT_EQ(ReadBytes(marker), QByteArray("curve")) << Printable(c.id);
        EXPECT_FALSE(QFileInfo::exists(c.ledTo + QStringLiteral("_delete"))) << Printable(c.id);
        // Removes the marker, so a later case that leads to the same place starts without it.
        QFile::remove(marker);
    }
}

}  // namespace
