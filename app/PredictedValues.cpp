/*
 * Fetches predicted values from the device-link library and copies them into the program's record,
 * which has one more slot than the library's. The static_asserts pin both layouts so that the byte
 * offsets used in the copy match the fields.
 */
#include "PredictedValues.h"

#include "FlowgateLoader.h"

#include <cstddef>
#include <cstring>

// Both records are runs of 32-bit fields; the library's lacks slot 15.
static_assert(sizeof(MY_PREDIENTPARAM) == 45 * 4, "MY_PREDIENTPARAM layout");
static_assert(offsetof(MY_PREDIENTPARAM, fev1Vc) == 15 * 4, "MY_PREDIENTPARAM layout");
static_assert(offsetof(MY_PREDIENTPARAM, fivc) == 16 * 4, "MY_PREDIENTPARAM layout");
static_assert(offsetof(MY_PREDIENTPARAM, ela) == 41 * 4, "MY_PREDIENTPARAM layout");
static_assert(offsetof(MY_PREDIENTPARAM, mvv) == 44 * 4, "MY_PREDIENTPARAM layout");
static_assert(offsetof(PREDICT_OUTPUT, fivc) == 15 * 4, "PREDICT_OUTPUT layout");

void GetPredictedValues(const DEVICE_PATIENT& patient, MY_PREDIENTPARAM& values)
{
    if (!FlowgateLoader::Load())
        return;
    const auto getPredicted =
        FlowgateLoader::Resolve<GetPredictedFunc>("GetPredicted", "load GetPredictedDll error!");
    if (!getPredicted)
        return;

    const PREDICT_OUTPUT out = getPredicted(patient);
    const auto* from = reinterpret_cast<const char*>(&out);
    auto* to = reinterpret_cast<char*>(&values);
    // The bytes before fivc (slots 0-14) are copied as they lie. The rest are copied 16*4 bytes
    // in, one slot later, so the library's fivc at byte 60 lands at byte 64 and slot 15 is never
    // written.
    const std::size_t head = offsetof(PREDICT_OUTPUT, fivc);
    std::memcpy(to, from, head);
    std::memcpy(to + offsetof(MY_PREDIENTPARAM, fivc), from + head, sizeof out - head);
}

DEVICE_PATIENT PredictionPatient(const CASE_INFO& caseInfo)
{
    DEVICE_PATIENT patient;
    // Zeroing first clears every field and padding byte that the lines below do not set.
    std::memset(&patient, 0, sizeof patient);
    patient.recordNumber = 1;
    patient.sex = caseInfo.sex;
    patient.standard = caseInfo.standard;
    patient.age = caseInfo.age;
    patient.height = caseInfo.height;
    patient.weight = caseInfo.weight;
    return patient;
}
