/*
 * Maps a test kind code to its fixed ResultKind entry and derives folder paths and date masks from
 * it; FVC after medication is the only case that leaves the pre folder.
 */
#include "review/ResultKinds.h"

#include "app/AppPaths.h"
#include "review/ParamList.h"

namespace {

const ResultKind Kinds[] = {
    {KindFvc, 3, 1, "fvc/pre", &ParamList::SaveCSVFVC},
    {KindVc, 5, 2, "vc/pre", &ParamList::SaveCSVVC},
    {KindMvv, 7, 3, "mvv/pre", &ParamList::SaveCSVMVV},
    {KindMv, 10, 4, "mv/pre", &ParamList::SaveCSVMV},
};

bool AfterMedication(const ResultKind& kind, int medication)
{
    return kind.kind == KindFvc && medication == MedicationAfter;
}

}  // namespace

// Returns a pointer into the static table, valid for the whole program; codes such as 3 or 16 give
// null.
const ResultKind* FindResultKind(int kind)
{
    for (const ResultKind& entry : Kinds) {
        if (entry.kind == kind)
            return &entry;
    }
    return nullptr;
}

QString ResultSubfolder(const ResultKind& kind, int medication)
{
    return AfterMedication(kind, medication) ? QStringLiteral("fvc/after") : QLatin1String(kind.preFolder);
}

QString ResultFolder(const ResultKind& kind, const QString& baseId, const QString& date, int medication)
{
    return PathBelow(VisitFolderPath(baseId, date), ResultSubfolder(kind, medication));
}

// VC asked with medication 32 still gets MaskPre, since only FVC has an after folder.
int ResultDateMask(const ResultKind& kind, int medication)
{
    return kind.kind | (AfterMedication(kind, medication) ? MaskAfter : MaskPre);
}
