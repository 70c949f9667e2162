#pragma once

#include "app/FileVersion.h"

#include <QByteArray>
#include <QString>

// The one way files of the data folder are read (and the pictures the user
// picks): only a regular file, no larger than the bound of its kind, opened
// so that a FIFO or a device never holds the reader.

enum class DataFileKind {
    ResultFile,  // a test's ".xml"
    CurveFile,   // a test's ".dt"
    IniFile,     // result.ini, ~print.ini, conclusion.ini, settings.ini, the move journal
    Picture,     // a patient's photo
    LockFile,    // the data folder's lock
};

// The largest file of the kind that is read, far above any real one.
qint64 DataFileBound(DataFileKind kind);

// One file opened for reading. Test files are never read through a link at
// their own name, as the listings never find such a file, nor is the lock;
// the other kinds follow a link to a regular file.
class DataFile {
public:
    enum class Status {
        Open,     // a regular file within the bound
        Missing,  // nothing at the path
        Refused,  // not a regular file, larger than the bound, or a link where none may be
        Failed,   // could not be opened or read
    };

    DataFile(const QString& path, DataFileKind kind);
    ~DataFile();
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;

    Status status() const { return status_; }
    bool isOpen() const { return status_ == Status::Open; }
    // Why the file is not open or could not be read; empty otherwise.
    QString error() const { return error_; }
    // The version of the file opened, taken before any read; size -1 when
    // none was opened.
    FileVersion version() const { return version_; }

    // Up to maxBytes more of the file; fewer at its end.
    QByteArray read(qint64 maxBytes);
    // The rest of the file. False (status Failed or Refused, with the reason)
    // when it cannot be read or has grown beyond the bound.
    bool readAll(QByteArray& bytes);

private:
    bool fail(Status status, const QString& error);
    // Reads until size bytes are in or the file ends; -1 on an error.
    qint64 readInto(char* to, qint64 size);

    int fd_ = -1;
    qint64 bound_ = 0;
    qint64 position_ = 0;
    Status status_ = Status::Missing;
    QString error_;
    FileVersion version_;
};

// The whole file at path: true with its bytes, else false with the status
// and the reason (a missing file gives Missing and no reason).
struct DataFileRead {
    DataFile::Status status = DataFile::Status::Missing;
    QByteArray bytes;
    FileVersion version;  // size -1 when none was opened
    QString error;
    bool ok() const { return status == DataFile::Status::Open; }
};
DataFileRead ReadDataFile(const QString& path, DataFileKind kind);
