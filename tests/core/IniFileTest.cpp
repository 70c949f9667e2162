#include "app/AppPaths.h"
#include "app/IniFile.h"
#include "tests/core/TestSupport.h"

#include <QFile>
#include <QSettings>
#include <QTextCodec>

#include <gtest/gtest.h>

namespace {

class IniFileTest : public ::testing::Test {
protected:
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

TEST_F(IniFileTest, WrittenValuesReadBackAndTheFileIsAscii)
{
    {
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

    for (IniFile::Codec codec : {IniFile::Codec::None, IniFile::Codec::Gb2312}) {
        const IniFile ini(path, codec);
        for (int i = 0; i < TrickyTexts.size(); ++i)
            EXPECT_EQ(ini.readText(QStringLiteral("texts/t%1").arg(i)), TrickyTexts.at(i)) << i;
        EXPECT_EQ(ini.readInt(QStringLiteral("numbers/int"), 0), -42);
        EXPECT_TRUE(ini.readBool(QStringLiteral("numbers/flag"), false));
        EXPECT_EQ(ini.arraySize(QStringLiteral("list")), 2);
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
        QSettings qt(path, QSettings::IniFormat);
        for (int i = 0; i < TrickyTexts.size(); ++i)
            EXPECT_EQ(qt.value(QStringLiteral("ours/t%1").arg(i)).toString(), TrickyTexts.at(i)) << i;
        EXPECT_EQ(qt.beginReadArray(QStringLiteral("orderparamfvc")), 1);
        qt.setArrayIndex(0);
        EXPECT_EQ(qt.value(QStringLiteral("name")).toString(), QStringLiteral("FEV1/FVC"));
        EXPECT_TRUE(qt.value(QStringLiteral("show")).toBool());
        qt.endArray();
        for (int i = 0; i < TrickyTexts.size(); ++i)
            qt.setValue(QStringLiteral("theirs/t%1").arg(i), TrickyTexts.at(i));
        qt.setValue(QStringLiteral("%Pred./FVC"), QStringLiteral("4.10"));
    }
    const IniFile ini(path);
    for (int i = 0; i < TrickyTexts.size(); ++i)
        EXPECT_EQ(ini.readText(QStringLiteral("theirs/t%1").arg(i)), TrickyTexts.at(i)) << i;
    EXPECT_EQ(ini.readText(QStringLiteral("%pred./fvc")), QStringLiteral("4.10"));
}

TEST_F(IniFileTest, KeysAreFoundAndRewrittenRegardlessOfCase)
{
    WriteBytes(path, "[Print]\r\nTitle=Clinic\r\n\r\n[PrintParam]\r\nSIZE=1\r\n1\\Name=FEV1\r\n");
    {
        IniFile ini(path);
        EXPECT_EQ(ini.readText(QStringLiteral("print/title")), QStringLiteral("Clinic"));
        EXPECT_EQ(ini.readText(QStringLiteral("PRINT/TITLE")), QStringLiteral("Clinic"));
        EXPECT_EQ(ini.arraySize(QStringLiteral("printparam")), 1);
        EXPECT_EQ(ini.arrayValue(QStringLiteral("printparam"), 1, QStringLiteral("name")).toString(),
                  QStringLiteral("FEV1"));
        ini.setValue(QStringLiteral("print/title"), QStringLiteral("Other"));
        ini.setValue(QStringLiteral("print/footer"), QStringLiteral("F"));
    }
    const QString text = QString::fromLatin1(ReadBytes(path));
    EXPECT_EQ(text.count(QStringLiteral("itle="), Qt::CaseInsensitive), 1) << text.toStdString();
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
        EXPECT_EQ(ini.arraySize(QStringLiteral("a")), 0);
    }
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(IniFileTest, ConversionsOfStoredTexts)
{
    WriteBytes(path, "[v]\nnum=12abc\nneg=-3\nf1=FALSE\nf2=0\nf3=\nt1=yes\nt2=True\nlist=a, b ,c\n"
                     "quoted=\"x, y\"\ncomment=value ; note\n");
    const IniFile ini(path);
    EXPECT_EQ(ini.readInt(QStringLiteral("v/num"), 5), 0);
    EXPECT_EQ(ini.readInt(QStringLiteral("v/neg"), 5), -3);
    for (const char* key : {"v/f1", "v/f2", "v/f3"})
        EXPECT_FALSE(ini.readBool(QLatin1String(key), true)) << key;
    for (const char* key : {"v/t1", "v/t2"})
        EXPECT_TRUE(ini.readBool(QLatin1String(key), false)) << key;
    EXPECT_EQ(ini.readText(QStringLiteral("v/list")), QStringLiteral("a, b, c"));
    EXPECT_EQ(ini.readText(QStringLiteral("v/quoted")), QStringLiteral("x, y"));
    EXPECT_EQ(ini.readText(QStringLiteral("v/comment")), QStringLiteral("value"));
}

TEST_F(IniFileTest, RawGb2312TextDependsOnTheCodecAndSurvivesOtherWriters)
{
    const QString chinese = QString::fromUtf8("肺功能检查");
    QByteArray file = "[print]\ntitle=" + QTextCodec::codecForName("GB2312")->fromUnicode(chinese)
        + "\nescaped=\\x4e2d\\x6587\n";
    WriteBytes(path, file);
    {
        const IniFile latin(path);
        EXPECT_NE(latin.readText(QStringLiteral("print/title")), chinese);
        EXPECT_EQ(latin.readText(QStringLiteral("print/title")).size(), chinese.size() * 2);
        EXPECT_EQ(latin.readText(QStringLiteral("print/escaped")), QString::fromUtf8("中文"));
    }
    EXPECT_EQ(IniFile(path, IniFile::Codec::Gb2312).readText(QStringLiteral("print/title")), chinese);
    EXPECT_EQ(IniFile(path, IniFile::Codec::Gb2312).readText(QStringLiteral("print/escaped")), QString::fromUtf8("中文"));

    // A writer without the codec changes another key: the raw title stays as it was.
    IniFile(path).setValue(QStringLiteral("record/index"), 2);
    const IniFile gb(path, IniFile::Codec::Gb2312);
    EXPECT_EQ(gb.readText(QStringLiteral("print/title")), chinese);
    EXPECT_EQ(gb.readInt(QStringLiteral("record/index"), 0), 2);

    // A writer with the codec still reads the raw text through it after writing.
    IniFile gbWriter(path, IniFile::Codec::Gb2312);
    gbWriter.setValue(QStringLiteral("record/index"), 3);
    ASSERT_TRUE(gbWriter.sync());
    EXPECT_EQ(gbWriter.readText(QStringLiteral("print/title")), chinese);
    EXPECT_EQ(gbWriter.readInt(QStringLiteral("record/index"), 0), 3);
}

TEST_F(IniFileTest, ConcurrentWritersKeepEachOthersKeys)
{
    IniFile first(path);
    IniFile second(path);
    first.setValue(QStringLiteral("a/one"), 1);
    ASSERT_TRUE(first.sync());
    second.setValue(QStringLiteral("b/two"), 2);
    second.remove(QStringLiteral("c"));
    ASSERT_TRUE(second.sync());
    const IniFile ini(path);
    EXPECT_EQ(ini.readInt(QStringLiteral("a/one"), 0), 1);
    EXPECT_EQ(ini.readInt(QStringLiteral("b/two"), 0), 2);
}

TEST_F(IniFileTest, ShorterArrayRewriteIsBoundedBySize)
{
    const QString array = QStringLiteral("FVCList");
    IniFile(path).writeArray(array, {{{QStringLiteral("filename"), QStringLiteral("a")}},
                                     {{QStringLiteral("filename"), QStringLiteral("b")}},
                                     {{QStringLiteral("filename"), QStringLiteral("c")}}});
    IniFile(path).writeArray(QStringLiteral("fvclist"), {{{QStringLiteral("filename"), QStringLiteral("z")}}});
    const IniFile ini(path);
    EXPECT_EQ(ini.arraySize(array), 1);
    EXPECT_EQ(ini.arrayValue(array, 1, QStringLiteral("filename")).toString(), QStringLiteral("z"));
    // The surplus entries stay in the file, unread.
    EXPECT_EQ(ini.arrayValue(array, 3, QStringLiteral("filename")).toString(), QStringLiteral("c"));
    IniFile(path).remove(QStringLiteral("fvclist"));
    EXPECT_TRUE(IniFile(path).keys().isEmpty());
}

}  // namespace
