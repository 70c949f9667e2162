/*
 * Turns a device patient header into table cells, copies it into CurrentCase, and drops
 * distributed headers from a list. Sex and standard codes become translated texts or standard
 * names.
 */
#include "device/DevicePatients.h"

#include <QCoreApplication>
#include <QDebug>

#include "app/CaseInfo.h"
#include "app/ResultFile.h"

namespace {

QString Translated(const char* text)
{
    return QCoreApplication::translate("GetDataDlg", text);
}

QString SexText(int sex)
{
    switch (sex) {
    case 0: return Translated(QT_TRANSLATE_NOOP("GetDataDlg", "Male"));
    case 1: return Translated(QT_TRANSLATE_NOOP("GetDataDlg", "Female"));
    default: return QString();
    }
}

QString StandardText(int standard)
{
    // The code is clamped into 1 to the size of StandardNames, then shifted to a zero-based index.
    // For example, 2 reads the second name, 0 or less reads the first, and anything past the end
    // reads the last.
    return StandardNames.value(qBound(1, standard, StandardNames.size()) - 1);
}

} // namespace

QStringList DevicePatientCells(const MY_PATINFO& header)
{
    return {header.recordNoText,           SexText(header.sex),           StandardText(header.standard),
            QString::number(header.age), QString::number(header.height), QString::number(header.weight)};
}

void SetCaseToDevicePatient(const MY_PATINFO& header)
{
    CurrentCase.baseId = header.recordNoText;
    CurrentCase.age = quint8(header.age);
    CurrentCase.sex = quint8(header.sex);
    CurrentCase.standard = quint8(header.standard);
    CurrentCase.height = qint16(header.height);
    CurrentCase.weight = qint16(header.weight);
    qDebug() << CurrentCase.standard;
}

QList<MY_PATINFO> RemainingPatients(QList<MY_PATINFO> patients, const QList<QString>& distributed)
{
    // patients is a copy, so the caller's list stays as it is. Each distributed record removes one
    // header, so a record given twice removes two headers of that number.
    for (const QString& record : distributed) {
        for (int i = 0; i < patients.size(); ++i) {
            if (patients[i].recordNoText == record) {
                patients.removeAt(i);
                break;
            }
        }
    }
    return patients;
}
