/*
 * Keeps a copy of the last record passed on, built by Of from the device structures, so that
 * Repeats can compare a new record with it field by field. Remember stores the copy and counts it;
 * Clear forgets both.
 */
#include "LastUploadedRecord.h"

#include <algorithm>
#include <cstring>

bool LastUploadedRecord::Record::operator==(const Record& other) const
{
    return recordNumber == other.recordNumber && kind == other.kind && testTime == other.testTime
        && values == other.values && curve == other.curve;
}

LastUploadedRecord::Record LastUploadedRecord::Of(const DEVICE_PATIENT& patient, const DEVICE_TEST& test,
                                                  int pointCount, const CURVE_POINT* points)
{
    Record record;
    record.recordNumber = patient.recordNumber;
    // strnlen stops at the array's end, so a test time without a terminator is copied up to its
    // full size and no further.
    record.testTime.assign(patient.testTime, strnlen(patient.testTime, sizeof patient.testTime));
    record.kind = test.kind;
    // A negative count copies no values, and one above DEVICE_TEST_MAX_VALUES stops at the array's
    // end.
    const int count = std::clamp(test.count, 0, DEVICE_TEST_MAX_VALUES);
    record.values.assign(test.values, test.values + count);
    if (points)
        for (int i = 0; i < pointCount; ++i)
            record.curve.insert(record.curve.end(), {points[i].time, points[i].volume, points[i].flow});
    return record;
}

void LastUploadedRecord::Clear()
{
    remembered = false;
    delivered = 0;
}

bool LastUploadedRecord::Repeats(const DEVICE_PATIENT& patient, const DEVICE_TEST& test, int pointCount,
                                 const CURVE_POINT* points) const
{
    return remembered && last == Of(patient, test, pointCount, points);
}

void LastUploadedRecord::Remember(const DEVICE_PATIENT& patient, const DEVICE_TEST& test, int pointCount,
                                  const CURVE_POINT* points)
{
    remembered = true;
    last = Of(patient, test, pointCount, points);
    ++delivered;
}
