/*
 * Handles the rankings kept in a result.ini file. Chart types and test kinds map to a ranking
 * kind, and each kind names one INI array and the entry fields it carries. ReadRanking and
 * WriteRanking move entries between that array and DATAORDERINFO records through IniFile, skipping
 * any file name that IsPlainFileName rejects. RankingEntry builds an entry from a test's parameter
 * slots, and SortRanking puts the largest RankingKey first. ReadResultIni prefers a read handed
 * over for the same path and kind to reading the file.
 */
#include "RankingFile.h"

#include "AppPaths.h"
#include "IniFile.h"
#include "ParamValues.h"

#include <QVariantMap>

namespace {

// These are the first slots of each test kind's range in PARAM_VALUES, with FEV1 beside FVC in
// slot 1.
constexpr int FvcSlot = 0;
constexpr int Fev1Slot = 1;
constexpr int VcSlot = 30;
constexpr int MvvSlot = 45;
constexpr int MvSlot = 47;

QString ArrayName(RankingKind kind)
{
    switch (kind) {
    case RankingKind::Fvc: return QStringLiteral("FVCList");
    case RankingKind::Vc: return QStringLiteral("VCList");
    case RankingKind::Mvv: return QStringLiteral("MVVList");
    case RankingKind::Mv: return QStringLiteral("MVList");
    case RankingKind::None: break;
    }
    // None gives the empty name, which makes reading and writing do nothing.
    return QString();
}

// The entry's fields that the kind's array carries, by key.
QList<QPair<QString, QString DATAORDERINFO::*>> ValueFields(RankingKind kind)
{
    // Member pointers let reading and writing share one list: key "FVC" is read into and written
    // from entry.FVC. Only Fvc carries two fields.
    switch (kind) {
    case RankingKind::Fvc:
        return {{QStringLiteral("FVC"), &DATAORDERINFO::FVC}, {QStringLiteral("FEV1"), &DATAORDERINFO::FEV1}};
    case RankingKind::Vc: return {{QStringLiteral("VC"), &DATAORDERINFO::VC}};
    case RankingKind::Mvv: return {{QStringLiteral("MVV"), &DATAORDERINFO::MVV}};
    case RankingKind::Mv: return {{QStringLiteral("MV"), &DATAORDERINFO::MV}};
    case RankingKind::None: break;
    }
    return {};
}

} // namespace

RankingKind RankingKindOfChart(int chartType)
{
    switch (chartType) {
    // Chart types 3 and 8 both rank forced tests; every other type ranks nothing.
    case 3:
    case 8: return RankingKind::Fvc;
    case 5: return RankingKind::Vc;
    case 7: return RankingKind::Mvv;
    case 10: return RankingKind::Mv;
    default: return RankingKind::None;
    }
}

RankingKind RankingKindOfTest(int testKind)
{
    switch (testKind) {
    case 1: return RankingKind::Fvc;
    case 2: return RankingKind::Vc;
    case 4: return RankingKind::Mvv;
    case 8: return RankingKind::Mv;
    default: return RankingKind::None;
    }
}

QString ResultIniPath(const QString& folder)
{
    return PathBelow(folder, QStringLiteral("result.ini"));
}

QList<DATAORDERINFO> ReadRanking(RankingKind kind, const QString& path, FileVersion* version, QString* readError)
{
    QList<DATAORDERINFO> entries;
    const QString array = ArrayName(kind);
    if (array.isEmpty() || path.isEmpty())
        return entries;
    const IniFile ini(path);
    if (version)
        *version = ini.version();
    if (readError)
        *readError = ini.readError();
    const auto fields = ValueFields(kind);
    // Each index present in the array gives at most one entry, and "ignore" is false when it is
    // absent.
    for (int i : ini.arrayIndexes(array)) {
        DATAORDERINFO entry;
        entry.fileName = ini.arrayValue(array, i, QStringLiteral("filename")).toString();
        // An entry whose file name IsPlainFileName rejects is left out of the result.
        if (!IsPlainFileName(entry.fileName))
            continue;
        entry.ignore = ini.arrayValue(array, i, QStringLiteral("ignore"), false).toBool();
        for (const auto& field : fields)
            entry.*field.second = ini.arrayValue(array, i, field.first).toString();
        entries.append(entry);
    }
    return entries;
}

bool WriteRanking(RankingKind kind, const QList<DATAORDERINFO>& entries, const QString& path)
{
    const QString array = ArrayName(kind);
    // Having nothing to write counts as success.
    if (array.isEmpty() || path.isEmpty())
        return true;
    const auto fields = ValueFields(kind);
    QList<QVariantMap> rows;
    rows.reserve(entries.size());
    for (const DATAORDERINFO& entry : entries) {
        // The same filter as in reading applies, so a rejected name is never written.
        if (!IsPlainFileName(entry.fileName))
            continue;
        QVariantMap row;
        row.insert(QStringLiteral("filename"), entry.fileName);
        row.insert(QStringLiteral("ignore"), entry.ignore);
        for (const auto& field : fields)
            row.insert(field.first, entry.*field.second);
        rows.append(row);
    }
    IniFile ini(path);
    ini.writeArray(array, rows);
    // The result is whether the file could be written.
    return ini.sync();
}

float RankingKey(RankingKind kind, const DATAORDERINFO& entry)
{
    switch (kind) {
    // Text that is not a number, such as "--" or the empty text, converts to 0. For example, FVC
    // "3.20" and FEV1 "2.80" give the key 6.0.
    case RankingKind::Fvc: return entry.FVC.toFloat() + entry.FEV1.toFloat();
    case RankingKind::Vc: return entry.VC.toFloat();
    case RankingKind::Mvv: return entry.MVV.toFloat();
    case RankingKind::Mv: return entry.MV.toFloat();
    case RankingKind::None: break;
    }
    return 0;
}

void SortRanking(RankingKind kind, QList<DATAORDERINFO>& entries)
{
    if (kind == RankingKind::None)
        return;
    // Each outer pass brings the largest remaining key to position i: keys 3.1, 4.2, 2.0 become
    // 4.2, 3.1, 2.0 after the first pass.
    for (int i = 0; i < entries.size(); ++i)
        for (int j = i + 1; j < entries.size(); ++j)
            if (RankingKey(kind, entries.at(j)) > RankingKey(kind, entries.at(i)))
                entries.swapItemsAt(i, j);
}

DATAORDERINFO RankingEntry(const QString& fileName, bool ignore, const PARAM_VALUES& values)
{
    DATAORDERINFO entry;
    entry.fileName = fileName;
    entry.ignore = ignore;
    // Every kind's field is filled whatever the test kind; writing keeps only the fields of the
    // array's own kind.
    entry.FVC = values[FvcSlot];
    entry.FEV1 = values[Fev1Slot];
    entry.VC = values[VcSlot];
    entry.MVV = values[MvvSlot];
    entry.MV = values[MvSlot];
    return entry;
}

HandedReads<RankingRead>& HandedRankings()
{
    static HandedReads<RankingRead> handed;
    return handed;
}

void ReadResultIni(int chartType, const QString& path, QList<DATAORDERINFO>& entries)
{
    const RankingKind kind = RankingKindOfChart(chartType);
    RankingRead handed;
    // A handed-over read is used only when it was made for this chart's kind; otherwise the file
    // is read.
    if (HandedRankings().Take(path, handed) && handed.kind == kind)
        entries = handed.entries;
    else
        entries = ReadRanking(kind, path);
}
