/*
 * Helpers that set up and undo the file and settings state the app tests share. The data folder is
 * read from the DIRUVIDARI_APP_DIR environment variable, so that variable must be set before any
 * of these run, and the program folder is derived from it.
 */
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

#include "app/InterfaceLanguage.h"

QString TestAppDir()
{
    return qEnvironmentVariable("DIRUVIDARI_APP_DIR");
}

QString TestProgramDir()
{
    // dir() of the data folder is its parent, so for /tmp/x/app the result is /tmp/x/program,
    // beside the data folder.
    return QFileInfo(TestAppDir()).dir().filePath("program");
}

void WriteLanguageSetting(int language)
{
    QFile file(TestAppDir() + "/settings.ini");
    // Truncate drops whatever an earlier test wrote, so the file holds only this one key.
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(QString("[interface]\nlanguage=%1\n").arg(language).toLatin1());
}

void ClearWindowGeometryStore()
{
    QSettings settings("QtProject", "Application Example");
    settings.clear();
    settings.sync();
}

void RemoveInstalledTranslators()
{
    // Each translator is removed from the application before it is deleted, so the application's
    // list never points at a freed object.
    for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    // Language 0 gives back the English interface's locale as the default for later tests.
    QLocale::setDefault(InterfaceLocale(0));
}

bool InstallShippedFile(const QString& name)
{
    const QString target = TestProgramDir() + "/" + name;
    QDir().mkpath(QFileInfo(target).absolutePath());
    // QFile::copy does not overwrite an existing file, so an old copy is removed first.
    QFile::remove(target);
    return QFile::copy(QString(BUILT_PROGRAM_DIR) + "/" + name, target);
}

void RemoveShippedFiles()
{
    for (const QString& folder : {TestProgramDir(), TestAppDir()}) {
        // Each name is tried in both folders; removing a file that isn't there just returns false.
        for (const char* name : {"skin/skin1.qss", "Chinese.qm", "English.qm", "help/English.html", "help/Chinese.html"})
            QFile::remove(folder + "/" + name);
    }
}
