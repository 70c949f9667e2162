#pragma once

#include <QByteArray>
#include <QtEndian>

#include <utility>

// The bytes of a current-form curve file with the breath marks start and end
// stored as they stand, as the device reported them (the writer checks them
// against the samples; files written before it did hold such marks).
inline QByteArray WithBreathMarks(QByteArray bytes, qint32 start, qint32 end)
{
    for (const auto& mark : {std::make_pair(20, start), std::make_pair(24, end)}) {
        const qint32 stored = qToLittleEndian(mark.second);
        bytes.replace(mark.first, sizeof stored, reinterpret_cast<const char*>(&stored), sizeof stored);
    }
    return bytes;
}
