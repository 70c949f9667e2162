#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

#include "app/ResultFile.h"
#include "device/DeviceSamples.h"

// Makes the staging folder of a downloaded test and writes its pair of files
// there, the curve brought into the absolute form; the place is StagingPlace's
// for the test's header, kind and running number. The folder of a forced test
// is then ranked (RankFolder), as the download dialog shows it. False when the
// test is not on disk whole.
bool WriteStagedTest(const TEST_INFO& test, int sequence, const QDateTime& downloadTime, SampleForm curveForm);

// Writes downloaded tests on a thread of its own, so that the window goes on
// answering while the disk syncs. The tests are written one after another in
// the order they were handed in, and each is reported back in that order on
// the owner's thread; a step handed in between them runs in its place in that
// order. Once a test of a download could not be written, the later tests of
// that download are not written and not reported. Other work on the staged
// tests (moving them to a patient) runs on the same thread, in its place in
// the order, so that it never meets a test being written.
class StagedTestWriter : public QObject
{
    Q_OBJECT

public:
    // Writes one test as WriteStagedTest does; runs on the writer's thread.
    using WriteFunction = std::function<bool(const TEST_INFO& test, int sequence, const QDateTime& downloadTime,
                                             SampleForm curveForm)>;

    explicit StagedTestWriter(QObject* parent = nullptr, WriteFunction write = WriteStagedTest);
    // Writes what was handed in, reporting nothing more, and waits for it.
    ~StagedTestWriter() override;

    // A new download: the tests and steps of the last one that wait are
    // dropped and never reported. Returns once the test being written, if
    // any, is done (at most that one), so no file of the last download is
    // written after it.
    void Restart();
    // Writes the test after those handed in before it, then reports it with Written.
    void Write(const TEST_INFO& test, int sequence, const QDateTime& downloadTime, SampleForm curveForm);
    // Runs step once every test handed in before it has been reported: at
    // once when none waits.
    void Then(std::function<void()> step);
    // Runs job on the writer's thread once what was handed in before it is
    // done, then what the job returns on the owner's thread in its place in
    // the order of the reports, unless receiver went by then. Neither a new
    // download nor DropReports drops it.
    using Job = std::function<std::function<void()>()>;
    void Run(Job job, QObject* receiver);
    // Tests, steps or jobs handed in are still to be written or reported.
    bool Pending() const { return waiting > 0 || jobs > 0; }
    // The one who handed them in goes: what was handed in so far is still
    // written in its place in the order, but none of it is reported and no
    // step of it runs.
    void DropReports();

signals:
    // A test of the current download: on disk whole, or not at all.
    void Written(const MY_PATINFO& header, bool saved);

private:
    // Runs work on the writer's thread, then done with its result on the
    // owner's thread, both in the order handed in; done not when work gave
    // no result. Nothing runs of a download restarted since.
    void Queue(std::function<std::optional<bool>()> work, std::function<void(bool)> done);

    const WriteFunction write;
    // The download under way; changed only by the owner's thread. A test is
    // begun only under writing, while it is the test's own.
    std::atomic<quint64> download{1};
    // Handed in and not yet reported, of the download under way; owner's thread only.
    int waiting = 0;
    // Counted on by DropReports: what was handed in before is not reported; owner's thread only.
    quint64 reporting = 1;
    // Jobs handed in and not yet reported; owner's thread only.
    int jobs = 0;
    // Held while a test is written or a job runs.
    std::mutex writing;
    // The download whose test could not be written; writer's thread only, under writing.
    quint64 failedDownload = 0;
    QThread writingThread;
    QObject worker; // lives on writingThread
};

// The program's writer of downloaded tests, made on first use on the GUI
// thread. It outlives the download windows: the tests a window received, and
// the moves a distribution began, are done also after it went, before a later
// download starts (that waits for them through Then). The real-time test's
// folder and files are written on it too.
StagedTestWriter& ProgramStagedTestWriter();

// For the program's end, after its event loop: waits until the program's
// writer has written every test and run every job handed to it, and ends it
// (the next use makes a new one). The application object's end does it too.
void FinishProgramStagedWrites();
