/*
 * Tests the result-file reader at three levels: ParseResultXml on bytes in memory,
 * ReadResultXmlFile on one path, and ReadResultXmlFolder on a directory tree, plus SortByTestTime.
 * Doc, Param and Utf16 build documents so that each parameterised case states only the elements it
 * cares about. FieldCase pairs a document with a lambda that checks the parsed record, and
 * BadDocument holds bytes that must be rejected. Good cases pin which param slot a name fills and
 * how numbers are taken. Bad cases require an error text and an untouched record. Folder tests
 * write into a QTemporaryDir and check filtering, ordering and the list of unreadable files.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include "app/ResultFile.h"
#include "app/ResultFileReader.h"

namespace {

// Puts the baseinfo content and the params after it inside a diagnosis root with a UTF-8
// declaration. With the default empty params, the document has only baseinfo.
QByteArray Doc(const QByteArray& baseinfo, const QByteArray& params = QByteArray())
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<diagnosis>\n<baseinfo>" + baseinfo + "</baseinfo>\n"
        + params + "</diagnosis>\n";
}

// The unit is always "L", even for names such as MV whose written unit differs. Passing cases
// therefore show that the slot follows the name alone.
QByteArray Param(const QByteArray& name, const QByteArray& value)
{
    return "<param unit=\"L\"><name>" + name + "</name><value>" + value + "</value></param>\n";
}

// The document as UTF-16, little-endian with its byte-order mark.
QByteArray Utf16(const QByteArray& utf8)
{
    // Swaps UTF-8 for UTF-16 in the declaration so that the declared encoding matches the bytes
    // built below. replace works on the temporary copy, not on the caller's array.
    const QString text = QString::fromUtf8(QByteArray(utf8).replace("UTF-8", "UTF-16"));
    // Prepends the FF FE mark, then copies the QString's raw 16-bit units at two bytes each. For
    // example, 10 characters become 2 + 20 bytes.
    return QByteArray("\xff\xfe") + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// The parent folders are made first so that nested paths such as date/kind/phase/name.xml can be
// written. ASSERT_TRUE here only returns from this helper, so the calling test carries on.
void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// what names the case in test output, and check inspects the record once parsing has succeeded.
struct FieldCase
{
    const char* what;
    QByteArray document;
    std::function<void(const XML_INFO&)> check;
};

// gtest calls this to print a parameter. Without it, a failing case would be shown as the raw
// bytes of the struct instead of its name.
void PrintTo(const FieldCase& c, std::ostream* os)
{
    *os << c.what;
}

class ResultReaderFields : public ::testing::TestWithParam<FieldCase>
{
};

} // namespace

TEST_P(ResultReaderFields, ReadsKnownElementsLeniently)
{
    XML_INFO record;
    QString error;
    // The parser's error text is added to the failure message so that a rejected case explains
    // itself.
    ASSERT_TRUE(ParseResultXml(GetParam().document, record, &error)) << GetParam().what << error.toStdString();
    GetParam().check(record);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResultReaderFields,
    ::testing::Values(
        FieldCase{"mv", Doc("<testtype>MV</testtype>", Param("MV", "8.25") + Param("RR(mv)", "14.00")),
                  [](const XML_INFO& r) {
                      // MV fills slot 47 and RR(mv) fills slot 48, the same slots the writer's MV
                      // table reads them from.
                      EXPECT_EQ(r.params[47], QStringLiteral("8.25"));
                      EXPECT_EQ(r.params[48], QStringLiteral("14.00"));
                  }},
        FieldCase{"aliases", Doc("<testtype>VC</testtype>", Param("TVtI", "1.10") + Param("tIttot", "0.40")),
                  [](const XML_INFO& r) {
                      // The names TVtI and tIttot, without the slashes the writer uses, still fill
                      // slots 41 and 43.
                      EXPECT_EQ(r.params[41], QStringLiteral("1.10"));
                      EXPECT_EQ(r.params[43], QStringLiteral("0.40"));
                  }},
        FieldCase{"names are case-sensitive", Doc("<testtype>fvc</testtype>", Param("fvc", "4.00")),
                  [](const XML_INFO& r) {
                      // The lowercase "fvc" does not match FVC, so slot 0 keeps the "--" of a
                      // fresh record.
                      EXPECT_EQ(r.params[0], QStringLiteral("--"));
                  }},
        FieldCase{"values stay as written",
                  Doc("<testtype>fvc</testtype>", Param("FVC", "3.456") + Param("FEV1", "--") + Param("PEF", "")),
                  [](const XML_INFO& r) {
                      // Values are kept verbatim: "3.456" keeps three decimals, "--" stays as it
                      // is, and an empty value gives an empty QString rather than "--".
                      EXPECT_EQ(r.params[0], QStringLiteral("3.456"));
                      EXPECT_EQ(r.params[1], QStringLiteral("--"));
                      EXPECT_EQ(r.params[4], QString());
                  }},
        FieldCase{"a value that is not a finite number is missing",
                  Doc("<testtype>fvc</testtype>",
                      Param("FVC", "1e999") + Param("FEV1", "inf") + Param("FEV1/FVC", "nan") + Param("FEV6", "-1e999")
                          + Param("PEF", "1e39") + Param("FEF2575", "abc") + Param("ELA", "45")
                          + Param("FET", "-0.50")),
                  [](const XML_INFO& r) {
                      // 1e999 and -1e999 overflow, inf and nan are not finite, 1e39 is beyond
                      // float range, and abc is no number. Slots 0 to 5 therefore all stay "--".
                      for (int slot : {0, 1, 2, 3, 4, 5})
                          EXPECT_EQ(r.params[slot], QStringLiteral("--")) << "slot " << slot;
                      // In-range numbers are stored as written, not reformatted: "45" does not
                      // become "45.00", and "-0.50" keeps its sign and zero.
                      EXPECT_EQ(r.params[6], QStringLiteral("45"));
                      EXPECT_EQ(r.params[7], QStringLiteral("-0.50"));
                  }},
        FieldCase{"numbers", Doc("<testtype>fvc</testtype><height>170</height><weight>abc</weight>"
                                 "<temperature>36.5</temperature><medication>32</medication>"
                                 "<overspeed>1</overspeed>"),
                  [](const XML_INFO& r) {
                      // 170 is taken as an int. The weight "abc" is no number and leaves 0. A
                      // medication of 32 is non-zero, so it reads as true.
                      EXPECT_EQ(r.height, 170);
                      EXPECT_EQ(r.weight, 0);
                      EXPECT_FLOAT_EQ(r.temperature, 36.5f);
                      EXPECT_TRUE(r.medication);
                      EXPECT_TRUE(r.overspeed);
                  }},
        FieldCase{"infinite temperature", Doc("<testtype>fvc</testtype><temperature>inf</temperature>"),
                  [](const XML_INFO& r) { EXPECT_EQ(r.temperature, 0.0f); }},
        FieldCase{"not-a-number temperature", Doc("<testtype>fvc</testtype><temperature>nan</temperature>"),
                  [](const XML_INFO& r) { EXPECT_EQ(r.temperature, 0.0f); }},
        FieldCase{"temperature beyond float", Doc("<testtype>fvc</testtype><temperature>-1e39</temperature>"),
                  [](const XML_INFO& r) { EXPECT_EQ(r.temperature, 0.0f); }},
        FieldCase{"NUL padding after the document", Doc("<testtype>VC</testtype>") + QByteArray(4096, '\0'),
                  [](const XML_INFO& r) { EXPECT_EQ(r.testType, QStringLiteral("VC")); }},
        FieldCase{"UTF-16 document with NUL padding", Utf16(Doc("<testtype>MV</testtype>")) + QByteArray(7, '\0'),
                  [](const XML_INFO& r) { EXPECT_EQ(r.testType, QStringLiteral("MV")); }},
        FieldCase{"UTF-16 document ending at its root", Utf16("<diagnosis><baseinfo><testtype>MV</testtype></baseinfo></diagnosis>"),
                  [](const XML_INFO& r) { EXPECT_EQ(r.testType, QStringLiteral("MV")); }},
        FieldCase{"out of range height", Doc("<testtype>fvc</testtype><height>70000</height><medication>0</medication>"),
                  [](const XML_INFO& r) {
                      // 70000 is rejected as a height and leaves 0, while a medication of "0"
                      // reads as false.
                      EXPECT_EQ(r.height, 0);
                      EXPECT_FALSE(r.medication);
                  }},
        FieldCase{"any order, unknown elements skipped",
                  "<diagnosis><extra><testtype>MV</testtype></extra>"
                  "<param><value>1.00</value><name>MV</name><note><b>x</b></note><value>2.00</value></param>"
                  "<baseinfo><realtime>1</realtime><product>p</product><testtime>2024-01-01 10:00:00</testtime>"
                  "<testtype>MVV</testtype></baseinfo></diagnosis>",
                  [](const XML_INFO& r) {
                      // The testtype inside the unknown extra element is skipped. The one in
                      // baseinfo wins, even though baseinfo comes after the param.
                      EXPECT_EQ(r.testType, QStringLiteral("MVV"));
                      EXPECT_EQ(r.testTime, QStringLiteral("2024-01-01 10:00:00"));
                      // Of the two values, the one after the name lands in slot 47. The note
                      // element with its own child is skipped without ending the param.
                      EXPECT_EQ(r.params[47], QStringLiteral("2.00"));
                  }}));

namespace {

struct BadDocument
{
    const char* what;
    QByteArray bytes;
};

void PrintTo(const BadDocument& c, std::ostream* os)
{
    *os << c.what;
}

class ResultReaderBad : public ::testing::TestWithParam<BadDocument>
{
};

// A valid document from which the bad cases below are made by cutting bytes off or adding them.
const QByteArray GoodDocument = Doc("<testtype>fvc</testtype><testtime>2024-01-01 10:00:00</testtime>",
                                    Param("FVC", "4.00"));

} // namespace

// On failure the reader must leave the passed record alone. The "kept" test type and the default
// "--" in slot 0 must both survive, and the error must be set.
TEST_P(ResultReaderBad, FailsWithoutTouchingTheRecord)
{
    XML_INFO record;
    record.testType = QStringLiteral("kept");
    QString error;
    EXPECT_FALSE(ParseResultXml(GetParam().bytes, record, &error)) << GetParam().what;
    EXPECT_FALSE(error.isEmpty()) << GetParam().what;
    EXPECT_EQ(record.testType, QStringLiteral("kept")) << GetParam().what;
    EXPECT_EQ(record.params[0], QStringLiteral("--")) << GetParam().what;
}

// Padding is accepted only after a complete root, so a cut document padded with NULs still fails.
// A NUL at byte 60 breaks the document. A well-formed file with no testtype fails. A different
// root fails. A child element inside a value is rejected, although unknown elements elsewhere are
// skipped.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResultReaderBad,
    ::testing::Values(BadDocument{"empty", QByteArray()},
                      BadDocument{"truncated", GoodDocument.left(GoodDocument.size() - 20)},
                      BadDocument{"cut after the values", GoodDocument.left(GoodDocument.indexOf("</diagnosis>"))},
                      BadDocument{"garbage", QByteArray::fromHex("00ff13c3a9fe") + "<<<"},
                      BadDocument{"other root", "<result><baseinfo><testtype>fvc</testtype></baseinfo></result>"},
                      BadDocument{"element inside a value",
                                  Doc("<testtype>fvc</testtype>", Param("FVC", "<b>4</b>"))},
                      BadDocument{"content after the root", GoodDocument + "<diagnosis/>"},
                      BadDocument{"cut short, then NUL padding",
                                  GoodDocument.left(GoodDocument.indexOf("</diagnosis>")) + QByteArray(512, '\0')},
                      BadDocument{"NUL inside the document", GoodDocument.left(60) + '\0' + GoodDocument.mid(60)},
                      BadDocument{"no test type", Doc("<testtime>2024-01-01 10:00:00</testtime>")},
                      BadDocument{"only a root", "<diagnosis/>"}));

// Each test gets its own temporary folder, which QTemporaryDir removes when the fixture is
// destroyed.
class ResultFolder : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString Path(const QString& name) const { return dir.filePath(name); }

    // Writes a minimal document whose testtype is the text TestTypeName gives for kind, plus the
    // given test time.
    void WriteTest(const QString& name, int kind, const char* time)
    {
        WriteBytes(Path(name), Doc("<testtype>" + TestTypeName(kind).toUtf8() + "</testtype><testtime>" + time
                                   + "</testtime>"));
    }
};

TEST_F(ResultFolder, ReadsFiltersAndSortsByTestTime)
{
    // The files sit in nested date/kind/phase folders, so the folder read has to find files below
    // the top level. The Chinese file name checks non-ASCII paths.
    WriteTest(QStringLiteral("2024-01-02/fvc/pre/b.xml"), DEVICE_KIND_FVC, "2024-01-02 09:00:00");
    WriteTest(QStringLiteral("2024-01-01/fvc/after/z.xml"), DEVICE_KIND_FVC, "2024-01-01 09:30:00");
    WriteTest(QStringLiteral("2024-01-01/vc/pre/测试.xml"), DEVICE_KIND_VC, "2024-01-01 08:00:00");
    // bad.xml (truncated) and empty.xml are .xml files that fail to parse and must be reported.
    // a.dt and notes.txt are not .xml, so they are neither read nor reported, even though
    // notes.txt holds a valid document.
    WriteBytes(Path(QStringLiteral("2024-01-01/fvc/pre/bad.xml")), "<diagnosis><baseinfo><testtype>fv");
    WriteBytes(Path(QStringLiteral("2024-01-01/fvc/pre/empty.xml")), QByteArray());
    WriteBytes(Path(QStringLiteral("2024-01-01/fvc/pre/a.dt")), "2.0.0");
    WriteBytes(Path(QStringLiteral("notes.txt")), GoodDocument);

    // The vector starts with 3 default records. Getting exactly 3 results back shows the call
    // replaces its contents instead of appending to them.
    QVector<XML_INFO> all(3);
    QStringList unreadable;
    ReadResultXmlFolder(dir.path(), all, QString(), &unreadable);
    ASSERT_EQ(all.size(), 3);
    // The results are ordered by test time: VC at 08:00, then fvc at 09:30, then the next day's
    // fvc.
    EXPECT_EQ(all.at(0).testType, QStringLiteral("VC"));
    EXPECT_TRUE(all.at(0).filePath.endsWith(QStringLiteral("测试.xml")));
    EXPECT_EQ(all.at(1).testTime, QStringLiteral("2024-01-01 09:30:00"));
    EXPECT_EQ(all.at(2).testTime, QStringLiteral("2024-01-02 09:00:00"));
    // The order in which unreadable files are collected is not fixed, so the list is sorted before
    // comparing.
    unreadable.sort();
    EXPECT_EQ(unreadable.size(), 2);
    EXPECT_TRUE(unreadable.value(0).endsWith(QStringLiteral("bad.xml")));
    EXPECT_TRUE(unreadable.value(1).endsWith(QStringLiteral("empty.xml")));

    QVector<XML_INFO> fvc;
    // The "fvc" filter keeps the two fvc files. No unreadable list is passed here, so a null
    // pointer must be accepted.
    ReadResultXmlFolder(dir.path(), fvc, QStringLiteral("fvc"));
    ASSERT_EQ(fvc.size(), 2);
    EXPECT_LT(fvc.at(0).testTime, fvc.at(1).testTime);

    QVector<XML_INFO> upper(2);
    // Filtering is case-sensitive. "FVC" matches nothing, and the two entries the vector started
    // with are cleared.
    ReadResultXmlFolder(dir.path(), upper, QStringLiteral("FVC"));
    EXPECT_TRUE(upper.isEmpty());
}

TEST_F(ResultFolder, FileWithNulPaddingStaysInTheList)
{
    // A complete file followed by NUL bytes, as a crash can leave it.
    WriteBytes(Path(QStringLiteral("padded.xml")), GoodDocument + QByteArray(4096, '\0'));
    QVector<XML_INFO> list;
    QStringList unreadable;
    // The padded file parses, keeps its FVC value and is not listed as unreadable.
    ReadResultXmlFolder(dir.path(), list, QStringLiteral("fvc"), &unreadable);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.at(0).params[0], QStringLiteral("4.00"));
    EXPECT_TRUE(unreadable.isEmpty());
}

TEST_F(ResultFolder, EmptyOrMissingFolderGivesNothing)
{
    // The output starts non-empty so that both an empty folder and a missing one are shown to
    // clear it.
    QVector<XML_INFO> out(1);
    ReadResultXmlFolder(dir.path(), out, QString());
    EXPECT_TRUE(out.isEmpty());
    out.resize(1);
    ReadResultXmlFolder(Path(QStringLiteral("missing")), out, QString());
    EXPECT_TRUE(out.isEmpty());
}

TEST_F(ResultFolder, NothingCarriesOverFromOneFileToTheNext)
{
    // Written with realtime false, so the fvc file carries temperature, overspeed and slots 0 to
    // 29, all of which the next read must wipe.
    TEST_INFO fvc;
    fvc.patient.testTime = QStringLiteral("2024-01-01 09:00:00");
    fvc.temperature = 30;
    fvc.overspeed = true;
    for (int slot = 0; slot < 30; ++slot)
        fvc.params[slot] = QStringLiteral("1.00");
    ASSERT_TRUE(WriteResultXml(Path(QStringLiteral("fvc.xml")), DEVICE_KIND_FVC, false, fvc));
    ASSERT_TRUE(WriteResultXml(Path(QStringLiteral("vc.xml")), DEVICE_KIND_VC, false, TEST_INFO()));
    // A value before any name in the next file must not land under the last name read.
    WriteBytes(Path(QStringLiteral("orphan.xml")),
               "<diagnosis><baseinfo><testtype>MV</testtype></baseinfo><param><value>9.99</value></param></diagnosis>");

    XML_INFO record;
    ASSERT_TRUE(ReadResultXmlFile(Path(QStringLiteral("fvc.xml")), record));
    ASSERT_TRUE(record.overspeed);
    // The same record is reused. The VC file does not set these fvc values, so they must come back
    // at fresh defaults rather than stay from fvc.xml.
    ASSERT_TRUE(ReadResultXmlFile(Path(QStringLiteral("vc.xml")), record));
    EXPECT_FLOAT_EQ(record.temperature, 0);
    EXPECT_FALSE(record.overspeed);
    const PARAM_VALUES fresh;
    for (int slot = 0; slot < 30; ++slot)
        EXPECT_EQ(record.params[slot], fresh[slot]) << slot;

    ASSERT_TRUE(ReadResultXmlFile(Path(QStringLiteral("fvc.xml")), record));
    // A value with no name before it must land nowhere, and every slot filled by the earlier fvc
    // read must be reset.
    ASSERT_TRUE(ReadResultXmlFile(Path(QStringLiteral("orphan.xml")), record));
    for (int slot = 0; slot < PARAM_COUNT; ++slot)
        EXPECT_EQ(record.params[slot], fresh[slot]) << slot;
}

TEST_F(ResultFolder, UnreadableFileGivesFailureAndDefaultRecord)
{
    // none.xml does not exist and folder.xml is a directory. Neither can be read as a file.
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("folder.xml"))));
    for (const QString& name : {QStringLiteral("none.xml"), QStringLiteral("folder.xml")}) {
        XML_INFO record;
        record.testType = QStringLiteral("fvc");
        QString error;
        EXPECT_FALSE(ReadResultXmlFile(Path(name), record, &error)) << name.toStdString();
        EXPECT_FALSE(error.isEmpty()) << name.toStdString();
        // Even on failure, the record is reset: filePath is set to the path and the earlier test
        // type is cleared.
        EXPECT_EQ(record.filePath, Path(name));
        EXPECT_TRUE(record.testType.isEmpty()) << name.toStdString();
    }
}

// A file larger than one read is read to its end, where its test type stands.
TEST_F(ResultFolder, LargeFileIsReadWhole)
{
    // A 40000-byte notes element comes first, so the testtype appears only after the first 40000
    // bytes.
    WriteBytes(Path(QStringLiteral("large.xml")),
               "<diagnosis><notes>" + QByteArray(40000, 'n') + "</notes><baseinfo><testtype>VC</testtype>"
               "</baseinfo></diagnosis>");
    XML_INFO record;
    QString error;
    ASSERT_TRUE(ReadResultXmlFile(Path(QStringLiteral("large.xml")), record, &error)) << error.toStdString();
    EXPECT_EQ(record.testType, QStringLiteral("VC"));
}

TEST(ResultSort, ByTestTimeThenPath)
{
    auto make = [](const char* time, const char* path) {
        XML_INFO r;
        r.testTime = QString::fromLatin1(time);
        r.filePath = QString::fromLatin1(path);
        return r;
    };
    // An empty test time sorts first. The two records with equal times are ordered by path, b
    // before c.
    QVector<XML_INFO> list = {make("2024-01-02 00:00:00", "a"), make("2024-01-01 23:59:59", "c"),
                              make("", "x"), make("2024-01-01 23:59:59", "b")};
    SortByTestTime(list);
    QStringList order;
    for (const XML_INFO& r : list)
        order << r.filePath;
    EXPECT_EQ(order, (QStringList{"x", "b", "c", "a"}));
}
