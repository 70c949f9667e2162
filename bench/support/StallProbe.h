#pragma once

#include <QApplication>

// The application of a benchmark that notes how long the GUI thread spends in
// each event it handles: the longest since Reset() is the longest time the
// window could not answer the user.
class StallProbeApplication : public QApplication {
public:
    StallProbeApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Forgets the events handled so far.
    static void Reset();
    // The longest event handled on the GUI thread since Reset(), in milliseconds;
    // an event sent while another is handled counts as part of that one.
    static double LongestMs();

private:
    int depth = 0;
};
