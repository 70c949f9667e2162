#pragma once

#include "Flowgate.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstring>

// Debug lines written since CaptureDebugLog().
inline QStringList& DebugLines()
{
    static QStringList lines;
    return lines;
}

inline void CaptureDebugLog()
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
        DebugLines() << message;
    });
}

inline int CountLinesStartingWith(const QString& text)
{
    int count = 0;
    for (const QString& line : DebugLines())
        count += line.startsWith(text) ? 1 : 0;
    return count;
}

// Moves the program's data to folder; must run before anything asks for it.
inline void SetDataDir(const QString& folder)
{
    qputenv("DIRUVIDARI_APP_DIR", folder.toLocal8Bit());
}

// As the callers fill it: record number 1, empty texts, other numbers 0.
inline DEVICE_PATIENT PredictionPatient(int standard, int sex, int age, int height, int weight)
{
    DEVICE_PATIENT patient;
    std::memset(&patient, 0, sizeof patient);
    patient.recordNumber = 1;
    patient.standard = standard;
    patient.sex = sex;
    patient.age = age;
    patient.height = height;
    patient.weight = weight;
    return patient;
}
