#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

struct MY_PATINFO;

// The staging folder of downloaded tests, case/devicedata: one folder per
// device record number, below it the case tree's date, kind and medication
// folders.
QString StagingRootPath();
// StagingRootPath()/<record number>; empty when the record number text is not
// a plain file name.
QString StagingRecordPath(const QString& recordNumber);
// StagingRootPath()/<record number>/<date>: the visit folder of a device
// patient; empty as DateFolderPath is.
QString StagingVisitPath(const QString& recordNumber, const QString& date);

// What a journal set aside (SetAsideJournalPaths) names below the staging
// folder, as clean absolute paths: the halves of a test that a move cut short
// left there. They stay until a person puts the test together.
QSet<QString> SparedStagedFiles();

// Empties the staging folder (RemoveDirContents) but for SparedStagedFiles()
// and the folders holding them.
void EmptyStagingFolder();
// For tests: called with the staging folder as EmptyStagingFolder begins, on
// the thread it runs on; an empty function removes the hook.
void SetBeforeEmptyingHook(std::function<void(const QString& folder)> hook);

// The test folders below a staged visit folder that StagingPlace fills:
// "fvc/pre", "fvc/after", "vc/pre", "mvv/pre" and "mv/pre".
QStringList StagedTestFolders();

// Where one downloaded test is written.
struct StagedTest {
    QString folder; // <record>/<date>/<kind>/<pre|after> below the staging root
    QString stem;   // file name without suffix

    bool isEmpty() const { return folder.isEmpty(); }
    QString dtPath() const;
    QString xmlPath() const;
};

// The place of a downloaded test of the kind (1 FVC, 2 VC, 3 MVV, 4 MV):
// - date: the first ten characters of the test time when they are a valid
//   yyyy-MM-dd date, else the date of downloadTime;
// - kind folder "fvc", "vc", "mvv" or "mv"; forced tests after medication
//   (a non-zero medication) in "after", everything else in "pre";
// - stem: the test time read as "yyyy-MM-dd hh:mm:ss" written as
//   yyyyMMddhhmmss, else downloadTime written so followed by "_<sequence>";
//   a stem whose .dt or .xml file is already in the folder gets "_2", "_3", ...
//   so no test overwrites another.
// Empty for another kind and for a record number StagingRecordPath refuses.
// Makes no folder.
StagedTest StagingPlace(const MY_PATINFO& header, int kind, int sequence, const QDateTime& downloadTime);
