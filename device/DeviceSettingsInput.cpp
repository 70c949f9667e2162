/*
 * Range checks and typing patterns for the patient page and the factor fields of the device
 * settings dialog. Failures are reported as untranslated messages or empty optionals.
 */
#include "device/DeviceSettingsInput.h"

#include <QtGlobal>

const char AgePattern[] = "^([6-9]|([1-9][0-9]))$|^[1][0][0]$";
const char HeightPattern[] = "^([8-9]|([1-9][0-9])|([1-2][0-9][0-9]))$|^[2][4][0]$";
const char WeightPattern[] = "^(1[5-9]|[2-9][0-9]|1[0-9][0-9]|2[0-4][0-9]|250)$";

namespace {

// The number, or 0 when the text is none.
int Number(const QString& text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // Empty or non-numeric text gives 0, which lies below every range checked here, so it fails
    // like an out-of-range number.
    return ok ? value : 0;
}

} // namespace

const char* DevicePatientRecord(const DevicePatientEntry& entry, DEVICE_PATIENT& record)
{
    record = DEVICE_PATIENT{};
    record.recordNumber = 1;
    record.sex = entry.sex;
    // Checks run in the order age, height, weight. On a failure the record keeps the fields filled
    // so far, and the standard is copied unchecked.
    record.age = Number(entry.age);
    if (record.age < 6 || record.age > 100)
        return QT_TRANSLATE_NOOP("SetDeviceDlg", "Age between 6~100");
    record.height = Number(entry.height);
    if (record.height < 80 || record.height > 240)
        return QT_TRANSLATE_NOOP("SetDeviceDlg", "Height between 80~240");
    record.weight = Number(entry.weight);
    if (record.weight < 15 || record.weight > 250)
        return QT_TRANSLATE_NOOP("SetDeviceDlg", "Weight between 15~250");
    record.standard = entry.standard;
    return nullptr;
}

std::optional<int> NewExpirationFactor(const QString& text)
{
    const int factor = Number(text);
    if (factor < MinExpirationFactor || factor > MaxExpirationFactor)
        return std::nullopt;
    return factor;
}

bool IsInspirationFactor(std::optional<int> factor)
{
    return factor && *factor >= MinInspirationFactor && *factor <= MaxInspirationFactor;
}
