/*
 * Turns a visit's report values into an interpretation text. AutoDiagnosis reads the predicted,
 * best and percent-of-predicted groups from one file. InterpretReportValues then converts the
 * texts to numbers with Number and returns either a normal finding or an obstructive line and a
 * restrictive line. Each line is graded by Bands through Grade.
 */
#include "app/AutoDiagnosis.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>
#include <optional>

#include "app/AppPaths.h"
#include "app/CaseInfo.h"
#include "app/IniFile.h"

namespace {

// Slot indices into PARAM_VALUES, in the order ReadGroup fills them.
constexpr int FvcSlot = 0;
constexpr int Fev1Slot = 1;
constexpr int RatioSlot = 2;

// Margin a value must exceed a floor by: 70.0000005 against 70 differs by 5e-7, so it is not
// above.
constexpr float Eps = 0.000001f;

// A grade is the first band whose floor the value is above; a value not above
// an edge falls into the band below.
struct Band {
    float floor;
    const char* grade;
};

// Checked from the highest floor down. Percent 55 is not above 70 or 60 but is above 50, giving
// "Moderately serious". The last floor catches every finite value.
const Band Bands[] = {
    {70.0f, QT_TRANSLATE_NOOP("QObject", "Slight")},
    {60.0f, QT_TRANSLATE_NOOP("QObject", "Moderate")},
    {50.0f, QT_TRANSLATE_NOOP("QObject", "Moderately serious")},
    {34.0f, QT_TRANSLATE_NOOP("QObject", "Serious")},
    {-std::numeric_limits<float>::infinity(), QT_TRANSLATE_NOOP("QObject", "Very serious")},
};

// Percent of predicted above which the FEV1 counts as physiological.
constexpr float PhysiologicalFloor = 100.0f;

bool IsAbove(float value, float floor)
{
    return value - floor > Eps;
}

QString Grade(float percent)
{
    for (const Band& band : Bands) {
        if (IsAbove(percent, band.floor))
            return QCoreApplication::translate("QObject", band.grade);
    }
    return QString();
}

// The NoPrintValue text counts as missing before parsing; infinite or NaN results are missing too.
std::optional<float> Number(const QString& text)
{
    if (text == QLatin1String(NoPrintValue))
        return std::nullopt;
    bool ok = false;
    const float value = text.toFloat(&ok);
    return ok && std::isfinite(value) ? std::optional<float>(value) : std::nullopt;
}

// 80 % of a value, as a 32-bit float.
float EightyPercent(float value)
{
    // Computed in double and rounded once to float: a predicted FVC of 4.0 gives a limit of 3.2f.
    return float(0.8 * double(value));
}

QString Finding(const char* pattern, const QString& grade)
{
    return QStringLiteral("%1:%2").arg(QCoreApplication::translate("QObject", pattern), grade);
}

// The three values of a group of the report values.
void ReadGroup(const IniFile& ini, const QString& group, PARAM_VALUES& values)
{
    // Every slot is overwritten, a missing key reading NoPrintValue, so reading a second group
    // into the same array leaves nothing of the first.
    const QString noValue = QLatin1String(NoPrintValue);
    values[RatioSlot] = ini.readText(group + QLatin1String("/FEV1FVC"), noValue);
    values[Fev1Slot] = ini.readText(group + QLatin1String("/FEV1"), noValue);
    values[FvcSlot] = ini.readText(group + QLatin1String("/FVC"), noValue);
}


}  // namespace

QString PrintValuesFilePath(const QString& baseId, const QString& visitDate)
{
    return PathBelow(VisitFolderPath(baseId, visitDate), QLatin1String(PrintValuesFileName));
}

void ReadPrintIniGroup(const QString& path, const QString& group, PARAM_VALUES& values)
{
    ReadGroup(IniFile(path), group, values);
}

QString InterpretReportValues(const PARAM_VALUES& predicted, const PARAM_VALUES& best, const PARAM_VALUES& percent)
{
    const std::optional<float> pFvc = Number(predicted[FvcSlot]);
    const std::optional<float> pRatio = Number(predicted[RatioSlot]);
    // Both 80 % limits derive from these, so without them nothing can be judged.
    if (!pFvc || !pRatio || *pFvc <= 0.0f || *pRatio <= 0.0f)
        return QString();
    const std::optional<float> bFvc = Number(best[FvcSlot]);
    const std::optional<float> bRatio = Number(best[RatioSlot]);
    const std::optional<float> cFev1 = Number(percent[Fev1Slot]);
    const std::optional<float> cFvc = Number(percent[FvcSlot]);
    const float limit = EightyPercent(*pFvc);

    // Normal needs best FVC strictly above 80 % of predicted FVC and best ratio above 80 % of
    // predicted by more than Eps. Predicted 4.0 and 80 with best 3.5 and 70 clears 3.2 and 64.
    if (bFvc && bRatio && *bFvc > limit && IsAbove(*bRatio, EightyPercent(*pRatio)))
        return QCoreApplication::translate("QObject", "Normal lung volume test");

    QString result;
    // FEV1 percent above 100 reads as physiological; otherwise it is graded, e.g. 65 gives
    // "Obstructive abnormality:Moderate".
    if (cFev1) {
        result = IsAbove(*cFev1, PhysiologicalFloor)
            ? QCoreApplication::translate("QObject", "May be physiological")
            : Finding(QT_TRANSLATE_NOOP("QObject", "Obstructive abnormality"), Grade(*cFev1));
    }
    // Above the first band a restriction shows only as a best FVC below the limit.
    const bool fvcBelowLimit = bFvc && *bFvc < limit;
    // Restrictive when FVC percent is not above 70, or when best FVC is under the limit even
    // though its percent is higher.
    if (cFvc && (!IsAbove(*cFvc, Bands[0].floor) || fvcBelowLimit))
        result += QLatin1String("\r\n") + Finding(QT_TRANSLATE_NOOP("QObject", "Restrictive anomaly"), Grade(*cFvc));
    return result;
}

// The file is opened once and read for all groups; predicted values always come from "Pred.".
QString AutoDiagnosis()
{
    CASE_INFO visit;
    GetCurrentCase(visit);
    const QString path = PrintValuesFilePath(visit.baseId, visit.visitDate);
    PARAM_VALUES predicted;
    PARAM_VALUES best;
    PARAM_VALUES percent;
    const IniFile ini(path);
    ReadGroup(ini, QStringLiteral("Pred."), predicted);
    ReadGroup(ini, QStringLiteral("Best"), best);
    ReadGroup(ini, QStringLiteral("%Pred."), percent);
    // Only the exact NoPrintValue text triggers the starred groups, which replace both best and
    // percent.
    if (best[FvcSlot] == QLatin1String(NoPrintValue)) {
        ReadGroup(ini, QStringLiteral("Best*"), best);
        ReadGroup(ini, QStringLiteral("%Pred.*"), percent);
        if (best[FvcSlot] == QLatin1String(NoPrintValue))
            return QString();
    }
    return InterpretReportValues(predicted, best, percent);
}
