#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct MY_PATINFO;

// The device patients of a download as the download dialog lists them.

// The cells of a header's row: ID, Gender, Standard, Age, Height, Weight
// (texts translated in the context "GetDataDlg", the standard's name from
// StandardNames).
QStringList DevicePatientCells(const MY_PATINFO& header);

// Makes the device patient the case in focus: its record number as the
// patient id, age, sex, standard, height and weight. Name, visit date and
// medication stay.
void SetCaseToDevicePatient(const MY_PATINFO& header);

// The headers left after a distribution: for each record number handed to
// it, the first header of that number is dropped.
QList<MY_PATINFO> RemainingPatients(QList<MY_PATINFO> patients, const QList<QString>& distributed);
