/*
 * Exercises the curve-file code from both ends: DtFileBytes and WriteDtFile produce the binary
 * form, and ParseCurveFile and ReadCurveFile turn it, or the older fixed-column text form, back
 * into a CURVE_FILE. BreathSamples then cuts the marked breath out for display. The binary form
 * checked here is a 100-byte header followed by 12 bytes per sample, holding time, volume and flow
 * as little-endian floats. The header holds 20 bytes of version text, the start and end marks, the
 * expiration milliseconds, the flow and volume scales, and 60 zero bytes. Helpers at the top build
 * samples and bytes, and parameterised suites list expiration times, rejected files and accepted
 * variants, each named through PrintTo.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstring>

#include "app/CurveFile.h"
#include "tests/support/CurveFileBytes.h"

namespace {

// Turns a braced list into a QVector so cases can spell their samples inline, in the field order
// time, volume, flow.
QVector<CURVE_POINT> Points(std::initializer_list<CURVE_POINT> points)
{
    return QVector<CURVE_POINT>(points);
}

// Times 0.00 to 0.03 s; flow turns negative at the last sample.
QVector<CURVE_POINT> FourSamples()
{
    return Points({{0.00f, 0.0f, 0.5f}, {0.01f, 0.25f, 1.0f}, {0.02f, 0.5f, 0.25f}, {0.03f, 1.5f, -0.125f}});
}

QByteArray Hex(const char* hex)
{
    // Spaces are removed before decoding so expected bytes can be written in readable groups.
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}

bool SameBits(const CURVE_POINT& a, const CURVE_POINT& b)
{
    // Compares raw bytes rather than float values, so a round trip must keep every bit; unlike ==,
    // this tells -0.0 from 0.0.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A fatal assertion in a helper returns from the helper only, so the calling test goes on and
    // fails later on the missing content.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    // An unopenable file gives an empty array, so a comparison fails instead of the test stopping.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(CurveFile, HeaderBytesAreLaidOutExactly)
{
    // Offsets: version at 0, start at 20, end at 24, milliseconds at 28, flow scale at 32, volume
    // scale at 36, zeros from 40 to 99, samples from 100. Flow scale 4.0 is (last volume 1.5 +
    // 0.5) × 2, above the top flow 1.0; volume scale 1.5 is the top volume, above (0.03 + 0.5) ×
    // 0.8 = 0.424.
    const QByteArray bytes = DtFileBytes(FourSamples(), 0, 3);
    const QByteArray expected = Hex("322e302e30 000000000000000000000000000000" // "2.0.0", NUL to 20 bytes
                                    "00000000"                                  // start 0
                                    "03000000"                                  // end 3
                                    "1d000000"                                  // 29 ms
                                    "00008040"                                  // flow scale 4.0
                                    "0000c03f")                                 // volume scale 1.5
        + QByteArray(60, '\0')
        + Hex("00000000 00000000 0000003f"   // 0.00 s, 0 L, 0.5 L/s
              "0ad7233c 0000803e 0000803f"   // 0.01 s, 0.25 L, 1.0 L/s
              "0ad7a33c 0000003f 0000803e"   // 0.02 s, 0.5 L, 0.25 L/s
              "8fc2f53c 0000c03f 000000be"); // 0.03 s, 1.5 L, -0.125 L/s
    // Comparing hex text makes a failure print both sides readably.
    EXPECT_EQ(bytes.toHex(), expected.toHex());
}

TEST(CurveFile, FileSizeFollowsSampleCount)
{
    QVector<CURVE_POINT> samples;
    for (int i = 0; i < 250; ++i)
        samples.append({i * 0.01f, 0.01f * i, 1.0f});
    const QByteArray bytes = DtFileBytes(samples, 0, 249);
    // 100 header bytes plus 250 × 12 sample bytes gives 3,100.
    ASSERT_EQ(bytes.size(), 3100);
    EXPECT_EQ(bytes.left(5), QByteArray("2.0.0"));
    EXPECT_EQ(bytes.mid(5, 15), QByteArray(15, '\0'));
    EXPECT_EQ(bytes.mid(40, 60), QByteArray(60, '\0'));

    // With no samples the end mark -1 is stored as ffffffff, the milliseconds and both scales are
    // zero, and the 68 zero bytes are the two scales plus the 60 reserved bytes, keeping the
    // header at 100 bytes.
    const QByteArray empty = DtFileBytes({}, 0, -1);
    EXPECT_EQ(empty.toHex(), (Hex("322e302e30") + QByteArray(15, '\0') + Hex("00000000 ffffffff 00000000")
                              + QByteArray(68, '\0'))
                                 .toHex());
}

// One row of the expiration suite: a label, the samples, the breath marks passed to
// ExpirationTimeMs and the milliseconds it must return.
struct ExpirationCase
{
    const char* what;
    QVector<CURVE_POINT> samples;
    int start;
    int end;
    qint32 ms;
};

// Google Test calls this to name a failing parameter, so the label is shown instead of a dump of
// the struct.
void PrintTo(const ExpirationCase& c, std::ostream* os)
{
    *os << c.what;
}

class CurveExpiration : public ::testing::TestWithParam<ExpirationCase>
{
};

TEST_P(CurveExpiration, StoresMilliseconds)
{
    const ExpirationCase& c = GetParam();
    // The cases show the count running to the first negative flow inside the breath, or to its end
    // sample when none is negative, truncated to whole milliseconds: 0.03 s gives 29 and 0.02 s
    // gives 19. A zero-flow sample at 0.5 s starts the count, so negative flow at 2.0 s gives
    // 1500. Reversed or negative-start marks, a start past the samples, no samples, time running
    // backwards and negative time all give 0.
    EXPECT_EQ(ExpirationTimeMs(c.samples, c.start, c.end), c.ms) << c.what;
}

// The float nearest 0.03 s is just below it, so it truncates to 29 ms.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurveExpiration,
    ::testing::Values(
        ExpirationCase{"to first negative flow", FourSamples(), 0, 3, 29},
        ExpirationCase{"to end of breath", FourSamples(), 0, 2, 19},
        ExpirationCase{"zero flow starts the time", Points({{0.5f, 0, 0}, {1.0f, 0, 1}, {2.0f, 0, -1}}), 0, 2, 1500},
        ExpirationCase{"one-sample breath of negative flow", FourSamples(), 3, 3, 29},
        ExpirationCase{"start after end", FourSamples(), 3, 2, 0},
        ExpirationCase{"negative flow at start", Points({{1.5f, 0, -0.1f}, {1.6f, 0, 1}}), 0, 1, 1500},
        ExpirationCase{"end beyond samples is clamped", FourSamples(), 1, 40, 19},
        ExpirationCase{"start beyond samples", FourSamples(), 4, 9, 0},
        ExpirationCase{"negative start", FourSamples(), -1, 3, 0},
        ExpirationCase{"no samples", {}, 0, 5, 0},
        ExpirationCase{"time running backwards", Points({{2.0f, 0, 1}, {1.0f, 0, -1}}), 0, 1, 0},
        ExpirationCase{"negative time at start", Points({{-1.0f, 0, -1}}), 0, 0, 0}));

// The seconds form is not rounded through milliseconds, so it meets 0.03 within float tolerance
// where ExpirationTimeMs gives 29.
TEST(CurveFile, ExpirationTimeInSecondsKeepsFloatPrecision)
{
    EXPECT_FLOAT_EQ(ExpirationTime(FourSamples(), 0, 3), 0.03f);
    EXPECT_FLOAT_EQ(ExpirationTime(FourSamples(), 0, 2), 0.02f);
}

TEST(CurveFile, ScalesTakeTheLargerOfMarginAndExtreme)
{
    // Volume scale: (last time + 0.5) * 0.8 against the largest volume.
    EXPECT_FLOAT_EQ(MaxVolumeScale(Points({{0, 1, 0}, {10.0f, 4.0f, 0}})), 8.4f);
    // Extremes are compared by size and keep their sign: -9 outweighs the margin (10 + 0.5) × 0.8
    // = 8.4, so -9 is returned.
    EXPECT_FLOAT_EQ(MaxVolumeScale(Points({{0, -9.0f, 0}, {10.0f, 4.0f, 0}})), -9.0f);
    // Flow scale: (last volume + 0.5) * 2 against the largest flow.
    EXPECT_FLOAT_EQ(MaxFlowScale(Points({{0, 0, 6.0f}, {1, 3.0f, -2}})), 7.0f);
    // 12 exceeds (3 + 0.5) × 2 = 7, so the flow extreme wins; with 6 the margin 7 did.
    EXPECT_FLOAT_EQ(MaxFlowScale(Points({{0, 0, 12.0f}, {1, 3.0f, -2}})), 12.0f);
    // A tie goes to the extreme.
    EXPECT_FLOAT_EQ(MaxFlowScale(Points({{0, 0, -7.0f}, {1, 3.0f, 0}})), -7.0f);
    // With no samples both scales are exactly 0.
    EXPECT_EQ(MaxFlowScale({}), 0.0f);
    EXPECT_EQ(MaxVolumeScale({}), 0.0f);
}

TEST(CurveFile, StoredBreathIsCheckedAgainstTheSamples)
{
    struct Case
    {
        int start, end, storedStart, storedEnd;
    };
    // An end past the last sample is cut to index 3. A negative start, a start past the samples or
    // a start after the end all store the empty breath: start 0, end -1.
    for (const Case& c : {Case{1, 2, 1, 2}, Case{2, 2, 2, 2}, Case{3, 3, 3, 3}, Case{1, 99, 1, 3}, Case{-1, 3, 0, -1}, Case{5, 9, 0, -1},
                          Case{3, 1, 0, -1}}) {
        CURVE_FILE file;
        // DtFileBytes writes the marks as given, so the clamping checked here happens while
        // parsing.
        ASSERT_TRUE(ParseCurveFile(DtFileBytes(FourSamples(), c.start, c.end), file));
        EXPECT_EQ(file.breath.start, c.storedStart) << c.start << " " << c.end;
        EXPECT_EQ(file.breath.end, c.storedEnd) << c.start << " " << c.end;
    }
    // Marks stored in reverse past the samples are no breath, not a file cut short.
    CURVE_FILE file;
    // WithBreathMarks rewrites the marks of otherwise valid bytes; all four samples are still
    // read.
    ASSERT_TRUE(ParseCurveFile(WithBreathMarks(DtFileBytes(FourSamples(), 0, 3), 9, 5), file));
    EXPECT_EQ(file.samples.size(), 4);
    EXPECT_EQ(file.breath.end, -1);
}

// A whole file whose breath the device marked to end at the sample count, or
// past it, is read with every sample; the breath ends at the last one.
TEST(CurveFile, AWholeFileWithItsEndAtOrPastTheSampleCountIsRead)
{
    for (const qint32 end : {4, 5, 1000}) {
        for (const qint32 start : {0, 1}) {
            CURVE_FILE file;
            QString error;
            ASSERT_TRUE(ParseCurveFile(WithBreathMarks(DtFileBytes(FourSamples(), 0, 3), start, end), file, &error))
                << start << " " << end << ": " << error.toStdString();
            EXPECT_EQ(file.samples.size(), 4) << start << " " << end;
            EXPECT_EQ(file.breath.start, start) << start << " " << end;
            EXPECT_EQ(file.breath.end, 3) << start << " " << end;
            // BreathSamples yields end - start + 1 samples, here 4 or 3.
            EXPECT_EQ(BreathSamples(file).size(), 4 - start) << start << " " << end;
        }
    }
}

class CurveFileOnDisk : public ::testing::Test
{
protected:
    // Each test gets a fresh folder that QTemporaryDir removes, with its contents, when the
    // fixture is destroyed.
    QTemporaryDir dir;
    QString Path(const QString& name) const { return dir.filePath(name); }
};

TEST_F(CurveFileOnDisk, RoundTripKeepsEverySample)
{
    QVector<CURVE_POINT> samples;
    for (int i = 0; i < 7500; ++i)
        samples.append({i * 0.002f, 4.0f * i / 7500, i < 5000 ? 6.0f - i * 0.001f : -0.3f});
    // Unicode folder and file names as a clinic may give them.
    const QString folder = Path(QStringLiteral("病人 Ölçüm"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/测试1.dt");
    // Breath marks 10 and 7499 are stored; the expiration time is derived from the samples.
    ASSERT_TRUE(WriteDtFile(samples, path, 10, 7499));

    EXPECT_EQ(ReadFileHeaderString(path), QStringLiteral("2.0.0"));
    CURVE_FILE file;
    QString error;
    ASSERT_TRUE(ReadCurveFile(path, file, &error)) << error.toStdString();
    EXPECT_FALSE(file.textForm);
    EXPECT_EQ(file.breath.start, 10);
    EXPECT_EQ(file.breath.end, 7499);
    // The header keeps whole milliseconds, so the read value equals those milliseconds over 1000
    // rather than the exact seconds.
    EXPECT_FLOAT_EQ(file.expirationTime, ExpirationTimeMs(samples, 10, 7499) / 1000.0f);
    // Scales are stored as raw floats, so they must match exactly.
    EXPECT_EQ(file.flowScale, MaxFlowScale(samples));
    EXPECT_EQ(file.volumeScale, MaxVolumeScale(samples));
    ASSERT_EQ(file.samples.size(), samples.size());
    for (int i = 0; i < samples.size(); ++i)
        ASSERT_TRUE(SameBits(file.samples.at(i), samples.at(i))) << i;
}

TEST_F(CurveFileOnDisk, AGivenExpirationTimeTakesThePlaceOfTheSamplesOne)
{
    const QString path = Path(QStringLiteral("a.dt"));
    // The fifth argument, 6030 ms, is stored in place of the time computed from the samples.
    ASSERT_TRUE(WriteDtFile(FourSamples(), path, 0, 3, 6030));
    const QByteArray bytes = ReadBytes(path);
    // 6030 is 0x178E, stored little-endian at offset 28.
    EXPECT_EQ(bytes.mid(28, 4).toHex(), QByteArray("8e170000"));
    // Only the four millisecond bytes differ from the bytes built with the computed time.
    EXPECT_EQ(bytes.left(28), DtFileBytes(FourSamples(), 0, 3).left(28));
    EXPECT_EQ(bytes.mid(32), DtFileBytes(FourSamples(), 0, 3).mid(32));
    CURVE_FILE file;
    ASSERT_TRUE(ReadCurveFile(path, file));
    EXPECT_FLOAT_EQ(file.expirationTime, 6.03f);
}

TEST_F(CurveFileOnDisk, RewriteReplacesTheWholeFile)
{
    const QString path = Path(QStringLiteral("a.dt"));
    QVector<CURVE_POINT> many;
    for (int i = 0; i < 100; ++i)
        many.append({i * 0.01f, 0, 1});
    ASSERT_TRUE(WriteDtFile(many, path, 0, 99));
    // The first file is 100 + 100 × 12 = 1,300 bytes and the second 148, so any leftover tail
    // would show in the comparison.
    ASSERT_TRUE(WriteDtFile(FourSamples(), path, 0, 3));
    EXPECT_EQ(ReadBytes(path), DtFileBytes(FourSamples(), 0, 3));
    // No temporary or backup file is left beside the target.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.dt")});
}

TEST_F(CurveFileOnDisk, WriteFailureIsReportedAndKeepsNothingHalfWritten)
{
    // A missing parent folder makes the write fail without creating the folder or the file.
    EXPECT_FALSE(WriteDtFile(FourSamples(), Path(QStringLiteral("missing/a.dt")), 0, 3));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("missing/a.dt"))));
    // A folder in the way of the file.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("b.dt")));
    EXPECT_FALSE(WriteDtFile(FourSamples(), Path(QStringLiteral("b.dt")), 0, 3));
    // The failed write leaves the folder in the way untouched.
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("b.dt"))).isDir());
}

TEST_F(CurveFileOnDisk, VersionTextIsTheFirstTwentyBytesUpToNul)
{
    struct Case
    {
        QByteArray bytes;
        const char* version;
    };
    // Files shorter than 20 bytes give what they hold, longer ones only their first 20 bytes. The
    // text form's first line gives its padded first 20 characters, without the line end.
    const Case cases[] = {
        {QByteArray("2.0.0") + QByteArray(95, '\0'), "2.0.0"},
        {QByteArray("abcdefghijklmnopqrstuvwxyz"), "abcdefghijklmnopqrst"},
        {QByteArray("abc"), "abc"},
        {QByteArray(), ""},
        {QByteArray("code      UTF-8     \r\n"), "code      UTF-8     "},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString path = Path(QStringLiteral("v%1.dt").arg(n++));
        WriteBytes(path, c.bytes);
        // n was incremented when the path was built, so the printed number counts cases from 1.
        EXPECT_EQ(ReadFileHeaderString(path), QString::fromLatin1(c.version)) << n;
    }
    // A missing file gives a null string.
    EXPECT_EQ(ReadFileHeaderString(Path(QStringLiteral("none.dt"))), QString());
}

TEST(CurveFileText, OlderTextFormIsRead)
{
    CURVE_FILE file;
    QString error;
    ASSERT_TRUE(ReadCurveFile(QStringLiteral(TESTFILES_FIXTURES "/old_text.dt"), file, &error))
        << error.toStdString();
    // The fixture has six rows marked 2 to 4 with an expiration time of 0.03 s, and textForm marks
    // it as the text form.
    EXPECT_TRUE(file.textForm);
    EXPECT_EQ(file.breath.start, 2);
    EXPECT_EQ(file.breath.end, 4);
    EXPECT_FLOAT_EQ(file.expirationTime, 0.03f);
    ASSERT_EQ(file.samples.size(), 6);
    // Columns are flow, volume, time: the reverse of the sample's order.
    EXPECT_FLOAT_EQ(file.samples.at(4).time, 0.04f);
    EXPECT_FLOAT_EQ(file.samples.at(4).volume, 0.8f);
    EXPECT_FLOAT_EQ(file.samples.at(4).flow, -0.25f);
    // The version text of the text form is not the binary form's "2.0.0".
    EXPECT_NE(ReadFileHeaderString(QStringLiteral(TESTFILES_FIXTURES "/old_text.dt")), QStringLiteral("2.0.0"));
}

TEST(CurveFileText, BreathIsShownRelativeToTheSampleBeforeIt)
{
    CURVE_FILE text;
    ASSERT_TRUE(ReadCurveFile(QStringLiteral(TESTFILES_FIXTURES "/old_text.dt"), text));
    // With start 2, each shown sample has sample 1's time and volume subtracted and keeps its own
    // flow. So 0.02 − 0.01 = 0.01 s, 0.3 − 0.1 = 0.2 L, and the flow stays 1.5; the last sample
    // shows 0.8 − 0.1 = 0.7 L.
    const QVector<CURVE_POINT> shown = BreathSamples(text);
    ASSERT_EQ(shown.size(), 3);
    // Subtraction leaves rounding error, hence a tolerance rather than FLOAT_EQ.
    EXPECT_NEAR(shown.at(0).time, 0.01f, 1e-6);
    EXPECT_NEAR(shown.at(0).volume, 0.2f, 1e-6);
    EXPECT_FLOAT_EQ(shown.at(0).flow, 1.5f);
    EXPECT_NEAR(shown.at(2).volume, 0.7f, 1e-6);

    // Start 0 keeps the samples as stored.
    QVector<CURVE_POINT> five;
    for (int i = 0; i < 5; ++i)
        five.append({i * 1.0f, i * 2.0f, i * 3.0f});
    CURVE_FILE binary;
    ASSERT_TRUE(ParseCurveFile(DtFileBytes(five, 0, 2), binary));
    const QVector<CURVE_POINT> fromStart = BreathSamples(binary);
    ASSERT_EQ(fromStart.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(SameBits(fromStart.at(i), five.at(i))) << i;
    ASSERT_TRUE(ParseCurveFile(DtFileBytes(five, 2, 3), binary));
    // Marks 2 and 3 shift by sample 1 (time 1, volume 2): time 2 − 1 = 1 and volume 6 − 2 = 4,
    // while flow 9 stays as stored.
    const QVector<CURVE_POINT> shifted = BreathSamples(binary);
    ASSERT_EQ(shifted.size(), 2);
    EXPECT_FLOAT_EQ(shifted.at(0).time, 1.0f);
    EXPECT_FLOAT_EQ(shifted.at(1).volume, 4.0f);
    EXPECT_FLOAT_EQ(shifted.at(1).flow, 9.0f);
}

struct BadFile
{
    const char* what;
    // The whole contents of the file written for the case.
    QByteArray bytes;
};

void PrintTo(const BadFile& c, std::ostream* os)
{
    *os << c.what;
}

class CurveFileBad : public ::testing::TestWithParam<BadFile>
{
};

TEST_P(CurveFileBad, FailsClearlyAndYieldsNoSamples)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.dt"));
    WriteBytes(path, GetParam().bytes);
    CURVE_FILE file;
    // The record is filled first so the test proves a failed read clears samples left from before.
    file.samples.append({1, 2, 3});
    QString error;
    EXPECT_FALSE(ReadCurveFile(path, file, &error)) << GetParam().what;
    EXPECT_FALSE(error.isEmpty()) << GetParam().what;
    EXPECT_TRUE(file.samples.isEmpty()) << GetParam().what;
    EXPECT_TRUE(file.breath.isEmpty()) << GetParam().what;
}

QByteArray OldText(const QByteArray& line3, const QByteArray& rows)
{
    // Builds the text form's four header lines with CRLF endings around a given third line,
    // followed by the given rows.
    return "code      UTF-8     \r\nversion   1.0.0     \r\n" + line3
        + "\r\nindex     flow(L/s) volume(L) time(s)   \r\n" + rows;
}

// Marks start 0 and end 1 and an expiration time of 0.5 s, each field padded to ten columns.
const QByteArray GoodLine3 = "start     0         end       1         time      0.5       ";

// Cutting at 100 + 12 × 3 + 5 = 141 bytes leaves the fourth sample five bytes short, whether or
// not the breath reaches it; 751 samples make 100 + 751 × 12 = 9,112 bytes. In the text form, a
// blank line counts as a row without index, and the index column may not go negative or skip a
// number.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurveFileBad,
    ::testing::Values(
        BadFile{"empty", QByteArray()},
        BadFile{"header cut short", DtFileBytes(FourSamples(), 0, 3).left(60)},
        BadFile{"binary cut in its breath", DtFileBytes(FourSamples(), 0, 3).left(100 + 12 * 3 + 5)},
        BadFile{"binary cut after its breath", DtFileBytes(FourSamples(), 0, 2).left(100 + 12 * 3 + 5)},
        BadFile{"binary cut in its first sample", DtFileBytes(FourSamples(), 0, 3).left(100 + 11)},
        BadFile{"binary cut at 3,000 of 9,112 bytes", DtFileBytes(QVector<CURVE_POINT>(751), 0, 750).left(3000)},
        BadFile{"random bytes", QByteArray::fromHex("ff00fe01fd02fc03fb04fa05f906f807f708f609")},
        BadFile{"other text", "hello\nworld\n"},
        BadFile{"text without line 3", OldText("", "")},
        BadFile{"text with garbled line 3", OldText("start     x         end       1         time      0.5", "")},
        BadFile{"text row without index", OldText(GoodLine3, "0         1.0       0.1       0.0\r\n\r\n"
                                                             "1         1.0       0.1       0.0\r\n")},
        BadFile{"text negative index", OldText(GoodLine3, "-1        1.0       0.1       0.0\r\n")},
        BadFile{"text index out of order", OldText(GoodLine3, "0         1.0       0.1       0.0\r\n"
                                                              "2         1.0       0.1       0.0\r\n")}));

TEST(CurveFileBadPath, MissingFileFails)
{
    QTemporaryDir dir;
    CURVE_FILE file;
    QString error;
    EXPECT_FALSE(ReadCurveFile(dir.filePath(QStringLiteral("none.dt")), file, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(CurveFileText, EmptyTextRecordingIsValid)
{
    CURVE_FILE file;
    // No rows with marks 0 and 1 is still valid: the breath is empty and the time comes from the
    // third line.
    ASSERT_TRUE(ParseCurveFile(OldText(GoodLine3, ""), file));
    EXPECT_TRUE(file.samples.isEmpty());
    EXPECT_TRUE(file.breath.isEmpty());
    EXPECT_FLOAT_EQ(file.expirationTime, 0.5f);
}

namespace {

// A line of the text form: each field left-aligned in ten columns.
QByteArray TextLine(std::initializer_list<const char*> fields)
{
    QByteArray line;
    for (const char* field : fields)
        line += QByteArray(field).leftJustified(10);
    return line + "\r\n";
}

// One text row as written, with its fields in the file's column order.
struct TextRow
{
    const char* index;
    const char* flow;
    const char* volume;
    const char* time;
};

// The samples of the fixture, with their index column numbered from first.
QVector<TextRow> FixtureRows(int first = 0)
{
    // The table has seven entries and the last row uses first + 5, so first may only be 0 or 1.
    static const char* const numbers[] = {"0", "1", "2", "3", "4", "5", "6"};
    return {{numbers[first], "0.00000", "0.00000", "0.00000"},  {numbers[first + 1], "0.50000", "0.10000", "0.01000"},
            {numbers[first + 2], "1.50000", "0.30000", "0.02000"}, {numbers[first + 3], "2.00000", "0.60000", "0.03000"},
            {numbers[first + 4], "-0.25000", "0.80000", "0.04000"}, {numbers[first + 5], "-0.50000", "0.70000", "0.05000"}};
}

QByteArray TextFile(const char* start, const char* end, const char* time, const QVector<TextRow>& rows,
                    const QByteArray& title = TextLine({"index", "flow(L/s)", "volume(L)", "time(s)"}))
{
    QByteArray bytes = TextLine({"code", "UTF-8"}) + TextLine({"version", "1.0.0"})
        + TextLine({"start", start, "end", end, "time", time}) + title;
    for (const TextRow& row : rows)
        bytes += TextLine({row.index, row.flow, row.volume, row.time});
    return bytes;
}

// Rows are taken by value, so each case changes one field of its own copy through the member
// pointer.
QVector<TextRow> With(QVector<TextRow> rows, int row, const char* TextRow::*field, const char* text)
{
    rows[row].*field = text;
    return rows;
}

QByteArray FixtureBytes()
{
    return ReadBytes(QStringLiteral(TESTFILES_FIXTURES "/old_text.dt"));
}

// Samples 2 to 4 of the fixture, relative to sample 1.
const QVector<CURVE_POINT> FixtureBreath = {{0.01f, 0.2f, 1.5f}, {0.02f, 0.5f, 2.0f}, {0.03f, 0.7f, -0.25f}};

struct AcceptedFile
{
    const char* what;
    QByteArray bytes;
    int samples;          // every sample read
    float seconds;        // expiration time
    QVector<CURVE_POINT> shown; // the breath as the charts show it
};

void PrintTo(const AcceptedFile& c, std::ostream* os)
{
    *os << c.what;
}

class CurveFileAccepted : public ::testing::TestWithParam<AcceptedFile>
{
};

} // namespace

TEST_P(CurveFileAccepted, ReadsTheBreath)
{
    const AcceptedFile& c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("test.dt"));
    WriteBytes(path, c.bytes);
    CURVE_FILE file;
    QString error;
    ASSERT_TRUE(ReadCurveFile(path, file, &error)) << error.toStdString();
    EXPECT_EQ(file.samples.size(), c.samples);
    EXPECT_FLOAT_EQ(file.expirationTime, c.seconds);
    const QVector<CURVE_POINT> shown = BreathSamples(file);
    ASSERT_EQ(shown.size(), c.shown.size());
    for (int i = 0; i < shown.size(); ++i) {
        // A tolerance is needed because shown samples come from subtraction.
        EXPECT_NEAR(shown.at(i).time, c.shown.at(i).time, 1e-6) << i;
        EXPECT_NEAR(shown.at(i).volume, c.shown.at(i).volume, 1e-6) << i;
        EXPECT_NEAR(shown.at(i).flow, c.shown.at(i).flow, 1e-6) << i;
    }
}

// Marks follow the index column, so marks 3 and 5 with indexes from 1 pick the same rows as marks
// 2 and 4 with indexes from 0. A field that is empty, does not convert or is nan reads 0, so an
// empty time in row 3 shows 0 − 0.01 = -0.01 s. A row cut to its flow reads 0 volume and time,
// shown as -0.1 L and -0.01 s against sample 1. A start of -1 shows from row 0 as stored.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurveFileAccepted,
    ::testing::Values(
        AcceptedFile{"index column from 1", TextFile("3", "5", "0.03", FixtureRows(1)), 6, 0.03f, FixtureBreath},
        AcceptedFile{"trailing 0x1A byte", FixtureBytes() + "\x1a", 6, 0.03f, FixtureBreath},
        AcceptedFile{"empty time field in a row", TextFile("2", "4", "0.03", With(FixtureRows(), 3, &TextRow::time, "")),
                     6, 0.03f, {{0.01f, 0.2f, 1.5f}, {-0.01f, 0.5f, 2.0f}, {0.03f, 0.7f, -0.25f}}},
        AcceptedFile{"empty expiration time", TextFile("2", "4", "", FixtureRows()), 6, 0.0f, FixtureBreath},
        AcceptedFile{"other title line",
                     TextFile("2", "4", "0.03", FixtureRows(), "序号       流量        容积        时间\r\n"), 6, 0.03f,
                     FixtureBreath},
        AcceptedFile{"field that does not convert reads 0",
                     TextFile("2", "4", "0.03", With(FixtureRows(), 2, &TextRow::flow, "abc")), 6, 0.03f,
                     {{0.01f, 0.2f, 0.0f}, {0.02f, 0.5f, 2.0f}, {0.03f, 0.7f, -0.25f}}},
        AcceptedFile{"not-a-number field reads 0",
                     TextFile("2", "4", "0.03", With(FixtureRows(), 4, &TextRow::flow, "nan")), 6, 0.03f,
                     {{0.01f, 0.2f, 1.5f}, {0.02f, 0.5f, 2.0f}, {0.03f, 0.7f, 0.0f}}},
        AcceptedFile{"ten-character field", TextFile("2", "4", "0.03", With(FixtureRows(), 3, &TextRow::flow, "-100.00000")),
                     6, 0.03f, {{0.01f, 0.2f, 1.5f}, {0.02f, 0.5f, -100.0f}, {0.03f, 0.7f, -0.25f}}},
        AcceptedFile{"text row cut short", TextFile("2", "5", "0.03", FixtureRows()).replace("-0.50000  0.70000   0.05000   \r\n", "-0.5\r\n"),
                     6, 0.03f, {{0.01f, 0.2f, 1.5f}, {0.02f, 0.5f, 2.0f}, {0.03f, 0.7f, -0.25f}, {-0.01f, -0.1f, -0.5f}}},
        AcceptedFile{"start before the first row", TextFile("-1", "1", "0.03", FixtureRows()), 6, 0.03f,
                     {{0.0f, 0.0f, 0.0f}, {0.01f, 0.1f, 0.5f}}},
        AcceptedFile{"binary breath marked past its samples", DtFileBytes(FourSamples(), 1, 3).left(100 + 12 * 2), 2,
                     0.019f, {{0.01f, 0.25f, 1.0f}}}));
