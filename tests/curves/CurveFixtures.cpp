/*
 * Helpers that write test inputs into a private temporary folder: curve .dt files, result .xml
 * files, ranking lists in the folder's result ini, and raw bytes. Entry builds ranking rows.
 * CaseScope swaps the global CurrentCase for a fixed case and restores it on destruction.
 */
#include "CurveFixtures.h"

#include "app/AppSettings.h"
#include "app/CurveFile.h"
#include "app/ResultFile.h"

#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

void TestFolder::addCurve(const QString& name, const QVector<CURVE_POINT>& samples, int start, int end) const
{
    // The end is clamped to the last sample index, so the default INT_MAX runs the breath to the
    // final sample. A failed write stops the calling test here.
    ASSERT_TRUE(WriteDtFile(samples, file(name + QStringLiteral(".dt")), start, qMin(end, samples.size() - 1)));
}

void TestFolder::addResult(const QString& name, const QString& testTime, float temperature, bool overspeed) const
{
    TEST_INFO test;
    test.testKind = 1;
    test.patient.testTime = testTime;
    test.temperature = temperature;
    test.overspeed = overspeed;
    ASSERT_TRUE(WriteResultXml(file(name + QStringLiteral(".xml")), 1, false, test));
}

void TestFolder::writeRanking(RankingKind kind, const QList<DATAORDERINFO>& entries) const
{
    ASSERT_TRUE(WriteRanking(kind, entries, ResultIniPath(path())));
}

void TestFolder::plantFvcRanking(const QStringList& names) const
{
    // This writes the ini directly through QSettings, bypassing WriteRanking, so tests can feed
    // the reader lists it would not produce itself.
    QSettings ini(ResultIniPath(path()), QSettings::IniFormat);
    ini.beginWriteArray(QStringLiteral("FVCList"));
    for (int i = 0; i < names.size(); ++i) {
        ini.setArrayIndex(i);
        ini.setValue(QStringLiteral("filename"), names.at(i));
    }
    ini.endArray();
}

void TestFolder::writeBytes(const QString& name, const QByteArray& bytes) const
{
    QFile out(file(name));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
}

DATAORDERINFO Entry(const QString& name, bool ignore, const QString& value, const QString& second)
{
    DATAORDERINFO entry;
    entry.fileName = name;
    entry.ignore = ignore;
    // One value fills FVC, VC, MVV and MV alike; only FEV1 takes the second value.
    entry.FVC = value;
    entry.FEV1 = second;
    entry.VC = value;
    entry.MVV = value;
    entry.MV = value;
    return entry;
}

QStringList Names(const QList<DATAORDERINFO>& entries)
{
    return CurveNames(entries);
}

// The case is copied into saved before it is reset, so the destructor can put it back.
CaseScope::CaseScope(int predictValue) : saved(CurrentCase)
{
    CurrentCase = CASE_INFO();
    CurrentCase.sex = 0;
    CurrentCase.standard = 1;
    CurrentCase.age = 40;
    CurrentCase.height = 175;
    CurrentCase.weight = 75;
    WritePredictValueSetting(predictValue);
}

CaseScope::~CaseScope()
{
    CurrentCase = saved;
}

void WritePredictValueSetting(int value)
{
    SETTINGS_INFO settings;
    // The settings are loaded first, so the save changes only predictValue.
    LoadAppSettings(settings);
    settings.predictValue = value;
    SaveAppSettings(settings);
}
