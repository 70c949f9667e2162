#pragma once

#include "tests/support/QtPrinters.h"

#include "app/CaseInfo.h"
#include "review/ParamTableInfo.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <QVector>

#include "Flowgate.h"

#include <memory>
#include <ostream>

// Parameter slots by name, for readable fixtures.
namespace Slot {
constexpr int FVC = 0, FEV1 = 1, FEV1FVC = 2, FEV6 = 3, PEF = 4, FEF2575 = 5, ELA = 6, FET = 7,
              FEF25 = 8, FEF50 = 9, FEF75 = 10, EVOL = 11, FEV05 = 18, VC = 30, IC = 31, MVV = 45,
              RRMVV = 46, MV = 47, RRMV = 48;
}

using SlotTexts = QMap<int, QString>;

// A visit folder "<temporary>/case/000000001/2024-05-06" of test files, as the
// real-time test dialog writes them, or the given visit folder.
class VisitFixture {
public:
    VisitFixture();
    explicit VisitFixture(const QString& visitFolder);

    QString folder() const { return visitFolder; }
    // "<visit>/<sub>", e.g. sub "fvc/pre".
    QString testFolder(const QString& sub) const;

    // A forced test in sub with FVC, FEV1 and the other given texts; its
    // curve file stores fetMs as the expiration time.
    void addFvc(const QString& sub, const QString& name, const QString& time, const QString& fvc,
                const QString& fev1, SlotTexts more = {}, qint32 fetMs = 6500);
    // A test of kind (1 FVC, 2 VC, 3 MVV, 4 MV) with the given texts.
    void addTest(const QString& sub, int kind, const QString& name, const QString& time, const SlotTexts& texts,
                 bool withCurve = true, qint32 fetMs = 6500);
    // Replaces the test's curve file with a recording of the samples.
    void writeCurve(const QString& sub, const QString& name, const QVector<CURVE_POINT>& samples);
    void removeCurve(const QString& sub, const QString& name);
    // Height and weight of the tests added from now on (160 cm and 60 kg before).
    void setMeasures(int height, int weight);
    // The temperature of the tests added from now on (0 before: none shown).
    void setTemperature(float degrees) { temperature = degrees; }
    void removeResult(const QString& sub, const QString& name);
    // Replaces a file of sub, e.g. "t1.xml", with the bytes (empty, cut or random).
    void writeFile(const QString& sub, const QString& fileName, const QByteArray& bytes);

    // The ranking file of sub, written as the curve views write it.
    void writeRanking(const QString& sub, int kindCode, const QList<QPair<QString, bool>>& entries);
    QList<QPair<QString, bool>> ranking(const QString& sub, int kindCode) const;

private:
    std::unique_ptr<QTemporaryDir> root;  // only for the temporary visit
    QString visitFolder;
    int height = 160;
    int weight = 60;
    float temperature = 0;
};

// A table of a visit.
PARAM_TABLE_INFO TableInfo(quint16 kinds, const QString& folder, quint32 flags, qint16 medication);

// ECSC man of 40 years, 175 cm, 75 kg: predicted FVC 4.70 L, FEV1/FVC 80.01 %.
CASE_INFO TestCase();

// settings.ini in the data folder with the order tables; an empty list
// writes no array. entries: {name, unit, show}.
struct OrderEntry {
    QString name;
    QString unit;
    bool show;
};
void WriteOrderSettings(const QList<OrderEntry>& fvc, const QList<OrderEntry>& vc);
void RemoveSettings();

QByteArray ReadAll(const QString& path);

// trialsPerFolder trials t0, t1, ... in each test folder (fvc/pre, fvc/after,
// vc/pre, mvv/pre, mv/pre), every parameter of the kind given, and the VC
// order table of all fourteen rows; returns the test folders.
QStringList AddTrialsInEveryFolder(VisitFixture& visit, int trialsPerFolder);

// A visit with every kind: three FVC trials before medication (p1 to p3, the
// second ignored in fvc/pre's ranking), three after (a1 to a3), two VC, two
// MVV and two MV trials, and a VC order table of five rows.
void AddFullVisit(VisitFixture& visit);
