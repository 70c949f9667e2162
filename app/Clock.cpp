/*
 * Keeps one frozen moment in a function-local static, which the environment variable sets on first
 * use and SetFixedNow overwrites.
 */
#include "app/Clock.h"

#include <QByteArray>

namespace {

QDateTime& FixedNow()
{
    static QDateTime fixed = [] {
        const QByteArray text = qgetenv("DIRUVIDARI_FIXED_NOW");
        // Unset or unparsable text yields an invalid QDateTime, which means the system clock.
        return text.isEmpty() ? QDateTime() : QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
    }();
    return fixed;
}

}  // namespace

QDateTime Now()
{
    const QDateTime& fixed = FixedNow();
    return fixed.isValid() ? fixed : QDateTime::currentDateTime();
}

QDate Today()
{
    return Now().date();
}

void SetFixedNow(const QDateTime& moment)
{
    FixedNow() = moment;
}
