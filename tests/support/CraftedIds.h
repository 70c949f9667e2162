#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <string>

#include "app/AppPaths.h"

// Patient ids a Data.db brought from elsewhere may hold. None names a case
// folder of its own: joined to the case root as they stand they reach out of
// the data folder, into another folder of the case tree or the case root itself.
inline QStringList CraftedPatientIds()
{
    return {QStringLiteral("../../escape"), QStringLiteral("a/b"), QStringLiteral(".."), QStringLiteral(""),
            QStringLiteral("a") + QChar(0) + QStringLiteral("b")};
}

// The id as a test's output can show it.
inline std::string Printable(const QString& id)
{
    return QString(id).replace(QChar(0), QStringLiteral("\\0")).toStdString();
}

// Every file and folder below the folder that holds the data folder (where
// "../../escape" leads), relative to it and sorted, the database's own files
// aside.
inline QStringList EntriesAroundTheDataFolder()
{
    const QDir around = QFileInfo(GetAppPath()).dir();
    QStringList entries;
    QDirIterator it(around.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!it.fileName().startsWith(QLatin1String("Data.db")))
            entries << around.relativeFilePath(path);
    }
    entries.sort();
    return entries;
}
