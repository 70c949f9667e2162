#ifndef RESULTFILE_H
#define RESULTFILE_H

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>

#include "Flowgate.h"
#include "ParamValues.h"

// The result file (.xml) of a test: root "diagnosis" with one "baseinfo"
// (test time, type, real-time flag, medication, height, weight and, for the
// forced test, product, temperature and overspeed) and one "param" per
// parameter ({unit attribute, name, value}).

// The header of a test, as the device stores it or the current case gives it.
struct MY_PATINFO
{
    QString text1;
    QString text2;
    QString testTime;     // "yyyy-MM-dd hh:mm:ss"
    QString recordNoText; // record number as decimal text
    int recordNo = 0;
    int sex = 0;          // 0 male, otherwise female
    int standard = 0;
    int age = 0;
    int height = 160;     // cm
    int weight = 60;      // kg
    int medication = 0;   // 16 before, 32 after medication for a real-time test
    int extra = 0;
    int reserved = 0;
};

// One finished test on its way to the test-file writers.
struct TEST_INFO
{
    int testKind = 0; // 1 FVC, 2 VC, 3 MVV, 4 MV
    MY_PATINFO patient;
    PARAM_VALUES params;
    QVector<CURVE_POINT> points;
    QString product;         // device name of a real-time test
    float temperature = 0;   // degrees C of a real-time test; -1 when the device had none
    bool overspeed = false;  // a flow above 16 L/s during a real-time test
};

// Format of test times in result files.
constexpr char TEST_TIME_FORMAT[] = "yyyy-MM-dd hh:mm:ss";

// One parameter of a result file.
struct RESULT_PARAM
{
    const char* name;
    const char* unit;
    int slot;
};

// The "testtype" text of a kind: "fvc", "VC", "MVV", "MV"; empty outside 1-4.
QString TestTypeName(int kind);

// The parameters a result file of the kind carries, in file order; empty
// outside 1-4.
QVector<RESULT_PARAM> ResultParams(int kind);

// The result file of a test as bytes. writeTime is the test time of a
// real-time test and of every VC, MVV and MV test; a downloaded forced test
// keeps the header's test time. Characters that XML cannot carry are left
// out of the texts. Empty for a kind outside 1-4.
QByteArray ResultXmlBytes(int kind, bool realTime, const TEST_INFO& test, const QDateTime& writeTime);

// Writes the result file atomically with the current local time as writing
// time. Returns false, leaving any older file in place, when the kind is
// outside 1-4 or the file could not be written.
bool WriteResultXml(const QString& path, int kind, bool realTime, const TEST_INFO& test);

#endif // RESULTFILE_H
