/*
 * Locates, reads and writes a visit's conclusion.ini through IniFile, keyed by patient id and
 * visit date. Every write goes through SaveConclusionValues, which refuses when the visit has no
 * folder and otherwise reports whether sync succeeded. MainReportConclusion ties these to the
 * current case and fills an empty main conclusion from AutoDiagnosis.
 */
#include "reports/ConclusionFile.h"

#include "app/AppPaths.h"
#include "app/AutoDiagnosis.h"
#include "app/CaseInfo.h"
#include "app/IniFile.h"

namespace {

// These key spellings are what existing files hold; changing them leaves stored values unread.
const QString TrendConclusionKey = QStringLiteral("tend/conclusion");
const QString TrendFontSizeKey = QStringLiteral("tend/conclusionfontsize");

// Writes the values beside the file's other keys. The file is written beside
// itself: a missing visit folder fails the write.
ConclusionSave SaveConclusionValues(const QString& baseId, const QString& visitDate,
                                    const QList<QPair<QString, QVariant>>& values)
{
    // Checked before the IniFile is opened, so nothing is written against an empty path.
    if (!HasConclusionFile(baseId, visitDate))
        return ConclusionSave::NoVisit;
    IniFile file(ConclusionFilePath(baseId, visitDate));
    for (const auto& value : values)
        file.setValue(value.first, value.second);
    return file.sync() ? ConclusionSave::Saved : ConclusionSave::NotWritten;
}

}  // namespace

QString ConclusionFilePath(const QString& baseId, const QString& visitDate)
{
    return PathBelow(VisitFolderPath(baseId, visitDate), QLatin1String(ConclusionFileName));
}

bool HasConclusionFile(const QString& baseId, const QString& visitDate)
{
    // Only the folder path is tested; the file itself need not exist yet, and a missing one reads
    // as empty.
    return !VisitFolderPath(baseId, visitDate).isEmpty();
}

QString ReadMainConclusion(const QString& baseId, const QString& visitDate)
{
    return IniFile(ConclusionFilePath(baseId, visitDate)).readText(QLatin1String(MainConclusionKey));
}

ConclusionSave SaveMainConclusion(const QString& baseId, const QString& visitDate, const QString& text)
{
    return SaveConclusionValues(baseId, visitDate, {{QLatin1String(MainConclusionKey), text}});
}

QString MainReportConclusion()
{
    CASE_INFO visit;
    GetCurrentCase(visit);
    if (!HasConclusionFile(visit.baseId, visit.visitDate))
        return QString();
    QString text = ReadMainConclusion(visit.baseId, visit.visitDate);
    // The result is stored only when it is non-empty, so an empty diagnosis is computed again on
    // the next call. The save result is ignored, so the text is returned even if writing fails.
    if (text.isEmpty()) {
        text = AutoDiagnosis();
        if (!text.isEmpty())
            SaveMainConclusion(visit.baseId, visit.visitDate, text);
    }
    return text;
}

TrendConclusion ReadTrendConclusion(const QString& baseId, const QString& visitDate)
{
    TrendConclusion conclusion;
    if (!HasConclusionFile(baseId, visitDate))
        return conclusion;
    const IniFile file(ConclusionFilePath(baseId, visitDate));
    conclusion.text = file.readText(TrendConclusionKey);
    // For example, a stored 200 or 0 gives 12. Values in 1..127 fit a qint8, so the cast cannot
    // wrap.
    const int size = file.readInt(TrendFontSizeKey, DefaultTrendConclusionFontSize);
    conclusion.fontSize = size >= 1 && size <= 127 ? qint8(size) : DefaultTrendConclusionFontSize;
    return conclusion;
}

ConclusionSave SaveTrendConclusion(const QString& baseId, const QString& visitDate,
                                   const TrendConclusion& conclusion)
{
    return SaveConclusionValues(baseId, visitDate,
                                {{TrendConclusionKey, conclusion.text}, {TrendFontSizeKey, int(conclusion.fontSize)}});
}
