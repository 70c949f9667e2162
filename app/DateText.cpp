/*
 * Checks the exact yyyy-MM-dd shape character by character, then lets QDate judge whether the day
 * exists.
 */
#include "app/DateText.h"

QDate ParseDate(const QString& text)
{
    if (text.size() != 10 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-'))
        return QDate();
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return QDate();
    }
    // For 2023-02-30 every check passes, and QDate returns an invalid date.
    return QDate(text.midRef(0, 4).toInt(), text.midRef(5, 2).toInt(), text.midRef(8, 2).toInt());
}
