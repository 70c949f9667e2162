// The record an upload passed on last, to recognise the device sending it
// again: the answer to a request to repeat a record, or a device that did not
// move on to its next record. The tests of one device patient may share a
// record number, so a record is the same only with the same number, kind and
// test time.
#pragma once

#include <string>

#include "Flowgate.h"

class LastUploadedRecord {
public:
    // Forgets the record and the count.
    void Clear();
    // True when the record carries the number, kind and test time of the one
    // remembered last.
    bool Repeats(const DEVICE_PATIENT& patient, const DEVICE_TEST& test) const;
    // Remembers the record as passed on and counts it.
    void Remember(const DEVICE_PATIENT& patient, const DEVICE_TEST& test);
    // Records passed on since Clear.
    int Delivered() const { return delivered; }

private:
    bool remembered = false;
    int recordNumber = 0;
    std::string testTime;
    int kind = 0;
    int delivered = 0;
};
