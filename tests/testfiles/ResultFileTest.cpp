/*
 * Tests the result-file writer. ResultXmlBytes builds the document for a kind, a realTime flag, a
 * TEST_INFO and a write time, and WriteResultXml puts it on disk. Exact-text and substring checks
 * pin the layout, escaping and number format. Round trips through ParseResultXml and
 * ReadResultXmlFile confirm the reader takes back what was written. DownloadedFvc supplies a
 * filled FVC record, and WriteTime is a fixed clock, so any time taken from it is predictable.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/ResultFile.h"
#include "app/ResultFileReader.h"

namespace {

// Any case that does not use the record's own test time shows this value as "2024-03-09 07:05:04".
const QDateTime WriteTime(QDate(2024, 3, 9), QTime(7, 5, 4));

// The slots are set out of order on purpose. Slots left unset, such as FEV6 and FEV3, are written
// from their defaults: "--" for FEV6 and an empty value for FEV3.
TEST_INFO DownloadedFvc()
{
    TEST_INFO test;
    test.testKind = DEVICE_KIND_FVC;
    test.patient.testTime = QStringLiteral("2023-12-31 23:59:58");
    test.patient.medication = 1;
    test.patient.height = 172;
    test.patient.weight = 68;
    test.params[0] = QStringLiteral("4.12");
    test.params[1] = QStringLiteral("3.45");
    test.params[2] = QStringLiteral("83.74");
    test.params[4] = QStringLiteral("8.90");
    test.params[8] = QStringLiteral("7.10");
    test.params[9] = QStringLiteral("4.80");
    test.params[10] = QStringLiteral("0.00");
    test.params[5] = QStringLiteral("3.90");
    test.params[18] = QStringLiteral("2.50");
    test.params[7] = QStringLiteral("6.54");
    test.params[11] = QStringLiteral("120.00");
    return test;
}

QString Text(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes);
}

// Reproduces the writer's four-space indentation of one param block. An empty unit gives unit="".
QString ParamXml(const char* unit, const char* name, const char* value)
{
    return QStringLiteral("    <param unit=\"%1\">\n        <name>%2</name>\n        <value>%3</value>\n    </param>\n")
        .arg(QString::fromUtf8(unit), QString::fromUtf8(name), QString::fromUtf8(value));
}

} // namespace

// realtime false on FVC keeps the record's own test time. An unset temperature prints 0. The
// params follow the FVC table's order, not the slot order: PEF (slot 4) comes before FEF25 (slot
// 8), which comes before FEF2575 (slot 5).
TEST(ResultFileWriter, ForcedTestDocumentIsExact)
{
    const QString expected = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                            "<diagnosis>\n"
                                            "    <baseinfo>\n"
                                            "        <testtime>2023-12-31 23:59:58</testtime>\n"
                                            "        <testtype>fvc</testtype>\n"
                                            "        <realtime>0</realtime>\n"
                                            "        <medication>1</medication>\n"
                                            "        <height>172</height>\n"
                                            "        <weight>68</weight>\n"
                                            "        <product></product>\n"
                                            "        <temperature>0</temperature>\n"
                                            "        <overspeed>0</overspeed>\n"
                                            "    </baseinfo>\n")
        + ParamXml("L", "FVC", "4.12") + ParamXml("L", "FEV1", "3.45") + ParamXml("%", "FEV1/FVC", "83.74")
        + ParamXml("L/s", "PEF", "8.90") + ParamXml("L/s", "FEF25", "7.10") + ParamXml("L/s", "FEF50", "4.80")
        + ParamXml("L/s", "FEF75", "0.00") + ParamXml("L/s", "FEF2575", "3.90")
        + ParamXml("L", "FEV0.5", "2.50") + ParamXml("L", "FEV3", "") + ParamXml("L", "FEV6", "--")
        + ParamXml("s", "FET", "6.54") + ParamXml("mL", "EVOL", "120.00") + QStringLiteral("</diagnosis>\n");
    // Comparing std::string values makes a mismatch print both documents in full.
    EXPECT_EQ(Text(ResultXmlBytes(DEVICE_KIND_FVC, false, DownloadedFvc(), WriteTime)).toStdString(),
              expected.toStdString());
}

TEST(ResultFileWriter, TestTimeDependsOnKindAndOrigin)
{
    struct Case
    {
        int kind;
        bool realTime;
        const char* time;
    };
    // Only FVC with realTime false keeps the record's time. FVC realtime, VC, MVV and MV here all
    // get WriteTime as yyyy-MM-dd HH:mm:ss.
    const Case cases[] = {
        {DEVICE_KIND_FVC, false, "2023-12-31 23:59:58"}, {DEVICE_KIND_FVC, true, "2024-03-09 07:05:04"},
        {DEVICE_KIND_VC, false, "2024-03-09 07:05:04"},  {DEVICE_KIND_MVV, false, "2024-03-09 07:05:04"},
        {DEVICE_KIND_MV, true, "2024-03-09 07:05:04"},
    };
    for (const Case& c : cases) {
        XML_INFO read;
        ASSERT_TRUE(ParseResultXml(ResultXmlBytes(c.kind, c.realTime, DownloadedFvc(), WriteTime), read));
        EXPECT_EQ(read.testTime, QString::fromLatin1(c.time)) << c.kind << c.realTime;
        EXPECT_EQ(read.testType, TestTypeName(c.kind));
    }
}

TEST(ResultFileWriter, HeaderValuesAreFormatted)
{
    struct Case
    {
        float temperature;
        bool overspeed;
        QString product;
        const char* expected;
    };
    // 25 prints with no decimals. & and < in the product are escaped while Ü stays as UTF-8.
    // 21.123456 is cut to six significant digits, giving 21.1235.
    const Case cases[] = {
        {25, false, QString(), "<product></product>\n        <temperature>25</temperature>\n        <overspeed>0</overspeed>"},
        {36.5f, true, QStringLiteral("SP-80 Ü&<"),
         "<product>SP-80 Ü&amp;&lt;</product>\n        <temperature>36.5</temperature>\n        <overspeed>1</overspeed>"},
        {-1, false, QStringLiteral("x"), "<temperature>-1</temperature>"},
        {21.123456f, false, QStringLiteral("x"), "<temperature>21.1235</temperature>"},
    };
    for (const Case& c : cases) {
        TEST_INFO test = DownloadedFvc();
        test.temperature = c.temperature;
        test.overspeed = c.overspeed;
        test.product = c.product;
        const QString text = Text(ResultXmlBytes(DEVICE_KIND_FVC, true, test, WriteTime));
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.expected))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("<realtime>1</realtime>")));
    }
}

TEST(ResultFileWriter, OtherKindsWriteTheirParameterTables)
{
    TEST_INFO test;
    // medication is written as the number it holds, so 32 appears as 32 rather than as 1.
    test.patient.medication = 32;
    // Each slot from 30 up gets "N.00", so every written value gives away its slot. For example,
    // tI/tE showing 44.00 means it reads slot 44.
    for (int slot = 30; slot < PARAM_COUNT; ++slot)
        test.params[slot] = QStringLiteral("%1.00").arg(slot);
    test.params[47] = QStringLiteral("8.25");
    test.params[48] = QStringLiteral("14.00");

    const QString vc = Text(ResultXmlBytes(DEVICE_KIND_VC, true, test, WriteTime));
    // VC writes 14 params, ending with tI/tE, TV/tI and tI/ttot, the last with an empty unit.
    EXPECT_EQ(vc.count(QStringLiteral("<param ")), 14);
    EXPECT_TRUE(vc.endsWith(ParamXml("%", "tI/tE", "44.00") + ParamXml("L/s", "TV/tI", "41.00")
                            + ParamXml("", "tI/ttot", "43.00") + QStringLiteral("</diagnosis>\n")))
        << vc.toStdString();
    EXPECT_TRUE(vc.contains(ParamXml("times/min", "RR(vc)", "38.00")));
    // The VC header has no product, and it ends right after weight. The default TEST_INFO supplies
    // height 160 and weight 60.
    EXPECT_FALSE(vc.contains(QStringLiteral("<product>")));
    EXPECT_TRUE(vc.contains(QStringLiteral("<medication>32</medication>\n        <height>160</height>\n"
                                           "        <weight>60</weight>\n    </baseinfo>")));

    const QString mvv = Text(ResultXmlBytes(DEVICE_KIND_MVV, true, test, WriteTime));
    // MVV ends with slots 45 and 46. MV ends with the values set into slots 47 and 48 above.
    EXPECT_TRUE(mvv.endsWith(ParamXml("L/min", "MVV", "45.00") + ParamXml("times/min", "RR(mvv)", "46.00")
                             + QStringLiteral("</diagnosis>\n")));
    const QString mv = Text(ResultXmlBytes(DEVICE_KIND_MV, true, test, WriteTime));
    EXPECT_TRUE(mv.endsWith(ParamXml("L/min", "MV", "8.25") + ParamXml("times/min", "RR(mv)", "14.00")
                            + QStringLiteral("</diagnosis>\n")));
}

class ResultFileOnDisk : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString Path(const QString& name) const { return dir.filePath(name); }
};

TEST_F(ResultFileOnDisk, EveryKindRoundTrips)
{
    for (int kind = DEVICE_KIND_FVC; kind <= DEVICE_KIND_MV; ++kind) {
        SCOPED_TRACE(kind);
        TEST_INFO test = DownloadedFvc();
        test.testKind = kind;
        test.patient.medication = 16;
        test.temperature = 36.5f;
        test.overspeed = true;
        test.product = QStringLiteral("Gerät 测试");
        // Every slot in the kind's table gets "slot.25", and the last one is set to "--" to show
        // that the marker survives a round trip.
        for (const RESULT_PARAM& p : ResultParams(kind))
            test.params[p.slot] = QStringLiteral("%1.25").arg(p.slot);
        test.params[ResultParams(kind).last().slot] = QStringLiteral("--");

        const QString path = Path(QStringLiteral("测试 %1.xml").arg(kind));
        // FVC is written with realTime false, and the other kinds with true.
        ASSERT_TRUE(WriteResultXml(path, kind, kind == DEVICE_KIND_FVC ? false : true, test));
        XML_INFO read;
        QString error;
        ASSERT_TRUE(ReadResultXmlFile(path, read, &error)) << error.toStdString();

        EXPECT_EQ(read.filePath, path);
        EXPECT_EQ(read.testType, TestTypeName(kind));
        EXPECT_TRUE(read.medication);
        EXPECT_EQ(read.height, 172);
        EXPECT_EQ(read.weight, 68);
        // Only the forced FVC file keeps its temperature and overspeed. The other kinds read back
        // 0 and false because their headers do not hold those values. Only the forced file's time
        // comes from the record, so it is the only one checked.
        const bool forced = kind == DEVICE_KIND_FVC;
        EXPECT_FLOAT_EQ(read.temperature, forced ? 36.5f : 0.0f);
        EXPECT_EQ(read.overspeed, forced);
        if (forced) {
            EXPECT_EQ(read.testTime, QStringLiteral("2023-12-31 23:59:58"));
        }

        const PARAM_VALUES fresh;
        // A slot outside the kind's table must come back at the fresh default, not at the value
        // set in test.
        for (int slot = 0; slot < PARAM_COUNT; ++slot) {
            bool written = false;
            for (const RESULT_PARAM& p : ResultParams(kind))
                written = written || p.slot == slot;
            EXPECT_EQ(read.params[slot], written ? test.params[slot] : fresh[slot]) << slot;
        }
    }
}

TEST_F(ResultFileOnDisk, KindOutsideOneToFourWritesNothing)
{
    const QString kept = Path(QStringLiteral("kept.xml"));
    ASSERT_TRUE(WriteResultXml(kept, DEVICE_KIND_MV, true, TEST_INFO()));
    // Captures the existing file's bytes once, to show that the rejected writes leave it
    // unchanged.
    const QByteArray before = [&] {
        QFile f(kept);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // Kinds 0, 5 and -2 must not overwrite an existing file, create a new one, or produce any
    // bytes.
    for (int kind : {0, 5, -2}) {
        EXPECT_FALSE(WriteResultXml(kept, kind, true, TEST_INFO())) << kind;
        EXPECT_FALSE(WriteResultXml(Path(QStringLiteral("new.xml")), kind, true, TEST_INFO())) << kind;
    }
    QFile f(kept);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("new.xml"))));
    EXPECT_TRUE(ResultXmlBytes(0, true, TEST_INFO(), WriteTime).isEmpty());
}

TEST_F(ResultFileOnDisk, TextsXmlCannotCarryAreLeftOut)
{
    // A device name with control characters or a broken surrogate must not
    // cost the test its readable result file.
    TEST_INFO test = DownloadedFvc();
    // The product holds NUL, 0x01, a lone high surrogate, a tab, a four-byte UTF-8 character, a
    // lone low surrogate and U+FFFF. Only "SP-80", the tab and the four-byte character may remain.
    test.product = QStringLiteral("SP") + QChar(0) + QChar(0x01) + QChar(0xD800) + QStringLiteral("-80\t")
        + QString::fromUtf8("\xF0\x9F\x98\x80") + QChar(0xDC00) + QChar(0xFFFF);
    // U+FFFE is dropped from the value, leaving "4.12". The 0x1F in the test time is dropped in
    // the same way.
    test.params[0] = QStringLiteral("4.") + QChar(0xFFFE) + QStringLiteral("12");
    test.patient.testTime = QStringLiteral("2023-12-31") + QChar(0x1F) + QStringLiteral(" 23:59:58");

    const QString path = Path(QStringLiteral("odd.xml"));
    ASSERT_TRUE(WriteResultXml(path, DEVICE_KIND_FVC, false, test));
    XML_INFO read;
    QString error;
    ASSERT_TRUE(ReadResultXmlFile(path, read, &error)) << error.toStdString();
    EXPECT_EQ(read.params[0], QStringLiteral("4.12"));
    EXPECT_EQ(read.testTime, QStringLiteral("2023-12-31 23:59:58"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Checks the raw file bytes, not just the parsed record, so that the kept characters are shown
    // to be written as UTF-8.
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(QString::fromUtf8("<product>SP-80\t\xF0\x9F\x98\x80</product>")));
}

TEST_F(ResultFileOnDisk, UnwritablePathFails)
{
    // A missing parent folder is not created. A path that is already a directory also fails.
    EXPECT_FALSE(WriteResultXml(Path(QStringLiteral("no/such/folder/a.xml")), DEVICE_KIND_FVC, true, TEST_INFO()));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("a.xml")));
    EXPECT_FALSE(WriteResultXml(Path(QStringLiteral("a.xml")), DEVICE_KIND_FVC, true, TEST_INFO()));
}
