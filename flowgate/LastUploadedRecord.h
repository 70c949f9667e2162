// The record an upload passed on last, to recognise the device sending it
// again: the answer to a request to repeat a record, or a device that did not
// move on to its next record. The tests of one device patient may share a
// record number, kind and even the second they were taken in, so a record is
// the same only when its values and curve are the same too.
#pragma once

#include <string>
#include <vector>

#include "Flowgate.h"

class LastUploadedRecord {
public:
    // Forgets the record and the count.
    void Clear();
    // True when the record is the one remembered last: number, kind, test
    // time, values and curve alike.
    bool Repeats(const DEVICE_PATIENT& patient, const DEVICE_TEST& test, int pointCount,
                 const CURVE_POINT* points) const;
    // Remembers the record as passed on and counts it.
    void Remember(const DEVICE_PATIENT& patient, const DEVICE_TEST& test, int pointCount,
                  const CURVE_POINT* points);
    // Records passed on since Clear.
    int Delivered() const { return delivered; }

private:
    struct Record {
        int recordNumber = 0;
        std::string testTime;
        int kind = 0;
        std::vector<int> values;
        std::vector<float> curve; // time, volume, flow of each point
        bool operator==(const Record& other) const;
    };
    static Record Of(const DEVICE_PATIENT& patient, const DEVICE_TEST& test, int pointCount,
                     const CURVE_POINT* points);

    bool remembered = false;
    Record last;
    int delivered = 0;
};
