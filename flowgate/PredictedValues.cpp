/*
 * Turns a patient's sex, reference standard, age, height and weight into predicted lung-function
 * values. GetPredicted copies the patient into a Person. ComputeBaseValues clamps the age and
 * picks one of the constant EquationSets by standard, sex and age band. It then parses that set's
 * six coefficient texts and evaluates the quadratic once for each of the ten base values.
 * GetPredicted spreads those values over the expiratory, inspiratory and volume fields of the
 * output and adds the FEV3 volume from separate formulas, and every result passes through ToFloat
 * so a non-finite value ends up as 0.
 */
#include "PredictedValues.h"

#include "Flowgate.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace predicted {

namespace {

// A coefficient text of ten zeros, used for the terms a set leaves out.
constexpr const char* kZero = "0/0/0/0/0/0/0/0/0/0";

// One equation set: six coefficient texts, each giving one coefficient per base
// value. Pj = F·H² + C·H + A·BSA + E·age² + D·age + B.
struct EquationSet {
    const char* constant;       // B
    const char* height;         // C
    const char* age;            // D
    const char* bsa;            // A
    const char* ageSquared;     // E
    const char* heightSquared;  // F
};

// Standard 1, "ECCS(ECSC)"
const EquationSet kEcscMaleChild = {
    "7.9942/6.6314/0/-4.565/-6.9885/-4.585/-2.307/-6.822/-134/-1.373",
    "-0.12509/-0.10261/0/0.05314/0.0806/0.0543/0.02817/0.07811/1.5/0.01494",
    kZero, kZero, kZero,
    "0.000605/0.000499/0/0/0/0/0/0/0/0"};
const EquationSet kEcscMaleAdult = {
    "-4.34/-2.49/87.21/2.7/0.15/-0.35/-1.34/-0.47/-37.948/0.14",
    "0.0576/0.043/0/0.0194/0.0614/0.0379/0.0261/0.0546/1.1926/0.01028",
    "-0.026/-0.029/-0.18/-0.043/-0.043/-0.031/-0.026/-0.029/-0.81621/-0.013",
    kZero, kZero, kZero};
const EquationSet kEcscFemaleChild = {
    "0.1694/-3.0378/0/-3.525/-5.3794/-3.3656/-1.8576/-5.1934/-134/-1.373",
    "-0.01217/0.0364/0/0.04425/0.06594/0.04477/0.02483/0.06367/1.5/0.01494",
    kZero, kZero, kZero,
    "0.000189/0/0/0/0/0/0/0/0/0"};
const EquationSet kEcscFemaleAdult = {
    "-2.89/-2.6/89.1/2.92/-1.11/1.16/1.11/1.6/-4.869/1",
    "0.0443/0.0395/0/0.0125/0.055/0.0245/0.0105/0.0322/0.84188/0.00428",
    "-0.026/-0.025/-0.19/-0.034/-0.03/-0.025/-0.025/-0.025/-0.68503/-0.015",
    kZero, kZero, kZero};

// Standard 2, "KNUDSON"
const EquationSet kKnudsonMaleChild = {
    "-3.3756/-2.8142/100.4389/-2.3197/-8.06/-2.5454/-1.0149/-6.822/-134/-1.373",
    "0.0409/0.0348/-0.0813/0.0338/0.078/0.0378/0.0171/0.07811/1.5/0.01494",
    "0/0/0/0/0.166/0/0/0/0/0",
    kZero, kZero, kZero};
const EquationSet kKnudsonMaleYouth = {
    "-6.8865/-6.1181/100.4389/-6.199/-8.06/-6.3851/-4.2421/-7.054/-134/-2.45",
    "0.059/0.0519/-0.0813/0.0539/0.078/0.0543/0.0397/0.07/1.5/0.0256",
    "0.0739/0.0636/0/0.0749/0.166/0.115/-0.0057/0.147/0/-0.0117",
    kZero, kZero, kZero};
const EquationSet kKnudsonMaleAdult = {
    "-8.7818/-6.5147/86.6862/-4.5175/-5.993/-5.5409/-2.4827/-5.618/-37.948/-2.45",
    "0.0844/0.0665/0/0.0579/0.094/0.0684/0.031/0.088/1.1926/0.0256",
    "-0.0298/-0.0292/-0.105/-0.0363/-0.035/-0.0366/-0.023/-0.035/-0.81621/-0.0117",
    kZero, kZero, kZero};
const EquationSet kKnudsonFemaleChild = {
    "-3.7486/-2.7578/109.9739/-0.8119/-3.916/0.7362/-0.1657/-3.365/-134/-1.373",
    "0.043/0.0336/-0.1909/0.022/0.049/0/0.0109/0.044/1.5/0.01494",
    "0/0/0.6655/0/0.157/0.1846/0/0.144/0/0",
    kZero, kZero, kZero};
const EquationSet kKnudsonFemaleYouth = {
    "-4.447/-3.7622/109.9739/-2.8007/-3.916/-2.304/-4.4009/-3.365/-134/-0.761",
    "0.0416/0.0351/-0.1909/0.0279/0.049/0.0288/0.0243/0.044/1.5/0.01632",
    "0.0699/0.0694/0.6655/0.1275/0.157/0.1111/0.2923/0.144/0/-0.017",
    kZero,
    "0/0/0/0/0/0/-0.0075/0/0/0",
    kZero};
const EquationSet kKnudsonFemaleAdult = {
    "-2.9001/-1.405/121.6777/1.1277/-0.735/0.6088/1.1177/-0.132/-4.869/-0.761",
    "0.0427/0.0309/-0.1852/0.0209/0.049/0.0268/0.0096/0.043/0.84188/0.01632",
    "-0.0174/-0.0201/-0.1896/-0.0344/-0.025/-0.0289/-0.0259/-0.025/-0.68503/-0.017",
    kZero, kZero, kZero};

// Standard 3, "USA"; its children's sets are those of standard 2 but for the
// age coefficients of girls from 11 to 19.
const EquationSet kUsaMaleAdult = {
    "-4.65/-2.19/110.49/2.133/-5.993/9.45/1.61/-5.618/-21.4/-2.45",
    "0.06/0.0414/-0.13/0.0204/0.094/-0.042/0/0.088/1.34/0.0256",
    "-0.0214/-0.0244/-0.152/-0.038/-0.035/-0.038/-0.024/-0.035/-1.26/-0.0117",
    "0/0/0/0/0/2.35/0.613/0/0/0",
    kZero, kZero};
// Standard 2's youth set for girls with only the age text replaced; the other five texts are the
// same pointers as those of kKnudsonFemaleYouth.
const EquationSet kUsaFemaleYouth = {
    kKnudsonFemaleYouth.constant,
    kKnudsonFemaleYouth.height,
    "0.0699/0.0694/0.6655/0.1275/0.157/0.111/0.2923/0.144/0/-0.017",
    kKnudsonFemaleYouth.bsa,
    kKnudsonFemaleYouth.ageSquared,
    kKnudsonFemaleYouth.heightSquared};
const EquationSet kUsaFemaleAdult = {
    "-3.59/-1.578/126.58/2.683/-0.735/5.37/2.59/-0.132/-5.5/-0.761",
    "0.0491/0.0342/-0.202/0.0154/0.049/0/0/0.043/0.807/0.01632",
    "-0.0216/-0.0255/-0.252/-0.046/-0.025/-0.029/-0.023/-0.025/-0.57/-0.017",
    kZero, kZero, kZero};

// age is already clamped to 0..99. Under standard 3 an age of 0 takes the adult
// set; under standard 2 the youngest band.
const EquationSet& SelectEquations(int standard, bool male, int age)
{
    // Worked cases: under standard 2 a boy of 18 gets the youth set (12 to 24); under standard 3 a
    // boy of 18 gets that same youth set, while a boy of 30 or of 0 gets kUsaMaleAdult; under
    // standard 1 at 18 he gets the adult set.
    switch (standard) {
    case 2:
        if (male)
            return age <= 11 ? kKnudsonMaleChild : age <= 24 ? kKnudsonMaleYouth : kKnudsonMaleAdult;
        return age <= 10 ? kKnudsonFemaleChild : age <= 19 ? kKnudsonFemaleYouth : kKnudsonFemaleAdult;
    case 3:
        if (male) {
            if (age == 0 || age >= 25)
                return kUsaMaleAdult;
            return age <= 11 ? kKnudsonMaleChild : kKnudsonMaleYouth;
        }
        if (age == 0 || age >= 20)
            return kUsaFemaleAdult;
        return age <= 10 ? kKnudsonFemaleChild : kUsaFemaleYouth;
    // Every standard other than 2 and 3 lands here, with a single cut at 17 years.
    default:
        if (male)
            return age <= 17 ? kEcscMaleChild : kEcscMaleAdult;
        return age <= 17 ? kEcscFemaleChild : kEcscFemaleAdult;
    }
}

// Non-finite values and values beyond the float range become 0.
float ToFloat(double value)
{
    const float result = static_cast<float>(value);
    return std::isfinite(result) ? result : 0.0f;
}

} // namespace

Coefficients ParseCoefficients(const char* text)
{
    // Blanks and tabs are dropped first, so " 1 / 2" reads as "1/2"; any other character stays in
    // the text and can make its number unreadable.
    std::string compact;
    for (const char* c = text; *c; ++c) {
        if (*c != ' ' && *c != '\t')
            compact += *c;
    }

    Coefficients values{};
    std::size_t index = 0;
    std::size_t begin = 0;
    // Each pass reads the text up to the next '/' (or the end) into values[index], and numbers
    // past the tenth are ignored. begin may equal compact.size(), so a trailing empty field is
    // still visited; the loop ends once begin passes the end. Example: "1/+2.5//x" gives 1, 2.5,
    // 0, 0 and zeros for the remaining six.
    while (index < values.size() && begin <= compact.size()) {
        std::size_t end = compact.find('/', begin);
        if (end == std::string::npos)
            end = compact.size();
        const char* first = compact.data() + begin;
        const char* last = compact.data() + end;
        // std::from_chars does not accept a leading '+', so it is skipped here; an empty field is
        // left as it is and reads as 0.
        if (first != last && *first == '+')
            ++first;
        double value = 0.0;
        // from_chars ignores the process locale; on failure the element keeps the zero it got from
        // values{}.
        if (std::from_chars(first, last, value).ec == std::errc())
            values[index] = value;
        ++index;
        begin = end + 1;
    }
    return values;
}

int ClampAge(int age)
{
    if (age <= 0)
        return 0;
    if (age >= 100)
        return 99;
    return age;
}

double BodySurfaceArea(double heightCm, double weightKg)
{
    // Example: 170 cm and 70 kg give 71.84 × 6.084 × 41.41 × 0.0001 ≈ 1.81 m².
    if (heightCm <= 0.0 || weightKg <= 0.0)
        return 0.0;
    return 71.84 * std::pow(weightKg, 0.425) * std::pow(heightCm, 0.725) * 0.0001;
}

BaseValues ComputeBaseValues(const Person& person)
{
    const int age = ClampAge(person.age);
    // Sex 0 picks the male sets and any other value the female ones; the clamped age both chooses
    // the band and enters the equation.
    const EquationSet& set = SelectEquations(person.standard, person.sex == 0, age);
    const Coefficients b = ParseCoefficients(set.constant);
    const Coefficients c = ParseCoefficients(set.height);
    const Coefficients d = ParseCoefficients(set.age);
    const Coefficients a = ParseCoefficients(set.bsa);
    const Coefficients e = ParseCoefficients(set.ageSquared);
    const Coefficients f = ParseCoefficients(set.heightSquared);

    const double h = person.height;
    const double y = age;
    // Height is used in cm without clamping; BSA is 0 for a non-positive height or weight, which
    // drops the A term.
    const double bsa = BodySurfaceArea(person.height, person.weight);

    BaseValues values{};
    // Base value j takes the j-th number of every coefficient text, so the six texts line up
    // column by column with the BaseValue order.
    for (std::size_t j = 0; j < values.size(); ++j)
        values[j] = ToFloat(f[j] * h * h + c[j] * h + a[j] * bsa + e[j] * y * y + d[j] * y + b[j]);
    return values;
}

bool ComputeExtraVolume(const Person& person, float& x)
{
    const double a = ClampAge(person.age);
    const double h = person.height;
    double value = 0.0;
    // Each sex has one formula below 20 years and another from 20 on, and a clamped age of 0 uses
    // the younger one. Example: a man of 30 at 175 cm gives 5.384 − 0.723 + 0.403 ≈ 5.06 L.
    if (person.sex == 0) {
        value = a < 20 ? (0.00861 * a - 0.152) * a + 0.0001758 * h * h - 0.462
                       : 0.0001758 * h * h - (0.0001365 * a + 0.02) * a + 0.403;
    } else if (person.sex == 1) {
        value = a < 20 ? (0.002052 * a + 0.013) * a + 0.0001407 * h * h - 0.839
                       : (0.0034 - 0.0002776 * a) * a + 0.0001407 * h * h + 0.085;
    } else {
        // Unlike ComputeBaseValues, which treats every nonzero sex as female, this function
        // produces no value for a sex other than 0 or 1.
        return false;
    }
    x = ToFloat(value);
    return true;
}

float PercentOf(float part, float whole)
{
    // Example: a part of 3.2 and a whole of 4.0 give 80; a zero whole gives 0 instead of a
    // division by zero.
    if (whole == 0.0f)
        return 0.0f;
    return ToFloat(static_cast<double>(part) / whole * 100.0);
}

} // namespace predicted

extern "C" FLOWGATE_API PREDICT_OUTPUT GetPredicted(DEVICE_PATIENT patient)
{
    using namespace predicted;

    PREDICT_OUTPUT out;
    // Zeroing the whole struct first leaves every field not assigned below at 0, including fev3
    // and fev3Fvc when the sex has no formula.
    std::memset(&out, 0, sizeof out);

    Person person;
    person.sex = patient.sex;
    person.standard = patient.standard;
    person.age = patient.age;
    person.height = patient.height;
    person.weight = patient.weight;

    const BaseValues p = ComputeBaseValues(person);
    const float fvc = p[BaseFVC];
    const float fev1 = p[BaseFEV1];

    out.fvc = fvc;
    out.pef = p[BasePEF];
    out.fev1 = fev1;
    // FEV6 takes the predicted FVC, so fev6Fvc is 100 whenever FVC is nonzero, and fev1Fev6 is
    // FEV1 as a percentage of FVC.
    out.fev6 = fvc;
    out.fev1Fvc = p[BaseFEV1FVC];
    out.fev6Fvc = PercentOf(fvc, fvc);
    out.fev1Fev6 = PercentOf(fev1, fvc);
    out.fef25 = p[BaseFEF25];
    out.fef75 = p[BaseFEF75];
    out.fef2575 = p[BaseFEF2575];
    out.fef50 = p[BaseFEF50];

    float x = 0.0f;
    if (ComputeExtraVolume(person, x)) {
        out.fev3 = x;
        out.fev3Fvc = PercentOf(x, fvc);
    }

    // The inspiratory values copy the expiratory predictions one for one.
    out.fivc = fvc;
    out.fiv1 = fev1;
    out.pif = p[BasePEF];
    out.fiv1Fivc = p[BaseFEV1FVC];
    out.fif25 = p[BaseFEF25];
    out.fif75 = p[BaseFEF75];
    out.fif2575 = p[BaseFEF2575];
    out.fif50 = p[BaseFEF50];

    // The equations give no inspiratory reserve volume: IRV stays 0 (no value).
    out.vc = fvc;
    // IC is FVC minus the predicted ERV; for example, an FVC of 4.5 L and an ERV of 1.2 L give 3.3
    // L.
    out.ic = fvc - p[BaseERV];
    out.erv = p[BaseERV];
    out.evc = fvc;
    out.ivc = fvc;
    out.rr = 15.0f;

    const int age = ClampAge(patient.age);
    // An age that clamps to 0 is reported as 1; any other clamped age is reported as itself.
    out.ela = age == 0 ? 1 : age;
    out.fet = 6.0f;
    out.mvv = p[BaseMVV];
    return out;
}
