/*
 * Stores, updates and deletes patient rows through RunTransaction, and keeps each patient's case
 * folder in step with those rows. A new id starts one above the largest stored id and skips any
 * number whose folder is already on disk; InsertNewPatient takes it inside the insert's own
 * transaction. A deletion runs on the program's StagedTestWriter. DeleteFolderAndRows first moves
 * the case folder aside, then deletes the rows, and moves the folder back if the rows stay.
 * DeletePatient marks the id in ProgramPatientDeletions before it queues the work, and clears the
 * mark in the reply. A static hook lets tests act between the folder move and the row deletion.
 */
#include "patients/PatientRecords.h"

#include "app/AppPaths.h"
#include "app/DataFileWriter.h"
#include "device/StagedTestWriter.h"
#include "patients/VisitRecords.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <cerrno>
#include <cstring>

namespace {

// The detail columns in the order both SQL statements bind them. INSERT puts BASE_ID before them
// and UPDATE puts it after them, so reordering this list means changing both statements.
QVariantList DetailValues(const PATIENT_INFO& patient)
{
    return {patient.OCCUPATION, patient.STREET_ADDR, patient.ZIP_CODE, patient.CITY,
            patient.PROVINCE,   patient.COUNTRY,     patient.PHONE,    patient.EMAIL};
}

QString BirthdayText(const PATIENT_INFO& patient)
{
    // BIRTHDAY is stored as ISO text, so the seventh of March in year 1980 becomes "1980-03-07".
    return patient.BIRTHDAY.toString(QStringLiteral("yyyy-MM-dd"));
}

bool InsertDetail(PatientDbTransaction& transaction, const PATIENT_INFO& patient)
{
    // BASE_ID fills the first placeholder and the eight detail values fill the other eight, in
    // DetailValues order.
    return transaction.exec(QStringLiteral("INSERT INTO DETAIL_PATIENT_INFO (BASE_ID, OCCUPATION, STREET_ADDR, "
                                           "ZIP_CODE, CITY, PROVINCE, COUNTRY, PHONE, EMAIL) "
                                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                            QVariantList{patient.BASE_ID} + DetailValues(patient));
}

// True for an entry of any kind, a link that leads nowhere too.
bool IsPresent(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows a link, so it reports false for a link that leads nowhere. isSymLink()
    // catches that case, so such an id still counts as taken.
    return info.exists() || info.isSymLink();
}

QString SystemReason(int error)
{
    // strerror gives its text in the local 8-bit encoding, so it is read with fromLocal8Bit.
    return QString::fromLocal8Bit(std::strerror(error));
}

// Renames a folder to a name of the same folder that is free, never over an
// entry, and syncs the folder. On failure the folder keeps its name.
bool MoveFolder(const QString& from, const QString& to, QString* error)
{
    // errno is read straight after the failed rename, before any other call can overwrite it.
    if (!RenameNoReplace(from, to)) {
        *error = SystemReason(errno);
        return false;
    }
    // Both names lie in the same folder, so syncing that one parent folder records the rename.
    const QString folder = QFileInfo(to).path();
    if (!SyncFolder(folder, error)) {
        // Back, as a sync that failed may have kept the move or not.
        if (RenameNoReplace(to, from))
            SyncFolder(folder);
        return false;
    }
    return true;
}

std::function<void(const QString&)>& FolderAsideHook()
{
    // There is one hook for the whole program, set by SetFolderAsideHook. An empty function is
    // skipped by the check in DeleteFolderAndRows.
    static std::function<void(const QString&)> hook;
    return hook;
}

// The deletion's steps, on the disk thread: the folder aside, then the rows,
// then the folder back when the rows stay.
PatientDeletion DeleteFolderAndRows(const QString& baseId)
{
    PatientDeletion deletion;
    QString aside;
    // When this fails nothing has changed on disk and no row is touched. The report names the move
    // that was attempted and its reason.
    if (!MoveCaseFolderAside(baseId, &aside, &deletion.moveError)) {
        deletion.failure = PatientDeletion::Failure::Folder;
        deletion.moveFrom = PatientFolderPath(baseId);
        deletion.moveTo = aside;
        return deletion;
    }
    if (FolderAsideHook())
        FolderAsideHook()(baseId);
    // On success a fresh PatientDeletion is returned, so failure is None and every text is empty.
    if (DeletePatientRows(baseId, &deletion.rowsError))
        return PatientDeletion();
    deletion.failure = PatientDeletion::Failure::Rows;
    // The patient stays, and so do its tests.
    if (!aside.isEmpty()) {
        const QString folder = PatientFolderPath(baseId);
        // If the move back fails, the folder keeps its aside name. moveFrom and moveTo then say
        // where it is and where it belongs, and moveError holds the reason.
        if (!MoveFolder(aside, folder, &deletion.moveError)) {
            deletion.moveFrom = aside;
            deletion.moveTo = folder;
        }
    }
    return deletion;
}

}  // namespace

QString NextPatientId()
{
    // Suppose the largest stored number is 41 and an entry already exists at the folder path for
    // 42. The loop then moves on to 43, the first number with no entry.
    int number = GetMaxPatientId() + 1;
    while (IsPresent(PatientFolderPath(PatientIdText(number))))
        ++number;
    return PatientIdText(number);
}

NewPatientFailure InsertNewPatient(PATIENT_INFO& patient, PatientVisit& visit, QString* error)
{
    NewPatientFailure failure = NewPatientFailure::Patient;
    const bool stored = RunTransaction(
        [&](PatientDbTransaction& transaction) {
            // The id is taken inside the transaction, so reading the largest id and inserting
            // under the new one belong to the same transaction.
            patient.BASE_ID = NextPatientId();
            if (!transaction.exec(QStringLiteral("INSERT INTO BASE_PATIENT_INFO (BASE_ID, NAME, BIRTHDAY, GENDER, "
                                                 "NATION, STANDARD, IDCARD, MEDICALCARD) "
                                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                                  {patient.BASE_ID, patient.NAME, BirthdayText(patient), int(patient.GENDER),
                                   int(patient.NATION), int(patient.STANDARD), patient.IDCARD, patient.MEDICALCARD})
                || !InsertDetail(transaction, patient))
                return false;
            visit.BASE_ID = patient.BASE_ID;
            // Only this step changes failure. A failed base or detail insert, or a failed commit,
            // therefore reports Patient.
            if (!InsertVisitIn(transaction, visit)) {
                failure = NewPatientFailure::Visit;
                return false;
            }
            // A commit that fails stores nothing: the patient is not saved.
            return true;
        },
        error);
    return stored ? NewPatientFailure::None : failure;
}

bool UpdatePatient(const PATIENT_INFO& patient, QString* error)
{
    return RunTransaction(
        [&patient](PatientDbTransaction& transaction) {
            // A baseRows count of zero means no patient has this id. The chain then returns false
            // before it touches the detail row.
            int baseRows = 0;
            // If the update matches no detail row, InsertDetail adds one, so a patient stored
            // without details gets a detail row on its first edit.
            int detailRows = 0;
            return transaction.exec(QStringLiteral("UPDATE BASE_PATIENT_INFO SET NAME = ?, BIRTHDAY = ?, GENDER = ?, "
                                                   "NATION = ?, STANDARD = ?, IDCARD = ? WHERE BASE_ID = ?"),
                                    {patient.NAME, BirthdayText(patient), int(patient.GENDER), int(patient.NATION),
                                     int(patient.STANDARD), patient.IDCARD, patient.BASE_ID},
                                    &baseRows)
                && baseRows > 0
                && transaction.exec(QStringLiteral("UPDATE DETAIL_PATIENT_INFO SET OCCUPATION = ?, STREET_ADDR = ?, "
                                                   "ZIP_CODE = ?, CITY = ?, PROVINCE = ?, COUNTRY = ?, PHONE = ?, "
                                                   "EMAIL = ? WHERE BASE_ID = ?"),
                                    DetailValues(patient) + QVariantList{patient.BASE_ID}, &detailRows)
                && (detailRows > 0 || InsertDetail(transaction, patient));
        },
        error);
}

bool IsSamePatientInfo(const PATIENT_INFO& a, const PATIENT_INFO& b)
{
    // BASE_ID and MEDICALCARD are left out, which matches UpdatePatient never writing MEDICALCARD.
    return a.NAME == b.NAME && a.GENDER == b.GENDER && a.BIRTHDAY == b.BIRTHDAY && a.STANDARD == b.STANDARD
        && a.NATION == b.NATION && a.IDCARD == b.IDCARD && a.OCCUPATION == b.OCCUPATION
        && a.STREET_ADDR == b.STREET_ADDR && a.ZIP_CODE == b.ZIP_CODE && a.CITY == b.CITY
        && a.PROVINCE == b.PROVINCE && a.COUNTRY == b.COUNTRY && a.PHONE == b.PHONE && a.EMAIL == b.EMAIL;
}

bool DeletePatientRows(const QString& baseId, QString* error)
{
    const bool deleted = RunTransaction(
        [&baseId](PatientDbTransaction& transaction) {
            // All three deletes run in one transaction, and && stops at the first delete that
            // fails.
            return transaction.exec(QStringLiteral("DELETE FROM BASE_PATIENT_INFO WHERE BASE_ID = ?"), {baseId})
                && transaction.exec(QStringLiteral("DELETE FROM DETAIL_PATIENT_INFO WHERE BASE_ID = ?"), {baseId})
                && transaction.exec(QStringLiteral("DELETE FROM VISIT_INFO WHERE BASE_ID = ?"), {baseId});
        },
        error);
    if (deleted)
        qDebug() << "deleted visit!";
    return deleted;
}

bool MoveCaseFolderAside(const QString& baseId, QString* target, QString* error)
{
    // target is cleared first, so a patient without a folder reports an empty target.
    // DeleteFolderAndRows reads that as nothing to move back.
    target->clear();
    // An id that names no folder (an empty PatientFolderPath) has no folder of its own.
    const QString folder = PatientFolderPath(baseId);
    if (folder.isEmpty() || !IsPresent(folder))
        return true;
    *target = DeletedCaseFolderPath(CaseRootPath(), baseId);
    QString reason;
    // MoveFolder writes through its pointer without checking it. A local string therefore takes
    // the reason, and it is copied out only when error was given.
    const bool moved = MoveFolder(folder, *target, &reason);
    if (error)
        *error = reason;
    return moved;
}

void DeletePatient(const QString& baseId, QObject* receiver, std::function<void(const PatientDeletion&)> done)
{
    // Begin runs on the calling thread before the work is queued, so the id is already under way
    // when this call returns.
    ProgramPatientDeletions().Begin(baseId);
    // The deletion is the program's, not the receiver's: the writer receives
    // its report, and the program's end waits for the whole of it.
    StagedTestWriter& disk = ProgramStagedTestWriter();
    // The writer itself is passed as the context object, so whether the reply runs depends on the
    // writer's life, not on the receiver's.
    disk.Run(
        [baseId, owner = QPointer<QObject>(receiver), done = std::move(done)]() -> std::function<void()> {
            const PatientDeletion deletion = DeleteFolderAndRows(baseId);
            // This returned function is the reply. End runs in it whether or not owner still
            // exists, so the id is always removed from the set.
            return [baseId, owner, done, deletion] {
                ProgramPatientDeletions().End(baseId);
                if (owner)
                    done(deletion);
            };
        },
        &disk);
}

bool PatientDeletions::IsUnderWay(const QString& baseId) const
{
    return underWay.contains(baseId);
}

void PatientDeletions::Begin(const QString& baseId)
{
    underWay.insert(baseId);
}

void PatientDeletions::End(const QString& baseId)
{
    underWay.remove(baseId);
    // Ended is emitted after the id is removed, so a slot that calls IsUnderWay sees the deletion
    // as finished.
    emit Ended(baseId);
}

PatientDeletions& ProgramPatientDeletions()
{
    // A function-local static, created on first use.
    static PatientDeletions deletions;
    return deletions;
}

void SetFolderAsideHook(std::function<void(const QString& baseId)> hook)
{
    FolderAsideHook() = std::move(hook);
}
