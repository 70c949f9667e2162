#include "device/TestAssignment.h"

#include <QDir>

#include "app/AppPaths.h"
#include "device/StagingFolder.h"
#include "device/TestFileMove.h"

namespace {

// The folders below the record's staging folder, links too.
QStringList StagedDates(const QString& record)
{
    const QString folder = StagingRecordPath(record);
    if (folder.isEmpty())
        return {};
    return QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The tests of one test folder ("fvc/pre", ...) of the record, every date;
// the number of tests moved.
int AssignTestFolder(const QString& record, const QString& patientId, const QString& testFolder,
                     QStringList& failedPaths)
{
    int moved = 0;
    for (const QString& date : StagedDates(record)) {
        // Either file of a test counts, so that half a pair is named, not left behind.
        QStringList files;
        ListFilesRecursive(PathBelow(PathBelow(StagingRecordPath(record), date), testFolder),
                           {QStringLiteral("*.dt"), QStringLiteral("*.xml")}, files);
        if (files.isEmpty())
            continue;
        const QString target = PathBelow(VisitFolderPath(patientId, date), testFolder);
        if (!MakeDir(target)) {
            // Without a target (an id or a date that names no folder) the staged folder is named.
            failedPaths.append(target.isEmpty() ? PathBelow(StagingRecordPath(record), date) : target);
            continue;
        }
        moved += MoveTestFiles(files, target, failedPaths);
    }
    return moved;
}

} // namespace

bool AssignStagedRecord(const QString& recordNumber, const QString& patientId, QStringList& failedPaths)
{
    const int failedBefore = failedPaths.size();
    int moved = 0;
    for (const QString& testFolder : StagedTestFolders())
        moved += AssignTestFolder(recordNumber, patientId, testFolder, failedPaths);
    return moved > 0 && failedPaths.size() == failedBefore;
}
