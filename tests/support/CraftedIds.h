#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <string>

#include <gtest/gtest.h>

#include "app/AppPaths.h"

// The id as a test's output can show it.
inline std::string Printable(const QString& id)
{
    return QString(id).replace(QChar(0), QStringLiteral("\\0")).toStdString();
}

// Patient ids a Data.db brought from elsewhere may hold. None names a case
// folder of its own: joined to the case root as they stand they reach out of
// the data folder, into another folder of the case tree (the staging folder
// of downloads, a deleted patient's folder) or the case root itself.
// Should the path functions give one of them a folder, the list is empty and
// the test fails: no command runs with them where it could write outside the
// test's own folder.
inline QStringList CraftedPatientIds()
{
    const QStringList ids = {QStringLiteral("../../escape"), QStringLiteral("a/b"), QStringLiteral(".."),
                             QStringLiteral(""), QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
                             QStringLiteral("devicedata"), QStringLiteral("5_delete"), QStringLiteral("5_delete1")};
    for (const QString& id : ids) {
        if (!PatientFolderPath(id).isEmpty()) {
            ADD_FAILURE() << "the id " << Printable(id) << " names a case folder";
            return {};
        }
    }
    return ids;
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
