#pragma once

#include "app/IniFile.h"
#include "review/ParamTableInfo.h"

// "~print.ini" in a visit folder: the values the printed report shows. One
// group per table column ("Pred.", "Best", "%Pred.", "Best*", "%Pred.*",
// "%Change", "Best1" to "Best3", "Best1*" to "Best3*"), one key per
// parameter, named like the parameter without "/". The file is never cleared
// here: the main window deletes it before the report is prepared.

QString ReportValuesPath(const QString& caseFolder);

// The group of a table column; empty outside Predict to Best3*.
QString ReportValuesGroup(int column);

// Collects the columns of one table build and writes them together.
class ReportValuesFile {
public:
    explicit ReportValuesFile(const QString& caseFolder);

    // Stores the kind's keys of one column. A missing value is written "--".
    void Save(TableKind kind, int column, const PARAM_VALUES& values);

    // Writes what was stored; false when the file could not be written.
    bool sync();

private:
    IniFile ini;
};
