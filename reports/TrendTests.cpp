/*
 * Collects a patient's forced tests for the trend and filters them by date. FvcTestsReader runs
 * the folder read through QtConcurrent, and its watcher's finished handler clears the reading flag
 * and emits Read with the result.
 */
#include "reports/TrendTests.h"

#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include "app/AppPaths.h"
#include "app/DateText.h"
#include "curves/RankingEdits.h"

QDate TestDate(const XML_INFO& test)
{
    return ParseDate(test.testTime.left(10));
}

QVector<XML_INFO> FilterByTestDate(const QVector<XML_INFO>& tests, const QDate& start, const QDate& end)
{
    QVector<XML_INFO> period;
    for (const XML_INFO& test : tests) {
        const QDate date = TestDate(test);
        if (date.isValid() && start <= date && date <= end)
            period.append(test);
    }
    return period;
}

QVector<XML_INFO> ReadPatientFvcTests(const QString& baseId)
{
    QVector<XML_INFO> tests;
    ReadResultXmlFolder(PatientFolderPath(baseId), tests, QStringLiteral("fvc"));
    return tests;
}

FvcTestsReader::FvcTestsReader(QObject* parent)
    : QObject(parent)
{
    connect(&watcher, &QFutureWatcher<QVector<XML_INFO>>::finished, this, [this] {
        reading = false;
        emit Read(watcher.result());
    });
}

void FvcTestsReader::Start(const QString& baseId)
{
    reading = true;
    // baseId is captured by value because the worker runs after this call returns.
    watcher.setFuture(QtConcurrent::run([baseId] { return ReadPatientFvcTests(baseId); }));
}

bool DeleteFvcTest(const QString& resultFilePath)
{
    const QFileInfo file(resultFilePath);
    // The folder and the name without its extension identify the test to the ranking code.
    return DeleteRankedTest(RankingKind::Fvc, file.absolutePath(), file.completeBaseName());
}
