/*
 * Builds a test's subject from its visit folder path: sex always comes from CurrentCase, while
 * height and weight come from CurrentCase when it matches, or else from the day's first visit
 * card.
 */
#include "device/TestSubject.h"

#include <QFileInfo>

#include "app/CaseInfo.h"
#include "app/PatientDatabase.h"

TestSubject SubjectOfVisit(const QString& visitFolder)
{
    const QFileInfo folder(visitFolder);
    const QString date = folder.fileName();
    const QString patientId = QFileInfo(folder.path()).fileName();

    TestSubject subject;
    subject.sex = CurrentCase.sex;
    subject.height = CurrentCase.height;
    subject.weight = CurrentCase.weight;
    // A height of 0 counts as unset, so a CurrentCase that matches but has no height still goes on
    // to the query.
    if (CurrentCase.baseId == patientId && CurrentCase.visitDate == date && CurrentCase.height > 0)
        return subject;
    const QList<PatientVisit> visits =
        QueryVisits(QStringLiteral("SELECT * FROM VISIT_INFO WHERE BASE_ID = ? AND VISIT_DATE = ?"), {patientId, date});
    if (!visits.isEmpty()) {
        subject.height = visits.first().HEIGHT;
        subject.weight = visits.first().WEIGHT;
    }
    return subject;
}
