#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>

#include "app/AppPaths.h"

// The test files (.dt and .xml) at any depth below folder, by their path
// below it, with their bytes; a file that cannot be read has none.
inline QHash<QString, QByteArray> TestFileBytes(const QString& folder)
{
    QStringList paths;
    ListFilesRecursive(folder, {QStringLiteral("*.dt"), QStringLiteral("*.xml")}, paths);
    QHash<QString, QByteArray> files;
    for (const QString& path : paths) {
        QFile file(path);
        files.insert(QDir(folder).relativeFilePath(path), file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return files;
}
