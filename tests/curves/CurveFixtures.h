#pragma once

#include "tests/support/QtPrinters.h"

#include "app/CaseInfo.h"
#include "app/RankingFile.h"

#include "Flowgate.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

#include <climits>
#include <ostream>

// A test folder of its own.
class TestFolder
{
public:
    QString path() const { return dir.path(); }
    QString file(const QString& name) const { return dir.filePath(name); }

    // name.dt with the samples, breath from start to end.
    void addCurve(const QString& name, const QVector<CURVE_POINT>& samples, int start = 0, int end = INT_MAX) const;
    // name.xml of an FVC test.
    void addResult(const QString& name, const QString& testTime, float temperature = 25,
                   bool overspeed = false) const;
    void writeRanking(RankingKind kind, const QList<DATAORDERINFO>& entries) const;
    // result.ini's "FVCList" naming these files, written as a planted file
    // would be, past the program's writer.
    void plantFvcRanking(const QStringList& names) const;
    void writeBytes(const QString& name, const QByteArray& bytes) const;

private:
    QTemporaryDir dir;
};

DATAORDERINFO Entry(const QString& name, bool ignore = false, const QString& value = QString(),
                    const QString& second = QString());

QStringList Names(const QList<DATAORDERINFO>& entries);
template <typename Curve>
QStringList CurveNames(const QList<Curve>& curves)
{
    QStringList names;
    for (const auto& curve : curves)
        names << curve.fileName;
    return names;
}

// Sets the case in focus (a 40-year-old man of 175 cm and 75 kg, ECSC, unless
// changed) and the predicted-value display for the test's lifetime.
class CaseScope
{
public:
    explicit CaseScope(int predictValue = 0);
    ~CaseScope();
    CASE_INFO& current() { return CurrentCase; }

private:
    CASE_INFO saved;
};

// Writes "interface/predictvalue" into the settings file.
void WritePredictValueSetting(int value);
