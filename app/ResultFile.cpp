/*
 * Turns a finished test into its XML result document and writes it out. The kind code picks both
 * the "testtype" text and the parameter table. ResultXmlBytes builds the whole document in memory:
 * a "baseinfo" element from the test header, then one "param" element per table row, holding the
 * value from that row's slot. WriteResultXml stamps the current time and passes the bytes to
 * WriteFileWhole only when they were built.
 */
#include "ResultFile.h"

#include "app/DataFileWriter.h"

#include <QBuffer>
#include <QDebug>
#include <QXmlStreamWriter>

namespace {

// The forced test carries the eight parameters of its table, then those the
// review needs besides (EVOL grades the start of the expiration).
const QVector<RESULT_PARAM> FvcParams = {
    {"FVC", "L", 0},       {"FEV1", "L", 1},      {"FEV1/FVC", "%", 2},  {"PEF", "L/s", 4},
    {"FEF25", "L/s", 8},   {"FEF50", "L/s", 9},   {"FEF75", "L/s", 10},  {"FEF2575", "L/s", 5},
    {"FEV0.5", "L", 18},   {"FEV3", "L", 21},     {"FEV6", "L", 3},      {"FET", "s", 7},
    {"EVOL", "mL", 11},
};

// In every table the third field is the PARAM_VALUES slot the value comes from, and row order is
// the order of the "param" elements in the file.
const QVector<RESULT_PARAM> VcParams = {
    {"VC", "L", 30},           {"IC", "L", 31},  {"ERV", "L", 32}, {"IRV", "L", 33},
    {"EVC", "L", 34},          {"IVC", "L", 35}, {"TV", "L", 36},  {"VE", "L/min", 37},
    {"RR(vc)", "times/min", 38}, {"tI", "s", 39}, {"tE", "s", 40}, {"tI/tE", "%", 44},
    {"TV/tI", "L/s", 41},      {"tI/ttot", "", 43},
};

const QVector<RESULT_PARAM> MvvParams = {{"MVV", "L/min", 45}, {"RR(mvv)", "times/min", 46}};

const QVector<RESULT_PARAM> MvParams = {{"MV", "L/min", 47}, {"RR(mv)", "times/min", 48}};

// The text as XML 1.0 can carry it: control characters, unpaired surrogates
// and U+FFFE/U+FFFF are left out (the stream writer would otherwise drop them
// or, for a lone surrogate, break the document).
QString XmlText(const QString& text)
{
    // Surrogates that are not paired high-then-low fall through to the range check, which excludes
    // 0xD800-0xDFFF. Example: "A", U+0001, "B" gives "AB"; tab, LF and CR stay.
    QString kept;
    kept.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            kept.append(c).append(text.at(++i));
            continue;
        }
        const ushort u = c.unicode();
        const bool allowed = u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u < 0xD800)
            || (u >= 0xE000 && u <= 0xFFFD);
        if (allowed)
            kept.append(c);
    }
    return kept;
}

void WriteBaseInfo(QXmlStreamWriter& xml, int kind, bool realTime, const TEST_INFO& test,
                   const QDateTime& writeTime)
{
    const bool forced = kind == DEVICE_KIND_FVC;
    // Only a downloaded forced test keeps its header's time text; real-time tests and all other
    // kinds get writeTime in TEST_TIME_FORMAT.
    const QString testTime = forced && !realTime ? test.patient.testTime
                                                 : writeTime.toString(QLatin1String(TEST_TIME_FORMAT));
    xml.writeStartElement(QStringLiteral("baseinfo"));
    xml.writeTextElement(QStringLiteral("testtime"), XmlText(testTime));
    xml.writeTextElement(QStringLiteral("testtype"), TestTypeName(kind));
    xml.writeTextElement(QStringLiteral("realtime"), realTime ? QStringLiteral("1") : QStringLiteral("0"));
    xml.writeTextElement(QStringLiteral("medication"), QString::number(test.patient.medication));
    xml.writeTextElement(QStringLiteral("height"), QString::number(uint(test.patient.height)));
    xml.writeTextElement(QStringLiteral("weight"), QString::number(uint(test.patient.weight)));
    if (forced) {
        xml.writeTextElement(QStringLiteral("product"), XmlText(test.product));
        // Six significant digits: 36.5 is written as "36.5", and the no-sensor value -1 as "-1".
        xml.writeTextElement(QStringLiteral("temperature"), QString::number(double(test.temperature), 'g', 6));
        xml.writeTextElement(QStringLiteral("overspeed"), test.overspeed ? QStringLiteral("1") : QStringLiteral("0"));
    }
    xml.writeEndElement();
}

void WriteParams(QXmlStreamWriter& xml, int kind, const PARAM_VALUES& params)
{
    for (const RESULT_PARAM& param : ResultParams(kind)) {
        xml.writeStartElement(QStringLiteral("param"));
        xml.writeAttribute(QStringLiteral("unit"), QString::fromUtf8(param.unit));
        xml.writeTextElement(QStringLiteral("name"), QString::fromUtf8(param.name));
        // Names and units come from the static tables; only the value text, which comes from the
        // test, passes through XmlText.
        xml.writeTextElement(QStringLiteral("value"), XmlText(params[param.slot]));
        xml.writeEndElement();
    }
}

} // namespace

QString TestTypeName(int kind)
{
    switch (kind) {
    case DEVICE_KIND_FVC:
        return QStringLiteral("fvc");
    case DEVICE_KIND_VC:
        return QStringLiteral("VC");
    case DEVICE_KIND_MVV:
        return QStringLiteral("MVV");
    case DEVICE_KIND_MV:
        return QStringLiteral("MV");
    default:
        return QString();
    }
}

QVector<RESULT_PARAM> ResultParams(int kind)
{
    switch (kind) {
    case DEVICE_KIND_FVC:
        return FvcParams;
    case DEVICE_KIND_VC:
        return VcParams;
    case DEVICE_KIND_MVV:
        return MvvParams;
    case DEVICE_KIND_MV:
        return MvParams;
    default:
        return {};
    }
}

QByteArray ResultXmlBytes(int kind, bool realTime, const TEST_INFO& test, const QDateTime& writeTime)
{
    QByteArray bytes;
    if (TestTypeName(kind).isEmpty())
        return bytes;
    // The buffer writes straight into bytes, so they hold the whole UTF-8 document once it ends.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter xml(&buffer);
    xml.setCodec("UTF-8");
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(4);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("diagnosis"));
    WriteBaseInfo(xml, kind, realTime, test, writeTime);
    WriteParams(xml, kind, test.params);
    xml.writeEndElement();
    xml.writeEndDocument();
    // A writer error drops the partial document; a built one holds at least the XML declaration,
    // so callers can read empty bytes as failure.
    if (xml.hasError())
        bytes.clear();
    return bytes;
}

bool WriteResultXml(const QString& path, int kind, bool realTime, const TEST_INFO& test)
{
    // Checked here as well so that an unknown kind logs its own message instead of the
    // build-failure one.
    if (TestTypeName(kind).isEmpty()) {
        qDebug() << "no result file for test kind" << kind << path;
        return false;
    }
    // The local time at writing becomes the test time of all but downloaded forced tests.
    const QByteArray bytes = ResultXmlBytes(kind, realTime, test, QDateTime::currentDateTime());
    if (bytes.isEmpty()) {
        qDebug() << "result document not made:" << path;
        return false;
    }
    return WriteFileWhole(path, bytes);
}
