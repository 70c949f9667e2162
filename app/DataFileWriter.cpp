#include "app/DataFileWriter.h"

#include "app/AppPaths.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsLink(const QString& path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

bool Fail(const QString& path, const QString& reason, QString* error)
{
    qWarning().noquote() << "Not written:" << path << '-' << reason;
    if (error)
        *error = reason;
    return false;
}

}  // namespace

bool IsLinkedBelowDataRoot(const QString& path)
{
    const QString root = GetAppPath();
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    if (!clean.startsWith(root + QLatin1Char('/')))
        return false;
    // Each folder from the root down, then the path itself.
    for (int slash = clean.indexOf(QLatin1Char('/'), root.size() + 1); slash > 0;
         slash = clean.indexOf(QLatin1Char('/'), slash + 1)) {
        if (IsLink(clean.left(slash)))
            return true;
    }
    return IsLink(clean);
}

bool WriteFileWhole(const QString& path, const QByteArray& bytes, QString* error)
{
    if (IsLinkedBelowDataRoot(path))
        return Fail(path, QStringLiteral("it or a folder on the way is a symbolic link"), error);
    const QFileInfo target(path);
    if (target.exists() && !target.isFile())
        return Fail(path, QStringLiteral("it is not a regular file"), error);
    QSaveFile file(path);
    // Unbuffered, so every count below is what reached the file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Fail(path, file.errorString(), error);
    const qint64 written = file.write(bytes);
    if (written != bytes.size()) {
        const QString reason = written < 0 ? file.errorString()
                                           : QStringLiteral("%1 of %2 bytes written").arg(written).arg(bytes.size());
        file.cancelWriting();
        return Fail(path, reason, error);
    }
    if (::fdatasync(file.handle()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        file.cancelWriting();
        return Fail(path, reason, error);
    }
    if (!file.commit())
        return Fail(path, file.errorString(), error);
    return true;
}
