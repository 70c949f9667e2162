/*
 * Loads the breath-analysis shared library from the folder this code itself was loaded from and
 * resolves its eight entry points. The entries are offered only when every one resolved, and the
 * handle is closed when the object is destroyed.
 */
#include "AnalysisLibrary.h"

#include <dlfcn.h>

#include "Framing.h"

namespace {

template <class Function>
bool Resolve(void* handle, const char* name, Function& entry)
{
    // dlsym returns null for a missing symbol, so the cast result also serves as the success flag.
    entry = reinterpret_cast<Function>(dlsym(handle, name));
    return entry != nullptr;
}

} // namespace

std::string AnalysisLibrary::FileNameForFirmware(const char* version)
{
    int a, b, c;
    Framing::ParseVersion(version, &a, &b, &c);
    // The version digits weigh 100, 10 and 1: 1.4.0 gives 140 and picks libbrev2.so, and 1.3.9
    // gives 139 and picks libbrev1.so.
    return a * 100 + b * 10 + c >= 140 ? "libbrev2.so" : "libbrev1.so";
}

std::string AnalysisLibrary::OwnFolder()
{
    Dl_info info{};
    // dladdr on this function's own address names the shared object that contains it.
    if (!dladdr(reinterpret_cast<void*>(&AnalysisLibrary::OwnFolder), &info) || !info.dli_fname)
        return std::string();
    const std::string path = info.dli_fname;
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

AnalysisLibrary::AnalysisLibrary(const std::string& name) : fileName(name)
{
    // Only the copy beside Flowgate is loaded, never one found on the search path.
    const std::string folder = OwnFolder();
    if (folder.empty())
        return;
    handle = dlopen((folder + fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return;
    complete = Resolve(handle, "PF_anaInit", entries.init)
        && Resolve(handle, "PF_anaStart", entries.start)
        && Resolve(handle, "PF_anaGetResult", entries.computeResult)
        && Resolve(handle, "PF_anaSetStatus", entries.setStatus)
        && Resolve(handle, "PF_SetScaler", entries.setScaler)
        && Resolve(handle, "PF_gOCCount", entries.outputCount)
        && Resolve(handle, "PF_gOneCircle", entries.outputFlows)
        && Resolve(handle, "PF_pfrst", entries.phaseResults);
}

AnalysisLibrary::~AnalysisLibrary()
{
    if (handle)
        dlclose(handle);
}
