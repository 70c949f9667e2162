// The breath-analysis library, loaded from the folder of Flowgate itself for
// the length of one real-time run.
#pragma once

#include <string>

#include "AnalysisEntries.h"

class AnalysisLibrary {
public:
    // The library for a device whose firmware version text is given:
    // "libbrev2.so" from 1.4.0 on, else "libbrev1.so".
    static std::string FileNameForFirmware(const char* version);
    // The folder Flowgate was loaded from, with a trailing '/'.
    static std::string OwnFolder();

    explicit AnalysisLibrary(const std::string& fileName);
    ~AnalysisLibrary();
    AnalysisLibrary(const AnalysisLibrary&) = delete;
    AnalysisLibrary& operator=(const AnalysisLibrary&) = delete;

    // Null unless the library was loaded with every entry.
    const AnalysisEntries* Entries() const { return complete ? &entries : nullptr; }
    const std::string& FileName() const { return fileName; }

private:
    std::string fileName;
    void* handle = nullptr;
    AnalysisEntries entries;
    bool complete = false;
};
