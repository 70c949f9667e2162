#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// Moves every downloaded test of the device record number from the staging
// folder into the patient's case folders, keeping each test's date and test
// folder: devicedata/<record>/<date>/<kind>/<phase> to
// <patient id>/<date>/<kind>/<phase> for each of StagedTestFolders() (forced
// tests before and after medication, slow, MVV and MV tests). Each .dt and
// .xml pair moves together (see MoveTestFiles). A target folder that cannot
// be made, or named (VisitFolderPath), leaves that date's tests of the folder
// where they are. The files a journal set aside names (SparedStagedFiles)
// are no test of the record and stay. Appends the path of every file or
// folder that failed; true when every test of the record moved. A record with
// no test to move (its staging folder emptied or removed) is not assigned:
// false, and no path is appended.
bool AssignStagedRecord(const QString& recordNumber, const QString& patientId, QStringList& failedPaths);

// What assigning one record came to, as AssignStagedRecord gives it.
struct RecordAssignment {
    QString record;
    bool moved = false;
    QStringList failedPaths;
};

// What a distribution of device records to a patient came to.
struct Distribution {
    // No move was left half done before the records moved: RecoverTestMove
    // settled it, or none was cut short. While one is, nothing moves.
    bool settled = false;
    // The box texts of the journals set aside meanwhile (RecoverTestMove).
    QStringList setAside;
    // Each record once, in the order given.
    QVector<RecordAssignment> records;
};

// Settles a move of tests cut short, then assigns every record to the
// patient (AssignStagedRecord); the forced tests a record keeps after a
// failure are ranked again (RankFolder). It waits on the disk: for the
// writer's thread.
Distribution DistributeRecords(QStringList recordNumbers, const QString& patientId);
