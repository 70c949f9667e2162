#pragma once

#include "app/FileVersion.h"

#include "Flowgate.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// What reading a curve file gave: the breath samples as the charts show them
// (times and volumes taken from the sample before the breath when it starts
// later), none for a file that is missing or that the reader refuses; whether
// the reader took it; the version of the file opened; and whether it is a
// current form file (its version read on a second try) that could not be
// opened. Asks nothing of the user, so any thread may read.
struct DtFileRead {
    QVector<CURVE_POINT> samples;
    bool read = false;
    FileVersion version;  // size -1: not opened
    bool openFailed = false;
};
DtFileRead ReadDtSamples(const QString& path);

// Appends the breath samples of a curve file; a file that could not be opened
// is reported with "Open dt file error".
void ReadDtFile(const QString& path, QVector<CURVE_POINT>& samples);

// The breath samples of the curve files a visit's parameter table read, by
// path, which its curve views take instead of reading the files again.
HandedReads<QVector<CURVE_POINT>>& HandedCurveSamples();

// The breath samples of curve files, read again only when a file was replaced
// or changed (its inode, size or nanosecond times differ), so a folder can be
// loaded again on every mouse move. A file handed over in HandedCurveSamples
// in the version now on disk is not read.
class CurveFileCache
{
public:
    // The samples of each file, in the order of paths; several files to read
    // are read concurrently, and those that could not be opened reported in
    // that order.
    QVector<QVector<CURVE_POINT>> samples(const QStringList& paths);

    // Forgets the files not asked for since the last call.
    void dropUnused();

private:
    struct Entry {
        FileVersion version;  // size -1: not read yet
        QVector<CURVE_POINT> samples;
        bool used = false;
    };
    QHash<QString, Entry> entries;
};
