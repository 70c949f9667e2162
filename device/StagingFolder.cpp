#include "device/StagingFolder.h"

#include <QDate>
#include <QFile>
#include <QStringList>

#include "app/AppPaths.h"
#include "app/ResultFile.h"

namespace {

const QString StemFormat = QStringLiteral("yyyyMMddhhmmss");

QString Joined(const QStringList& parts)
{
    return parts.join(QLatin1Char('/'));
}

QString KindFolder(int kind)
{
    switch (kind) {
    case 1: return QStringLiteral("fvc");
    case 2: return QStringLiteral("vc");
    case 3: return QStringLiteral("mvv");
    case 4: return QStringLiteral("mv");
    default: return QString();
    }
}

bool StemTaken(const QString& folder, const QString& stem)
{
    const QString base = Joined({folder, stem});
    return QFile::exists(base + QStringLiteral(".dt")) || QFile::exists(base + QStringLiteral(".xml"));
}

} // namespace

QString StagingRootPath()
{
    return Joined({CaseRootPath(), QStringLiteral("devicedata")});
}

QString StagingRecordPath(const QString& recordNumber)
{
    return IsPlainFileName(recordNumber) ? Joined({StagingRootPath(), recordNumber}) : QString();
}

QString StagingVisitPath(const QString& recordNumber, const QString& date)
{
    return DateFolderPath(StagingRecordPath(recordNumber), date);
}

QString StagedTest::dtPath() const
{
    return Joined({folder, stem + QStringLiteral(".dt")});
}

QString StagedTest::xmlPath() const
{
    return Joined({folder, stem + QStringLiteral(".xml")});
}

StagedTest StagingPlace(const MY_PATINFO& header, int kind, int sequence, const QDateTime& downloadTime)
{
    const QString kindFolder = KindFolder(kind);
    const QString dayText = header.testTime.left(10);
    const QString date =
        VisitDateOf(dayText).isValid() ? dayText : downloadTime.date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString visit = StagingVisitPath(header.recordNoText, date);
    if (kindFolder.isEmpty() || visit.isEmpty())
        return {};
    const bool after = kind == 1 && header.medication != 0;
    StagedTest place;
    place.folder = Joined({visit, kindFolder, after ? QStringLiteral("after") : QStringLiteral("pre")});

    const QDateTime testTime = QDateTime::fromString(header.testTime, QLatin1String(TEST_TIME_FORMAT));
    const QString stem = testTime.isValid()
        ? testTime.toString(StemFormat)
        : downloadTime.toString(StemFormat) + QStringLiteral("_%1").arg(sequence);
    place.stem = stem;
    for (int copy = 2; StemTaken(place.folder, place.stem); ++copy)
        place.stem = stem + QStringLiteral("_%1").arg(copy);
    return place;
}
