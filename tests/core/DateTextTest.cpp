#include "app/DateText.h"

#include <gtest/gtest.h>

namespace {

// The dates of long lists are read as the format parser of QDate reads
// "yyyy-MM-dd", except that a sign is no digit.
TEST(DateTextTest, ReadsWhatTheFormatParserReadsButNoSigns)
{
    const struct {
        const char* text;
        QDate date;
    } cases[] = {
        {"2024-05-06", {2024, 5, 6}},  {"2024-02-29", {2024, 2, 29}}, {"0001-01-01", {1, 1, 1}},
        {"0099-12-31", {99, 12, 31}},  {"9999-12-31", {9999, 12, 31}}, {"1900-01-01", {1900, 1, 1}},
        {"", {}},           {"--", {}},          {"2024-02-30", {}},  {"2023-02-29", {}},  {"2024-13-01", {}},
        {"2024-00-10", {}}, {"2024-05-00", {}},  {"0000-01-01", {}},  {"2024-5-06", {}},   {"2024-05-6", {}},
        {"2024-5-6", {}},   {" 2024-05-06", {}}, {"2024-05-06 ", {}}, {"2024-05- 6", {}},  {"2024- 5-06", {}},
        {"2024-05-6 ", {}},
        {"2024/05/06", {}}, {"20240-05-06", {}}, {"02024-05-06", {}}, {"24-05-06", {}},    {"2024-05-06x", {}},
        {"2024-0x-06", {}}, {"2024--5-06", {}},  {"-024-05-06", {}},  {"2024-05-06T10:00", {}},
        {"\xef\xbc\x92\xef\xbc\x90\xef\xbc\x92\xef\xbc\x94-05-06", {}},  // full-width digits
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(ParseDate(text), c.date) << c.text;
        EXPECT_EQ(ParseDate(text), QDate::fromString(text, QStringLiteral("yyyy-MM-dd"))) << c.text;
    }
    // The format parser takes a sign before a field.
    for (const char* text : {"+024-05-06", "2024-+5-06", "2024-05-+6"})
        EXPECT_FALSE(ParseDate(QLatin1String(text)).isValid()) << text;
}

}  // namespace
