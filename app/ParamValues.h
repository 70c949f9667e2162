#ifndef PARAMVALUES_H
#define PARAMVALUES_H

#include <QString>

#include <optional>

#include "Flowgate.h"

// Number of parameter slots of one test.
constexpr int PARAM_COUNT = 49;

// Slot ranges by test kind.
constexpr int PARAM_FVC_FIRST = 0;
constexpr int PARAM_FVC_LAST = 29;
constexpr int PARAM_VC_FIRST = 30;
constexpr int PARAM_VC_LAST = 44;
constexpr int PARAM_MVV_FIRST = 45;
constexpr int PARAM_MVV_LAST = 46;
constexpr int PARAM_MV_FIRST = 47;
constexpr int PARAM_MV_LAST = 48;

// The slot that carries no parameter.
constexpr int PARAM_UNUSED_SLOT = 42;

// Text of a slot that holds no value. The empty text means the same.
constexpr char NO_PARAM_VALUE[] = "--";

// The 49 parameter values of one test as display text, in fixed slots
// (0-29 forced test, 30-44 slow vital capacity, 45-46 MVV, 47-48 MV).
// Slot names are listed by ParamSlotName. A new record holds "--" in every
// slot except 21, 22, 24 to 27 and 42, which hold the empty text.
struct PARAM_VALUES
{
    PARAM_VALUES();

    QString& operator[](int slot) { return value[slot]; }
    const QString& operator[](int slot) const { return value[slot]; }

    QString value[PARAM_COUNT];
};

// True when the text stands for no value ("--" or empty).
bool IsMissingParamValue(const QString& text);

// The number a value text holds; none for "--", the empty text and any text
// that is not a finite single-precision number ("1e999", "inf", "nan", "abc").
std::optional<float> ParamNumber(const QString& text);

// Name under which a slot is stored in the result file; empty for slot 42
// and for numbers outside 0-48.
QString ParamSlotName(int slot);

// Slot of a parameter name as the result file carries it (case-sensitive;
// also accepts "TVtI" and "tIttot"); -1 for an unknown name.
int ParamSlotByName(const QString& name);

// One device value in hundredths (divisor 100) as text with two decimals;
// zero or negative gives "0.00".
QString DeviceValueToText(qint32 raw, int divisor = 100);

// The FET of a forced test that the raw-stream model analysed (30 values), in
// whole milliseconds as its slot text shows it: the analysis measured it from
// time zero to the end of the expiration, and the curve-file header stores
// this same value so that the grading reads what the result shows. Empty for
// every other test, whose header keeps ExpirationTime of the samples.
std::optional<qint32> AnalysedFetMs(int kind, int count, const PARAM_VALUES& values);

// Fills the slots of the test's kind from its integer results (hundredths of
// the unit; FET in hundred-thousandths of a second). A value the device did
// not deliver (at or beyond its count) is "--". Other slots of out, and every
// slot for a kind outside 1-4, stay as the caller had them.
void DeviceParamsToStrings(const DEVICE_TEST& test, PARAM_VALUES& out);

#endif // PARAMVALUES_H
