#include "device/TestAssignment.h"

#include "app/AppPaths.h"
#include "device/StagingFolder.h"
#include "device/TestFileMove.h"

namespace {

// The tests of one test folder ("fvc/pre", ...) of the record, every date.
bool AssignTestFolder(const QString& record, const QString& patientId, const QString& testFolder,
                      QStringList& failedPaths)
{
    QStringList dates;
    ListTestDates(StagingRecordPath(record), dates, testFolder);
    bool allMoved = true;
    for (const QString& date : qAsConst(dates)) {
        QStringList files;
        ListFilesRecursive(PathBelow(StagingVisitPath(record, date), testFolder),
                           {QStringLiteral("*.dt"), QStringLiteral("*.xml")}, files);
        const QString target = PathBelow(VisitFolderPath(patientId, date), testFolder);
        if (!MakeDir(target)) {
            // Without a target (an id or a date that names no folder) the staged folder is named.
            failedPaths.append(target.isEmpty() ? PathBelow(StagingRecordPath(record), date) : target);
            allMoved = false;
            continue;
        }
        allMoved = MoveTestFiles(files, target, failedPaths) && allMoved;
    }
    return allMoved;
}

} // namespace

bool AssignStagedRecord(const QString& recordNumber, const QString& patientId, QStringList& failedPaths)
{
    bool allMoved = true;
    for (const QString& testFolder : StagedTestFolders())
        allMoved = AssignTestFolder(recordNumber, patientId, testFolder, failedPaths) && allMoved;
    return allMoved;
}
