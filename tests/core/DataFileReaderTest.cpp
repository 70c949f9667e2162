// Reading files of the data folder: only regular files within the bound of
// their kind, never held by a FIFO or a device.

#include "app/DataFileReader.h"
#include "tests/core/TestSupport.h"
#include "tests/support/BoundedWait.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Status = DataFile::Status;

struct ReadOutcome {
    Status status = Status::Missing;
    qint64 size = -1;
    bool hasError = false;
};

// Reads the file at path on its own thread; a FIFO is given a writer when
// the read waits.
std::optional<ReadOutcome> ReadOnThread(const QString& path, DataFileKind kind)
{
    return ResultWithin<ReadOutcome>(
        ReadLimit,
        [path, kind] {
            const DataFileRead read = ReadDataFile(path, kind);
            return ReadOutcome{read.status, read.bytes.size(), !read.error.isEmpty()};
        },
        [path] { OpenFifoWriter(path); });
}

class DataFileReaderTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file(const QString& name) const { return dir.filePath(name); }
};

TEST_F(DataFileReaderTest, OnlyRegularFilesWithinTheBoundOfTheirKindAreRead)
{
    const qint64 iniBound = DataFileBound(DataFileKind::IniFile);
    WriteBytes(file("plain.ini"), "[a]\nb=c\n");
    ASSERT_TRUE(MakeSparseFile(file("at-bound.ini"), "[a]\n", iniBound));
    ASSERT_TRUE(MakeSparseFile(file("over-bound.ini"), "[a]\n", iniBound + 1));
    ASSERT_TRUE(MakeSparseFile(file("huge.xml"), "<diagnosis/>", 1100LL * 1024 * 1024));
    ASSERT_TRUE(MakeFifo(file("fifo.ini")));
    ASSERT_TRUE(QDir().mkdir(file("folder.dt")));
    ASSERT_TRUE(MakeLinkToFifo(file("linked-fifo.ini")));
    ASSERT_TRUE(QFile::link(file("plain.ini"), file("linked.ini")));
    ASSERT_TRUE(QFile::link(file("plain.ini"), file("linked.xml")));

    const struct {
        const char* name;
        DataFileKind kind;
        Status status;
        qint64 size;  // of the bytes read
    } cases[] = {
        {"plain.ini", DataFileKind::IniFile, Status::Open, 8},
        {"at-bound.ini", DataFileKind::IniFile, Status::Open, iniBound},
        {"over-bound.ini", DataFileKind::IniFile, Status::Refused, 0},
        {"over-bound.ini", DataFileKind::Picture, Status::Open, iniBound + 1},  // bounds are per kind
        {"huge.xml", DataFileKind::ResultFile, Status::Refused, 0},
        {"fifo.ini", DataFileKind::IniFile, Status::Refused, 0},
        {"folder.dt", DataFileKind::CurveFile, Status::Refused, 0},
        {"linked-fifo.ini", DataFileKind::IniFile, Status::Refused, 0},
        {"linked-fifo.ini", DataFileKind::CurveFile, Status::Refused, 0},
        // Test files are never read through a link; the others follow one to a file.
        {"linked.ini", DataFileKind::IniFile, Status::Open, 8},
        {"linked.xml", DataFileKind::ResultFile, Status::Refused, 0},
        {"linked.xml", DataFileKind::CurveFile, Status::Refused, 0},
        {"missing.ini", DataFileKind::IniFile, Status::Missing, 0},
    };
    for (const auto& c : cases) {
        const std::optional<ReadOutcome> read = ReadOnThread(file(QLatin1String(c.name)), c.kind);
        ASSERT_TRUE(read) << c.name << " was still being read after " << ReadLimit.count() << " s";
        EXPECT_EQ(read->status, c.status) << c.name;
        EXPECT_EQ(read->size, c.size) << c.name;
        EXPECT_EQ(read->hasError, c.status != Status::Open && c.status != Status::Missing) << c.name;
    }
    EXPECT_EQ(ReadDataFile(file("plain.ini"), DataFileKind::IniFile).bytes, QByteArray("[a]\nb=c\n"));
    // A file over the bound is refused when opened, before any byte is read.
    const DataFile large(file("over-bound.ini"), DataFileKind::IniFile);
    EXPECT_EQ(large.status(), Status::Refused);
    EXPECT_EQ(large.version().size, -1);
}

// The version is that of the file opened; a file that grows beyond the bound
// after it was opened is refused when read.
TEST_F(DataFileReaderTest, VersionIsTakenAtOpenAndGrowthBeyondTheBoundIsRefused)
{
    WriteBytes(file("t.dt"), "2.0.0 and the rest");
    DataFile curve(file("t.dt"), DataFileKind::CurveFile);
    ASSERT_TRUE(curve.isOpen());
    EXPECT_EQ(curve.version().size, 18);
    EXPECT_EQ(curve.read(5), QByteArray("2.0.0"));
    QByteArray rest;
    ASSERT_TRUE(curve.readAll(rest));
    EXPECT_EQ(rest, QByteArray(" and the rest"));

    const qint64 bound = DataFileBound(DataFileKind::IniFile);
    WriteBytes(file("g.ini"), "[a]\n");
    DataFile growing(file("g.ini"), DataFileKind::IniFile);
    DataFile readInParts(file("g.ini"), DataFileKind::IniFile);
    ASSERT_TRUE(growing.isOpen());
    ASSERT_TRUE(QFile::resize(file("g.ini"), bound + 10));
    QByteArray bytes;
    EXPECT_FALSE(growing.readAll(bytes));
    EXPECT_EQ(growing.status(), Status::Refused);
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_EQ(growing.version().size, 4);
    EXPECT_EQ(readInParts.read(2 * bound).size(), bound) << "nothing past the bound is read";
    EXPECT_TRUE(readInParts.read(1).isEmpty());
    EXPECT_FALSE(readInParts.readAll(bytes)) << "nor by reading the rest";
    EXPECT_EQ(readInParts.status(), Status::Refused);

    // A file that grew after it was opened but stays within the bound is
    // read whole, however its growth falls on the reader's steps.
    for (const qint64 openedAt : {qint64(4), qint64(1023)}) {
        SCOPED_TRACE(openedAt);
        ASSERT_TRUE(QFile::resize(file("g.ini"), openedAt));
        DataFile grown(file("g.ini"), DataFileKind::IniFile);
        ASSERT_TRUE(QFile::resize(file("g.ini"), bound));
        EXPECT_TRUE(grown.readAll(bytes));
        EXPECT_EQ(bytes.size(), bound);
    }
}

}  // namespace
