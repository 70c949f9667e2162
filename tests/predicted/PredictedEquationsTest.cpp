// Predicted values as the exported GetPredicted of the built library returns them,
// checked against expectations computed here from the published equations.

#include "Flowgate.h"

#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ostream>

namespace {

using Row = std::array<double, 10>;

// Coefficients of one equation set per base value
// (FVC, FEV1, FEV1/FVC, FEF25-75, PEF, FEF50, FEF75, FEF25, MVV, ERV).
struct Equations {
    // Printed by operator<< so that a failing case names the coefficient set it was checked
    // against.
    const char* name;
    Row b;  // constant
    Row c;  // × height
    Row d;  // × age
    Row a;  // × body surface area
    // Only the FEF75 column of the female 11-19 sets has an age² coefficient; every other set
    // leaves this row at kNone.
    Row e;  // × age²
    // Only the ECSC child sets have height² coefficients, and only in the FVC column (and FEV1 for
    // boys).
    Row f;  // × height²
};

// All-zero row for a term a set lacks, so that term adds nothing in Expected.
const Row kNone{};

// Children's ECSC values depend on height and height² only, with no age row, so within 0-17 the
// age only picks the band.
const Equations kEcscMaleChild{"ECSC male 0-17",
    {7.9942, 6.6314, 0, -4.565, -6.9885, -4.585, -2.307, -6.822, -134, -1.373},
    {-0.12509, -0.10261, 0, 0.05314, 0.0806, 0.0543, 0.02817, 0.07811, 1.5, 0.01494},
    kNone, kNone, kNone,
    {0.000605, 0.000499, 0, 0, 0, 0, 0, 0, 0, 0}};
// From 18 on, ECSC uses height and age; the FEV1/FVC column has no height coefficient, so it falls
// with age alone, e.g. 87.21 − 0.18·40 = 80.01.
const Equations kEcscMaleAdult{"ECSC male 18-99",
    {-4.34, -2.49, 87.21, 2.7, 0.15, -0.35, -1.34, -0.47, -37.948, 0.14},
    {0.0576, 0.043, 0, 0.0194, 0.0614, 0.0379, 0.0261, 0.0546, 1.1926, 0.01028},
    {-0.026, -0.029, -0.18, -0.043, -0.043, -0.031, -0.026, -0.029, -0.81621, -0.013},
    kNone, kNone, kNone};
const Equations kEcscFemaleChild{"ECSC female 0-17",
    {0.1694, -3.0378, 0, -3.525, -5.3794, -3.3656, -1.8576, -5.1934, -134, -1.373},
    {-0.01217, 0.0364, 0, 0.04425, 0.06594, 0.04477, 0.02483, 0.06367, 1.5, 0.01494},
    kNone, kNone, kNone,
    {0.000189, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
const Equations kEcscFemaleAdult{"ECSC female 18-99",
    {-2.89, -2.6, 89.1, 2.92, -1.11, 1.16, 1.11, 1.6, -4.869, 1},
    {0.0443, 0.0395, 0, 0.0125, 0.055, 0.0245, 0.0105, 0.0322, 0.84188, 0.00428},
    {-0.026, -0.025, -0.19, -0.034, -0.03, -0.025, -0.025, -0.025, -0.68503, -0.015},
    kNone, kNone, kNone};
// The only age coefficient in this set is on PEF; the other columns grow with height alone.
const Equations kKnudsonMaleChild{"Knudson male 0-11",
    {-3.3756, -2.8142, 100.4389, -2.3197, -8.06, -2.5454, -1.0149, -6.822, -134, -1.373},
    {0.0409, 0.0348, -0.0813, 0.0338, 0.078, 0.0378, 0.0171, 0.07811, 1.5, 0.01494},
    {0, 0, 0, 0, 0.166, 0, 0, 0, 0, 0},
    kNone, kNone, kNone};
const Equations kKnudsonMaleYouth{"Knudson male 12-24",
    {-6.8865, -6.1181, 100.4389, -6.199, -8.06, -6.3851, -4.2421, -7.054, -134, -2.45},
    {0.059, 0.0519, -0.0813, 0.0539, 0.078, 0.0543, 0.0397, 0.07, 1.5, 0.0256},
    {0.0739, 0.0636, 0, 0.0749, 0.166, 0.115, -0.0057, 0.147, 0, -0.0117},
    kNone, kNone, kNone};
const Equations kKnudsonMaleAdult{"Knudson male 25-99",
    {-8.7818, -6.5147, 86.6862, -4.5175, -5.993, -5.5409, -2.4827, -5.618, -37.948, -2.45},
    {0.0844, 0.0665, 0, 0.0579, 0.094, 0.0684, 0.031, 0.088, 1.1926, 0.0256},
    {-0.0298, -0.0292, -0.105, -0.0363, -0.035, -0.0366, -0.023, -0.035, -0.81621, -0.0117},
    kNone, kNone, kNone};
const Equations kKnudsonFemaleChild{"Knudson female 0-10",
    {-3.7486, -2.7578, 109.9739, -0.8119, -3.916, 0.7362, -0.1657, -3.365, -134, -1.373},
    {0.043, 0.0336, -0.1909, 0.022, 0.049, 0, 0.0109, 0.044, 1.5, 0.01494},
    {0, 0, 0.6655, 0, 0.157, 0.1846, 0, 0.144, 0, 0},
    kNone, kNone, kNone};
const Equations kKnudsonFemaleYouth{"Knudson female 11-19",
    {-4.447, -3.7622, 109.9739, -2.8007, -3.916, -2.304, -4.4009, -3.365, -134, -0.761},
    {0.0416, 0.0351, -0.1909, 0.0279, 0.049, 0.0288, 0.0243, 0.044, 1.5, 0.01632},
    {0.0699, 0.0694, 0.6655, 0.1275, 0.157, 0.1111, 0.2923, 0.144, 0, -0.017},
    kNone,
    {0, 0, 0, 0, 0, 0, -0.0075, 0, 0, 0},
    kNone};
const Equations kKnudsonFemaleAdult{"Knudson female 20-99",
    {-2.9001, -1.405, 121.6777, 1.1277, -0.735, 0.6088, 1.1177, -0.132, -4.869, -0.761},
    {0.0427, 0.0309, -0.1852, 0.0209, 0.049, 0.0268, 0.0096, 0.043, 0.84188, 0.01632},
    {-0.0174, -0.0201, -0.1896, -0.0344, -0.025, -0.0289, -0.0259, -0.025, -0.68503, -0.017},
    kNone, kNone, kNone};
// Standard 3 uses this set for boys at age 0 and for men from 25 on; its BSA row makes FEF50 and
// FEF75 the only values in the whole table that change with weight.
const Equations kUsaMaleAdult{"USA male 0 and 25-99",
    {-4.65, -2.19, 110.49, 2.133, -5.993, 9.45, 1.61, -5.618, -21.4, -2.45},
    {0.06, 0.0414, -0.13, 0.0204, 0.094, -0.042, 0, 0.088, 1.34, 0.0256},
    {-0.0214, -0.0244, -0.152, -0.038, -0.035, -0.038, -0.024, -0.035, -1.26, -0.0117},
    {0, 0, 0, 0, 0, 2.35, 0.613, 0, 0, 0},
    kNone, kNone};
// Differs from kKnudsonFemaleYouth only in the FEF50 age coefficient (0.111 against 0.1111), which
// is why the USA girls' band has its own cases.
const Equations kUsaFemaleYouth{"USA female 11-19",
    {-4.447, -3.7622, 109.9739, -2.8007, -3.916, -2.304, -4.4009, -3.365, -134, -0.761},
    {0.0416, 0.0351, -0.1909, 0.0279, 0.049, 0.0288, 0.0243, 0.044, 1.5, 0.01632},
    {0.0699, 0.0694, 0.6655, 0.1275, 0.157, 0.111, 0.2923, 0.144, 0, -0.017},
    kNone,
    {0, 0, 0, 0, 0, 0, -0.0075, 0, 0, 0},
    kNone};
// Standard 3 uses this set for girls at age 0 and for women from 20 on; girls aged 1 to 10 get
// kKnudsonFemaleChild instead.
const Equations kUsaFemaleAdult{"USA female 0 and 20-99",
    {-3.59, -1.578, 126.58, 2.683, -0.735, 5.37, 2.59, -0.132, -5.5, -0.761},
    {0.0491, 0.0342, -0.202, 0.0154, 0.049, 0, 0, 0.043, 0.807, 0.01632},
    {-0.0216, -0.0255, -0.252, -0.046, -0.025, -0.029, -0.023, -0.025, -0.57, -0.017},
    kNone, kNone, kNone};

// One row of the parameterised table: the inputs to GetPredicted and the band the library is
// expected to choose for them.
struct Case {
    int standard;
    int sex;
    int age;      // as given
    int height;
    int weight;
    // Ages below 0 become 0 and ages above 99 become 99, e.g. −3 → 0 and 120 → 99; this is also
    // the age fed into the equations.
    int ageUsed;  // after clamping
    const Equations* set;
};

std::ostream& operator<<(std::ostream& os, const Case& c)
{
    return os << "standard " << c.standard << ", sex " << c.sex << ", age " << c.age << ", "
              << c.height << " cm, " << c.weight << " kg -> " << c.set->name;
}

// Same record as PredictionPatient in LinkTestSupport.h: zeroed, so unset fields and padding are
// fixed, with record number 1.
DEVICE_PATIENT Patient(int standard, int sex, int age, int height, int weight)
{
    DEVICE_PATIENT p;
    std::memset(&p, 0, sizeof p);
    p.recordNumber = 1;
    p.standard = standard;
    p.sex = sex;
    p.age = age;
    p.height = height;
    p.weight = weight;
    return p;
}

// Expected output, field by field in the order of PREDICT_OUTPUT, from the
// coefficients above. Index 40 (the lung age) is checked separately.
std::array<float, PREDICT_OUTPUT_COUNT> Expected(const Case& c)
{
    // Height and the clamped age are taken as doubles so that each value is summed in double and
    // rounded to float only once.
    const double h = c.height;
    const double y = c.ageUsed;
    // Body surface area in m² from weight and height; 80 kg and 180 cm give 1.996421, the value
    // used in HandCheckedNumbers.
    const double bsa = 71.84 * std::pow(c.weight, 0.425) * std::pow(h, 0.725) * 0.0001;
    const Equations& s = *c.set;
    std::array<float, 10> p{};
    // Each column j is f·h² + c·h + a·BSA + e·y² + d·y + b, with absent terms zero through kNone.
    for (int j = 0; j < 10; ++j)
        p[j] = float(s.f[j] * h * h + s.c[j] * h + s.a[j] * bsa + s.e[j] * y * y + s.d[j] * y + s.b[j]);

    // FEV3 has its own formula chosen by sex and by whether the clamped age is under 20; any sex
    // other than 0 or 1 leaves it at 0. For a man of 40 and 175 cm: 5.383875 − 0.2184 − 0.8 +
    // 0.403 = 4.768475.
    float x = 0;
    if (c.sex == 0)
        x = float(y < 20 ? 0.00861 * y * y - 0.152 * y + 0.0001758 * h * h - 0.462
                         : 0.0001758 * h * h - 0.0001365 * y * y - 0.02 * y + 0.403);
    else if (c.sex == 1)
        x = float(y < 20 ? 0.002052 * y * y + 0.013 * y + 0.0001407 * h * h - 0.839
                         : 0.0034 * y - 0.0002776 * y * y + 0.0001407 * h * h + 0.085);

    const float fvc = p[0], fev1 = p[1], ratio = p[2], fef2575 = p[3], pef = p[4], fef50 = p[5],
                fef75 = p[6], fef25 = p[7], mvv = p[8], erv = p[9];
    // FVC also fills positions 5, 15, 25, 29 and 30; position 8 is FEV3 as a percentage of FVC, 9
    // is a fixed 100 and 10 is FEV1 over FVC in percent; position 26 is FVC − ERV, e.g. 4.70 −
    // 1.419 = 3.281; positions 33, 41 and 43 hold 15, 6 and MVV.
    return {fvc, pef, 0, fev1, x, fvc, 0, ratio, float(double(x) / fvc * 100), 100,
            float(double(fev1) / fvc * 100), fef25, fef75, fef2575, fef50,
            fvc, fev1, pef, ratio, fef25, fef75, fef2575, fef50, 0, 0,
            fvc, fvc - erv, erv, 0 /* IRV: no equation */, fvc, fvc, 0, 0, 15,
            0, 0, 0, 0, 0, 0, 0 /* lung age */, 6, 0, mvv};
}

class PredictedTable : public testing::TestWithParam<Case> {};

TEST_P(PredictedTable, MatchesTheEquations)
{
    const Case& c = GetParam();
    // The call goes to GetPredicted exported by the built library, with the age as given and not
    // as clamped.
    const PREDICT_OUTPUT out = GetPredicted(Patient(c.standard, c.sex, c.age, c.height, c.weight));
    float actual[PREDICT_OUTPUT_COUNT];
    // The copy relies on PREDICT_OUTPUT being PREDICT_OUTPUT_COUNT 4-byte fields in the order of
    // Expected; position 40 is the int ela, whose bytes are no float.
    std::memcpy(actual, &out, sizeof actual);

    const auto expected = Expected(c);
    for (int i = 0; i < PREDICT_OUTPUT_COUNT; ++i) {
        if (i == 40)
            continue;
        // EXPECT_FLOAT_EQ allows 4 ULPs, so a different order of the float operations in the
        // library still passes.
        EXPECT_FLOAT_EQ(actual[i], expected[i]) << "output " << i;
    }
    // The lung age is the clamped age except that 0 becomes 1, e.g. age −3 → 0 → 1.
    EXPECT_EQ(out.ela, c.ageUsed == 0 ? 1 : c.ageUsed);
}

// Every band of every standard and sex at both of its edges, the clamped ages, and
// standards outside 2 and 3.
INSTANTIATE_TEST_SUITE_P(Bands, PredictedTable, testing::Values(
    Case{1, 0, -3, 110, 20, 0, &kEcscMaleChild},
    Case{1, 0, 0, 60, 6, 0, &kEcscMaleChild},
    Case{1, 0, 17, 170, 60, 17, &kEcscMaleChild},
    Case{1, 0, 18, 172, 65, 18, &kEcscMaleAdult},
    Case{1, 0, 40, 175, 75, 40, &kEcscMaleAdult},
    Case{1, 0, 99, 168, 70, 99, &kEcscMaleAdult},
    Case{1, 0, 120, 168, 70, 99, &kEcscMaleAdult},
    Case{1, 1, 0, 70, 8, 0, &kEcscFemaleChild},
    Case{1, 1, 17, 160, 52, 17, &kEcscFemaleChild},
    Case{1, 1, 18, 161, 55, 18, &kEcscFemaleAdult},
    Case{1, 1, 100, 155, 50, 99, &kEcscFemaleAdult},
    Case{1, 2, 45, 165, 60, 45, &kEcscFemaleAdult},
    Case{1, 2, 12, 150, 40, 12, &kEcscFemaleChild},
    Case{0, 0, 40, 175, 75, 40, &kEcscMaleAdult},
    Case{7, 0, 40, 175, 75, 40, &kEcscMaleAdult},
    Case{-1, 1, 30, 165, 60, 30, &kEcscFemaleAdult},

    Case{2, 0, -3, 100, 16, 0, &kKnudsonMaleChild},
    Case{2, 0, 0, 60, 6, 0, &kKnudsonMaleChild},
    Case{2, 0, 11, 145, 38, 11, &kKnudsonMaleChild},
    Case{2, 0, 12, 150, 42, 12, &kKnudsonMaleYouth},
    Case{2, 0, 24, 178, 72, 24, &kKnudsonMaleYouth},
    Case{2, 0, 25, 178, 72, 25, &kKnudsonMaleAdult},
    Case{2, 0, 99, 165, 60, 99, &kKnudsonMaleAdult},
    Case{2, 0, 150, 165, 60, 99, &kKnudsonMaleAdult},
    Case{2, 1, 0, 60, 6, 0, &kKnudsonFemaleChild},
    Case{2, 1, 10, 138, 32, 10, &kKnudsonFemaleChild},
    Case{2, 1, 11, 142, 35, 11, &kKnudsonFemaleYouth},
    Case{2, 1, 15, 160, 50, 15, &kKnudsonFemaleYouth},
    Case{2, 1, 19, 163, 55, 19, &kKnudsonFemaleYouth},
    Case{2, 1, 20, 163, 55, 20, &kKnudsonFemaleAdult},
    Case{2, 1, 99, 155, 50, 99, &kKnudsonFemaleAdult},
    Case{2, 2, 20, 163, 55, 20, &kKnudsonFemaleAdult},

    Case{3, 0, -3, 100, 16, 0, &kUsaMaleAdult},
    Case{3, 0, 0, 60, 6, 0, &kUsaMaleAdult},
    Case{3, 0, 1, 75, 10, 1, &kKnudsonMaleChild},
    Case{3, 0, 11, 145, 38, 11, &kKnudsonMaleChild},
    Case{3, 0, 12, 150, 42, 12, &kKnudsonMaleYouth},
    Case{3, 0, 24, 178, 72, 24, &kKnudsonMaleYouth},
    Case{3, 0, 25, 178, 72, 25, &kUsaMaleAdult},
    Case{3, 0, 30, 180, 80, 30, &kUsaMaleAdult},
    Case{3, 0, 120, 170, 70, 99, &kUsaMaleAdult},
    Case{3, 1, 0, 60, 6, 0, &kUsaFemaleAdult},
    Case{3, 1, 1, 75, 10, 1, &kKnudsonFemaleChild},
    Case{3, 1, 10, 138, 32, 10, &kKnudsonFemaleChild},
    Case{3, 1, 11, 142, 35, 11, &kUsaFemaleYouth},
    Case{3, 1, 19, 163, 55, 19, &kUsaFemaleYouth},
    Case{3, 1, 20, 163, 55, 20, &kUsaFemaleAdult},
    Case{3, 1, 99, 150, 48, 99, &kUsaFemaleAdult},
    Case{3, 2, 40, 160, 58, 40, &kUsaFemaleAdult}));

// Shorthand for one GetPredicted call with a zeroed patient record.
PREDICT_OUTPUT Predict(int standard, int sex, int age, int height, int weight)
{
    return GetPredicted(Patient(standard, sex, age, height, weight));
}

// Numbers worked out by hand from the equations.
TEST(PredictedValues, HandCheckedNumbers)
{
    // ECSC male, 40 years, 175 cm: 0.0576·175 − 0.026·40 − 4.34; 87.21 − 0.18·40;
    // FEV3 0.0001758·175² − (0.0001365·40 + 0.02)·40 + 0.403.
    const PREDICT_OUTPUT ecsc = Predict(1, 0, 40, 175, 75);
    EXPECT_FLOAT_EQ(ecsc.fvc, 4.70f);
    EXPECT_FLOAT_EQ(ecsc.fev1Fvc, 80.01f);
    EXPECT_FLOAT_EQ(ecsc.fev3, 4.768475f);
    // The expected ratio is computed in float here; the 4-ULP tolerance covers the library's
    // double arithmetic.
    EXPECT_FLOAT_EQ(ecsc.fev3Fvc, 4.768475f / 4.70f * 100);

    // ECSC boy, 10 years, 140 cm: 7.9942 − 0.12509·140 + 0.000605·140².
    EXPECT_FLOAT_EQ(Predict(1, 0, 10, 140, 33).fvc, 2.3396f);

    // Knudson man, 30 years, 180 cm: 0.0844·180 − 0.0298·30 − 8.7818.
    EXPECT_FLOAT_EQ(Predict(2, 0, 30, 180, 80).fvc, 5.5162f);

    // Knudson girl, 15 years, 160 cm, FEF75 with its age² term:
    // −4.4009 + 0.0243·160 + 0.2923·15 − 0.0075·15².
    EXPECT_FLOAT_EQ(Predict(2, 1, 15, 160, 50).fef75, 2.1841f);

    // USA man, 30 years, 180 cm, 80 kg; body surface area 1.996421 m²:
    // FEF50 9.45 − 0.042·180 − 0.038·30 + 2.35·BSA; FEF75 1.61 − 0.024·30 + 0.613·BSA.
    const PREDICT_OUTPUT usa = Predict(3, 0, 30, 180, 80);
    // 9.45 − 7.56 − 1.14 + 2.35·1.996421 = 5.441589; on the next line, 1.61 − 0.72 +
    // 0.613·1.996421 = 2.113806.
    EXPECT_FLOAT_EQ(usa.fef50, 5.441589f);
    EXPECT_FLOAT_EQ(usa.fef75, 2.113806f);
    // The constant, height and age terms are the same at 80 kg and at 100 kg, so the difference
    // isolates 2.35 times the change in body surface area.
    EXPECT_FLOAT_EQ(Predict(3, 0, 30, 180, 100).fef50 - usa.fef50,
                    float(2.35 * 71.84e-4 * std::pow(180, 0.725) * (std::pow(100, 0.425) - std::pow(80, 0.425))));
}

TEST(PredictedValues, FixedPositions)
{
    // Age 50 lies inside the adult band of every standard and sex, so ela must equal it unchanged.
    for (int standard : {1, 2, 3})
        for (int sex : {0, 1, 2}) {
            const PREDICT_OUTPUT out = Predict(standard, sex, 50, 170, 70);
            // These positions come out the same whichever coefficient set is chosen.
            EXPECT_EQ(out.fev6Fvc, 100.0f);
            EXPECT_EQ(out.rr, 15.0f);
            EXPECT_EQ(out.fet, 6.0f);
            EXPECT_EQ(out.irv, 0.0f);
            EXPECT_EQ(out.fev05, 0.0f);
            EXPECT_EQ(out.fivcFvc, 0.0f);
            EXPECT_EQ(out.ela, 50);
        }
}

TEST(PredictedValues, SexWithoutExtraFormulaLeavesFev3AtZero)
{
    // Sex 2 takes the female coefficients, so FVC matches, but it has no FEV3 formula, so FEV3 and
    // its ratio stay 0.
    const PREDICT_OUTPUT other = Predict(1, 2, 45, 165, 60);
    const PREDICT_OUTPUT female = Predict(1, 1, 45, 165, 60);
    EXPECT_EQ(other.fev3, 0.0f);
    EXPECT_EQ(other.fev3Fvc, 0.0f);
    EXPECT_EQ(other.fvc, female.fvc);
    EXPECT_NE(female.fev3, 0.0f);
}

// A predicted FVC of zero must not turn the ratios into infinities.
TEST(PredictedValues, ZeroFvcGivesZeroRatios)
{
    // Knudson man, 65 years, 127 cm: 0.0844·127 − 0.0298·65 − 8.7818 = 0.
    const PREDICT_OUTPUT out = Predict(2, 0, 65, 127, 30);
    // The later checks only make sense if the arithmetic really lands on 0; ASSERT stops the test
    // otherwise. FEV6/FVC is expected to be 0 here instead of its usual 100.
    ASSERT_EQ(out.fvc, 0.0f);
    EXPECT_EQ(out.fev3Fvc, 0.0f);
    EXPECT_EQ(out.fev6Fvc, 0.0f);
    EXPECT_EQ(out.fev1Fev6, 0.0f);
}

// Impossible persons give finite numbers in every position.
TEST(PredictedValues, ImpossibleInputsStayFinite)
{
    // Weight enters only through the body surface area, which the first set has no
    // term for; an impossible weight must not spoil the other values.
    const PREDICT_OUTPUT normal = Predict(1, 0, 30, 175, 70);
    // memcmp compares the whole record, ela and any padding included, so a weight of 0 or −70 must
    // change no byte.
    for (int weight : {0, -70}) {
        const PREDICT_OUTPUT odd = Predict(1, 0, 30, 175, weight);
        EXPECT_EQ(std::memcmp(&normal, &odd, sizeof normal), 0) << weight << " kg";
    }

    // Heights and weights up to INT_MAX push h² and the powers in the body surface area very high;
    // the library must still return finite numbers.
    const int heights[] = {0, -170, 1000000, 2147483647};
    const int weights[] = {0, -70, 2147483647};
    for (int standard : {1, 2, 3})
        for (int height : heights)
            for (int weight : weights) {
                const PREDICT_OUTPUT out = Predict(standard, 0, 30, height, weight);
                float values[PREDICT_OUTPUT_COUNT];
                std::memcpy(values, &out, sizeof values);
                for (int i = 0; i < PREDICT_OUTPUT_COUNT; ++i) {
                    // Position 40 holds the int ela, so its bytes are not tested as a float.
                    if (i != 40) {
                        EXPECT_TRUE(std::isfinite(values[i]))
                            << "standard " << standard << ", " << height << " cm, " << weight
                            << " kg, output " << i;
                    }
                }
            }
}

// The coefficients must not depend on the decimal separator of the process locale.
TEST(PredictedValues, DecimalCommaLocaleGivesTheSameValues)
{
    // Reference values computed before any locale change.
    const PREDICT_OUTPUT before[] = {Predict(1, 0, 40, 175, 75), Predict(2, 1, 15, 160, 50),
                                     Predict(3, 0, 30, 180, 80)};

    const char* locale = nullptr;
    // setlocale returns null for a name the system lacks, so the first one available is used.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
        if (std::setlocale(LC_ALL, name)) {
            locale = name;
            break;
        }
    // Even a locale that loads is useless here unless its decimal separator is a comma; without
    // one the test resets to "C" and skips.
    if (!locale || std::strcmp(std::localeconv()->decimal_point, ",") != 0) {
        std::setlocale(LC_ALL, "C");
        GTEST_SKIP() << "no decimal-comma locale available";
    }
    // In a decimal-comma locale atof stops reading at '.', so a result of 0 proves that number
    // parsing in this process is really affected.
    ASSERT_EQ(std::atof("0.5"), 0.0) << "the locale does not read a decimal point";

    const PREDICT_OUTPUT after[] = {Predict(1, 0, 40, 175, 75), Predict(2, 1, 15, 160, 50),
                                    Predict(3, 0, 30, 180, 80)};
    // Back to "C" before comparing, so the checks that follow and later tests run in the usual
    // locale.
    std::setlocale(LC_ALL, "C");

    // Comparing bytes means the results must not differ even in the last bit.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(std::memcmp(&before[k], &after[k], sizeof(PREDICT_OUTPUT)), 0) << "case " << k;
    // A value checked by hand in HandCheckedNumbers, to show the results are right and not merely
    // equal to each other.
    EXPECT_FLOAT_EQ(after[0].fvc, 4.70f);
}

} // namespace
