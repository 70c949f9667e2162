/*
 * Writes downloaded tests and related work through one worker object that lives on a thread of its
 * own. Each hand-in is a queued call to that worker, so work runs in the order it was handed in.
 * Each result comes back as a second queued call to this object on the owner's thread, so reports
 * keep that order too. A download counter, checked on the worker under the mutex and again on the
 * way back, drops the work of a download that was restarted; a separate counter holds back only
 * the reports. The program-wide writer is created lazily and ended when the application object
 * goes, or by an explicit call.
 */
#include "device/StagedTestWriter.h"

#include "app/AppPaths.h"
#include "app/TestFilePair.h"
#include "device/StagingFolder.h"
#include "review/TrialRanking.h"

#include <QCoreApplication>

#include <memory>

bool WriteStagedTest(const TEST_INFO& test, int sequence, const QDateTime& downloadTime, SampleForm curveForm)
{
    // StagingPlace gives an empty place for an unknown kind or a refused record number; nothing is
    // written then and the result is false.
    const StagedTest place = StagingPlace(test.patient, test.testKind, sequence, downloadTime);
    if (place.isEmpty() || !MakeDir(place.folder))
        return false;
    const QVector<CURVE_POINT> curve = AbsoluteCurve(test.points, curveForm);
    QString failed;
    const bool written = WriteTestFiles(place.dtPath(), place.xmlPath(), curve, 0, curve.size() - 1, std::nullopt,
                                        false, test, failed);
    // Here, off the GUI thread, so that the download dialog finds the
    // ranking current and writes nothing when it shows the tests.
    if (test.testKind == 1)
        RankFolder(place.folder, RankingKind::Fvc);
    return written;
}

StagedTestWriter::StagedTestWriter(QObject* parent, WriteFunction write)
    : QObject(parent)
    , write(std::move(write))
{
    writingThread.setObjectName(QStringLiteral("staged tests"));
    // The worker is moved before the thread starts, so every queued call to it runs on
    // writingThread's event loop, first in, first out.
    worker.moveToThread(&writingThread);
    writingThread.start();
}

StagedTestWriter::~StagedTestWriter()
{
    // The thread ends once what was handed in before is written.
    QMetaObject::invokeMethod(
        &worker, [this] { writingThread.quit(); }, Qt::QueuedConnection);
    writingThread.wait();
}

void StagedTestWriter::Restart()
{
    // Counted on first: a test not yet begun sees it and is not written, so
    // the lock waits for the test being written alone.
    ++download;
    waiting = 0;
    std::lock_guard<std::mutex> lock(writing);
}

void StagedTestWriter::DropReports()
{
    // Earlier items still count waiting down, so Pending stays right; only their done is skipped.
    ++reporting;
}

void StagedTestWriter::Queue(std::function<std::optional<bool>()> work, std::function<void(bool)> done)
{
    const quint64 serial = download;
    const quint64 reported = reporting;
    ++waiting;
    QMetaObject::invokeMethod(
        &worker,
        [this, serial, reported, work = std::move(work), done = std::move(done)] {
            std::optional<bool> result;
            {
                std::lock_guard<std::mutex> lock(writing);
                // This check runs under the mutex. Restart counts up before it locks, so either
                // this test sees the new download, or Restart waits until this test is done.
                if (serial != download)
                    return;
                result = work();
            }
            QMetaObject::invokeMethod(
                this,
                [this, serial, reported, done, result] {
                    // A Restart between the work and its report drops the report. Restart already
                    // zeroed waiting, so waiting is not counted down here.
                    if (serial != download)
                        return;
                    --waiting;
                    // A nullopt result, such as a test skipped after a failure, still counts
                    // waiting down but emits nothing.
                    if (result && reported == reporting)
                        done(*result);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void StagedTestWriter::Write(const TEST_INFO& test, int sequence, const QDateTime& downloadTime, SampleForm curveForm)
{
    const quint64 serial = download;
    Queue(
        [this, serial, test, sequence, downloadTime, curveForm]() -> std::optional<bool> {
            // Nothing after a test that could not be written.
            if (failedDownload == serial)
                return std::nullopt;
            const bool saved = write(test, sequence, downloadTime, curveForm);
            if (!saved)
                failedDownload = serial;
            return saved;
        },
        [this, header = test.patient](bool saved) { emit Written(header, saved); });
}

void StagedTestWriter::Run(Job job, QObject* receiver)
{
    // jobs is not tied to the download or to reporting, so neither Restart nor DropReports can
    // drop a job.
    ++jobs;
    QMetaObject::invokeMethod(
        &worker,
        [this, job = std::move(job), receiver = QPointer<QObject>(receiver)] {
            std::function<void()> then;
            {
                // A job runs under the same mutex as the tests, so Restart also waits for a
                // running job.
                std::lock_guard<std::mutex> lock(writing);
                then = job();
            }
            QMetaObject::invokeMethod(
                this,
                [this, then = std::move(then), receiver] {
                    --jobs;
                    // The QPointer is null once receiver is destroyed. Then the returned step is
                    // dropped, but jobs is still counted down.
                    if (receiver && then)
                        then();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void StagedTestWriter::Then(std::function<void()> step)
{
    if (!Pending()) {
        step();
        return;
    }
    // A no-op work queued behind everything else: its done arrives after all earlier reports. For
    // example, after two Writes the step runs right after the second Written. Like a test, it is
    // dropped by Restart and by DropReports.
    Queue([] { return true; }, [step = std::move(step)](bool) { step(); });
}

namespace {

std::unique_ptr<StagedTestWriter>& ProgramWriter()
{
    static std::unique_ptr<StagedTestWriter> writer;
    return writer;
}

} // namespace

StagedTestWriter& ProgramStagedTestWriter()
{
    std::unique_ptr<StagedTestWriter>& writer = ProgramWriter();
    if (!writer) {
        writer = std::make_unique<StagedTestWriter>();
        // At the latest while the application object goes: its thread takes
        // no work after that.
        static const bool finishedWithTheApplication = [] {
            qAddPostRoutine(FinishProgramStagedWrites);
            return true;
        }();
        Q_UNUSED(finishedWithTheApplication)
    }
    return *writer;
}

void FinishProgramStagedWrites()
{
    // Resetting runs the destructor, which waits for the queued work to finish.
    ProgramWriter().reset();
}
