#pragma once

#include "review/ParamTableInfo.h"

#include <QString>

class ParamList;

// What a result window and a review pane of one test kind work on.
struct ResultKind {
    TableKind kind;         // ResultManage, parameter table and ranking kind
    int chartType;          // review chart of DrawWidget (FVC: the flow-volume chart)
    int testCode;           // the real-time test's code: 1 FVC, 2 VC, 3 MVV, 4 MV
    const char* preFolder;  // test folder below the visit folder, before medication
    void (ParamList::*exportTable)();  // the table's CSV export of the kind
};

// The kinds 1 FVC, 2 VC, 4 MVV and 8 MV; null for any other code.
const ResultKind* FindResultKind(int kind);

// The test folder of the kind below the visit folder: "fvc/after" for FVC
// after medication (32), else the kind's folder before medication.
QString ResultSubfolder(const ResultKind& kind, int medication);

// The test folder of the visit, VisitFolderPath(baseId, date)/<subfolder>;
// empty when VisitFolderPath is.
QString ResultFolder(const ResultKind& kind, const QString& baseId, const QString& date, int medication);

// The date mask of FillTestDateCombo: the kind's bit with 0x20 after
// medication (FVC only), else 0x10.
int ResultDateMask(const ResultKind& kind, int medication);
