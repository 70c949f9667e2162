#pragma once

#include "app/AppSettings.h"
#include "app/CaseInfo.h"
#include "app/PredictedValues.h"
#include "review/ParamTableInfo.h"
#include "review/TrialRanking.h"

#include <QStringList>
#include <QVector>

class QStandardItemModel;
class ReportValuesFile;

// The values a parameter table computed in its last build.
struct ParamTableValues {
    ParamTableValues();  // every text "--", numbers 0, no trials

    MY_PREDIENTPARAM predictedValues;
    PARAM_VALUES predictedText;  // Predict
    PARAM_VALUES bestPre;        // Best
    PARAM_VALUES bestAfter;      // Best*
    PARAM_VALUES percentPre;     // %Predict
    PARAM_VALUES percentAfter;   // %Predict*
    PARAM_VALUES changePercent;  // %Change
    TrialList preTrials;         // of the kind built last: fvc/pre, vc/pre, mvv/pre or mv/pre
    TrialList afterTrials;       // fvc/after
    QStringList unreadableFiles; // the files of every folder loaded, and of the visit, that could not be read
};

// What the view applies after a build.
struct ParamTableLayout {
    QVector<int> hiddenRows;
    QVector<int> trialColumns;
    QStringList repeatTexts;  // repeatability grades, in the order they were made
};

// Fills a parameter table's model for the kinds of a PARAM_TABLE_INFO from
// its visit folder: rows from the settings' order tables (each kind below the
// rows of the one before), the Predict column, the trial columns, the
// ranking, Best, %Predict, %Change and the top three trials. Columns Predict
// to Best3* also go to the report values when a file is given.
class ParamTableBuilder {
public:
    ParamTableBuilder(const PARAM_TABLE_INFO& info, const SETTINGS_INFO& settings, const CASE_INFO& caseInfo,
                      QStandardItemModel& model, ParamTableValues& values, ReportValuesFile* print);

    void Build();
    const ParamTableLayout& layout() const { return result; }

    static const QString TrialHeaderText;  // 100 "|", a solid bar at 12 % letter spacing

private:
    struct Row {
        QString name;
        QString unit;
        bool show = true;
        int slot = -1;  // -1: a name the table does not know, the row stays empty
    };

    // Moves a folder's trials into trials, its curve names and ranking into
    // folder, and its unreadable files into the build.
    void Take(TestFolderTrials& loaded, TrialList& trials, TestFolderTrials& folder);
    // Adds the visit's report values and conclusion files when they are
    // there but cannot be read.
    void NameUnreadableVisitFiles();
    void BuildFVCTable();
    void BuildVCTable();
    void BuildMVVTable();
    void BuildMVTable();
    // The steps every kind shares; only FVC has an after-medication list.
    void BuildKind(TableKind kind, const QVector<Row>& rows);
    void AddTrialColumns(const TrialList& trials);
    void RankPhase(TableKind kind, const QString& folder, TrialList& trials, bool after);
    void FillTopTrials(const TrialList& ranked, int firstColumn);
    void ColourTrialHeaders(const TrialList& ranked);
    void FillColumn(int column, const PARAM_VALUES& values);
    QString Folder(TableKind kind, bool after) const;

    const PARAM_TABLE_INFO& info;
    SETTINGS_INFO settings;
    const CASE_INFO& caseInfo;
    QStandardItemModel& model;
    ParamTableValues& values;
    ReportValuesFile* print;
    TableKind currentKind = KindFvc;
    QVector<Row> currentRows;
    TestFolderTrials preFolder;    // curve names and ranking of the folder of preTrials
    TestFolderTrials afterFolder;  // and of afterTrials
    int rowOffset = 0;
    bool predicted = false;
    ParamTableLayout result;
};
