/*
 * Builds the grading texts of a parameter table. For repeatability, the FVC, FEV1 and PEF values
 * of the graded trials are turned into whole thousandths by Thousandths, SpreadOf reduces each to
 * its largest value and the gap to the second, and IsRepeatable judges that gap against a
 * tolerance chosen from the largest FVC. For quality, one trial's EVOL is judged against a limit
 * derived from its FVC, and the expiration time against an age-dependent threshold. TrialCurvePath
 * and ReadExpirationTime supply that time from the trial's curve file. Every shown phrase is
 * translated in the "ParamList" context.
 */
#include "review/Grading.h"

#include "app/CurveFile.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The same slot indices DerivedValues uses for FVC, FEV1 and PEF, plus EVOL.
constexpr int FvcSlot = 0;
constexpr int Fev1Slot = 1;
constexpr int PefSlot = 4;
constexpr int EvolSlot = 11;

constexpr qint64 SmallLungsMl = 1000;        // largest FVC below this: the fixed tolerance
constexpr qint64 SmallLungsToleranceMl = 100;
constexpr qint64 MinimumToleranceMl = 150;   // otherwise at least this, or 5 % of the largest
// The floor of the EVOL limit in QualityText, in mL.
constexpr int MinimumStartLimitMl = 150;

// Values beyond this many litres cannot be compared in whole mL.
constexpr double LargestComparableLitres = 1e12;

// A slot's single-precision value in whole thousandths (mL, or mL/s for
// PEF); "--" and other text count 0; none when the value is not finite or
// too large to compare.
std::optional<qint64> Thousandths(const TRIAL_INFO& trial, int slot)
{
    const float value = trial.values[slot].toFloat();
    // The bound keeps value × 1000 far inside qint64 for llround.
    if (!std::isfinite(value) || std::abs(double(value)) > LargestComparableLitres)
        return std::nullopt;
    // E.g. 3.2456 L becomes 3246 mL.
    return qint64(std::llround(double(value) * 1000));
}

// valid turns false as soon as one trial's value cannot be compared, and the slot is then never
// repeatable.
struct Spread {
    qint64 largest = 0;
    qint64 difference = 0;
    bool valid = true;
};

// The largest value of the slot among the trials and its distance to the second.
Spread SpreadOf(const QList<const TRIAL_INFO*>& accepted, int slot)
{
    QVector<qint64> values;
    Spread spread;
    for (const TRIAL_INFO* trial : accepted) {
        const std::optional<qint64> value = Thousandths(*trial, slot);
        if (!value)
            spread.valid = false;
        values.append(value.value_or(0));
    }
    // Needs at least two values; RepeatabilityText only calls this with three or more trials. The
    // largest two come first, in descending order.
    std::partial_sort(values.begin(), values.begin() + 2, values.end(), std::greater<qint64>());
    // E.g. 4200, 4050, 3900 give largest 4200 and difference 150.
    spread.largest = values.at(0);
    spread.difference = values.at(0) - values.at(1);
    return spread;
}

// Multiplying by 20 avoids a fractional 5 %. E.g. largest 4200, difference 180: 180 exceeds 150,
// but 3600 ≤ 4200, so repeatable. Largest 2000, difference 160: 3200 > 2000, so not.
bool IsRepeatable(const Spread& spread, bool smallLungs)
{
    if (!spread.valid)
        return false;
    if (smallLungs)
        return spread.difference <= SmallLungsToleranceMl;
    // difference <= max(150, largest × 5 %), in whole mL
    return spread.difference <= MinimumToleranceMl || spread.difference * 20 <= spread.largest;
}

QString RepeatPart(const char* name, bool repeatable)
{
    const QString grade = repeatable ? QCoreApplication::translate("ParamList", " repeatable")
                                     : QCoreApplication::translate("ParamList", " not repeatable");
    // The translated grade starts with a space, giving e.g. "FVC repeatable;".
    return QStringLiteral("%1%2;").arg(QLatin1String(name), grade);
}

}  // namespace

QString RepeatabilityText(const TrialList& trials)
{
    QList<const TRIAL_INFO*> accepted;
    for (const TRIAL_INFO& trial : trials) {
        if (IsGradedTrial(trial))
            accepted.append(&trial);
    }
    if (accepted.size() < 3)
        return QCoreApplication::translate("ParamList", "Less than 3 acceptable;");
    const Spread fvc = SpreadOf(accepted, FvcSlot);
    // The small-lungs choice comes from FVC alone and applies to FEV1 and PEF too.
    const bool smallLungs = fvc.largest < SmallLungsMl;
    return RepeatPart("FVC", IsRepeatable(fvc, smallLungs))
        + RepeatPart("FEV1", IsRepeatable(SpreadOf(accepted, Fev1Slot), smallLungs))
        + RepeatPart("PEF", IsRepeatable(SpreadOf(accepted, PefSlot), smallLungs));
}

QString QualityText(const TRIAL_INFO& trial, float expirationSeconds, int age)
{
    QString text;
    // The quality sentence on the start of expiration appears only when EVOL reads as a number.
    if (const std::optional<float> evol = ParamNumber(trial.values[EvolSlot])) {
        const float fvc = ParamNumber(trial.values[FvcSlot]).value_or(0.0f);
        // E.g. FVC 4.0 L gives 200, so the limit is 200; FVC 2.5 L gives 125, so the floor of 150
        // applies.
        const double limit = std::max(double(MinimumStartLimitMl), std::trunc(double(fvc) * 0.05 * 1000));
        text = (*evol < limit ? QCoreApplication::translate("ParamList", "Initiation of expiration is explosive")
                              : QCoreApplication::translate("ParamList", "Initiation of expiration no explosive"))
            + QLatin1Char(';');
    }
    // Age 10 and below uses 3 s. The format below names the same threshold.
    const float threshold = age > 10 ? 6 : 3;
    const QString format = age > 10 ? QStringLiteral("%1 6s;") : QStringLiteral("%1 3s;");
    // An unreadable curve file gives 0 s, which always reads "less than".
    text += format.arg(expirationSeconds < threshold
                           ? QCoreApplication::translate("ParamList", "Expiration time less than")
                           : QCoreApplication::translate("ParamList", "Expiration time is longer than"));
    return text;
}

QString TrialCurvePath(const PARAM_TABLE_INFO& info, const QString& name)
{
    // Any medication value other than MedicationBefore uses the after folder.
    const QString phase = info.medication == MedicationBefore ? QStringLiteral("pre") : QStringLiteral("after");
    return QStringLiteral("%1/fvc/%2/%3.dt").arg(info.caseFolder, phase, name);
}

float ReadExpirationTime(const QString& path)
{
    CURVE_FILE file;
    // A file that cannot be read yields 0 rather than an error.
    if (!ReadCurveFile(path, file))
        return 0;
    // Logs the read time to the debug output.
    qDebug() << "__呼气持续时间" << file.expirationTime;
    return file.expirationTime;
}
