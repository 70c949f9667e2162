#include "LastUploadedRecord.h"

#include <cstring>

namespace {

std::string TestTime(const DEVICE_PATIENT& patient)
{
    return std::string(patient.testTime, strnlen(patient.testTime, sizeof patient.testTime));
}

} // namespace

void LastUploadedRecord::Clear()
{
    remembered = false;
    delivered = 0;
}

bool LastUploadedRecord::Repeats(const DEVICE_PATIENT& patient, const DEVICE_TEST& test) const
{
    return remembered && patient.recordNumber == recordNumber && test.kind == kind
        && TestTime(patient) == testTime;
}

void LastUploadedRecord::Remember(const DEVICE_PATIENT& patient, const DEVICE_TEST& test)
{
    remembered = true;
    recordNumber = patient.recordNumber;
    testTime = TestTime(patient);
    kind = test.kind;
    ++delivered;
}
