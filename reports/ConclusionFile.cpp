#include "reports/ConclusionFile.h"

#include "app/AppPaths.h"
#include "app/IniFile.h"
#include "patients/CaseFocus.h"

QString ConclusionFilePath(const QString& baseId, const QString& visitDate)
{
    return VisitFolderPath(baseId, visitDate) + QLatin1Char('/') + QLatin1String(ConclusionFileName);
}

QString ReadMainConclusion(const QString& baseId, const QString& visitDate)
{
    return IniFile(ConclusionFilePath(baseId, visitDate)).readText(QLatin1String(MainConclusionKey));
}

ConclusionSave SaveMainConclusion(const QString& baseId, const QString& visitDate, const QString& text)
{
    if (baseId.isEmpty() || !VisitDate(visitDate).isValid())
        return ConclusionSave::NoVisit;
    // The file is written beside itself: a missing visit folder fails the write.
    IniFile file(ConclusionFilePath(baseId, visitDate));
    file.setValue(QLatin1String(MainConclusionKey), text);
    return file.sync() ? ConclusionSave::Saved : ConclusionSave::NotWritten;
}
