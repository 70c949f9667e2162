/*
 * Writes the value columns of a parameter table to the visit's report values file as ini groups
 * and keys. ReportValuesGroup turns a model column into a group name, KeysOf picks the kind's key
 * table, and Save sets one key per entry under "<group>/<key>" until sync writes them out.
 */
#include "review/ReportValues.h"

#include "app/AutoDiagnosis.h"

namespace {

struct ReportKey {
    const char* key;
    int slot;
};

// Each entry pairs an ini key with a PARAM_VALUES slot; keys are set in the order of the entries,
// not in slot order.
const ReportKey FvcKeys[] = {
    {"FVC", 0},       {"FEV1", 1},      {"FEV1FVC", 2},    {"FEV1VC", 28},    {"FEV1FEV6", 29},
    {"FEV6", 3},      {"FEV6FVC", 23},  {"PEF", 4},        {"FEF2575", 5},    {"ELA", 6},
    {"FET", 7},       {"FEF25", 8},     {"FEF50", 9},      {"FEF75", 10},     {"EVOL", 11},
    {"FIVC", 12},     {"FIV1", 14},     {"FIV1FIVC", 15},  {"PIF", 16},       {"MVV(cal)", 17},
    {"FEV0.5", 18},   {"FEV0.5FVC", 19}, {"FEV1FIVC", 20}, {"FEV3", 21},      {"FEV3FVC", 22},
    {"FIF25", 24},    {"FIF50", 25},    {"FIF75", 26},     {"FIF2575", 27},   {"FIVCFVC", 13},
};
const ReportKey VcKeys[] = {
    {"VC", 30}, {"IC", 31}, {"ERV", 32},  {"IRV", 33},    {"TV", 36},   {"VE", 37},  {"RR(vc)", 38},
    {"tI", 39}, {"tE", 40}, {"TVtI", 41}, {"tIttot", 43}, {"tItE", 44}, {"EVC", 34}, {"IVC", 35},
};
const ReportKey MvvKeys[] = {{"MVV", 45}, {"RR(mvv)", 46}};
const ReportKey MvKeys[] = {{"MV", 47}, {"RR(mv)", 48}};

// Lets the range-for in Save walk one of the arrays; the null range of an unknown kind walks
// nothing.
struct KeyRange {
    const ReportKey* first;
    const ReportKey* last;
    const ReportKey* begin() const { return first; }
    const ReportKey* end() const { return last; }
};

KeyRange KeysOf(TableKind kind)
{
    switch (kind) {
    case KindFvc: return {std::begin(FvcKeys), std::end(FvcKeys)};
    case KindVc: return {std::begin(VcKeys), std::end(VcKeys)};
    case KindMvv: return {std::begin(MvvKeys), std::end(MvvKeys)};
    case KindMv: return {std::begin(MvKeys), std::end(MvKeys)};
    }
    return {nullptr, nullptr};
}

// Indexed by column minus ColPredict: column 2 gives "Pred.", 8 gives "Best1" and 13 gives
// "Best3*".
const char* const Groups[] = {"Pred.",  "Best",  "%Pred.", "Best*",  "%Pred.*", "%Change",
                              "Best1",  "Best2", "Best3",  "Best1*", "Best2*",  "Best3*"};

}  // namespace

QString ReportValuesPath(const QString& caseFolder)
{
    return caseFolder + QLatin1Char('/') + QLatin1String(PrintValuesFileName);
}

QString ReportValuesGroup(int column)
{
    if (column < ColPredict || column >= ColFirstTrial)
        return QString();
    return QLatin1String(Groups[column - ColPredict]);
}

ReportValuesFile::ReportValuesFile(const QString& caseFolder)
    : ini(ReportValuesPath(caseFolder), IniFile::WriteOnly())
{
}

void ReportValuesFile::Save(TableKind kind, int column, const PARAM_VALUES& values)
{
    const QString group = ReportValuesGroup(column);
    if (group.isEmpty())
        return;
    const QString prefix = group + QLatin1Char('/');
    for (const ReportKey& key : KeysOf(kind)) {
        const QString& text = values[key.slot];
        // For example Save(KindMvv, ColBest, v) sets "Best/MVV" to v[45] and "Best/RR(mvv)" to
        // v[46].
        ini.setValue(prefix + QLatin1String(key.key), IsMissingParamValue(text) ? QStringLiteral("--") : text);
    }
}

bool ReportValuesFile::sync()
{
    return ini.sync();
}
