#ifndef RESULTFILEREADER_H
#define RESULTFILEREADER_H

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include "FileVersion.h"
#include "ParamValues.h"

// One test as read back from its result file.
struct XML_INFO
{
    QString filePath;
    PARAM_VALUES params;
    QString testTime; // "yyyy-MM-dd hh:mm:ss"
    bool medication = false;
    qint16 height = 0;
    qint16 weight = 0;
    float temperature = 0;
    bool overspeed = false;
    QString testType; // "fvc", "VC", "MVV" or "MV"
};

// Parses one result document into record (fields the document lacks keep
// what record held). The reader is lenient about content: it takes the known
// elements inside "baseinfo" and "param" and skips the rest; NUL bytes after
// the document are ignored; a parameter value that is not a finite number
// reads as "--" (an empty one stays empty), such a temperature as 0. It fails
// on a document that is not well-formed XML, whose root is not "diagnosis",
// or that names no test type; error then holds the reason.
bool ParseResultXml(const QByteArray& bytes, XML_INFO& record, QString* error = nullptr);

// Reads one result file into a fresh record with filePath set. Returns false
// (and logs) for a file that cannot be opened or read; out then holds the
// defaults with filePath. version, when given, receives the version of the
// file opened (size -1 when it could not be).
bool ReadResultXmlFile(const QString& path, XML_INFO& out, QString* error = nullptr,
                       FileVersion* version = nullptr);

// The result files a visit's parameter table read, by path, for its curve
// views' labels.
HandedReads<XML_INFO>& HandedResults();

// Replaces out with every result file found below folder (at any depth)
// whose test type equals testType exactly (empty: all), sorted by test time.
// Files that cannot be read are left out, logged, and listed in unreadable
// when it is given.
void ReadResultXmlFolder(const QString& folder, QVector<XML_INFO>& out, const QString& testType,
                         QStringList* unreadable = nullptr);

// The same for the result files of a list of paths.
void ReadResultXmlFiles(const QStringList& paths, QVector<XML_INFO>& out, const QString& testType,
                        QStringList* unreadable = nullptr);

// Ascending by test time (text order, which is time order for the fixed
// format); equal times by file path.
bool LessByTestTime(const XML_INFO& a, const XML_INFO& b);
void SortByTestTime(QVector<XML_INFO>& list);

#endif // RESULTFILEREADER_H
