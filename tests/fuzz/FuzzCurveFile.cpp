// Fuzz target: the curve file reader on arbitrary bytes.
#include <QByteArray>

#include "app/CurveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    CURVE_FILE file;
    if (ParseCurveFile(bytes, file)) {
        // Whatever was accepted must be safe to show.
        const QVector<CURVE_POINT> shown = BreathSamples(file);
        if (shown.size() > file.samples.size())
            __builtin_trap();
    } else if (!file.samples.isEmpty()) {
        __builtin_trap();
    }
    return 0;
}
