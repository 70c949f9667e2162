/*
 * Holds a test's parameters as text and turns a device test's integer values into them. Each of
 * the PARAM_COUNT slots has a fixed name in SlotNames, and ParamSlotName and ParamSlotByName map
 * between slot and name. By test kind and value count, DeviceParamsToStrings picks an array
 * telling which slot each device value goes to. FillSlots writes each value as a two-decimal text
 * divided by 100, or by 100000 for the FET value, and "--" where the device sent too few values.
 * AnalysedFetMs reads the FET slot of a raw-stream forced test back as milliseconds.
 */
#include "ParamValues.h"

#include <QHash>

#include <cmath>
#include <iterator>
#include <limits>

namespace {

const char* const SlotNames[PARAM_COUNT] = {
    "FVC",      "FEV1",      "FEV1/FVC",   "FEV6",      "PEF",     "FEF2575",   "ELA",
    "FET",      "FEF25",     "FEF50",      "FEF75",     "EVOL",    "FIVC",      "FIVC/FVC",
    "FIV1",     "FIV1/FIVC", "PIF",        "MVV(cal)",  "FEV0.5",  "FEV0.5/FVC", "FEV1/FIVC",
    "FEV3",     "FEV3/FVC",  "FEV6/FVC",   "FIF25",     "FIF50",   "FIF75",     "FIF2575",
    "FEV1/VC",  "FEV1/FEV6", "VC",         "IC",        "ERV",     "IRV",       "EVC",
    "IVC",      "TV",        "VE",         "RR(vc)",    "tI",      "tE",        "TV/tI",
    "",         "tI/ttot",   "tI/tE",      "MVV",       "RR(mvv)", "MV",        "RR(mv)",
};

// NO_PARAM_VALUE as a literal, whose copies share static data: a new record
// allocates nothing.
QString NoValueText()
{
    return QStringLiteral("--");
}

// Slots whose new value is the empty text rather than "--".
bool StartsEmpty(int slot)
{
    // Slots 21, 22, 24 to 27 and the unused slot start as empty text; every other slot starts as
    // "--".
    return slot == 21 || slot == 22 || (slot >= 24 && slot <= 27) || slot == PARAM_UNUSED_SLOT;
}

// Device value n of a forced test goes to slot FvcSlots[n].
const int FvcSlots[] = {0, 18, 1, 2, 21, 3, 4, 8, 9, 10, 5, 7, 11};
constexpr int FvcFetValue = 11;

// The raw-stream model analyses on the PC and delivers 30 forced-test values
// in an order of its own: value n goes to slot RawStreamFvcSlots[n].
constexpr int RawStreamFvcCount = 30;
const int RawStreamFvcSlots[RawStreamFvcCount] = {
    0, 18, 19, 1, 2, 20, 21, 22, 3, 23, 4, 8, 9, 10, 5,
    7, 11, 6, 12, 13, 14, 15, 16, 24, 25, 26, 27, 17, 28, 29};
constexpr int RawStreamFvcFetValue = 15;

// Device value n of a VC test goes to slot VcSlots[n].
const int VcSlots[] = {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 44, 43};

const int MvvSlots[] = {45, 46};
const int MvSlots[] = {47, 48};

template <int N>
void FillSlots(const DEVICE_TEST& test, int count, int firstValue, const int (&slots)[N],
               PARAM_VALUES& out, int fetValue = -1)
{
    for (int i = 0; i < N; ++i) {
        // Values at or beyond count become "--", so a short device record marks the later slots
        // missing instead of leaving earlier texts there.
        const int n = firstValue + i;
        // Example: raw 345 with divisor 100 gives "3.45"; for the FET value, raw 7000 with divisor
        // 100000 gives "0.07".
        out[slots[i]] = n < count ? DeviceValueToText(test.values[n], n == fetValue ? 100000 : 100)
                                  : NoValueText();
    }
}

} // namespace

PARAM_VALUES::PARAM_VALUES()
{
    for (int slot = 0; slot < PARAM_COUNT; ++slot) {
        if (!StartsEmpty(slot))
            value[slot] = NoValueText();
    }
}

bool IsMissingParamValue(const QString& text)
{
    return text.isEmpty() || text == QLatin1String(NO_PARAM_VALUE);
}

std::optional<float> ParamNumber(const QString& text)
{
    bool ok = false;
    const float value = text.toFloat(&ok);
    return ok && std::isfinite(value) ? std::optional<float>(value) : std::nullopt;
}

QString ParamSlotName(int slot)
{
    if (slot < 0 || slot >= PARAM_COUNT)
        return QString();
    return QString::fromLatin1(SlotNames[slot]);
}

int ParamSlotByName(const QString& name)
{
    static const QHash<QString, int> slots = [] {
        QHash<QString, int> map;
        for (int slot = 0; slot < PARAM_COUNT; ++slot) {
            if (slot != PARAM_UNUSED_SLOT)
                map.insert(QString::fromLatin1(SlotNames[slot]), slot);
        }
        // Two extra spellings reach slots 41 and 43 besides their table names. The unused slot is
        // not entered, and unknown names give -1.
        map.insert(QStringLiteral("TVtI"), 41);
        map.insert(QStringLiteral("tIttot"), 43);
        return map;
    }();
    return slots.value(name, -1);
}

QString DeviceValueToText(qint32 raw, int divisor)
{
    const double quotient = double(raw) / divisor;
    // Zero and negative raw values both give "0.00"; the quotient is narrowed to float before
    // formatting.
    if (quotient > 0)
        return QString::number(float(quotient), 'f', 2);
    return QStringLiteral("0.00");
}

std::optional<qint32> AnalysedFetMs(int kind, int count, const PARAM_VALUES& values)
{
    if (kind != DEVICE_KIND_FVC || count != RawStreamFvcCount)
        return std::nullopt;
    bool ok = false;
    // The FET text sits in slot 7. Example: "6.50" gives 6500 ms. A text that is not a number, or
    // a result below zero or beyond qint32, gives no value.
    const double ms = values[RawStreamFvcSlots[RawStreamFvcFetValue]].toDouble(&ok) * 1000;
    if (!ok || !(ms >= 0 && ms <= std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint32(std::lround(ms));
}

void DeviceParamsToStrings(const DEVICE_TEST& test, PARAM_VALUES& out)
{
    // The device's count is clamped to 0 through DEVICE_TEST_MAX_VALUES, so FillSlots reads no
    // value index at or past that bound.
    const int count = qBound(0, int(test.count), DEVICE_TEST_MAX_VALUES);
    switch (test.kind) {
    case DEVICE_KIND_FVC:
        // A 30-value forced test uses the raw-stream order. Any other count is read as 13 forced
        // values followed by 14 VC values, which start at device value 13.
        if (count == RawStreamFvcCount) {
            FillSlots(test, count, 0, RawStreamFvcSlots, out, RawStreamFvcFetValue);
            break;
        }
        FillSlots(test, count, 0, FvcSlots, out, FvcFetValue);
        FillSlots(test, count, int(std::size(FvcSlots)), VcSlots, out);
        break;
    case DEVICE_KIND_VC:
        FillSlots(test, count, 0, VcSlots, out);
        break;
    case DEVICE_KIND_MVV:
        FillSlots(test, count, 0, MvvSlots, out);
        break;
    case DEVICE_KIND_MV:
        FillSlots(test, count, 0, MvSlots, out);
        break;
    // Unknown kinds leave out untouched.
    default:
        break;
    }
}
