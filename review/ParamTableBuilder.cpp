/*
 * Fills a parameter table's item model for the test kinds of one visit. Build finds the test
 * folders of each kind asked for and loads them in one call. It then builds each kind in turn
 * through BuildKind, whose rows sit below the previous kind's by way of rowOffset. The shared
 * ParamTableValues gets the trial lists, best values and percentages, and the private
 * ParamTableLayout gathers hidden rows, trial columns and repeatability texts for the view. Every
 * column FillColumn writes from Predict to Best3* also goes to the report values file when one was
 * given.
 */
#include "review/ParamTableBuilder.h"

#include "app/AppPaths.h"
#include "app/AutoDiagnosis.h"
#include "app/DataFileReader.h"
#include "reports/ConclusionFile.h"
#include "review/DerivedValues.h"
#include "review/Grading.h"
#include "review/ReportValues.h"
#include "review/TrialRanking.h"

#include <QFont>
#include <QStandardItemModel>

namespace {

// The slot of a parameter name among slots first to last, ignoring case; -1
// for a name that is not there.
int SlotOfName(const QString& name, int first, int last)
{
    // Linear search over the inclusive slot range; the unused slot is passed over even if its name
    // would match.
    for (int slot = first; slot <= last; ++slot) {
        if (slot != PARAM_UNUSED_SLOT && ParamSlotName(slot).compare(name, Qt::CaseInsensitive) == 0)
            return slot;
    }
    return -1;
}

// MV has no percent-of-predicted group, so its %Predict comes from PercentGroup::None; a value
// outside the enum falls through to the same.
PercentGroup PercentGroupOf(TableKind kind)
{
    switch (kind) {
    case KindFvc: return PercentGroup::Fvc;
    case KindVc: return PercentGroup::Vc;
    case KindMvv: return PercentGroup::Mvv;
    case KindMv: return PercentGroup::None;
    }
    return PercentGroup::None;
}

QString KindFolderName(TableKind kind)
{
    switch (kind) {
    case KindFvc: return QStringLiteral("fvc");
    case KindVc: return QStringLiteral("vc");
    case KindMvv: return QStringLiteral("mvv");
    case KindMv: return QStringLiteral("mv");
    }
    return QString();
}

}  // namespace

const QString ParamTableBuilder::TrialHeaderText(100, QLatin1Char('|'));

ParamTableValues::ParamTableValues()
    : predictedText(AllMissingValues())
    , bestPre(AllMissingValues())
    , bestAfter(AllMissingValues())
    , percentPre(AllMissingValues())
    , percentAfter(AllMissingValues())
    , changePercent(AllMissingValues())
{
}

ParamTableBuilder::ParamTableBuilder(const PARAM_TABLE_INFO& info, const SETTINGS_INFO& settings,
                                     const CASE_INFO& caseInfo, QStandardItemModel& model,
                                     ParamTableValues& values, ReportValuesFile* print)
    : info(info)
    , settings(settings)
    , caseInfo(caseInfo)
    , model(model)
    , values(values)
    , print(print)
{
}

QString ParamTableBuilder::Folder(TableKind kind, bool after) const
{
    return QStringLiteral("%1/%2/%3")
        .arg(info.caseFolder, KindFolderName(kind), after ? QStringLiteral("after") : QStringLiteral("pre"));
}

void ParamTableBuilder::Build()
{
    // The shared values may still hold an earlier build's trials and unreadable files, so they are
    // emptied before anything is loaded.
    rowOffset = 0;
    values.preTrials.clear();
    values.afterTrials.clear();
    values.unreadableFiles.clear();
    // The folders of every kind asked for are read together, then built in turn.
    struct KindFolder {
        TableKind kind;
        bool after;
    };
    QVector<KindFolder> kindFolders;
    QStringList folders;
    QVector<RankingKind> rankingKinds;
    // Kinds are taken in the fixed order FVC, VC, MVV, MV whatever bits are set, so rows stack in
    // that order, and only FVC gets an after folder; kinds 3 (FVC|VC) give the folders FVC pre,
    // FVC after, VC pre.
    for (TableKind kind : {KindFvc, KindVc, KindMvv, KindMv}) {
        if (!(info.kinds & kind))
            continue;
        for (bool after : {false, true}) {
            if (after && kind != KindFvc)
                continue;
            kindFolders.append({kind, after});
            folders.append(Folder(kind, after));
            rankingKinds.append(RankingKindOfTest(kind));
        }
    }
    QVector<TestFolderTrials> loaded = LoadTrials(folders, rankingKinds);
    // Runs after LoadTrials, yet the visit files come first in unreadableFiles, because Take
    // appends each folder's files only afterwards.
    NameUnreadableVisitFiles();
    for (int i = 0; i < kindFolders.size(); ++i) {
        const TableKind kind = kindFolders.at(i).kind;
        // preTrials is overwritten by each kind's pre folder, so after the loop it holds the last
        // built kind's trials; afterTrials is set only by FVC.
        if (kindFolders.at(i).after)
            Take(loaded[i], values.afterTrials, afterFolder);
        else
            Take(loaded[i], values.preTrials, preFolder);
        // FVC waits for its after-medication folder.
        if (kind == KindFvc && !kindFolders.at(i).after)
            continue;
        // A kind with no trials gets no rows and rowOffset does not move, so the next kind's rows
        // take its place; FVC is skipped only when both of its lists are empty.
        if (values.preTrials.isEmpty() && (kind != KindFvc || values.afterTrials.isEmpty()))
            continue;
        switch (kind) {
        case KindFvc: BuildFVCTable(); break;
        case KindVc: BuildVCTable(); break;
        case KindMvv: BuildMVVTable(); break;
        case KindMv: BuildMVTable(); break;
        }
    }
}

void ParamTableBuilder::NameUnreadableVisitFiles()
{
    // The reports read them later; one that is there but would not be read
    // is named now, with the test files.
    for (const char* name : {PrintValuesFileName, ConclusionFileName}) {
        const QString path = PathBelow(info.caseFolder, QLatin1String(name));
        const DataFile::Status status = DataFile(path, DataFileKind::IniFile).status();
        // Only Refused and Failed add the path; any other status adds nothing.
        if (status == DataFile::Status::Refused || status == DataFile::Status::Failed)
            values.unreadableFiles.append(path);
    }
}

// loaded is moved from and not read again; unreadable files are appended, so several folders add
// up in one list.
void ParamTableBuilder::Take(TestFolderTrials& loaded, TrialList& trials, TestFolderTrials& folder)
{
    trials = std::move(loaded.trials);
    folder.curveNames = std::move(loaded.curveNames);
    folder.ranking = std::move(loaded.ranking);
    values.unreadableFiles += loaded.unreadable;
}

void ParamTableBuilder::BuildFVCTable()
{
    // Only the builder's own copy of the settings receives the default FVC order, so the caller's
    // settings stay unchanged; the name and unit lists are read by the same index.
    if (settings.orderParamFvc.isEmpty()) {
        for (int i = 0; i < DefaultFvcParamNames.size(); ++i)
            settings.orderParamFvc.append({DefaultFvcParamNames.at(i), DefaultFvcParamUnits.at(i), true});
    }
    QVector<Row> rows;
    // Each row keeps its settings order and show flag; a name outside the FVC slot range gets slot
    // -1 and stays an empty row.
    for (const ORDER_PARAM& entry : qAsConst(settings.orderParamFvc))
        rows.append({entry.name, entry.unit, entry.show, SlotOfName(entry.name, PARAM_FVC_FIRST, PARAM_FVC_LAST)});
    BuildKind(KindFvc, rows);
}

void ParamTableBuilder::BuildVCTable()
{
    QVector<Row> rows;
    for (const ORDER_PARAM& entry : qAsConst(settings.orderParamVc))
        rows.append({entry.name, entry.unit, entry.show, SlotOfName(entry.name, PARAM_VC_FIRST, PARAM_VC_LAST)});
    BuildKind(KindVc, rows);
}

void ParamTableBuilder::BuildMVVTable()
{
    // Fixed rows; slots 45 to 48 are the same ones ReportValues uses for the keys MVV, RR(mvv), MV
    // and RR(mv).
    BuildKind(KindMvv, {{QStringLiteral("MVV"), QStringLiteral("L/min"), true, 45},
                        {QStringLiteral("RR(mvv)"), QStringLiteral("times/min"), true, 46}});
}

void ParamTableBuilder::BuildMVTable()
{
    BuildKind(KindMv, {{QStringLiteral("MV"), QStringLiteral("L/min"), true, 47},
                       {QStringLiteral("RR(mv)"), QStringLiteral("times/min"), true, 48}});
}

void ParamTableBuilder::BuildKind(TableKind kind, const QVector<Row>& rows)
{
    // FillColumn reads currentKind and currentRows, so both are set before any column is filled.
    currentKind = kind;
    currentRows = rows;
    for (int i = 0; i < rows.size(); ++i) {
        model.setItem(rowOffset + i, ColParam, new QStandardItem(rows.at(i).name));
        model.setItem(rowOffset + i, ColUnit, new QStandardItem(rows.at(i).unit));
        if (!rows.at(i).show)
            result.hiddenRows.append(rowOffset + i);
    }
    // The case is the same for every kind of the build.
    if (!predicted) {
        GetPredictedTexts(caseInfo, values.predictedText, values.predictedValues);
        predicted = true;
    }
    FillColumn(ColPredict, values.predictedText);

    TrialList& pre = values.preTrials;
    TrialList& after = values.afterTrials;
    if (info.columnFlags & FlagTrialColumns) {
        // Kinds other than FVC always take their pre list; FVC takes the list of the medication
        // asked for, and gets no trial columns for any other value such as 0.
        if (kind != KindFvc || info.medication == MedicationBefore)
            AddTrialColumns(pre);
        else if (info.medication == MedicationAfter)
            AddTrialColumns(after);
    }
    // Ranking comes first because the best values, the repeatability grade and the top trials all
    // read the list that RankTrials leaves.
    if (!pre.isEmpty())
        RankPhase(kind, Folder(kind, false), pre, false);
    if (kind == KindFvc && !after.isEmpty()) {
        RankPhase(kind, Folder(kind, true), after, true);
        if (!pre.isEmpty()) {
            // %Change needs both phases, so it is worked out only when FVC has trials before and
            // after medication.
            CalcChangePercent(values.changePercent, values.bestPre, values.bestAfter);
            if (info.columnFlags & FlagChange)
                FillColumn(ColChange, values.changePercent);
        }
    }
    FillTopTrials(pre, ColBest1);
    if (kind == KindFvc)
        FillTopTrials(after, ColBest1After);
    rowOffset += rows.size();
}

void ParamTableBuilder::AddTrialColumns(const TrialList& trials)
{
    for (const TRIAL_INFO& trial : trials) {
        model.setHorizontalHeaderItem(trial.column, new QStandardItem(TrialHeaderText));
        result.trialColumns.append(trial.column);
        FillColumn(trial.column, trial.values);
    }
}

void ParamTableBuilder::RankPhase(TableKind kind, const QString& folder, TrialList& trials, bool after)
{
    const TestFolderTrials& loaded = after ? afterFolder : preFolder;
    RankTrials(folder, RankingKindOfTest(kind), loaded.ranking, loaded.curveNames, trials);
    PARAM_VALUES& best = after ? values.bestAfter : values.bestPre;
    PARAM_VALUES& percent = after ? values.percentAfter : values.percentPre;
    if (info.columnFlags & (after ? FlagBestAfter : FlagBest)) {
        if (kind == KindFvc)
            result.repeatTexts.append(RepeatabilityText(trials));
        best = GetBestValues(trials);
        FillColumn(after ? ColBestAfter : ColBest, best);
    }
    CalcPredPercent(PercentGroupOf(kind), percent, best, values.predictedValues);
    // %Predict is worked out whatever the flags; only the showing of its column depends on them.
    if (info.columnFlags & (after ? FlagPercentAfter : FlagPercent))
        FillColumn(after ? ColPercentAfter : ColPercent, percent);
    // Headers are coloured only for the phase that matches the medication asked for: before for
    // the pre list, after for the after list.
    if ((info.columnFlags & FlagTrialColumns) && info.medication == (after ? MedicationAfter : MedicationBefore))
        ColourTrialHeaders(trials);
}

void ParamTableBuilder::FillTopTrials(const TrialList& ranked, int firstColumn)
{
    // One column per entry that TopTrials returns, starting at firstColumn: 8 for Best1 to Best3
    // and 11 for the after-medication ones.
    const QList<PARAM_VALUES> top = TopTrials(ranked, TopTrialCount);
    for (int i = 0; i < top.size(); ++i)
        FillColumn(firstColumn + i, top.at(i));
}

void ParamTableBuilder::ColourTrialHeaders(const TrialList& ranked)
{
    QFont font;
    font.setLetterSpacing(QFont::PercentageSpacing, 12);
    const QVector<int> colours = TrialColourIndices(ranked);
    for (int i = 0; i < ranked.size(); ++i) {
        QStandardItem* header = model.horizontalHeaderItem(ranked.at(i).column);
        // A trial whose column has no header item is left uncoloured.
        if (!header)
            continue;
        header->setData(font, Qt::FontRole);
        header->setForeground(QBrush(CurveColors.at(colours.at(i))));
    }
}

void ParamTableBuilder::FillColumn(int column, const PARAM_VALUES& columnValues)
{
    for (int i = 0; i < currentRows.size(); ++i) {
        const int slot = currentRows.at(i).slot;
        if (slot >= 0)
            model.setItem(rowOffset + i, column, new QStandardItem(columnValues[slot]));
    }
    // Only Predict to Best3* (columns 2 to 13) reach the report file; trial columns are shown but
    // not saved.
    if (print && column >= ColPredict && column < ColFirstTrial)
        print->Save(currentKind, column, columnValues);
}
