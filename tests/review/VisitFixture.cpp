#include "VisitFixture.h"

#include "app/AppSettings.h"
#include "app/CurveFile.h"
#include "app/IniFile.h"
#include "app/RankingFile.h"
#include "app/ResultFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace {

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QList<QVariantMap> OrderArray(const QList<OrderEntry>& entries)
{
    QList<QVariantMap> rows;
    for (const OrderEntry& entry : entries)
        rows.append({{"name", entry.name}, {"unit", entry.unit}, {"show", entry.show}});
    return rows;
}

}  // namespace

VisitFixture::VisitFixture()
    : visitFolder(root.path() + "/case/000000001/2024-05-06")
{
    QDir().mkpath(visitFolder);
}

QString VisitFixture::testFolder(const QString& sub) const
{
    return visitFolder + '/' + sub;
}

void VisitFixture::addFvc(const QString& sub, const QString& name, const QString& time, const QString& fvc,
                          const QString& fev1, SlotTexts more, qint32 fetMs)
{
    more.insert(Slot::FVC, fvc);
    more.insert(Slot::FEV1, fev1);
    addTest(sub, DEVICE_KIND_FVC, name, time, more, true, fetMs);
}

void VisitFixture::addTest(const QString& sub, int kind, const QString& name, const QString& time,
                           const SlotTexts& texts, bool withCurve, qint32 fetMs)
{
    const QString folder = testFolder(sub);
    QDir().mkpath(folder);
    TEST_INFO test;
    test.testKind = kind;
    test.patient.testTime = time;
    for (auto it = texts.begin(); it != texts.end(); ++it)
        test.params[it.key()] = it.value();
    WriteFile(folder + '/' + name + ".xml",
              ResultXmlBytes(kind, false, test, QDateTime::fromString(time, TEST_TIME_FORMAT)));
    if (withCurve) {
        const QVector<CURVE_POINT> samples = {{0, 0, 0}, {0.5f, 1.5f, 6}, {1, 3, 2}, {6, 3.2f, 0}};
        WriteFile(folder + '/' + name + ".dt", DtFileBytes(samples, 0, samples.size() - 1, fetMs));
    }
}

void VisitFixture::removeCurve(const QString& sub, const QString& name)
{
    QFile::remove(testFolder(sub) + '/' + name + ".dt");
}

void VisitFixture::removeResult(const QString& sub, const QString& name)
{
    QFile::remove(testFolder(sub) + '/' + name + ".xml");
}

void VisitFixture::writeRanking(const QString& sub, int kindCode, const QList<QPair<QString, bool>>& entries)
{
    QList<DATAORDERINFO> ranking;
    for (const auto& entry : entries) {
        DATAORDERINFO info;
        info.fileName = entry.first;
        info.ignore = entry.second;
        ranking.append(info);
    }
    WriteRanking(RankingKindOfTest(kindCode), ranking, ResultIniPath(testFolder(sub)));
}

QList<QPair<QString, bool>> VisitFixture::ranking(const QString& sub, int kindCode) const
{
    QList<QPair<QString, bool>> entries;
    for (const DATAORDERINFO& info : ReadRanking(RankingKindOfTest(kindCode), ResultIniPath(testFolder(sub))))
        entries.append({info.fileName, info.ignore});
    return entries;
}

PARAM_TABLE_INFO TableInfo(quint16 kinds, const QString& folder, quint32 flags, qint16 medication)
{
    PARAM_TABLE_INFO info;
    info.kinds = kinds;
    info.caseFolder = folder;
    info.columnFlags = flags;
    info.medication = medication;
    return info;
}

CASE_INFO TestCase()
{
    CASE_INFO info;
    info.baseId = "000000001";
    info.visitDate = "2024-05-06";
    info.name = "Test Person";
    info.sex = 0;
    info.standard = 1;
    info.age = 40;
    info.height = 175;
    info.weight = 75;
    return info;
}

void WriteOrderSettings(const QList<OrderEntry>& fvc, const QList<OrderEntry>& vc)
{
    RemoveSettings();
    IniFile ini(SettingsFilePath());
    if (!fvc.isEmpty())
        ini.writeArray("orderparamfvc", OrderArray(fvc));
    if (!vc.isEmpty())
        ini.writeArray("orderparamvc", OrderArray(vc));
}

void RemoveSettings()
{
    QFile::remove(SettingsFilePath());
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
