#pragma once

#include <QDate>
#include <QString>

// The date of a text written exactly "yyyy-MM-dd" in ASCII digits, else an
// invalid date: no signs, blanks or other characters, and the day must exist.
// Dates of long lists (birthdays, test times) are read with it, as the format
// parser of QDate consults the time-zone files on every call.
QDate ParseDate(const QString& text);
