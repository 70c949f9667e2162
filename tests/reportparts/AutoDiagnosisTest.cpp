/*
 * Tests AutoDiagnosis, which takes the visit from CurrentCase, reads the report values file at
 * PrintValuesFilePath for that patient and date, and turns it into an interpretation text. The
 * Group helpers build that file from sections of FVC, FEV1 and FEV1/FVC, and each parameterised
 * case writes one, or none, before comparing the text. The cases cover the FEV1 and FVC bands at
 * their edges, the switch to the after-medication groups, the case of group names, and missing or
 * unusable values. A last test reads single groups through ReadPrintIniGroup.
 */
#include "app/AppPaths.h"
#include "app/AutoDiagnosis.h"
#include "app/CaseInfo.h"
#include "tests/core/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Put into CurrentCase by SetUp; the file each case writes sits at the path derived from the same
// two values.
const QString PatientId = QStringLiteral("000000007");
const QString VisitDate = QStringLiteral("2024-05-20");

// Report values as the parameter table writes them: group names escaped, so
// "%Pred." stands as [%25Pred.] and "Best*" as [Best%2A].
QByteArray Group(const char* section, const char* fvc, const char* fev1, const char* ratio)
{
    // The file lists FEV1, FEV1FVC, FVC in that order, yet ReadPrintIniGroup returns FVC, FEV1 and
    // FEV1/FVC in its first three slots, so the order of keys in the file does not matter.
    return QByteArray("[") + section + "]\nFEV1=" + fev1 + "\nFEV1FVC=" + ratio + "\nFVC=" + fvc + "\n";
}

// Predicted FVC 4.00 L and FEV1/FVC 80 %: the FVC limit is 3.2 L, the ratio limit 64 %.
QByteArray Predicted()
{
    return Group("Pred.", "4.00", "3.20", "80.00");
}

QByteArray Best(const char* fvc, const char* ratio)
{
    // The best FEV1 is always "--" in these cases; the expected texts come from the best FVC and
    // FEV1/FVC alone.
    return Group("Best", fvc, "--", ratio);
}

QByteArray Percent(const char* fvc, const char* fev1)
{
    return Group("%25Pred.", fvc, fev1, "--");
}

// Best values that are not normal (FEV1/FVC 60 % is below 64 %) and a
// percent FVC without restriction: only the FEV1 band shows.
QByteArray ObstructiveOnly(const char* percentFev1)
{
    // A percent FVC of 87.5 stays above 70 and the best FVC 3.50 above the 3.2 limit, so no
    // restrictive text can appear.
    return Predicted() + Best("3.50", "60.00") + Percent("87.5", percentFev1);
}

// No percent FEV1: only the FVC band shows.
QByteArray RestrictiveOnly(const char* bestFvc, const char* percentFvc)
{
    // With the percent FEV1 at "--", no obstructive or physiological text can appear.
    return Predicted() + Best(bestFvc, "60.00") + Percent(percentFvc, "--");
}

const char Obstructive[] = "Obstructive abnormality:";
// Starts with a line break even when no obstructive text comes before it, as the restrictive-only
// cases expect.
const char Restrictive[] = "\r\nRestrictive anomaly:";

// name becomes the test's name suffix and is what PrintTo shows.
struct InterpretationCase {
    const char* name;
    QByteArray file;  // empty: no file
    QString expected;
};

// Printing only the name keeps a failure message short instead of dumping the file bytes.
void PrintTo(const InterpretationCase& param, std::ostream* os)
{
    *os << param.name;
}

class AutoDiagnosisTest : public ::testing::TestWithParam<InterpretationCase> {
protected:
    // AutoDiagnosis takes no arguments, so the visit it interprets is given through the global
    // CurrentCase; TearDown clears it again so later tests don't see it.
    void SetUp() override
    {
        ResetAppDir();
        CurrentCase = CASE_INFO();
        CurrentCase.baseId = PatientId;
        CurrentCase.visitDate = VisitDate;
    }
    void TearDown() override { CurrentCase = CASE_INFO(); }
};

TEST_P(AutoDiagnosisTest, InterpretsTheReportValuesOfTheVisit)
{
    // An empty file in the case means nothing is written, as in NoFile, where the text must be
    // empty.
    if (!GetParam().file.isEmpty())
        WriteBytes(PrintValuesFilePath(PatientId, VisitDate), GetParam().file);
    EXPECT_EQ(AutoDiagnosis(), GetParam().expected);
}

// Joins up to three UTF-8 pieces; a missing piece counts as empty.
QString Text(const char* first, const char* second = nullptr, const char* third = nullptr)
{
    return QString::fromUtf8(first) + QString::fromUtf8(second ? second : "") + QString::fromUtf8(third ? third : "");
}

// Read from the cases: normal needs both the best FVC and FEV1/FVC strictly above their limits;
// FEV1 bands are above 100 physiological, above 70 slight, above 60 moderate, above 50 moderately
// serious, above 34 serious, else very serious; FVC bands start at 70 in the same steps. The
// after-medication groups are used only when the best FVC is absent entirely.
INSTANTIATE_TEST_SUITE_P(
    Values, AutoDiagnosisTest,
    ::testing::Values(
        // The worked examples.
        InterpretationCase{"Normal", Predicted() + Best("3.50", "70.00") + Percent("87.5", "90.0"),
                           "Normal lung volume test"},
        InterpretationCase{"ObstructiveModerate", ObstructiveOnly("65.0"), Text(Obstructive, "Moderate")},
        InterpretationCase{"BothSlight", Predicted() + Best("2.90", "75.00") + Percent("72.5", "75.0"),
                           Text(Obstructive, "Slight", Restrictive) + "Slight"},
        InterpretationCase{"PhysiologicalAndRestrictive",
                           Predicted() + Best("2.00", "82.00") + Percent("55.0", "101.0"),
                           Text("May be physiological", Restrictive, "Moderately serious")},
        // FEV1 bands: a value not above an edge falls into the band below.
        InterpretationCase{"Fev1Above100", ObstructiveOnly("100.01"), "May be physiological"},
        InterpretationCase{"Fev1At100", ObstructiveOnly("100.0"), Text(Obstructive, "Slight")},
        InterpretationCase{"Fev1Above70", ObstructiveOnly("70.01"), Text(Obstructive, "Slight")},
        InterpretationCase{"Fev1At70", ObstructiveOnly("70.0"), Text(Obstructive, "Moderate")},
        InterpretationCase{"Fev1Below70", ObstructiveOnly("69.99"), Text(Obstructive, "Moderate")},
        InterpretationCase{"Fev1At60", ObstructiveOnly("60.0"), Text(Obstructive, "Moderately serious")},
        InterpretationCase{"Fev1Above50", ObstructiveOnly("50.01"), Text(Obstructive, "Moderately serious")},
        InterpretationCase{"Fev1At50", ObstructiveOnly("50.0"), Text(Obstructive, "Serious")},
        InterpretationCase{"Fev1Above34", ObstructiveOnly("34.01"), Text(Obstructive, "Serious")},
        InterpretationCase{"Fev1JustAbove34", ObstructiveOnly("34.001"), Text(Obstructive, "Serious")},
        InterpretationCase{"Fev1JustAbove100", ObstructiveOnly("100.001"), "May be physiological"},
        InterpretationCase{"Fev1At34", ObstructiveOnly("34.0"), Text(Obstructive, "Very serious")},
        InterpretationCase{"Fev1Zero", ObstructiveOnly("0.0"), Text(Obstructive, "Very serious")},
        // FVC bands, from 70 down; above 70 only a best FVC below the limit counts.
        InterpretationCase{"FvcAbove70BelowLimit", RestrictiveOnly("2.90", "72.5"), Text(Restrictive, "Slight")},
        InterpretationCase{"FvcAbove70AtLimit", RestrictiveOnly("3.20", "80.0"), ""},
        InterpretationCase{"FvcAbove70AboveLimit", RestrictiveOnly("3.50", "87.5"), ""},
        InterpretationCase{"FvcAt70", RestrictiveOnly("2.80", "70.0"), Text(Restrictive, "Moderate")},
        InterpretationCase{"FvcAt60", RestrictiveOnly("2.40", "60.0"), Text(Restrictive, "Moderately serious")},
        InterpretationCase{"FvcAt50", RestrictiveOnly("2.00", "50.0"), Text(Restrictive, "Serious")},
        InterpretationCase{"FvcAt34", RestrictiveOnly("1.36", "34.0"), Text(Restrictive, "Very serious")},
        // A best FVC at the limit is neither normal nor restricted.
        InterpretationCase{"BestFvcAtLimit", Predicted() + Best("3.20", "70.00") + Percent("80.0", "101.0"),
                           "May be physiological"},
        InterpretationCase{"RatioAtItsLimit", Predicted() + Best("3.50", "64.00") + Percent("87.5", "75.0"),
                           Text(Obstructive, "Slight")},
        // After medication only: the after-medication groups against the predicted values.
        InterpretationCase{"AfterMedicationOnly",
                           Predicted() + Group("Best%2A", "3.50", "--", "60.00")
                               + Group("%25Pred.%2A", "87.5", "65.0", "--"),
                           Text(Obstructive, "Moderate")},
        InterpretationCase{"BeforeMedicationWins",
                           Predicted() + Best("3.50", "70.00") + Percent("87.5", "90.0")
                               + Group("Best%2A", "2.00", "--", "50.00") + Group("%25Pred.%2A", "50.0", "40.0", "--"),
                           "Normal lung volume test"},
        // Group names are found regardless of case.
        InterpretationCase{"GroupsInOtherCase",
                           Group("PRED.", "4.00", "3.20", "80.00") + Group("best", "3.50", "--", "60.00")
                               + Group("%25pred.", "87.5", "65.0", "--"),
                           Text(Obstructive, "Moderate")},
        // Missing values.
        InterpretationCase{"NoFile", QByteArray(), ""},
        InterpretationCase{"NoBestFvcInEitherGroup", Predicted() + Percent("87.5", "65.0"), ""},
        InterpretationCase{"NoPredictedGroup", Best("2.90", "75.00") + Percent("72.5", "75.0"), ""},
        InterpretationCase{"PredictedFvcMissing",
                           Group("Pred.", "--", "3.20", "80.00") + Best("2.90", "75.00") + Percent("72.5", "75.0"), ""},
        InterpretationCase{"PredictedFvcZero",
                           Group("Pred.", "0.00", "3.20", "80.00") + Best("2.90", "75.00") + Percent("72.5", "75.0"), ""},
        InterpretationCase{"PredictedRatioZero",
                           Group("Pred.", "4.00", "3.20", "0.00") + Best("2.90", "75.00") + Percent("72.5", "75.0"), ""},
        // A best FVC of "--" is a value of the group: no switch, and nothing is normal.
        InterpretationCase{"BestFvcDashes",
                           Predicted() + Best("--", "70.00") + Percent("--", "65.0")
                               + Group("Best%2A", "3.50", "--", "70.00"),
                           Text(Obstructive, "Moderate")},
        InterpretationCase{"PercentFev1Missing", RestrictiveOnly("3.50", "87.5"), ""},
        InterpretationCase{"NoBestFvcWithAfterMedicationPercent",
                           Predicted() + Percent("87.5", "65.0") + Group("%25Pred.%2A", "72.5", "65.0", "--"), ""},
        InterpretationCase{"PercentNotFinite", Predicted() + Best("2.90", "60.00") + Percent("inf", "nan"), ""},
        InterpretationCase{"PercentNotANumber", Predicted() + Best("2.90", "60.00") + Percent("abc", ""), ""},
        InterpretationCase{"PercentFvcKeyMissing",
                           Predicted() + Best("2.90", "60.00") + "[%25Pred.]\nFEV1=65.0\n",
                           Text(Obstructive, "Moderate")}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs outside the fixture, so it resets the data folder itself.
TEST(ReadPrintIniGroupTest, FillsTheFirstThreeSlotsAndLeavesTheRest)
{
    ResetAppDir();
    const QString path = GetAppPath() + QStringLiteral("/values.ini");
    WriteBytes(path, Group("Best", "3.50", "2.80", "80.00") + "[Pred.]\nFVC=4.00\n");

    PARAM_VALUES best;
    ReadPrintIniGroup(path, QStringLiteral("Best"), best);
    EXPECT_EQ(best[0], "3.50");
    EXPECT_EQ(best[1], "2.80");
    EXPECT_EQ(best[2], "80.00");
    // Slots past the third are left as a default PARAM_VALUES has them.
    EXPECT_EQ(best[3], PARAM_VALUES()[3]);

    PARAM_VALUES predicted;
    ReadPrintIniGroup(path, QStringLiteral("Pred."), predicted);
    EXPECT_EQ(predicted[0], "4.00");
    // A key absent from the group gives NoPrintValue.
    EXPECT_EQ(predicted[1], NoPrintValue);
    EXPECT_EQ(predicted[2], NoPrintValue);

    PARAM_VALUES missing;
    ReadPrintIniGroup(GetAppPath() + QStringLiteral("/none.ini"), QStringLiteral("Best"), missing);
    EXPECT_EQ(missing[0], NoPrintValue);
    // Reading a file that does not exist fills NoPrintValue and must not create that file.
    EXPECT_FALSE(QFile::exists(GetAppPath() + QStringLiteral("/none.ini")));
}

}  // namespace
