/*
 * Builds the paths of the staging folder, all joined with '/', below CaseRootPath(). Test kinds 1
 * to 4 map to folder names, and file stems are chosen so they do not clash with files already in a
 * folder. Emptying the staging folder keeps the files that set-aside journals name, and a test
 * hook is called first.
 */
#include "device/StagingFolder.h"

#include <QDate>
#include <QFile>
#include <QSet>
#include <QStringList>

#include "app/AppPaths.h"
#include "app/ResultFile.h"
#include "device/MoveJournal.h"

namespace {

// Stems have a resolution of one second, so two tests in the same second share a stem and the
// second one gets a suffix.
const QString StemFormat = QStringLiteral("yyyyMMddhhmmss");

QString Joined(const QStringList& parts)
{
    return parts.join(QLatin1Char('/'));
}

const QString Before = QStringLiteral("pre");
const QString After = QStringLiteral("after");

// StagedTestFolders depends on kind 5 returning an empty name, which ends its loop.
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

// Only forced tests are split by medication.
bool SplitByMedication(int kind)
{
    return kind == 1;
}

std::function<void(const QString&)>& BeforeEmptyingHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

// Either file counts, so a stem that has only half a pair is not used again.
bool StemTaken(const QString& folder, const QString& stem)
{
    const QString base = Joined({folder, stem});
    return QFile::exists(base + QStringLiteral(".dt")) || QFile::exists(base + QStringLiteral(".xml"));
}

} // namespace

QString StagingRootPath()
{
    return Joined({CaseRootPath(), QLatin1String(StagingFolderName)});
}

QSet<QString> SparedStagedFiles()
{
    QSet<QString> spared;
    // The union of what every set-aside journal names.
    for (const QString& journal : SetAsideJournalPaths()) {
        for (const QString& path : StagedPathsNamedBy(journal))
            spared.insert(path);
    }
    return spared;
}

void EmptyStagingFolder()
{
    if (BeforeEmptyingHook())
        BeforeEmptyingHook()(StagingRootPath());
    RemoveDirContents(StagingRootPath(), SparedStagedFiles());
}

void SetBeforeEmptyingHook(std::function<void(const QString& folder)> hook)
{
    BeforeEmptyingHook() = std::move(hook);
}

QString StagingRecordPath(const QString& recordNumber)
{
    // A record number that is not a plain file name gives an empty path here, and StagingVisitPath
    // and StagingPlace build on that empty path.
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

QStringList StagedTestFolders()
{
    QStringList folders;
    for (int kind = 1; !KindFolder(kind).isEmpty(); ++kind) {
        folders << Joined({KindFolder(kind), Before});
        if (SplitByMedication(kind))
            folders << Joined({KindFolder(kind), After});
    }
    return folders;
}

StagedTest StagingPlace(const MY_PATINFO& header, int kind, int sequence, const QDateTime& downloadTime)
{
    const QString kindFolder = KindFolder(kind);
    const QString dayText = header.testTime.left(10);
    // When the test time is empty or its first ten characters are not a valid date, the visit date
    // comes from downloadTime.
    const QString date =
        VisitDateOf(dayText).isValid() ? dayText : downloadTime.date().toString(QStringLiteral("yyyy-MM-dd"));
    const QString visit = StagingVisitPath(header.recordNoText, date);
    if (kindFolder.isEmpty() || visit.isEmpty())
        return {};
    const bool after = SplitByMedication(kind) && header.medication != 0;
    StagedTest place;
    place.folder = Joined({visit, kindFolder, after ? After : Before});

    const QDateTime testTime = QDateTime::fromString(header.testTime, QLatin1String(TEST_TIME_FORMAT));
    const QString stem = testTime.isValid()
        ? testTime.toString(StemFormat)
        : downloadTime.toString(StemFormat) + QStringLiteral("_%1").arg(sequence);
    place.stem = stem;
    // Each suffix is added to the base stem, so suffixes never pile up. If X and X_2 are both
    // taken, the result is X_3.
    for (int copy = 2; StemTaken(place.folder, place.stem); ++copy)
        place.stem = stem + QStringLiteral("_%1").arg(copy);
    return place;
}
