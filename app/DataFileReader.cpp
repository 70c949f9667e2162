#include "app/DataFileReader.h"

#include <QFile>

#include <cerrno>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 MiB = 1024 * 1024;

struct KindRule {
    qint64 bound;
    bool followLinks;
};

// Real result and INI files hold a few kB, curves tens of kB (a 15 s
// recording at 500 Hz is 90 kB), photos a few MB, a lock a hundred bytes.
KindRule RuleOf(DataFileKind kind)
{
    switch (kind) {
    case DataFileKind::ResultFile: return {1 * MiB, false};
    case DataFileKind::CurveFile: return {16 * MiB, false};
    case DataFileKind::IniFile: return {1 * MiB, true};
    case DataFileKind::Picture: return {64 * MiB, true};
    case DataFileKind::LockFile: return {4096, false};
    }
    return {0, false};
}

// Every bound fits the byte arrays that hold a file.
static_assert(64 * MiB < std::numeric_limits<int>::max(), "bounds fit a QByteArray");

// Bytes read into to, at most size; 0 at the end of the file, -1 on an error.
qint64 ReadSome(int fd, char* to, qint64 size)
{
    ssize_t got = 0;
    do {
        got = ::read(fd, to, std::size_t(size));
    } while (got < 0 && errno == EINTR);
    return qint64(got);
}

QString LargerThan(qint64 bound)
{
    return QStringLiteral("larger than %1 bytes").arg(bound);
}

}  // namespace

qint64 DataFileBound(DataFileKind kind)
{
    return RuleOf(kind).bound;
}

DataFile::DataFile(const QString& path, DataFileKind kind)
{
    const KindRule rule = RuleOf(kind);
    bound_ = rule.bound;
    if (path.isEmpty())
        return;
    // Non-blocking, so that opening a FIFO does not wait for a writer.
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    if (!rule.followLinks)
        flags |= O_NOFOLLOW;
    const QByteArray name = QFile::encodeName(path);
    do {
        fd_ = ::open(name.constData(), flags);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) {
        const int error = errno;
        if (error == ENOENT)
            return;
        if (error == ELOOP && !rule.followLinks)
            fail(Status::Refused, QStringLiteral("a symbolic link"));
        else
            fail(Status::Failed, qt_error_string(error));
        return;
    }
    struct stat info;
    if (::fstat(fd_, &info) != 0) {
        fail(Status::Failed, qt_error_string(errno));
        return;
    }
    if (!S_ISREG(info.st_mode)) {
        fail(Status::Refused, QStringLiteral("not a regular file"));
        return;
    }
    if (info.st_size > bound_) {
        fail(Status::Refused, LargerThan(bound_));
        return;
    }
    if (::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        fail(Status::Failed, qt_error_string(errno));
        return;
    }
    FileVersion::OfStat(info, version_);
    status_ = Status::Open;
}

DataFile::~DataFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool DataFile::fail(Status status, const QString& error)
{
    status_ = status;
    error_ = error;
    return false;
}

qint64 DataFile::readInto(char* to, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const qint64 got = ReadSome(fd_, to + done, size - done);
        if (got < 0) {
            fail(Status::Failed, qt_error_string(errno));
            return -1;
        }
        if (got == 0)
            break;
        done += got;
    }
    position_ += done;
    return done;
}

QByteArray DataFile::read(qint64 maxBytes)
{
    QByteArray bytes;
    if (!isOpen())
        return bytes;
    bytes.resize(int(qBound<qint64>(0, maxBytes, bound_ - position_)));
    bytes.resize(int(qMax<qint64>(0, readInto(bytes.data(), bytes.size()))));
    return bytes;
}

bool DataFile::readAll(QByteArray& bytes)
{
    bytes.clear();
    if (!isOpen())
        return false;
    // The size the file had when opened, and one byte more, which tells a
    // file that has grown since.
    const qint64 limit = bound_ - position_;
    bytes.resize(int(qBound<qint64>(0, version_.size - position_, limit) + 1));
    qint64 size = 0;
    for (;;) {
        const qint64 got = readInto(bytes.data() + size, bytes.size() - size);
        if (got < 0) {
            bytes.clear();
            return false;
        }
        size += got;
        if (size < bytes.size())
            break;
        if (size > limit) {
            bytes.clear();
            return fail(Status::Refused, LargerThan(bound_));
        }
        bytes.resize(int(qMin(size * 2, limit + 1)));
    }
    bytes.resize(int(size));
    return true;
}

DataFileRead ReadDataFile(const QString& path, DataFileKind kind)
{
    DataFile file(path, kind);
    DataFileRead read;
    file.readAll(read.bytes);
    read.status = file.status();
    read.error = file.error();
    read.version = file.version();
    return read;
}
