#include "LastUploadedRecord.h"

#include <algorithm>
#include <cstring>

namespace {

std::string TestTime(const DEVICE_PATIENT& patient)
{
    return std::string(patient.testTime, strnlen(patient.testTime, sizeof patient.testTime));
}

std::vector<int> Values(const DEVICE_TEST& test)
{
    const int count = std::clamp(test.count, 0, DEVICE_TEST_MAX_VALUES);
    return std::vector<int>(test.values, test.values + count);
}

} // namespace

void LastUploadedRecord::Clear()
{
    remembered = false;
}

bool LastUploadedRecord::Repeats(const DEVICE_PATIENT& patient, const DEVICE_TEST& test) const
{
    return remembered && patient.recordNumber == recordNumber && test.kind == kind
        && TestTime(patient) == testTime && Values(test) == values;
}

void LastUploadedRecord::Remember(const DEVICE_PATIENT& patient, const DEVICE_TEST& test)
{
    remembered = true;
    recordNumber = patient.recordNumber;
    testTime = TestTime(patient);
    kind = test.kind;
    values = Values(test);
}
