#include "device/TestAssignment.h"

#include "app/AppPaths.h"
#include "device/StagingFolder.h"
#include "device/TestFileMove.h"

bool AssignStagedTests(const QStringList& recordNumbers, const QString& patientId, const QString& kind,
                       const QString& phase, QStringList& failedPaths)
{
    const QString kindFolder = QStringList{kind, phase}.join(QLatin1Char('/'));
    bool allMoved = true;
    for (const QString& record : recordNumbers) {
        QStringList dates;
        ListTestDates(StagingRecordPath(record), dates, kindFolder);
        for (const QString& date : qAsConst(dates)) {
            QStringList files;
            ListFilesRecursive(PathBelow(StagingVisitPath(record, date), kindFolder),
                               {QStringLiteral("*.dt"), QStringLiteral("*.xml")}, files);
            const QString target = PathBelow(VisitFolderPath(patientId, date), kindFolder);
            if (!MakeDir(target)) {
                // Without a target (an id or a date that names no folder) the staged folder is named.
                failedPaths.append(target.isEmpty() ? PathBelow(StagingRecordPath(record), date) : target);
                allMoved = false;
                continue;
            }
            allMoved = MoveTestFiles(files, target, failedPaths) && allMoved;
        }
    }
    return allMoved;
}
