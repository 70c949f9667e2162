/*
 * Parses result XML documents back into XML_INFO records, from bytes, one file, a list of paths or
 * a folder tree. The bytes lose their trailing NUL padding. ParseDocument then walks the
 * "diagnosis" root, and ReadFields fills a working copy that replaces the caller's record only on
 * success. ResultXmlReader keeps one QXmlStreamReader, cleared per document: one per thread for
 * single files, one per call for lists. Lists end sorted by test time, then by path.
 */
#include "ResultFileReader.h"

#include <QDebug>
#include <QXmlStreamReader>

#include <algorithm>
#include <utility>

#include "AppPaths.h"
#include "DataFileReader.h"

namespace {

// Trailing NUL bytes are padding a file system can leave after a crash, not
// part of the document. A UTF-16 little-endian document keeps the NUL byte
// of its last character.
QByteArray WithoutNulPadding(const QByteArray& bytes)
{
    int size = bytes.size();
    // Example: a UTF-16LE document ending in '>' ends in bytes 3E 00. Stripping also takes that
    // 00, leaving an odd size, so one byte is put back.
    while (size > 0 && bytes.at(size - 1) == '\0')
        --size;
    if (size % 2 != 0 && bytes.startsWith("\xff\xfe"))
        ++size;
    return bytes.left(size);
}

// Reads the fields of one "baseinfo" or "param" element; name carries the
// parameter name from one "param" to its "value".
void ReadFields(QXmlStreamReader& xml, XML_INFO& record, QString& name)
{
    while (xml.readNextStartElement()) {
        const QStringRef element = xml.name();
        if (element == QLatin1String("testtype")) {
            record.testType = xml.readElementText();
        } else if (element == QLatin1String("testtime")) {
            record.testTime = xml.readElementText();
        } else if (element == QLatin1String("name")) {
            // name outlives its "param", so a "value" takes the name last read, in this element or
            // an earlier one.
            name = xml.readElementText();
        } else if (element == QLatin1String("value")) {
            const QString text = xml.readElementText();
            const int slot = ParamSlotByName(name);
            if (slot >= 0)
                record.params[slot] = text.isEmpty() || ParamNumber(text) ? text : QString(NO_PARAM_VALUE);
        } else if (element == QLatin1String("height")) {
            record.height = xml.readElementText().toShort();
        } else if (element == QLatin1String("weight")) {
            record.weight = xml.readElementText().toShort();
        } else if (element == QLatin1String("temperature")) {
            record.temperature = ParamNumber(xml.readElementText()).value_or(0.0f);
        } else if (element == QLatin1String("medication")) {
            // The writer stores the medication code, so "16" or "32" reads as true and "0" as
            // false.
            record.medication = xml.readElementText().toInt() != 0;
        } else if (element == QLatin1String("overspeed")) {
            record.overspeed = xml.readElementText().toInt() != 0;
        } else {
            xml.skipCurrentElement();
        }
    }
}

bool ParseDocument(QXmlStreamReader& xml, XML_INFO& record, QString* error)
{
    // The document must name its test type itself.
    XML_INFO read = record;
    // With the copy's type cleared, a type left in record from earlier cannot pass the check
    // below, and a failed parse leaves record untouched.
    read.testType.clear();
    if (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("diagnosis")) {
            xml.raiseError(QStringLiteral("the root element is not diagnosis"));
        } else {
            QString name;
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("baseinfo") || xml.name() == QLatin1String("param"))
                    ReadFields(xml, read, name);
                else
                    xml.skipCurrentElement();
            }
            // Reading to the end makes the stream reader check everything after the root, so
            // malformed trailing content still fails.
            while (!xml.atEnd())
                xml.readNext();
        }
    }
    if (!xml.hasError() && read.testType.isEmpty())
        xml.raiseError(QStringLiteral("no test type"));
    if (xml.hasError()) {
        if (error)
            *error = QStringLiteral("%1 (line %2)").arg(xml.errorString()).arg(xml.lineNumber());
        return false;
    }
    record = std::move(read);
    return true;
}

// One stream reader for any number of documents, set up once.
class ResultXmlReader
{
public:
    bool Parse(const QByteArray& bytes, XML_INFO& record, QString* error)
    {
        xml_.clear();
        xml_.addData(WithoutNulPadding(bytes));
        return ParseDocument(xml_, record, error);
    }

    bool ReadFile(const QString& path, XML_INFO& out, QString* error, FileVersion* version = nullptr)
    {
        // out is reset first, so on failure it holds the defaults plus filePath; version is handed
        // back even for a file that failed.
        out = XML_INFO();
        out.filePath = path;
        DataFileRead file = ReadDataFile(path, DataFileKind::ResultFile);
        if (version)
            *version = file.version;
        if (!file.ok()) {
            const QString reason = file.error.isEmpty() ? QStringLiteral("no such file") : file.error;
            qDebug().noquote() << QStringLiteral("\"%1\"打开xml文件失败").arg(path) << reason;
            if (error)
                *error = reason;
            return false;
        }
        QString reason;
        if (!Parse(file.bytes, out, &reason)) {
            qDebug().noquote() << QStringLiteral("\"%1\"").arg(path) << "result file not read:" << reason;
            if (error)
                *error = reason;
            return false;
        }
        return true;
    }

private:
    QXmlStreamReader xml_;
};

} // namespace

bool ParseResultXml(const QByteArray& bytes, XML_INFO& record, QString* error)
{
    return ResultXmlReader().Parse(bytes, record, error);
}

bool ReadResultXmlFile(const QString& path, XML_INFO& out, QString* error, FileVersion* version)
{
    // Each thread keeps its reader, as files are read on the pool.
    thread_local ResultXmlReader reader;
    return reader.ReadFile(path, out, error, version);
}

HandedReads<XML_INFO>& HandedResults()
{
    static HandedReads<XML_INFO> handed;
    return handed;
}

void ReadResultXmlFolder(const QString& folder, QVector<XML_INFO>& out, const QString& testType,
                         QStringList* unreadable)
{
    QStringList paths;
    ListFilesRecursive(folder, QStringList{QStringLiteral("*.xml")}, paths);
    ReadResultXmlFiles(paths, out, testType, unreadable);
}

void ReadResultXmlFiles(const QStringList& paths, QVector<XML_INFO>& out, const QString& testType,
                        QStringList* unreadable)
{
    out.clear();
    out.reserve(paths.size());
    ResultXmlReader reader;
    XML_INFO record;
    for (const QString& path : qAsConst(paths)) {
        // ReadFile resets record before each file, so its moved-from state after the append is
        // never read.
        if (!reader.ReadFile(path, record, nullptr)) {
            if (unreadable)
                unreadable->append(path);
            continue;
        }
        // The match is exact and case-sensitive: "FVC" does not select the forced test's "fvc".
        if (testType.isEmpty() || record.testType == testType)
            out.append(std::move(record));
    }
    SortByTestTime(out);
}

bool LessByTestTime(const XML_INFO& a, const XML_INFO& b)
{
    const int order = QString::compare(a.testTime, b.testTime, Qt::CaseSensitive);
    if (order != 0)
        return order < 0;
    // std::sort is not stable, so the path tie-break fixes the order of equal times.
    return a.filePath < b.filePath;
}

void SortByTestTime(QVector<XML_INFO>& list)
{
    std::sort(list.begin(), list.end(), LessByTestTime);
}
