/*
 * Checks how a device test record (a kind, a value count and raw integer values) becomes the text
 * slots of a PARAM_VALUES through DeviceParamsToStrings. Each kind writes its own slot order:
 * forced tests of 13, 27 or 30 values, slow vital capacity, MVV and MV. Raw values are shown with
 * two decimals by DeviceValueToText, with forced expiration time on a finer divisor. Slots not
 * delivered keep a fresh record's text, "--" or empty, both of which IsMissingParamValue treats as
 * missing; slot names, aliases and AnalysedFetMs, which reads the shown FET back as milliseconds,
 * are checked too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "app/ParamValues.h"

namespace {

DEVICE_TEST MakeTest(int kind, std::initializer_list<int> values)
{
    // Value-initialised so values past the count are zero.
    DEVICE_TEST test{};
    test.kind = kind;
    test.count = int(values.size());
    int i = 0;
    for (int v : values)
        test.values[i++] = v;
    return test;
}

// A test of the kind whose value n is (n + 1) * 100, so slot texts show n.
DEVICE_TEST NumberedTest(int kind, int count)
{
    DEVICE_TEST test{};
    test.kind = kind;
    test.count = count;
    for (int n = 0; n < count; ++n)
        test.values[n] = (n + 1) * 100;
    return test;
}

QString Numbered(int n)
{
    // Expected text for value n of NumberedTest: (n + 1) × 100 over a divisor of 100, so n = 4
    // gives "5.00".
    return QString::number(n + 1) + QStringLiteral(".00");
}

// Slots that a fresh record holds empty rather than as "--".
const std::set<int> EmptyAtStart = {21, 22, 24, 25, 26, 27, 42};

} // namespace

TEST(ParamValues, NewRecordHoldsNoValues)
{
    const PARAM_VALUES params;
    for (int slot = 0; slot < PARAM_COUNT; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(params[slot], EmptyAtStart.count(slot) ? QString() : QStringLiteral("--"));
        EXPECT_TRUE(IsMissingParamValue(params[slot]));
    }
    // A delivered zero is a value, not a missing one.
    EXPECT_FALSE(IsMissingParamValue(QStringLiteral("0.00")));
}

struct ValueCase
{
    qint32 raw;
    int divisor;
    const char* text;
};

void PrintTo(const ValueCase& c, std::ostream* os)
{
    *os << c.raw << " / " << c.divisor;
}

class DeviceValueText : public ::testing::TestWithParam<ValueCase>
{
};

TEST_P(DeviceValueText, HasTwoDecimalsAndZeroForNonPositive)
{
    // The quotient is shown with two decimals, and zero or negative raw values give "0.00": 345 /
    // 100 is "3.45", -12 / 100 is "0.00".
    EXPECT_EQ(DeviceValueToText(GetParam().raw, GetParam().divisor), QString::fromLatin1(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Values, DeviceValueText,
                         ::testing::Values(ValueCase{345, 100, "3.45"}, ValueCase{7, 100, "0.07"},
                                           ValueCase{0, 100, "0.00"}, ValueCase{-12, 100, "0.00"},
                                           ValueCase{12340, 100, "123.40"},
                                           ValueCase{654321, 100000, "6.54"},
                                           ValueCase{0, 100000, "0.00"},
                                           ValueCase{1234567, 100, "12345.67"},
                                           // The quotient is formatted as a float: the double
                                           // 6.545 lies just below the half and gives 6.54; the
                                           // float just above it.
                                           ValueCase{654500, 100000, "6.55"},
                                           // Beyond the float's 24 bits hundredths are lost.
                                           ValueCase{1234567891, 100, "12345679.00"}));

TEST(ParamValues, ForcedExpirationTimeGoesThroughFloat)
{
    // FET is value 11 of a device's 13 forced-test values and value 15 of the
    // raw-stream model's 30.
    for (const auto& [count, fetValue] : {std::pair<int, int>{13, 11}, {30, 15}}) {
        DEVICE_TEST test = NumberedTest(DEVICE_KIND_FVC, count);
        test.values[fetValue] = 654500;
        PARAM_VALUES params;
        DeviceParamsToStrings(test, params);
        // FET uses a divisor of 100,000 and lands in slot 7 for both counts: 654,500 gives 6.545,
        // shown as "6.55".
        EXPECT_EQ(params[7], QStringLiteral("6.55")) << count;
    }
}

TEST(ParamValues, ForcedTestMapsEveryValueToItsSlot)
{
    // The slot for each forced-test value by its position, then for each of the 14 VC values that
    // follow it in a 27-value record.
    const int fvcSlots[] = {0, 18, 1, 2, 21, 3, 4, 8, 9, 10, 5, 7, 11};
    const int vcSlots[] = {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 44, 43};
    PARAM_VALUES params;
    DeviceParamsToStrings(NumberedTest(DEVICE_KIND_FVC, 27), params);

    std::set<int> written;
    for (int n = 0; n < 13; ++n) {
        SCOPED_TRACE(n);
        written.insert(fvcSlots[n]);
        if (n == 11) {
            EXPECT_EQ(params[7], QStringLiteral("0.01")); // FET: 1200 / 100000
        } else {
            EXPECT_EQ(params[fvcSlots[n]], Numbered(n));
        }
    }
    for (int n = 0; n < 14; ++n) {
        written.insert(vcSlots[n]);
        // The VC part continues the numbering, so its first value, number 13, shows "14.00".
        EXPECT_EQ(params[vcSlots[n]], Numbered(13 + n)) << n;
    }
    // A fresh record gives the text every untouched slot must still hold.
    const PARAM_VALUES fresh;
    for (int slot = 0; slot < PARAM_COUNT; ++slot) {
        if (!written.count(slot)) {
            EXPECT_EQ(params[slot], fresh[slot]) << slot;
        }
    }
}

TEST(ParamValues, RawStreamForcedTestMapsItsOwnOrder)
{
    // The raw-stream model's 30 values: FVC, FEV0.5, FEV0.5/FVC, FEV1, FEV1/FVC,
    // FEV1/FIVC, FEV3, FEV3/FVC, FEV6, FEV6/FVC, PEF, FEF25, FEF50, FEF75,
    // FEF25-75, FET, EVOL, lung age, FIVC, FIVC/FVC, FIV1, FIV1/FIVC, PIF,
    // FIF25, FIF50, FIF75, FIF25-75, MVV(cal), FEV1/VC, FEV1/FEV6.
    const char* const names[30] = {
        "FVC",  "FEV0.5", "FEV0.5/FVC", "FEV1",  "FEV1/FVC",  "FEV1/FIVC", "FEV3",    "FEV3/FVC",
        "FEV6", "FEV6/FVC", "PEF",      "FEF25", "FEF50",     "FEF75",     "FEF2575", "FET",
        "EVOL", "ELA",    "FIVC",       "FIVC/FVC", "FIV1",   "FIV1/FIVC", "PIF",     "FIF25",
        "FIF50", "FIF75", "FIF2575",    "MVV(cal)", "FEV1/VC", "FEV1/FEV6"};
    PARAM_VALUES params;
    DeviceParamsToStrings(NumberedTest(DEVICE_KIND_FVC, 30), params);
    for (int n = 0; n < 30; ++n) {
        SCOPED_TRACE(names[n]);
        // The slot is found through its name, so this also checks the name table against the
        // raw-stream order.
        const int slot = ParamSlotByName(QString::fromLatin1(names[n]));
        ASSERT_GE(slot, 0);
        EXPECT_EQ(params[slot], n == 15 ? QStringLiteral("0.02") : Numbered(n)); // FET: 1600 / 100000
    }
    // Slots from 30 on are the VC part, which a forced test of 30 values leaves as in a fresh
    // record.
    for (int slot = 30; slot < PARAM_COUNT; ++slot)
        EXPECT_EQ(params[slot], PARAM_VALUES()[slot]) << slot;
}

struct AnalysedFetCase
{
    const char* what;
    int kind;
    int count;
    qint32 fetValue; // hundred-thousandths of a second
    // No value when the test is not a 30-value forced test.
    std::optional<qint32> ms;
};

void PrintTo(const AnalysedFetCase& c, std::ostream* os)
{
    *os << c.what;
}

class AnalysedFet : public ::testing::TestWithParam<AnalysedFetCase>
{
};

// The curve-file header takes the FET of a raw-stream forced test as the result shows it.
TEST_P(AnalysedFet, IsTheRawStreamForcedTestsFetAsShown)
{
    const AnalysedFetCase& c = GetParam();
    DEVICE_TEST test = NumberedTest(c.kind, c.count);
    // FET is value 15 in the 30-value order and value 11 otherwise.
    test.values[c.count == 30 ? 15 : 11] = c.fetValue;
    PARAM_VALUES params;
    DeviceParamsToStrings(test, params);
    EXPECT_EQ(AnalysedFetMs(c.kind, c.count, params), c.ms);
}

// Milliseconds come from the shown text, not the raw value: 599,600 is 5.996 s, shown "6.00",
// giving 6000. Counts 13 and 28 and the VC kind give no value.
INSTANTIATE_TEST_SUITE_P(
    Tests, AnalysedFet,
    ::testing::Values(AnalysedFetCase{"raw-stream forced test", DEVICE_KIND_FVC, 30, 603000, 6030},
                      AnalysedFetCase{"shown rounded to 6.00", DEVICE_KIND_FVC, 30, 599600, 6000},
                      AnalysedFetCase{"no time", DEVICE_KIND_FVC, 30, 0, 0},
                      AnalysedFetCase{"on-device forced test", DEVICE_KIND_FVC, 13, 603000, std::nullopt},
                      AnalysedFetCase{"on-device forced test with VC", DEVICE_KIND_FVC, 28, 603000, std::nullopt},
                      AnalysedFetCase{"slow vital capacity", DEVICE_KIND_VC, 14, 603000, std::nullopt}));

TEST(ParamValues, AnalysedFetOfAFetTextThatIsNoTimeIsNone)
{
    PARAM_VALUES params;
    DeviceParamsToStrings(NumberedTest(DEVICE_KIND_FVC, 30), params);
    // Missing marks, empty text, a value beyond any time range and a negative time all give no
    // value.
    for (const char* text : {"--", "", "1e300", "-1.00"}) {
        params[7] = QString::fromLatin1(text);
        EXPECT_EQ(AnalysedFetMs(DEVICE_KIND_FVC, 30, params), std::nullopt) << text;
    }
}

TEST(ParamValues, ValuesTheDeviceDidNotDeliverHaveNoValue)
{
    // A forced test of 13 values carries no VC part.
    PARAM_VALUES params;
    DeviceParamsToStrings(NumberedTest(DEVICE_KIND_FVC, 13), params);
    for (int slot : {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 43, 44})
        EXPECT_EQ(params[slot], QStringLiteral("--")) << slot;
    // The thirteenth value goes to slot 11 and shows "13.00".
    EXPECT_EQ(params[11], QStringLiteral("13.00"));
    // Slot 42 stays empty, as in a fresh record.
    EXPECT_EQ(params[42], QString());

    // A record of 4 values leaves FEV3 on, and a delivered zero stays "0.00".
    PARAM_VALUES shortTest;
    DeviceParamsToStrings(MakeTest(DEVICE_KIND_FVC, {0, 50, 300, 8000}), shortTest);
    // A delivered zero shows "0.00", not "--". Values 50, 300 and 8000 over 100 give "0.50",
    // "3.00" and "80.00" in slots 18, 1 and 2.
    EXPECT_EQ(shortTest[0], QStringLiteral("0.00"));
    EXPECT_EQ(shortTest[18], QStringLiteral("0.50"));
    EXPECT_EQ(shortTest[1], QStringLiteral("3.00"));
    EXPECT_EQ(shortTest[2], QStringLiteral("80.00"));
    // Values 5 and 6 were not delivered, so their slots 21 and 4 keep "--".
    EXPECT_EQ(shortTest[21], QStringLiteral("--"));
    EXPECT_EQ(shortTest[4], QStringLiteral("--"));
}

TEST(ParamValues, VcMvvAndMvFillOnlyTheirSlots)
{
    struct Case
    {
        int kind;
        std::vector<int> slots;
    };
    const Case cases[] = {
        {DEVICE_KIND_VC, {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 44, 43}},
        {DEVICE_KIND_MVV, {45, 46}},
        {DEVICE_KIND_MV, {47, 48}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        PARAM_VALUES params;
        DeviceParamsToStrings(NumberedTest(c.kind, int(c.slots.size())), params);
        const PARAM_VALUES fresh;
        for (int slot = 0; slot < PARAM_COUNT; ++slot) {
            const auto at = std::find(c.slots.begin(), c.slots.end(), slot);
            if (at == c.slots.end()) {
                EXPECT_EQ(params[slot], fresh[slot]) << slot;
            } else {
                // The slot's position in the case's list is the value number it must show.
                EXPECT_EQ(params[slot], Numbered(int(at - c.slots.begin()))) << slot;
            }
        }
    }
}

TEST(ParamValues, UnknownKindOrBadCountLeavesRecordAsGiven)
{
    PARAM_VALUES given;
    for (int slot = 0; slot < PARAM_COUNT; ++slot)
        given[slot] = QStringLiteral("x%1").arg(slot);

    // Kinds outside the known ones change no slot, even with a valid count.
    for (int kind : {0, 5, -1}) {
        PARAM_VALUES params = given;
        DeviceParamsToStrings(NumberedTest(kind, 30), params);
        for (int slot = 0; slot < PARAM_COUNT; ++slot)
            EXPECT_EQ(params[slot], given[slot]) << kind << " " << slot;
    }

    // A count beyond the record's room reads no further than the record.
    DEVICE_TEST huge = NumberedTest(DEVICE_KIND_MV, 2);
    huge.count = 1000000;
    PARAM_VALUES params;
    DeviceParamsToStrings(huge, params);
    // Only the record's own values are read, so the first MV value still shows "1.00".
    EXPECT_EQ(params[47], QStringLiteral("1.00"));
    huge.count = -3;
    DeviceParamsToStrings(huge, params);
    // A negative count delivers no values, so slot 47 goes back to "--" though it held "1.00".
    EXPECT_EQ(params[47], QStringLiteral("--"));
}

TEST(ParamValues, NamesMapToSlots)
{
    for (int slot = 0; slot < PARAM_COUNT; ++slot) {
        if (slot == PARAM_UNUSED_SLOT)
            continue;
        // Every named slot round-trips through its name.
        EXPECT_EQ(ParamSlotByName(ParamSlotName(slot)), slot) << slot;
    }
    EXPECT_EQ(ParamSlotByName(QStringLiteral("TVtI")), 41);
    // Alternative spellings map to the same slot as the plain name.
    EXPECT_EQ(ParamSlotByName(QStringLiteral("TV/tI")), 41);
    EXPECT_EQ(ParamSlotByName(QStringLiteral("tIttot")), 43);
    EXPECT_EQ(ParamSlotByName(QStringLiteral("tI/tE")), 44);
    EXPECT_EQ(ParamSlotByName(QStringLiteral("RR(mv)")), 48);
    // The lookup is case-sensitive: "fvc" names no slot.
    EXPECT_EQ(ParamSlotByName(QStringLiteral("fvc")), -1);
    EXPECT_EQ(ParamSlotByName(QString()), -1);
    // Slots 42 and 49 have no name.
    EXPECT_EQ(ParamSlotName(42), QString());
    EXPECT_EQ(ParamSlotName(49), QString());
}
