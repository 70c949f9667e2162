#pragma once

#include <QFunctionPointer>
#include <QString>

// The device-link library, loaded by file name from ShippedFilesDir(). Once
// loaded it stays loaded for the rest of the run; each user resolves the exports
// it needs by name and calls nothing that could not be bound. GUI thread only.
class FlowgateLoader
{
public:
    // The library's file in ShippedFilesDir(): Flowgate.dll, libFlowgate.so.
    static QString LibraryPath();

    // Loads the library unless it is loaded; on failure logs "Load Flowgate.dll error!"
    // with the reason and tries again on the next call.
    static bool Load();

    // The export of that name, or null when the library is not loaded or lacks it.
    // A non-null missingLine goes to the debug log when the export is missing.
    static QFunctionPointer Resolve(const char* name, const char* missingLine = nullptr);

    template <typename Function>
    static Function Resolve(const char* name, const char* missingLine = nullptr)
    {
        return reinterpret_cast<Function>(Resolve(name, missingLine));
    }
};
