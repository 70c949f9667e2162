#pragma once

#include <QByteArray>
#include <QString>

// Empties the application folder of the test run (settings, database, cases).
void ResetAppDir();

void WriteBytes(const QString& path, const QByteArray& bytes);
QByteArray ReadBytes(const QString& path);

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
