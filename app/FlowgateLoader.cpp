/*
 * Keeps one QLibrary for the whole run, loads it from the shipped-files folder on demand and looks
 * up exports in it.
 */
#include "FlowgateLoader.h"

#include "AppPaths.h"

#include <QDebug>
#include <QLibrary>

namespace {

QLibrary& Library()
{
    static QLibrary library;
    return library;
}

} // namespace

QString FlowgateLoader::LibraryPath()
{
#ifdef Q_OS_WIN
    return ShippedFilesDir() + QStringLiteral("/Flowgate.dll");
#else
    return ShippedFilesDir() + QStringLiteral("/libFlowgate.so");
#endif
}

bool FlowgateLoader::Load()
{
    QLibrary& library = Library();
    // Once the library is loaded, later calls return at once without touching the file name.
    if (library.isLoaded())
        return true;
    library.setFileName(LibraryPath());
    if (library.load())
        return true;
    qDebug().noquote() << "Load Flowgate.dll error!" << library.errorString();
    return false;
}

QFunctionPointer FlowgateLoader::Resolve(const char* name, const char* missingLine)
{
    QLibrary& library = Library();
    // Resolving before a load returns null instead of letting QLibrary load the library
    // implicitly.
    const QFunctionPointer function = library.isLoaded() ? library.resolve(name) : nullptr;
    if (!function && missingLine)
        qDebug() << missingLine;
    return function;
}
