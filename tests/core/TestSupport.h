#pragma once

#include "tests/support/QtPrinters.h"

#include <QByteArray>
#include <QtGlobal>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <sys/types.h>

// Empties the data folder of the test run (settings, database, cases).
void ResetAppDir();

void WriteBytes(const QString& path, const QByteArray& bytes);
QByteArray ReadBytes(const QString& path);

// The permission bits of a file or folder (following links); 0 when missing.
mode_t FileMode(const QString& path);

// Sets the process's umask while it lives.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask);
    ~ScopedUmask();
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t previous;
};

// Collects the messages (debug lines, warnings) written while it lives.
class MessageLog {
public:
    MessageLog();
    ~MessageLog();
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;
    static QStringList& lines();

private:
    QtMessageHandler previous;
};

#include <ostream>

inline void PrintTo(const QVariant& value, std::ostream* os)
{
    *os << (value.isValid() ? value.typeName() : "invalid") << '('
        << value.toStringList().join(QLatin1String(", ")).toStdString() << ')';
}
