/*
 * Builds on-disk visit folders for review tests. Each added test becomes a result XML and,
 * optionally, a curve file under "<visit>/<sub>", and the fixture can also write ranking entries
 * and the order settings file. A VisitFixture holds the visit path plus the height, weight and
 * temperature stamped into each test added later, so setMeasures and setTemperature must come
 * before the addTest calls they should affect. The free helpers build case and table descriptors,
 * and AddFullVisit and AddTrialsInEveryFolder fill a whole visit in one call, both ending by
 * rewriting the settings file through WriteOrderSettings.
 */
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

// A failure to open or a short write aborts the whole test run through qFatal, so no fixture is
// left half-written; Truncate makes a rewrite of an existing file replace all of it.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Turns order entries into the row maps given to IniFile::writeArray, keyed "name", "unit" and
// "show", keeping the list's order.
QList<QVariantMap> OrderArray(const QList<OrderEntry>& entries)
{
    QList<QVariantMap> rows;
    for (const OrderEntry& entry : entries)
        rows.append({{"name", entry.name}, {"unit", entry.unit}, {"show", entry.show}});
    return rows;
}

}  // namespace

// root is declared before visitFolder, so it is built first and the initializer can read
// root->path(); the temporary directory, and with it the visit, goes away with the fixture.
VisitFixture::VisitFixture()
    : root(std::make_unique<QTemporaryDir>())
    , visitFolder(root->path() + "/case/000000001/2024-05-06")
{
    QDir().mkpath(visitFolder);
}

// Uses the caller's folder and leaves root null, so nothing is removed when the fixture is
// destroyed; mkpath creates any missing parents.
VisitFixture::VisitFixture(const QString& visitFolder)
    : visitFolder(visitFolder)
{
    QDir().mkpath(visitFolder);
}

QString VisitFixture::testFolder(const QString& sub) const
{
    return visitFolder + '/' + sub;
}

// FVC and FEV1 overwrite any entries for those slots already in more, which is taken by value so
// the caller's map is untouched; the test always gets a curve.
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
    test.patient.height = height;
    test.patient.weight = weight;
    test.temperature = temperature;
    // Each slot's text lands in params at the slot's index.
    for (auto it = texts.begin(); it != texts.end(); ++it)
        test.params[it.key()] = it.value();
    // The time text is parsed with TEST_TIME_FORMAT for the result's timestamp; a text that does
    // not match gives an invalid QDateTime, while the raw text still goes into patient.testTime.
    WriteFile(folder + '/' + name + ".xml",
              ResultXmlBytes(kind, false, test, QDateTime::fromString(time, TEST_TIME_FORMAT)));
    if (withCurve) {
        // Every test with a curve gets these same four samples, written from the first to the last
        // index; only fetMs differs between tests.
        const QVector<CURVE_POINT> samples = {{0, 0, 0}, {0.5f, 1.5f, 6}, {1, 3, 2}, {6, 3.2f, 0}};
        WriteFile(folder + '/' + name + ".dt", DtFileBytes(samples, 0, samples.size() - 1, fetMs));
    }
}

// The folder is not created here, so sub must already exist from addTest or WriteFile stops the
// run; no expiration time argument is passed.
void VisitFixture::writeCurve(const QString& sub, const QString& name, const QVector<CURVE_POINT>& samples)
{
    WriteFile(testFolder(sub) + '/' + name + ".dt", DtFileBytes(samples, 0, samples.size() - 1));
}

void VisitFixture::setMeasures(int newHeight, int newWeight)
{
    height = newHeight;
    weight = newWeight;
}

void VisitFixture::removeCurve(const QString& sub, const QString& name)
{
    // The result of remove is ignored, so removing a file that is not there does nothing.
    QFile::remove(testFolder(sub) + '/' + name + ".dt");
}

void VisitFixture::removeResult(const QString& sub, const QString& name)
{
    QFile::remove(testFolder(sub) + '/' + name + ".xml");
}

void VisitFixture::writeFile(const QString& sub, const QString& fileName, const QByteArray& bytes)
{
    WriteFile(testFolder(sub) + '/' + fileName, bytes);
}

void VisitFixture::writeRanking(const QString& sub, int kindCode, const QList<QPair<QString, bool>>& entries)
{
    QList<DATAORDERINFO> ranking;
    // Each pair becomes one ranking entry, file name first and ignore flag second, written in list
    // order to the result INI of the test folder.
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
    // Reads the entries back as the same pairs, so a test can compare them directly with what
    // writeRanking was given.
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

// baseId and visitDate match the "000000001" and "2024-05-06" segments of the default fixture's
// path.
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
    // The old settings file is removed first, so anything else it held is lost, and two empty
    // lists leave neither array.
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
    // Returns an empty array for a missing file as for an empty one, so callers cannot tell the
    // two apart.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void AddFullVisit(VisitFixture& visit)
{
    // v holds nine texts in the order FVC, FEV1, FEV1/FVC, PEF, FEF25, FEF50, FEF75, FEF25-75 and
    // EVOL; FET is fixed at "6.50" for every trial, in step with the default 6500 ms curve time.
    const auto fvc = [&](const QString& sub, const QString& name, const QString& time, QStringList v) {
        visit.addFvc(sub, name, time, v.at(0), v.at(1),
                     {{Slot::FEV1FVC, v.at(2)}, {Slot::PEF, v.at(3)}, {Slot::FEF25, v.at(4)}, {Slot::FEF50, v.at(5)},
                      {Slot::FEF75, v.at(6)}, {Slot::FEF2575, v.at(7)}, {Slot::EVOL, v.at(8)}, {Slot::FET, "6.50"}});
    };
    fvc("fvc/pre", "p1", "2024-05-06 09:00:10", {"3.60", "2.90", "80.56", "8.10", "7.20", "4.10", "1.60", "3.40", "110.00"});
    fvc("fvc/pre", "p2", "2024-05-06 09:02:20", {"3.20", "2.50", "78.13", "7.00", "6.10", "3.50", "1.20", "2.90", "240.00"});
    fvc("fvc/pre", "p3", "2024-05-06 09:04:30", {"3.55", "2.95", "83.10", "8.30", "7.40", "4.30", "1.70", "3.60", "95.00"});
    // Ranks p3, p2, p1, the reverse of recording order, with p2 marked ignored.
    visit.writeRanking("fvc/pre", 1, {{"p3", false}, {"p2", true}, {"p1", false}});
    fvc("fvc/after", "a1", "2024-05-06 10:00:00", {"3.80", "3.10", "81.58", "8.60", "7.60", "4.50", "1.90", "3.80", "100.00"});
    fvc("fvc/after", "a2", "2024-05-06 10:02:00", {"3.85", "3.15", "79.22", "8.40", "7.50", "4.40", "1.80", "3.70", "120.00"});
    fvc("fvc/after", "a3", "2024-05-06 10:04:00", {"3.70", "3.00", "81.08", "8.20", "7.30", "4.20", "1.75", "3.65", "90.00"});
    visit.addTest("vc/pre", DEVICE_KIND_VC, "v1", "2024-05-06 11:00:00",
                  {{Slot::VC, "3.90"}, {Slot::IC, "2.60"}, {32, "1.30"}, {33, "1.90"}, {36, "0.70"}});
    visit.addTest("vc/pre", DEVICE_KIND_VC, "v2", "2024-05-06 11:03:00",
                  {{Slot::VC, "4.05"}, {Slot::IC, "2.70"}, {32, "1.35"}, {33, "2.00"}, {36, "0.70"}});
    visit.addTest("mvv/pre", DEVICE_KIND_MVV, "m1", "2024-05-06 11:10:00", {{Slot::MVV, "112.40"}, {Slot::RRMVV, "78.00"}});
    visit.addTest("mvv/pre", DEVICE_KIND_MVV, "m2", "2024-05-06 11:12:00", {{Slot::MVV, "118.70"}, {Slot::RRMVV, "80.00"}});
    visit.addTest("mv/pre", DEVICE_KIND_MV, "n1", "2024-05-06 11:20:00", {{Slot::MV, "9.20"}, {Slot::RRMV, "15.00"}});
    visit.addTest("mv/pre", DEVICE_KIND_MV, "n2", "2024-05-06 11:22:00", {{Slot::MV, "8.80"}, {Slot::RRMV, "14.00"}});
    // Only the VC order table is written, because the FVC list is empty.
    WriteOrderSettings({}, {{"VC", "L", true}, {"IC", "L", true}, {"ERV", "L", true}, {"IRV", "L", true},
                            {"TV", "L", true}});
}

QStringList AddTrialsInEveryFolder(VisitFixture& visit, int trialsPerFolder)
{
    const struct {
        const char* path;
        int kind;
    } folders[] = {{"fvc/pre", DEVICE_KIND_FVC}, {"fvc/after", DEVICE_KIND_FVC}, {"vc/pre", DEVICE_KIND_VC},
                   {"mvv/pre", DEVICE_KIND_MVV}, {"mv/pre", DEVICE_KIND_MV}};
    QStringList testFolders;
    for (const auto& folder : folders) {
        // Each folder path is added before its trials, so all five are returned even when
        // trialsPerFolder is zero.
        testFolders << visit.testFolder(QLatin1String(folder.path));
        for (int n = 0; n < trialsPerFolder; ++n) {
            SlotTexts values;
            for (const RESULT_PARAM& p : ResultParams(folder.kind))
                values.insert(p.slot, QStringLiteral("%1.%2").arg(p.slot % 7 + 1).arg(n * 7 % 100, 2, 10, QLatin1Char('0')));
            // Trials are named t0, t1, ... and timed at 08:<n as two digits>:00, and each gets the
            // default curve.
            visit.addTest(QLatin1String(folder.path), folder.kind, QStringLiteral("t%1").arg(n),
                          QStringLiteral("2024-05-06 08:%1:00").arg(n, 2, 10, QLatin1Char('0')), values);
        }
    }
    QList<OrderEntry> vc;
    // All fourteen VC rows have an empty unit and are shown; WriteOrderSettings drops the earlier
    // settings.
    for (const char* name : {"VC", "IC", "ERV", "IRV", "EVC", "IVC", "TV", "VE", "RR(vc)", "tI", "tE", "TV/tI",
                             "tI/tE", "tI/ttot"})
        vc.append({QLatin1String(name), QString(), true});
    WriteOrderSettings({}, vc);
    return testFolders;
}
