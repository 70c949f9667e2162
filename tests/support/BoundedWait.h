#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A read that may block (a FIFO, a device) runs on its own thread, so that a
// test whose code under test waits fails instead of hanging the suite.

// A generous limit for work that takes milliseconds.
constexpr std::chrono::seconds ReadLimit{20};

// The result of work when it returns within limit; none otherwise. Then
// unblock, when given, is called so that the thread can end, and is waited
// for once more; a thread still running after that is left behind, so work
// must own what it uses (capture by value).
template <typename Result>
std::optional<Result> ResultWithin(std::chrono::milliseconds limit, std::function<Result()> work,
                                   const std::function<void()>& unblock = {})
{
    auto promise = std::make_shared<std::promise<Result>>();
    std::future<Result> result = promise->get_future();
    std::thread thread([promise, work] { promise->set_value(work()); });
    if (result.wait_for(limit) == std::future_status::ready) {
        thread.join();
        return result.get();
    }
    if (unblock)
        unblock();
    if (result.wait_for(limit) == std::future_status::ready)
        thread.join();
    else
        thread.detach();
    return std::nullopt;
}

// Makes a FIFO at path; false when it cannot.
inline bool MakeFifo(const QString& path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// A link at path to a FIFO made beside it (path + ".fifo"): a link to what is
// no regular file, which a reader that follows it would wait on or read from
// without end, all inside the test's folder.
inline bool MakeLinkToFifo(const QString& path)
{
    const QString fifo = path + QStringLiteral(".fifo");
    return MakeFifo(fifo) && QFile::link(fifo, path);
}

// Lets a reader that waits in open() on the FIFO at path go on: opens the
// writing end (there is a reader, so that does not wait) and closes it.
inline void OpenFifoWriter(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
}

// A sparse file of size bytes that starts with head; no disk space is used
// for the rest.
inline bool MakeSparseFile(const QString& path, const QByteArray& head, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(head) == head.size()
        && file.resize(size);
}
