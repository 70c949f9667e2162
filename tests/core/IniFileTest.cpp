/*
 * Tests IniFile, the program's INI reader and writer, on files in the data folder: text, numbers,
 * flags, numbered arrays, geometry values, key case, GB2312 and byte-order marks, and non-regular
 * files. Most cases write through one IniFile and then check the result through a fresh IniFile,
 * through QSettings or through the raw bytes, so what is checked is the file on disk and not one
 * instance's memory. The scoped blocks rely on an instance's changes reaching the file by the time
 * it is destroyed; sync() does the same on demand and reports success. Reads that could block on a
 * FIFO run under ResultWithin, so a hang fails the case instead of stalling the suite.
 */
#include "app/AppPaths.h"
#include "app/IniFile.h"
#include "app/DataFileReader.h"
#include "reports/ConclusionFile.h"
#include "tests/core/TestSupport.h"
#include "tests/support/BoundedWait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRect>
#include <QSettings>
#include <QTextCodec>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class IniFileTest : public ::testing::Test {
protected:
    // gtest constructs the fixture before calling SetUp, so the initializer of path runs before
    // ResetAppDir.
    void SetUp() override { ResetAppDir(); }
    QString path = GetAppPath() + QStringLiteral("/test.ini");
};

// Texts that need quoting or escaping in the file.
const QStringList TrickyTexts = {
    QStringLiteral("plain"),
    QStringLiteral(""),
    QString::fromUtf8("中文标题"),
    QString::fromUtf8("中a1F"),  // hex digits right after an escape
    QStringLiteral("a, b; c = d"),
    QStringLiteral(" leading and trailing "),
    QStringLiteral("quote \" and back\\slash"),
    QStringLiteral("two\nlines\tand tab"),
    QStringLiteral("@at the start"),
    QString::fromUtf8("Ünïcödé ßtraße"),
};

// An all-ASCII file must still round-trip every text in TrickyTexts, so any non-ASCII character
// has to be written escaped.
TEST_F(IniFileTest, WrittenValuesReadBackAndTheFileIsAscii)
{
    {
        // The file is inspected only after this instance is destroyed at the end of the block.
        IniFile ini(path);
        for (int i = 0; i < TrickyTexts.size(); ++i)
            ini.setValue(QStringLiteral("texts/t%1").arg(i), TrickyTexts.at(i));
        ini.setValue(QStringLiteral("numbers/int"), -42);
        ini.setValue(QStringLiteral("numbers/flag"), true);
        ini.writeArray(QStringLiteral("list"), {{{QStringLiteral("name"), QString::fromUtf8("名")}},
                                                {{QStringLiteral("name"), QStringLiteral("b")}}});
    }
    const QByteArray bytes = ReadBytes(path);
    for (char c : bytes)
        ASSERT_LT(uchar(c), 0x80) << "non-ASCII byte in written file";

    // Both codecs must give the same texts, since an all-ASCII file holds no raw GB2312 bytes for
    // a codec to act on.
    for (IniFile::Codec codec : {IniFile::Codec::None, IniFile::Codec::Gb2312}) {
        const IniFile ini(path, codec);
        for (int i = 0; i < TrickyTexts.size(); ++i)
            EXPECT_EQ(ini.readText(QStringLiteral("texts/t%1").arg(i)), TrickyTexts.at(i)) << i;
        EXPECT_EQ(ini.readInt(QStringLiteral("numbers/int"), 0), -42);
        EXPECT_TRUE(ini.readBool(QStringLiteral("numbers/flag"), false));
        // Array entries are numbered from 1: writeArray with two maps gives indexes 1 and 2.
        EXPECT_EQ(ini.arrayIndexes(QStringLiteral("list")), QList<int>({1, 2}));
        EXPECT_EQ(ini.arrayValue(QStringLiteral("list"), 1, QStringLiteral("name")).toString(), QString::fromUtf8("名"));
    }
}

TEST_F(IniFileTest, FilesAreInterchangeableWithQtSettings)
{
    {
        IniFile ini(path);
        for (int i = 0; i < TrickyTexts.size(); ++i)
            ini.setValue(QStringLiteral("ours/t%1").arg(i), TrickyTexts.at(i));
        ini.writeArray(QStringLiteral("orderparamfvc"), {{{QStringLiteral("name"), QStringLiteral("FEV1/FVC")},
                                                          {QStringLiteral("show"), true}}});
    }
    {
        // QSettings reading what IniFile wrote, then writing keys of its own for IniFile to read
        // back.
        QSettings qt(path, QSettings::IniFormat);
        for (int i = 0; i < TrickyTexts.size(); ++i)
            EXPECT_EQ(qt.value(QStringLiteral("ours/t%1").arg(i)).toString(), TrickyTexts.at(i)) << i;
        // beginReadArray returns the stored size of 1; QSettings numbers from 0, so index 0 here
        // is IniFile's entry 1.
        EXPECT_EQ(qt.beginReadArray(QStringLiteral("orderparamfvc")), 1);
        qt.setArrayIndex(0);
        EXPECT_EQ(qt.value(QStringLiteral("name")).toString(), QStringLiteral("FEV1/FVC"));
        EXPECT_TRUE(qt.value(QStringLiteral("show")).toBool());
        qt.endArray();
        for (int i = 0; i < TrickyTexts.size(); ++i)
            qt.setValue(QStringLiteral("theirs/t%1").arg(i), TrickyTexts.at(i));
        // QSettings stores the '%' in this key percent-encoded, as the section "[%25Pred.]" in the
        // write-only test shows.
        qt.setValue(QStringLiteral("%Pred./FVC"), QStringLiteral("4.10"));
    }
    const IniFile ini(path);
    for (int i = 0; i < TrickyTexts.size(); ++i)
        EXPECT_EQ(ini.readText(QStringLiteral("theirs/t%1").arg(i)), TrickyTexts.at(i)) << i;
    // Lowercase lookup still finds the key that QSettings wrote in mixed case.
    EXPECT_EQ(ini.readText(QStringLiteral("%pred./fvc")), QStringLiteral("4.10"));
}

TEST_F(IniFileTest, KeysAreFoundAndRewrittenRegardlessOfCase)
{
    // CRLF line ends and section and key names in a case other than the one used for lookup.
    WriteBytes(path, "[Print]\r\nTitle=Clinic\r\n\r\n[PrintParam]\r\nSIZE=1\r\n1\\Name=FEV1\r\n");
    {
        IniFile ini(path);
        EXPECT_EQ(ini.readText(QStringLiteral("print/title")), QStringLiteral("Clinic"));
        EXPECT_EQ(ini.readText(QStringLiteral("PRINT/TITLE")), QStringLiteral("Clinic"));
        EXPECT_EQ(ini.arrayIndexes(QStringLiteral("printparam")), QList<int>({1}));
        EXPECT_EQ(ini.arrayValue(QStringLiteral("printparam"), 1, QStringLiteral("name")).toString(),
                  QStringLiteral("FEV1"));
        ini.setValue(QStringLiteral("print/title"), QStringLiteral("Other"));
        ini.setValue(QStringLiteral("print/footer"), QStringLiteral("F"));
    }
    const QString text = QString::fromLatin1(ReadBytes(path));
    // Counting "itle=" without regard to case shows that the old Title line was replaced and no
    // second title line was added.
    EXPECT_EQ(text.count(QStringLiteral("itle="), Qt::CaseInsensitive), 1) << text.toStdString();
    // The new footer key must land in the existing [Print] section and not in a new [print]
    // section.
    EXPECT_EQ(text.count(QStringLiteral("[print]"), Qt::CaseInsensitive), 1) << text.toStdString();
    const IniFile ini(path);
    EXPECT_EQ(ini.readText(QStringLiteral("Print/Title")), QStringLiteral("Other"));
    EXPECT_EQ(ini.readText(QStringLiteral("print/footer")), QStringLiteral("F"));
}

TEST_F(IniFileTest, MissingFileGivesDefaultsAndIsNotCreatedByReading)
{
    {
        const IniFile ini(path);
        EXPECT_FALSE(ini.contains(QStringLiteral("a/b")));
        EXPECT_EQ(ini.readText(QStringLiteral("a/b"), QStringLiteral("x")), QStringLiteral("x"));
        EXPECT_EQ(ini.readInt(QStringLiteral("a/b"), 7), 7);
        EXPECT_TRUE(ini.readBool(QStringLiteral("a/b"), true));
        EXPECT_TRUE(ini.arrayIndexes(QStringLiteral("a")).isEmpty());
    }
    // Only reads were made, so the file must still not exist.
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(IniFileTest, ConversionsOfStoredTexts)
{
    // Each line is a stored text chosen to test one conversion rule.
    WriteBytes(path, "[v]\nnum=12abc\nneg=-3\nf1=FALSE\nf2=0\nf3=\nt1=yes\nt2=True\nlist=a, b ,c\n"
                     "quoted=\"x, y\"\ncomment=value ; note\n");
    const IniFile ini(path);
    // A value that is present but not a whole number reads as 0, not as the default 5.
    EXPECT_EQ(ini.readInt(QStringLiteral("v/num"), 5), 0);
    EXPECT_EQ(ini.readInt(QStringLiteral("v/neg"), 5), -3);
    // "FALSE", "0" and an empty value all read as false even with a default of true.
    for (const char* key : {"v/f1", "v/f2", "v/f3"})
        EXPECT_FALSE(ini.readBool(QLatin1String(key), true)) << key;
    for (const char* key : {"v/t1", "v/t2"})
        EXPECT_TRUE(ini.readBool(QLatin1String(key), false)) << key;
    // An unquoted value with commas reads as a list, joined back with ", ": "a, b ,c" gives "a, b,
    // c".
    EXPECT_EQ(ini.readText(QStringLiteral("v/list")), QStringLiteral("a, b, c"));
    EXPECT_EQ(ini.readText(QStringLiteral("v/quoted")), QStringLiteral("x, y"));
    // Text after ';' is a comment and is dropped from the value.
    EXPECT_EQ(ini.readText(QStringLiteral("v/comment")), QStringLiteral("value"));
}

TEST_F(IniFileTest, RawGb2312TextDependsOnTheCodecAndSurvivesOtherWriters)
{
    const QString chinese = QString::fromUtf8("肺功能检查");
    // The title holds raw GB2312 bytes; "escaped" holds the same kind of text as \x escapes, which
    // decode the same under any codec.
    QByteArray file = "[print]\ntitle=" + QTextCodec::codecForName("GB2312")->fromUnicode(chinese)
        + "\nescaped=\\x4e2d\\x6587\n";
    WriteBytes(path, file);
    {
        const IniFile latin(path);
        EXPECT_NE(latin.readText(QStringLiteral("print/title")), chinese);
        // Without the codec each raw byte becomes one character: GB2312 uses two bytes per
        // character, so 5 characters read as 10.
        EXPECT_EQ(latin.readText(QStringLiteral("print/title")).size(), chinese.size() * 2);
        EXPECT_EQ(latin.readText(QStringLiteral("print/escaped")), QString::fromUtf8("中文"));
    }
    EXPECT_EQ(IniFile(path, IniFile::Codec::Gb2312).readText(QStringLiteral("print/title")), chinese);
    EXPECT_EQ(IniFile(path, IniFile::Codec::Gb2312).readText(QStringLiteral("print/escaped")), QString::fromUtf8("中文"));

    // A writer without the codec changes another key: the raw title stays as it was.
    IniFile(path).setValue(QStringLiteral("record/index"), 2);
    // After a writer without the codec changed another key, the raw title still decodes through
    // GB2312, so its bytes were kept as they stood.
    const IniFile gb(path, IniFile::Codec::Gb2312);
    EXPECT_EQ(gb.readText(QStringLiteral("print/title")), chinese);
    EXPECT_EQ(gb.readInt(QStringLiteral("record/index"), 0), 2);

    // A writer with the codec still reads the raw text through it after writing.
    IniFile gbWriter(path, IniFile::Codec::Gb2312);
    gbWriter.setValue(QStringLiteral("record/index"), 3);
    // sync() returns true once the file is written; the same instance then reads both the raw
    // title and the new index.
    ASSERT_TRUE(gbWriter.sync());
    EXPECT_EQ(gbWriter.readText(QStringLiteral("print/title")), chinese);
    EXPECT_EQ(gbWriter.readInt(QStringLiteral("record/index"), 0), 3);
}

TEST_F(IniFileTest, ConcurrentWritersKeepEachOthersKeys)
{
    // Two instances on one file, each syncing its own change in turn.
    IniFile first(path);
    IniFile second(path);
    first.setValue(QStringLiteral("a/one"), 1);
    ASSERT_TRUE(first.sync());
    second.setValue(QStringLiteral("b/two"), 2);
    // Removing a group that is not in the file must leave the other groups as they are.
    second.remove(QStringLiteral("c"));
    ASSERT_TRUE(second.sync());
    const IniFile ini(path);
    // The second sync must merge into the file as the first sync left it, or a/one would be lost.
    EXPECT_EQ(ini.readInt(QStringLiteral("a/one"), 0), 1);
    EXPECT_EQ(ini.readInt(QStringLiteral("b/two"), 0), 2);
}

TEST_F(IniFileTest, WriteOnlyWriterMergesIntoTheFileAsItIsAtSync)
{
    WriteBytes(path, "\xEF\xBB\xBF[Best]\nFVC=3.10\nFEV1=2.50\n");
    // A WriteOnly writer reads nothing at construction; it merges its changes into the file only
    // at sync.
    IniFile writer(path, IniFile::WriteOnly());
    EXPECT_FALSE(writer.contains(QStringLiteral("Best/FVC"))) << "nothing is read before sync";
    writer.setValue(QStringLiteral("best/fvc"), QStringLiteral("3.20"));
    writer.setValue(QStringLiteral("%Pred./FVC"), QStringLiteral("80.0"));
    EXPECT_FALSE(writer.contains(QStringLiteral("Best/FVC")));
    // The file changes between setValue and sync; only FEV1 differs from before.
    WriteBytes(path, "\xEF\xBB\xBF[Best]\nFVC=3.10\nFEV1=2.60\n");
    ASSERT_TRUE(writer.sync());
    // The merge keeps the byte-order mark, the stored case of "[Best]" and "FVC", and the newer
    // FEV1=2.60; the new section is appended after a blank line with '%' written as %25.
    EXPECT_EQ(ReadBytes(path), QByteArray("\xEF\xBB\xBF[Best]\nFVC=3.20\nFEV1=2.60\n\n[%25Pred.]\nFVC=80.0\n"));
    EXPECT_EQ(writer.readText(QStringLiteral("Best/FEV1")), QStringLiteral("2.60")) << "the file as synced";
}

TEST_F(IniFileTest, FileThatWouldComeOutTheSameIsNotRewritten)
{
    // Returns 0 when stat fails, which the assertion below treats as the file missing.
    const auto inode = [this] {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    IniFile(path).setValue(QStringLiteral("Best/FVC"), QStringLiteral("3.10"));
    const ino_t first = inode();
    ASSERT_NE(first, ino_t(0));
    IniFile(path, IniFile::WriteOnly()).setValue(QStringLiteral("Best/FVC"), QStringLiteral("3.10"));
    // The same value through WriteOnly leaves the same inode, so the file was not rewritten.
    EXPECT_EQ(inode(), first);
    IniFile(path, IniFile::WriteOnly()).setValue(QStringLiteral("Best/FVC"), QStringLiteral("3.20"));
    EXPECT_NE(inode(), first) << "a changed file is replaced whole";
    EXPECT_EQ(IniFile(path).readText(QStringLiteral("Best/FVC")), QStringLiteral("3.20"));
}

// Entries 1, 2 and 4 of "list" (4 with two fields); numbering starts at 1;
// a damaged size costs no more than the entries the file holds.
TEST_F(IniFileTest, ArrayIndexesAreTheEntriesPresentUpToTheStoredSize)
{
    // Each stored size with the indexes it must yield for the fixed entries written below.
    const struct {
        QByteArray size;
        QList<int> indexes;
    } cases[] = {
        {"4", {1, 2, 4}},
        {"3", {1, 2}},  // entry 4 is the surplus of a longer list
        {"10000000", {1, 2, 4}},
        {"2147483647", {1, 2, 4}},
        {"99999999999", {}},  // no int
        {"0", {}},
        {"-1", {}},
        {"-2147483648", {}},
        {"many", {}},
    };
    for (const auto& c : cases) {
        // Besides entries 1, 2 and 4, every other line is a decoy: entry 0 is below the first
        // index, "03" has a leading zero, "5" has no field, "x" is no number, and the sections
        // [listx3] and [other] hold similar names.
        WriteBytes(path, "[List]\nsize=" + c.size + "\n0\\name=z\n1\\name=a\n2\\name=b\n4\\name=d\n4\\unit=L\n"
                         "03\\name=x\n5=no field\nx\\name=y\n[listx3]\nname=c\n[other]\n3\\name=c\n");
        EXPECT_EQ(IniFile(path).arrayIndexes(QStringLiteral("list")), c.indexes) << c.size.constData();
    }
}

TEST_F(IniFileTest, ShorterArrayRewriteIsBoundedBySize)
{
    // Written as "FVCList" and rewritten as "fvclist", so the rewrite must find the array
    // regardless of case.
    const QString array = QStringLiteral("FVCList");
    IniFile(path).writeArray(array, {{{QStringLiteral("filename"), QStringLiteral("a")}},
                                     {{QStringLiteral("filename"), QStringLiteral("b")}},
                                     {{QStringLiteral("filename"), QStringLiteral("c")}}});
    IniFile(path).writeArray(QStringLiteral("fvclist"), {{{QStringLiteral("filename"), QStringLiteral("z")}}});
    const IniFile ini(path);
    // The rewrite sets the size to 1, so only entry 1 is listed although entries 2 and 3 are still
    // stored.
    EXPECT_EQ(ini.arrayIndexes(array), QList<int>({1}));
    EXPECT_EQ(ini.arrayValue(array, 1, QStringLiteral("filename")).toString(), QStringLiteral("z"));
    // The surplus entries stay in the file, unread.
    EXPECT_EQ(ini.arrayValue(array, 3, QStringLiteral("filename")).toString(), QStringLiteral("c"));
    // Removing the array by its lowercase name also takes the surplus entries, so no key is left.
    IniFile(path).remove(QStringLiteral("fvclist"));
    EXPECT_TRUE(IniFile(path).keys().isEmpty());
}

// A hand-edited value whose quote is never closed reads to the end of the file.
// Written back as it stood, it would swallow every key written after it.
TEST_F(IniFileTest, ValueThatWouldSwallowLaterKeysIsWrittenEscaped)
{
    const struct {
        const char* name;
        QByteArray file;
    } cases[] = {
        {"unbalanced quote", "[print]\ntitle=\"Clinic\n"},
        {"unbalanced quote mid-line", "[print]\ntitle=a\"b, c\n"},
        {"continuation at the end", "[print]\ntitle=Clinic\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(path, c.file);
        // The title is read before the rewrite, so the check below compares against however the
        // first read took it.
        const QVariant before = IniFile(path).value(QStringLiteral("print/title"));
        {
            IniFile ini(path);
            ini.setValue(QStringLiteral("print/footer"), QStringLiteral("F"));
            ini.setValue(QStringLiteral("record/index"), 2);
            ASSERT_TRUE(ini.sync());
        }
        const IniFile ini(path);
        // The title must read the same as before, and the keys written after it must still be
        // found.
        EXPECT_EQ(ini.value(QStringLiteral("print/title")), before) << ReadBytes(path).toStdString();
        EXPECT_EQ(ini.readText(QStringLiteral("print/footer")), QStringLiteral("F")) << ReadBytes(path).toStdString();
        EXPECT_EQ(ini.readInt(QStringLiteral("record/index"), 0), 2);
    }
}

TEST_F(IniFileTest, HandEditedValuesThatStandAloneKeepTheirBytes)
{
    const QByteArray gbTitle = QTextCodec::codecForName("GB2312")->fromUnicode(QString::fromUtf8("医院"));
    // A raw GB2312 title, a quoted list, an unquoted list with spaces and a quoted value that
    // spans two lines.
    WriteBytes(path, "[print]\ntitle=" + gbTitle + "\nquoted=\"a, b\"\nlist=x , y\nlines=\"one\ntwo\"\n");
    IniFile(path).setValue(QStringLiteral("print/footer"), QStringLiteral("F"));
    const QByteArray written = ReadBytes(path);
    // Rewriting the file for the footer must leave each of these lines byte for byte as it was
    // written.
    for (const QByteArray& line : {"title=" + gbTitle, QByteArray("quoted=\"a, b\""), QByteArray("list=x , y"),
                                   QByteArray("lines=\"one\ntwo\"")})
        EXPECT_TRUE(written.contains(line)) << line.toStdString() << " in " << written.toStdString();
}

// An untouched UTF-8 title must read the same after another key was written.
TEST_F(IniFileTest, ByteOrderMarkIsWrittenBack)
{
    const QString title = QString::fromUtf8("肺功能检查");
    WriteBytes(path, "\xEF\xBB\xBF[print]\ntitle=" + title.toUtf8() + "\n");
    IniFile(path).setValue(QStringLiteral("record/index"), 2);
    // The mark must still lead the file after another key was written.
    EXPECT_TRUE(ReadBytes(path).startsWith("\xEF\xBB\xBF[print]\n"));
    // With the mark present the title reads as UTF-8 under either codec.
    for (IniFile::Codec codec : {IniFile::Codec::None, IniFile::Codec::Gb2312}) {
        const IniFile ini(path, codec);
        EXPECT_EQ(ini.readText(QStringLiteral("print/title")), title);
        EXPECT_EQ(ini.readInt(QStringLiteral("record/index"), 0), 2);
    }

    // A file without the mark gets none.
    WriteBytes(path, "[print]\ntitle=x\n");
    IniFile(path).setValue(QStringLiteral("record/index"), 3);
    // Writing to a file without the mark adds none.
    EXPECT_TRUE(ReadBytes(path).startsWith("[print]\n"));
}

TEST_F(IniFileTest, GeometryValuesAreWrittenAsQtWritesThem)
{
    const struct {
        const char* key;
        QVariant value;
        const char* text;
    } cases[] = {
        {"g/point", QPoint(1, -2), "point=@Point(1 -2)"},
        {"g/size", QSize(640, 480), "size=@Size(640 480)"},
        {"g/rect", QRect(3, 4, 50, 60), "rect=@Rect(3 4 50 60)"},
    };
    {
        IniFile ini(path);
        for (const auto& c : cases)
            ini.setValue(QLatin1String(c.key), c.value);
    }
    const QByteArray written = ReadBytes(path);
    const IniFile ini(path);
    // IniFile and QSettings must give equal QVariants for the written text form.
    QSettings qt(path, QSettings::IniFormat);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(written.contains(c.text)) << written.toStdString();
        EXPECT_EQ(ini.value(QLatin1String(c.key)), c.value);
        EXPECT_EQ(qt.value(QLatin1String(c.key)), c.value);
    }
    // The reverse direction: a rect written by QSettings, with a negative coordinate, must read
    // back through IniFile.
    qt.setValue(QStringLiteral("g/theirs"), QRect(-1, 0, 2, 3));
    qt.sync();
    EXPECT_EQ(IniFile(path).value(QStringLiteral("g/theirs")), QVariant(QRect(-1, 0, 2, 3)));
}

TEST_F(IniFileTest, ValuesWithoutATextFormAreRefusedLoudly)
{
    // Gives a/kept a value that the refused write below must leave in place.
    IniFile(path).setValue(QStringLiteral("a/kept"), QStringLiteral("old"));
    {
        MessageLog log;
        IniFile ini(path);
        // A map and a QPointF have no text form here; each setValue is refused and logs one line.
        ini.setValue(QStringLiteral("a/kept"), QVariantMap{{QStringLiteral("x"), 1}});
        ini.setValue(QStringLiteral("a/new"), QVariant::fromValue(QPointF(1.5, 2)));
        EXPECT_EQ(ini.readText(QStringLiteral("a/kept")), QStringLiteral("old"));
        EXPECT_FALSE(ini.contains(QStringLiteral("a/new")));
        // Exactly one line per refused value, in the order they were set: the first names the key,
        // the second the type.
        ASSERT_EQ(MessageLog::lines().size(), 2) << MessageLog::lines().join('\n').toStdString();
        EXPECT_TRUE(MessageLog::lines().at(0).contains(QStringLiteral("a/kept")));
        EXPECT_TRUE(MessageLog::lines().at(1).contains(QStringLiteral("QPointF")));
    }
    const IniFile ini(path);
    EXPECT_EQ(ini.readText(QStringLiteral("a/kept")), QStringLiteral("old"));
    EXPECT_FALSE(ini.contains(QStringLiteral("a/new")));
}

// A FIFO, a link to one and a file over the bound read as empty at once,
// with the reason; writing never goes through to a FIFO.
TEST_F(IniFileTest, WhatIsNotARegularFileWithinTheBoundReadsAsEmpty)
{
    const QString fifo = GetAppPath() + QStringLiteral("/fifo.ini");
    // The visit folder must exist before the link to a FIFO can be made at the conclusion file's
    // path inside it.
    const QString visit = VisitFolderPath(QStringLiteral("000000001"), QStringLiteral("2024-05-06"));
    ASSERT_TRUE(QDir().mkpath(visit));
    const QString linked = ConclusionFilePath(QStringLiteral("000000001"), QStringLiteral("2024-05-06"));
    const QString large = GetAppPath() + QStringLiteral("/large.ini");
    ASSERT_TRUE(MakeFifo(fifo));
    ASSERT_TRUE(MakeLinkToFifo(linked));
    // One byte over the IniFile bound, made sparse so the test writes only a few bytes.
    ASSERT_TRUE(MakeSparseFile(large, "[a]\nb=c\n", DataFileBound(DataFileKind::IniFile) + 1));
    for (const QString& file : {fifo, linked, large}) {
        // The third lambda opens a writer on the FIFO if the read waits, so the reading thread can
        // finish and the case fails instead of hanging.
        const auto read = ResultWithin<QStringList>(
            ReadLimit,
            [file] {
                const IniFile ini(file);
                return QStringList{ini.readText(QStringLiteral("a/b")), ini.readError()};
            },
            [file] { OpenFifoWriter(file); });
        ASSERT_TRUE(read) << file.toStdString() << " was still being read";
        EXPECT_EQ(read->at(0), QString()) << file.toStdString();
        // Each of these files must read as empty and give a reason in readError.
        EXPECT_FALSE(read->at(1).isEmpty()) << file.toStdString();
    }
    // The large file is a regular file and is left out of the write check.
    for (const QString& file : {fifo, linked}) {
        const auto written = ResultWithin<bool>(
            ReadLimit,
            [file] {
                IniFile ini(file);
                ini.setValue(QStringLiteral("a/b"), QStringLiteral("new"));
                return ini.sync();
            },
            [file] { OpenFifoWriter(file); });
        ASSERT_TRUE(written) << file.toStdString() << " was still being written";
        // sync() must report failure for a FIFO and for a link to one.
        EXPECT_FALSE(*written) << file.toStdString();
    }
    // The link must still be a link, and the FIFO still empty, so nothing was written through
    // either.
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
    EXPECT_EQ(QFileInfo(fifo).size(), 0);
    const auto conclusion = ResultWithin<QString>(
        ReadLimit, [] { return ReadMainConclusion(QStringLiteral("000000001"), QStringLiteral("2024-05-06")); });
    ASSERT_TRUE(conclusion) << "the conclusion was still being read";
    EXPECT_EQ(*conclusion, QString());
    // path was never written in this case, and a missing file gives an empty readError.
    EXPECT_EQ(IniFile(path).readError(), QString()) << "a missing file is no error";
}

}  // namespace
