// Fuzz target: the result file reader on arbitrary bytes.
#include <QByteArray>

#include "app/ResultFileReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    XML_INFO record;
    QString error;
    // The parser's contract is checked both ways: success must yield a non-empty test type, and
    // failure must give an error text and leave the test type empty.
    if (ParseResultXml(bytes, record, &error)) {
        if (record.testType.isEmpty())
            __builtin_trap();
    } else if (error.isEmpty() || !record.testType.isEmpty()) {
        __builtin_trap();
    }
    return 0;
}
