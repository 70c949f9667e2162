#pragma once

#include <QString>

#include <optional>

#include "Flowgate.h"

// The checks of the device settings dialog's entries, before anything is
// sent to the device. Messages are untranslated texts of the context
// "SetDeviceDlg".

// The patient page as entered.
struct DevicePatientEntry {
    int sex = 0;      // 0 male, 1 female
    QString age;      // years, 6 to 100
    QString height;   // cm, 80 to 240
    QString weight;   // kg, 15 to 250
    int standard = 1; // 1 "ECCS(ECSC)", 2 "KNUDSON", 3 "USA"
};

// Fills the record (empty texts, record number 1, medication and extra 0)
// and returns null, or returns the message of the first entry out of range.
const char* DevicePatientRecord(const DevicePatientEntry& entry, DEVICE_PATIENT& record);

// What the patient entries let through while typing; the range checks of
// DevicePatientRecord decide. Every weight from 15 to 250 can be typed.
extern const char AgePattern[];
extern const char HeightPattern[];
extern const char WeightPattern[];

// The factor bounds the device accepts.
constexpr int MinExpirationFactor = 105;
constexpr int MaxExpirationFactor = 150;
constexpr int MinInspirationFactor = 100;
constexpr int MaxInspirationFactor = 150;

// The new expiration factor, or nothing when the text is not a whole number
// from 105 to 150.
std::optional<int> NewExpirationFactor(const QString& text);
bool IsInspirationFactor(std::optional<int> factor);
