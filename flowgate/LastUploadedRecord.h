// The record an upload passed on last, to recognise the device sending it
// again: the answer to a request to repeat a record, or a device that did not
// move on to its next record.
#pragma once

#include <string>
#include <vector>

#include "Flowgate.h"

class LastUploadedRecord {
public:
    void Clear();
    // True when the record carries the number, test time, kind and values of
    // the one remembered last.
    bool Repeats(const DEVICE_PATIENT& patient, const DEVICE_TEST& test) const;
    void Remember(const DEVICE_PATIENT& patient, const DEVICE_TEST& test);

private:
    bool remembered = false;
    int recordNumber = 0;
    std::string testTime;
    int kind = 0;
    std::vector<int> values;
};
