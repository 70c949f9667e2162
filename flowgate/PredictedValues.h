#pragma once

// Predicted (reference) lung-function values: three sets of linear equations in
// height, height squared, age, age squared and body surface area.

#include <array>

namespace predicted {

// The ten base values of every equation set, in the order of the numbers of a
// coefficient text.
enum BaseValue {
    BaseFVC,       // L
    BaseFEV1,      // L
    BaseFEV1FVC,   // %
    BaseFEF2575,   // L/s
    BasePEF,       // L/s
    BaseFEF50,     // L/s
    BaseFEF75,     // L/s
    BaseFEF25,     // L/s
    BaseMVV,       // L/min
    BaseERV,       // L
    BaseValueCount
};

using Coefficients = std::array<double, BaseValueCount>;
using BaseValues = std::array<float, BaseValueCount>;

struct Person {
    int sex = 0;       // 0 male, any other value female
    int standard = 1;  // 2 and 3 select their sets, anything else the first
    int age = 0;       // years
    int height = 0;    // cm
    int weight = 0;    // kg
};

// Ten numbers separated by "/"; blanks are ignored, a missing or unreadable
// number is 0. The decimal point is always '.', whatever the process locale.
Coefficients ParseCoefficients(const char* text);

// 0 for ages of 0 or less, 99 for 100 or more.
int ClampAge(int age);

// DuBois, in m²; 0 unless height and weight are positive.
double BodySurfaceArea(double heightCm, double weightKg);

// The ten base values for the person; the age is clamped first.
BaseValues ComputeBaseValues(const Person& person);

// The extra FEV3 volume (L) of the person (age clamped first). False, with x
// untouched, for a sex other than 0 and 1, which has no formula.
bool ComputeExtraVolume(const Person& person, float& x);

// part / whole × 100, or 0 when whole is 0 or the quotient is not finite.
float PercentOf(float part, float whole);

} // namespace predicted
