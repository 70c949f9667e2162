/*
 * Holds the case in focus, a changed flag and fixed tables shared across the program.
 * GetCurrentCase hands out a copy of CurrentCase, so later edits to the copy leave the shared case
 * unchanged.
 */
#include "app/CaseInfo.h"

#include <QObject>

CASE_INFO CurrentCase;
bool CaseDataChanged = false;

void GetCurrentCase(CASE_INFO& caseInfo)
{
    caseInfo = CurrentCase;
}

// Parallel to DefaultFvcParamUnits: the same index names a parameter and its unit.
const QStringList DefaultFvcParamNames = {
    QStringLiteral("FVC"), QStringLiteral("FEV1"), QStringLiteral("FEV1/FVC"), QStringLiteral("PEF"),
    QStringLiteral("FEF25"), QStringLiteral("FEF50"), QStringLiteral("FEF75"), QStringLiteral("FEF2575")};

const QStringList DefaultFvcParamUnits = {
    QStringLiteral("L"), QStringLiteral("L"), QStringLiteral("%"), QStringLiteral("L/s"),
    QStringLiteral("L/s"), QStringLiteral("L/s"), QStringLiteral("L/s"), QStringLiteral("L/s")};

const QString VersionText = QStringLiteral("V 3.2.0");

// Taken before any translator is installed, so these stay English.
const QStringList LanguageNames = {QObject::tr("English"), QObject::tr("Chinese")};

const QStringList StandardNames = {
    QStringLiteral("ECCS(ECSC)"), QStringLiteral("KNUDSON"), QStringLiteral("USA")};

// Nine colors; only the last is partly transparent (alpha 150).
const QVector<QColor> CurveColors = {
    QColor(0, 192, 0, 255),     QColor(128, 128, 255, 255), QColor(255, 0, 255, 255),
    QColor(250, 0, 0, 255),     QColor(192, 192, 0, 255),   QColor(255, 128, 0, 255),
    QColor(255, 192, 255, 255), QColor(5, 235, 235, 255),   QColor(150, 150, 150, 150)};

// -1 or 2 both give 0, so LanguageName's at() gets an index LanguageNames has.
int ValidLanguageIndex(int language)
{
    return language >= 0 && language < LanguageNames.size() ? language : 0;
}

QString LanguageName(int language)
{
    return LanguageNames.at(ValidLanguageIndex(language));
}
