/*
 * Test helpers that empty the run's data folder, write and read whole files, and read a file's
 * permission bits. Two scoped guards put process state back on destruction: one for the umask and
 * one for Qt's message handler. MessageLog keeps its lines in a function-local static list,
 * because the captureless lambda it installs as the handler can reach only static state.
 */
#include "tests/core/TestSupport.h"

#include "app/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

void ResetAppDir()
{
    QDir dir(GetAppPath());
    ASSERT_TRUE(dir.exists());
    // Hidden and system entries are listed too, so journals and dotfiles go. A link to a folder is
    // removed as a link rather than followed into its target.
    for (const QFileInfo& entry : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(entry.absoluteFilePath());
    }
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

mode_t FileMode(const QString& path)
{
    struct stat status;
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

ScopedUmask::ScopedUmask(mode_t mask) : previous(::umask(mask)) {}

ScopedUmask::~ScopedUmask()
{
    ::umask(previous);
}

MessageLog::MessageLog()
{
    lines().clear();
    previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& message) { lines().append(message); });
}

MessageLog::~MessageLog()
{
    qInstallMessageHandler(previous);
}

QStringList& MessageLog::lines()
{
    static QStringList recorded;
    return recorded;
}
