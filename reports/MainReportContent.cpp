/*
 * Builds what the main report prints for a visit: the list of sections and the table of parameter
 * values. CollectSections always puts the conclusion first, then adds each measurement section
 * whose folder holds a ".dt" file, in table order. MainReportTable is column-major: parameter
 * names, then units, then one column per configured column name, read from an ini group of that
 * name.
 */
#include "reports/MainReportContent.h"

#include <QCoreApplication>

#include "app/AppPaths.h"
#include "app/AppSettings.h"
#include "app/CaseInfo.h"
#include "app/IniFile.h"

namespace {

struct SectionFolder {
    int id;
    const char* folder;
};

const SectionFolder SectionFolders[] = {
    {SectionFvcPre, "fvc/pre"}, {SectionFvcAfter, "fvc/after"}, {SectionVcPre, "vc/pre"},
    {SectionVcAfter, "vc/after"}, {SectionMvvPre, "mvv/pre"}, {SectionMvvAfter, "mvv/after"},
    {SectionMv, "mv"},
};

// Marked for translation in the "PrintMainReport" context, so PrintColumnHeader can translate
// them; any other column name is printed unchanged.
const char* const KnownColumns[] = {
    QT_TRANSLATE_NOOP("PrintMainReport", "Param"),   QT_TRANSLATE_NOOP("PrintMainReport", "Unit"),
    QT_TRANSLATE_NOOP("PrintMainReport", "Pred."),   QT_TRANSLATE_NOOP("PrintMainReport", "Best"),
    QT_TRANSLATE_NOOP("PrintMainReport", "%Pred."),  QT_TRANSLATE_NOOP("PrintMainReport", "Best1"),
    QT_TRANSLATE_NOOP("PrintMainReport", "Best2"),   QT_TRANSLATE_NOOP("PrintMainReport", "Best3"),
    QT_TRANSLATE_NOOP("PrintMainReport", "Best*"),   QT_TRANSLATE_NOOP("PrintMainReport", "%Pred.*"),
    QT_TRANSLATE_NOOP("PrintMainReport", "Best1*"),  QT_TRANSLATE_NOOP("PrintMainReport", "Best2*"),
    QT_TRANSLATE_NOOP("PrintMainReport", "Best3*"),  QT_TRANSLATE_NOOP("PrintMainReport", "%Change"),
};

const QString ParamColumn = QStringLiteral("Param");
const QString UnitColumn = QStringLiteral("Unit");

}  // namespace

QList<int> CollectSections(const QString& visitFolder)
{
    QList<int> sections{SectionConclusion};
    for (const SectionFolder& entry : SectionFolders) {
        if (HasFileWithSuffix(PathBelow(visitFolder, QLatin1String(entry.folder)), QStringLiteral(".dt")))
            sections.append(entry.id);
    }
    return sections;
}

QList<PRINT_PARAM> GetDefaultPrintParams()
{
    QList<PRINT_PARAM> params;
    // DefaultFvcParamUnits must be at least as long as DefaultFvcParamNames.
    for (int i = 0; i < DefaultFvcParamNames.size(); ++i)
        params.append({DefaultFvcParamNames.at(i), DefaultFvcParamUnits.at(i)});
    return params;
}

QStringList ReadPrintColumnList()
{
    SETTINGS_INFO settings;
    LoadAppSettings(settings);
    return settings.printColumns;
}

QStringList ReadPrintValues(const IniFile& ini, const QString& group)
{
    QStringList values;
    for (const PRINT_PARAM& param : GetDefaultPrintParams()) {
        // Ini keys drop slashes from the parameter name, so "FEV1/FVC" is read as
        // "<group>/FEV1FVC".
        const QString key = QString(param.name).remove(QLatin1Char('/'));
        values.append(ini.readText(QStringLiteral("%1/%2").arg(group, key)));
    }
    return values;
}

QString PrintColumnHeader(const QString& column)
{
    for (const char* known : KnownColumns) {
        if (column == QLatin1String(known))
            return QCoreApplication::translate("PrintMainReport", known);
    }
    return column;
}

// Each inner list is a column: a header, then one entry per default parameter in the same order,
// so every column has the same length.
QVector<QStringList> MainReportTable(const QString& printValuesPath, const QStringList& columns)
{
    const QList<PRINT_PARAM> params = GetDefaultPrintParams();
    QStringList names{PrintColumnHeader(ParamColumn)};
    QStringList units{PrintColumnHeader(UnitColumn)};
    for (const PRINT_PARAM& param : params) {
        names.append(param.name);
        units.append(param.unit);
    }
    QVector<QStringList> table{names, units};
    const IniFile printValues(printValuesPath);
    for (const QString& column : columns)
        table.append(QStringList{PrintColumnHeader(column)} + ReadPrintValues(printValues, column));
    return table;
}
