/*
 * Reads and writes a visit's conclusions in an INI file in its folder. Each entry point first
 * checks HasConclusionFile, and when the case lacks an id or a valid date, it leaves the file
 * untouched.
 */
#include "reports/VisitConclusion.h"

#include <QDate>

#include "app/AutoDiagnosis.h"
#include "app/IniFile.h"
#include "reports/MainReportContent.h"

namespace {

const QString MainConclusionKey = QStringLiteral("mainreport/conclusion");
const QString TrendConclusionKey = QStringLiteral("tend/conclusion");
const QString TrendFontSizeKey = QStringLiteral("tend/conclusionfontsize");

QString ConclusionPath(const CASE_INFO& visit)
{
    return VisitConclusionPath(visit.baseId, visit.visitDate);
}

}  // namespace

QString VisitConclusionPath(const QString& baseId, const QString& visitDate)
{
    return VisitFolderPath(baseId, visitDate) + QStringLiteral("/conclusion.ini");
}

bool HasConclusionFile(const CASE_INFO& visit)
{
    // The date must match the exact format: "2023-5-1" fails.
    return !visit.baseId.isEmpty() && QDate::fromString(visit.visitDate, QStringLiteral("yyyy-MM-dd")).isValid();
}

QString MainReportConclusion()
{
    CASE_INFO visit;
    GetCurrentCase(visit);
    if (!HasConclusionFile(visit))
        return QString();
    IniFile ini(ConclusionPath(visit));
    QString text = ini.readText(MainConclusionKey);
    // An interpretation is stored only when it is not empty, so an empty one is computed again on
    // the next call.
    if (text.isEmpty()) {
        text = AutoDiagnosis();
        if (!text.isEmpty())
            ini.setValue(MainConclusionKey, text);
    }
    return text;
}

TrendConclusion ReadTrendConclusion(const CASE_INFO& visit)
{
    TrendConclusion conclusion;
    if (!HasConclusionFile(visit))
        return conclusion;
    const IniFile ini(ConclusionPath(visit));
    conclusion.text = ini.readText(TrendConclusionKey);
    const int size = ini.readInt(TrendFontSizeKey, DefaultTrendConclusionFontSize);
    // Keeps the value within what qint8 holds: 0, negative values and 200 all fall back to 12.
    conclusion.fontSize = size >= 1 && size <= 127 ? qint8(size) : DefaultTrendConclusionFontSize;
    return conclusion;
}

bool WriteTrendConclusion(const CASE_INFO& visit, const TrendConclusion& conclusion)
{
    if (!HasConclusionFile(visit))
        return false;
    IniFile ini(ConclusionPath(visit));
    ini.setValue(TrendConclusionKey, conclusion.text);
    ini.setValue(TrendFontSizeKey, int(conclusion.fontSize));
    // Only the result of sync reports whether the writes reached the file.
    return ini.sync();
}
