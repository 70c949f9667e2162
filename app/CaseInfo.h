#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVector>

// The patient and visit in focus.
struct CASE_INFO {
    QString baseId;          // patient id, or a device record number for downloaded tests
    QString visitDate;       // "yyyy-MM-dd", also the visit folder's name
    quint8 medication = 16;  // 16 before medication, 32 after
    qint16 height = 0;       // cm
    qint16 weight = 0;       // kg
    QString name;
    quint8 sex = 0;          // 0 male, 1 female
    quint8 standard = 1;     // 1 ECCS(ECSC), 2 KNUDSON, 3 USA
    quint8 age = 0;
};

extern CASE_INFO CurrentCase;

// Set when the tests of the case or the settings shaping the case views changed;
// the case views refill their date lists while it is set and clear it after.
extern bool CaseDataChanged;

void GetCurrentCase(CASE_INFO& caseInfo);

extern const QStringList DefaultFvcParamNames;
extern const QStringList DefaultFvcParamUnits;
extern const QString VersionText;
// Indexed by the language setting: 0 "English", 1 "Chinese".
extern const QStringList LanguageNames;
// Indexed by the standard code minus one.
extern const QStringList StandardNames;
// 0..7 the curves in ranking order, 8 ignored curves.
extern const QVector<QColor> CurveColors;

// The language index itself when LanguageNames has it, else 0 (English).
int ValidLanguageIndex(int language);
// LanguageNames[ValidLanguageIndex(language)].
QString LanguageName(int language);
