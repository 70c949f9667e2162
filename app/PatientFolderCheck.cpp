/*
 * A patient counts as named when its id or its name is set. A named patient is accepted only when
 * PatientFolderPath gives a non-empty folder for its id; otherwise the user is told why.
 */
#include "app/PatientFolderCheck.h"

#include "app/AppPaths.h"
#include "app/UserPrompts.h"

#include <QCoreApplication>

bool NamesPatient(const QString& baseId, const QString& name)
{
    return !baseId.isEmpty() || !name.isEmpty();
}

bool CheckPatientId(const QString& baseId)
{
    if (!PatientFolderPath(baseId).isEmpty())
        return true;
    ShowMessage(QCoreApplication::translate(
        "PatientFolderCheck", "This patient's record cannot be used: its id is not a valid folder name."));
    return false;
}

bool CheckNamedPatientId(const QString& baseId, const QString& name)
{
    return !NamesPatient(baseId, name) || CheckPatientId(baseId);
}
