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
            ListFilesRecursive(QStringList{StagingVisitPath(record, date), kindFolder}.join(QLatin1Char('/')),
                               {QStringLiteral("*.dt"), QStringLiteral("*.xml")}, files);
            const QString target = QStringList{CaseRootPath(), patientId, date, kindFolder}.join(QLatin1Char('/'));
            if (!MakeDir(target)) {
                failedPaths.append(target);
                allMoved = false;
                continue;
            }
            allMoved = MoveTestFiles(files, target, failedPaths) && allMoved;
        }
    }
    return allMoved;
}
