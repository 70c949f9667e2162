#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

#include "app/PatientDatabase.h"


// The rows of a patient in BASE_PATIENT_INFO and DETAIL_PATIENT_INFO, and the
// patient's case folder.

// Which part of a new patient's save failed: the patient (a row, the
// database or the final commit) or the first visit card. Either way nothing
// is stored.
enum class NewPatientFailure { None, Patient, Visit };

// The id a new patient gets: the first number above the largest stored id
// whose case folder is not there. A folder whose patient is not stored (left
// by a deletion cut short, or by a database brought back from an older copy)
// keeps its tests, and its id is never given to a new patient.
QString NextPatientId();

// Stores the base and detail rows and the first visit card, dated today, in
// one transaction under NextPatientId(), which it takes inside that
// transaction: patient.BASE_ID and the visit's BASE_ID and VISIT_DATE are set
// to what is stored. On failure nothing is stored and *error holds the reason.
NewPatientFailure InsertNewPatient(PATIENT_INFO& patient, PatientVisit& visit, QString* error);

// Updates both rows of the patient in one transaction (MEDICALCARD stays as
// stored); a missing detail row is inserted. False for a patient without a
// base row.
bool UpdatePatient(const PATIENT_INFO& patient, QString* error);

// True when a modification changes nothing: every field but BASE_ID and
// MEDICALCARD is equal, texts exactly.
bool IsSamePatientInfo(const PATIENT_INFO& a, const PATIENT_INFO& b);

// Deletes the patient's base, detail and visit rows in one transaction; logs
// "deleted visit!" when done.
bool DeletePatientRows(const QString& baseId, QString* error);

// Moves case/<baseId> aside to DeletedCaseFolderPath, and the move is on disk
// before it returns. True when the patient has no folder (*target is then
// empty) or it was moved to *target; on failure the folder stays, *target is
// where it was to go and *error the reason.
bool MoveCaseFolderAside(const QString& baseId, QString* target, QString* error = nullptr);

// What DeletePatient did. Unless it deleted the patient no row is deleted.
struct PatientDeletion {
    enum class Failure { None, Folder, Rows };
    Failure failure = Failure::None;
    // Rows: the database's reason.
    QString rowsError;
    // A move of the case folder that failed: aside (Folder), or back once the
    // rows could not be deleted (Rows). moveError is empty when none failed.
    QString moveFrom;
    QString moveTo;
    QString moveError;
};

// Deletes a patient on the program's disk thread (ProgramStagedTestWriter):
// the case folder is set aside first (MoveCaseFolderAside) and the rows are
// deleted only once it is, so a cut between the two leaves a listed patient
// without tests, never tests without their patient. A folder that cannot be
// set aside deletes nothing; rows that cannot be deleted bring the folder
// back. Then done gets what happened, on the GUI thread, unless receiver went
// by then. A deletion handed in is carried through whole also when receiver
// goes, and the program's end waits for it. Meanwhile the patient is under
// way in ProgramPatientDeletions().
void DeletePatient(const QString& baseId, QObject* receiver, std::function<void(const PatientDeletion&)> done);

// The patients whose deletion is under way, kept on the GUI thread: no
// list chooses them, so nothing starts on them meanwhile.
class PatientDeletions : public QObject {
    Q_OBJECT
public:
    bool IsUnderWay(const QString& baseId) const;
    void Begin(const QString& baseId);
    void End(const QString& baseId);

signals:
    // The deletion of the patient ended, done or undone.
    void Ended(const QString& baseId);

private:
    QSet<QString> underWay;
};

// The program's one record of deletions under way.
PatientDeletions& ProgramPatientDeletions();

// For tests: called with the id on the disk thread once the case folder is
// set aside, just before the rows are deleted; an empty function removes the hook.
void SetFolderAsideHook(std::function<void(const QString& baseId)> hook);
