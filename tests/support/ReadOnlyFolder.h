#pragma once

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

// A folder read-only while the object lives: by its permissions and, for a
// user whom they do not stop (root), by the file system's immutable flag.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString& path)
        : path(path)
        , permissions(QFile::permissions(path))
    {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
        if (!holds())
            immutable = SetImmutable(true);
    }
    ~ReadOnlyFolder()
    {
        if (immutable)
            SetImmutable(false);
        QFile::setPermissions(path, permissions);
    }

    // No file can be created in it.
    bool holds() const
    {
        QFile probe(path + "/probe");
        if (!probe.open(QIODevice::WriteOnly))
            return true;
        probe.remove();
        return false;
    }

private:
    bool SetImmutable(bool on) const
    {
        const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        close(fd);
        return done;
    }

    QString path;
    QFile::Permissions permissions;
    bool immutable = false;
};
