#include "device/TestAssignment.h"

#include <QDir>

#include <algorithm>

#include "app/AppPaths.h"
#include "device/StagingFolder.h"
#include "device/TestFileMove.h"
#include "review/TrialRanking.h"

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
// the number of tests moved. A spared file, left by a move cut short of an
// earlier download, is no test of this record and stays.
int AssignTestFolder(const QString& record, const QString& patientId, const QString& testFolder,
                     const QSet<QString>& spared, QStringList& failedPaths)
{
    int moved = 0;
    for (const QString& date : StagedDates(record)) {
        // Either file of a test counts, so that half a pair is named, not left behind.
        QStringList files;
        ListFilesRecursive(PathBelow(PathBelow(StagingRecordPath(record), date), testFolder),
                           {QStringLiteral("*.dt"), QStringLiteral("*.xml")}, files);
        files.erase(std::remove_if(files.begin(), files.end(),
                                   [&spared](const QString& file) { return spared.contains(QDir::cleanPath(file)); }),
                    files.end());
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

// The download dialog shows the forced tests a record kept when not all of
// them moved: their folders are ranked again here, as they were when staged.
void RankStagedForcedTests(const QString& record)
{
    for (const QString& date : StagedDates(record)) {
        for (const QString& phase : {QStringLiteral("fvc/pre"), QStringLiteral("fvc/after")})
            RankFolder(PathBelow(PathBelow(StagingRecordPath(record), date), phase), RankingKind::Fvc);
    }
}

} // namespace

bool AssignStagedRecord(const QString& recordNumber, const QString& patientId, QStringList& failedPaths)
{
    const int failedBefore = failedPaths.size();
    int moved = 0;
    const QSet<QString> spared = SparedStagedFiles();
    for (const QString& testFolder : StagedTestFolders())
        moved += AssignTestFolder(recordNumber, patientId, testFolder, spared, failedPaths);
    return moved > 0 && failedPaths.size() == failedBefore;
}

Distribution DistributeRecords(QStringList recordNumbers, const QString& patientId)
{
    Distribution done;
    done.settled = RecoverTestMove(done.setAside);
    if (!done.settled)
        return done;
    recordNumbers.removeDuplicates();
    for (const QString& record : qAsConst(recordNumbers)) {
        RecordAssignment assigned;
        assigned.record = record;
        assigned.moved = AssignStagedRecord(record, patientId, assigned.failedPaths);
        if (!assigned.failedPaths.isEmpty())
            RankStagedForcedTests(record);
        done.records.append(assigned);
    }
    return done;
}
