// Repeatability and test quality: every rule at and around its thresholds.

#include "VisitFixture.h"

#include "review/Grading.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// One trial's FVC, FEV1 and PEF as the stored texts, so cases can feed a missing "--", a
// non-number or an overflowing value; ignore marks a trial the grading must skip.
struct Blow {
    const char* fvc;
    const char* fev1;
    const char* pef;
    bool ignore = false;
};

// Builds the list in the given order, one TRIAL_INFO per blow, setting only the three graded slots
// and the ignore flag; every other slot keeps its default.
TrialList Trials(const QList<Blow>& blows)
{
    TrialList trials;
    for (const Blow& blow : blows) {
        TRIAL_INFO trial;
        trial.values[Slot::FVC] = blow.fvc;
        trial.values[Slot::FEV1] = blow.fev1;
        trial.values[Slot::PEF] = blow.pef;
        trial.ignore = blow.ignore;
        trials.append(trial);
    }
    return trials;
}

// Expected text when all three parameters pass: one clause per parameter, in the order FVC, FEV1,
// PEF, each ending in a semicolon.
const char* const AllRepeatable = "FVC repeatable;FEV1 repeatable;PEF repeatable;";

// The last cases pin down odd input. "--" reads as 0, so FVC 3.00 against 0 differs by 3.00 and
// fails. nan, inf and 1e30 make their parameter not repeatable rather than passing.
TEST(Repeatability, RulesAtAndAroundTheirThresholds)
{
    // what names the case in a failure message; text is the whole expected output, so clause order
    // and separators are checked too.
    struct Case {
        const char* what;
        QList<Blow> blows;
        const char* text;
    };
    // The cases expect the two largest values of each parameter to differ by at most the greater
    // of 0.15 and 5 % of the largest, with equality counting as repeatable. For 4.00 the limit is
    // 0.20, so 3.80 passes and 3.79 fails; for 2.00 the 0.15 floor wins over 0.10. Once the
    // largest FVC is below 1.00, the limit is 0.10 for all three parameters. Fewer than three
    // non-ignored trials give only the "Less than 3 acceptable;" text.
    const Case cases[] = {
        {"no trial", {}, "Less than 3 acceptable;"},
        {"two accepted and ignored ones",
         {{"3.00", "2.50", "8.00"}, {"3.00", "2.50", "8.00", true}, {"3.00", "2.50", "8.00"}, {"3.00", "2.50", "8.00", true}},
         "Less than 3 acceptable;"},
        {"3.20 3.10 2.50: 0.10 within max(0.15, 0.16)",
         {{"3.20", "2.80", "8.00"}, {"3.10", "2.70", "7.50"}, {"2.50", "2.00", "6.00"}},
         "FVC repeatable;FEV1 repeatable;PEF not repeatable;"},
        {"4.00 3.80: 0.20 equals 5 %", {{"4.00", "3.00", "8.00"}, {"3.80", "3.00", "8.00"}, {"3.00", "2.00", "7.00"}},
         AllRepeatable},
        {"4.00 3.79: 0.21 above 5 %", {{"4.00", "3.00", "8.00"}, {"3.79", "3.00", "8.00"}, {"3.00", "2.00", "7.00"}},
         "FVC not repeatable;FEV1 repeatable;PEF repeatable;"},
        {"3.20 3.04: 0.16 equals 5 %", {{"3.20", "3.00", "8.00"}, {"3.04", "3.00", "8.00"}, {"3.00", "2.00", "7.00"}},
         AllRepeatable},
        {"3.20 3.03: 0.17 above 5 %", {{"3.20", "3.00", "8.00"}, {"3.03", "3.00", "8.00"}, {"3.00", "2.00", "7.00"}},
         "FVC not repeatable;FEV1 repeatable;PEF repeatable;"},
        {"2.00 1.85: 0.15 is the least tolerance", {{"2.00", "1.00", "8.00"}, {"1.85", "1.00", "8.00"}, {"1.00", "1.00", "8.00"}},
         AllRepeatable},
        {"2.00 1.84: 0.16 above 0.15", {{"2.00", "1.00", "8.00"}, {"1.84", "1.00", "8.00"}, {"1.00", "1.00", "8.00"}},
         "FVC not repeatable;FEV1 repeatable;PEF repeatable;"},
        {"largest FVC exactly 1.00 takes 0.15", {{"1.00", "0.80", "3.00"}, {"0.85", "0.65", "2.85"}, {"0.50", "0.50", "2.00"}},
         AllRepeatable},
        {"largest FVC 0.99: 0.10 for all three, equal is repeatable",
         {{"0.99", "0.80", "3.00"}, {"0.89", "0.70", "2.90"}, {"0.50", "0.50", "2.00"}}, AllRepeatable},
        {"largest FVC 0.99: 0.11 above 0.10 for all three",
         {{"0.99", "0.80", "3.00"}, {"0.88", "0.69", "2.89"}, {"0.50", "0.50", "2.00"}},
         "FVC not repeatable;FEV1 not repeatable;PEF not repeatable;"},
        {"0.90 0.78: 0.12 above 0.10", {{"0.90", "0.70", "3.00"}, {"0.78", "0.70", "3.00"}, {"0.50", "0.50", "2.00"}},
         "FVC not repeatable;FEV1 repeatable;PEF repeatable;"},
        {"PEF 10.00 9.50 equals 5 %", {{"3.00", "2.50", "10.00"}, {"3.00", "2.50", "9.50"}, {"2.00", "2.00", "5.00"}},
         AllRepeatable},
        {"PEF 10.00 9.49 above 5 %", {{"3.00", "2.50", "10.00"}, {"3.00", "2.50", "9.49"}, {"2.00", "2.00", "5.00"}},
         "FVC repeatable;FEV1 repeatable;PEF not repeatable;"},
        {"the two largest of each parameter, from different trials",
         {{"3.50", "2.00", "6.00"}, {"3.40", "2.90", "6.10"}, {"2.00", "2.85", "9.00"}, {"1.00", "1.00", "8.70"}},
         AllRepeatable},
        {"an ignored trial is not compared",
         {{"3.00", "2.50", "8.00"}, {"3.80", "3.20", "9.50", true}, {"3.00", "2.50", "8.00"}, {"2.90", "2.40", "7.90"}},
         AllRepeatable},
        {"a missing value counts 0", {{"3.00", "2.50", "8.00"}, {"--", "2.50", "8.00"}, {"--", "--", "--"}},
         "FVC not repeatable;FEV1 repeatable;PEF repeatable;"},
        {"a value that is no number is not repeatable",
         {{"3.00", "2.50", "8.00"}, {"nan", "2.50", "8.00"}, {"3.00", "inf", "8.00"}},
         "FVC not repeatable;FEV1 not repeatable;PEF repeatable;"},
        {"a value too large to compare is not repeatable",
         {{"1e30", "2.50", "8.00"}, {"3.00", "2.50", "8.00"}, {"2.95", "2.50", "8.00"}},
         "FVC not repeatable;FEV1 repeatable;PEF repeatable;"},
    };
    // EXPECT does not stop the loop, so every case runs after a failure, and the case's
    // description is appended to its failure message.
    for (const Case& c : cases)
        EXPECT_EQ(RepeatabilityText(Trials(c.blows)), c.text) << c.what;
}

// The cases expect a 6 s expiration limit at ages 11 and 40 and a 3 s limit at ages 10 and 0; a
// time equal to the limit counts as longer.
TEST(Quality, StartFromEvolAndEndFromExpirationTime)
{
    // fet is given in seconds and passed straight to QualityText; age selects the expiration
    // limit.
    struct Case {
        const char* fvc;
        const char* evol;
        float fet;
        int age;
        const char* text;
    };
    // With FVC 4.00 the initiation text changes between EVOL 199 and 200; with FVC 2.99 it changes
    // between 149 and 150, and FVC 1.00 or "--" still keeps that boundary near 150. An EVOL that
    // is missing, empty or not finite drops the initiation clause altogether.
    const Case cases[] = {
        {"4.00", "199.00", 6.0f, 11, "Initiation of expiration is explosive;Expiration time is longer than 6s;"},
        {"4.00", "200.00", 6.0f, 11, "Initiation of expiration no explosive;Expiration time is longer than 6s;"},
        {"2.99", "149.00", 6.0f, 11, "Initiation of expiration is explosive;Expiration time is longer than 6s;"},
        {"2.99", "150.00", 6.0f, 11, "Initiation of expiration no explosive;Expiration time is longer than 6s;"},
        {"3.10", "153.00", 6.0f, 11, "Initiation of expiration is explosive;Expiration time is longer than 6s;"},
        {"3.10", "154.00", 6.0f, 11, "Initiation of expiration no explosive;Expiration time is longer than 6s;"},
        {"1.00", "149.50", 6.0f, 11, "Initiation of expiration is explosive;Expiration time is longer than 6s;"},
        {"--", "150.00", 6.0f, 11, "Initiation of expiration no explosive;Expiration time is longer than 6s;"},
        {"1e30", "200.00", 6.0f, 11, "Initiation of expiration is explosive;Expiration time is longer than 6s;"},
        {"inf", "200.00", 6.0f, 11, "Initiation of expiration no explosive;Expiration time is longer than 6s;"},
        {"4.00", "100.00", 5.99f, 11, "Initiation of expiration is explosive;Expiration time less than 6s;"},
        {"4.00", "100.00", 3.0f, 11, "Initiation of expiration is explosive;Expiration time less than 6s;"},
        {"4.00", "100.00", 2.99f, 10, "Initiation of expiration is explosive;Expiration time less than 3s;"},
        {"4.00", "100.00", 3.0f, 10, "Initiation of expiration is explosive;Expiration time is longer than 3s;"},
        {"4.00", "100.00", 0.0f, 0, "Initiation of expiration is explosive;Expiration time less than 3s;"},
        {"4.00", "--", 6.5f, 40, "Expiration time is longer than 6s;"},
        {"4.00", "", 1.0f, 40, "Expiration time less than 6s;"},
        {"4.00", "inf", 6.5f, 40, "Expiration time is longer than 6s;"},
        {"4.00", "nan", 1.0f, 40, "Expiration time less than 6s;"},
    };
    for (const Case& c : cases) {
        // Only FVC and EVOL are set on the trial; fet and age are the other inputs the cases vary.
        TRIAL_INFO trial;
        trial.values[Slot::FVC] = c.fvc;
        trial.values[Slot::EVOL] = c.evol;
        EXPECT_EQ(QualityText(trial, c.fet, c.age), c.text)
            << "FVC " << c.fvc << " EVOL " << c.evol << " FET " << c.fet << " age " << c.age;
    }
}

TEST(ExpirationTime, ReadFromEitherCurveFileForm)
{
    VisitFixture visit;
    visit.addFvc("fvc/pre", "bin", "2024-05-06 09:00:00", "3.00", "2.50", {}, 6250);
    // The fixture's curve written with 6250 is read back as 6.25 s.
    EXPECT_FLOAT_EQ(ReadExpirationTime(visit.testFolder("fvc/pre/bin.dt")), 6.25f);

    const QString text = visit.testFolder("fvc/pre/text.dt");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The text form: fixed-width, CRLF-ended lines. The time comes from the "time" field of the
    // start/end line (7.25), not from the samples, whose last time is 0.01.
    file.write("code      UTF-8     \r\n"
               "version   1.0.0     \r\n"
               "start     0         end       1         time      7.25      \r\n"
               "index     flow(L/s) volume(L) time(s)   \r\n"
               "0         0.00000   0.00000   0.00000   \r\n"
               "1         1.00000   0.50000   0.01000   \r\n");
    file.close();
    EXPECT_FLOAT_EQ(ReadExpirationTime(text), 7.25f);

    // A file that does not exist reads as 0 rather than failing.
    EXPECT_EQ(ReadExpirationTime(visit.testFolder("fvc/pre/missing.dt")), 0.0f);
}

TEST(ExpirationTime, CurveOfTheTablesMedication)
{
    const PARAM_TABLE_INFO before = TableInfo(1, "/v", FlagsResultBefore, 16);
    const PARAM_TABLE_INFO after = TableInfo(1, "/v", FlagsResultAfter, 32);
    // Medication 16 selects the fvc/pre folder and 32 selects fvc/after; the case-page table
    // (kinds 15, medication 0) also resolves to fvc/after.
    EXPECT_EQ(TrialCurvePath(before, "t1"), "/v/fvc/pre/t1.dt");
    EXPECT_EQ(TrialCurvePath(after, "t1"), "/v/fvc/after/t1.dt");
    EXPECT_EQ(TrialCurvePath(TableInfo(15, "/v", FlagsCasePage, 0), "t1"), "/v/fvc/after/t1.dt");
}

}  // namespace
