/*
 * Opens a file with xdg-open without waiting, or hands it to a test hook kept in one
 * function-local slot. Failure reaches the caller only through the callback, run from the
 * process's signals.
 */
#include "app/DesktopOpener.h"

#include <QProcess>

namespace {

FileOpener& Opener()
{
    static FileOpener opener;
    return opener;
}

}  // namespace

void OpenWithDesktop(const QString& path, const std::function<void()>& failed)
{
    if (Opener()) {
        Opener()(path, failed);
        return;
    }
    // The process object removes itself once the opener has ended.
    auto* process = new QProcess;
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // A nonzero exit code or a crash counts as failure. Either way, the process is deleted later
    // on the event loop.
    QObject::connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished),
                     [process, failed](int exitCode, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || exitCode != 0)
                             failed();
                         process->deleteLater();
                     });
    // Only a failed start is handled here: after one, finished is never emitted, so this is where
    // that process is freed.
    QObject::connect(process, &QProcess::errorOccurred, [process, failed](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        failed();
        process->deleteLater();
    });
    process->start(QStringLiteral("xdg-open"), {path});
}

void SetFileOpener(FileOpener opener)
{
    Opener() = std::move(opener);
}
