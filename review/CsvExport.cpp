/*
 * Builds the text of a parameter table's CSV export and appends it to a file. CsvBlock writes a
 * caption line, the patient's line, a column header line, the reference rows and one row per
 * trial; each cell passes through Cell, which prefixes formula-like texts with an apostrophe and
 * then quotes per RFC 4180. AppendCsvFile reads the existing file, starts an empty or missing one
 * with a UTF-8 byte-order mark and writes everything back at once.
 */
#include "review/CsvExport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "app/DataFileWriter.h"

namespace {

const QString LineEnd = QStringLiteral("\r\n");

// The PARAM_VALUES slots of each kind's value columns, in column order; an unknown kind gets none,
// leaving rows with only their first two cells.
QVector<int> ColumnSlots(TableKind kind)
{
    switch (kind) {
    case KindFvc: return {0, 1, 2, 4, 8, 9, 10, 5};
    case KindVc: return {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 44, 43};
    case KindMvv: return {45, 46};
    case KindMv: return {47, 48};
    }
    return {};
}

QStringList ParameterHeaders(TableKind kind)
{
    switch (kind) {
    case KindFvc: {
        QStringList headers;
        for (int i = 0; i < DefaultFvcParamNames.size(); ++i)
            headers << QStringLiteral("%1(%2)").arg(DefaultFvcParamNames.at(i), DefaultFvcParamUnits.at(i));
        return headers;
    }
    case KindVc: return {};
    case KindMvv: return {QStringLiteral("MVV(L/min)"), QStringLiteral("RR(mvv)(times/min)")};
    case KindMv: return {QStringLiteral("MV(L/min)"), QStringLiteral("RR(mv)(times/min)")};
    }
    return {};
}

bool IsNumber(const QString& text)
{
    // Built once. "-1.5" matches, but "1.", ".5" and "1e3" do not, so those are treated as text.
    static const QRegularExpression number(
        QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]+(\\.[0-9]+)?")));
    return number.match(text).hasMatch();
}

// A text that a spreadsheet would take for a formula gets a leading "'";
// numbers and the no-value mark stay as they are.
QString AsText(const QString& text)
{
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    // "=SUM(A1)" becomes "'=SUM(A1)" and "-abc" becomes "'-abc", while "-2.3" and the no-value
    // mark stay unchanged.
    if (text.isEmpty() || !formulaStarts.contains(text.at(0)) || IsNumber(text) || text == QLatin1String(NO_PARAM_VALUE))
        return text;
    return QLatin1Char('\'') + text;
}

QString Quoted(QString text)
{
    // Each quote is doubled: a"b becomes "a""b".
    return QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// A cell as RFC 4180 writes it: quoted when it holds a separator, a quote or
// a line break.
QString Cell(const QString& text)
{
    static const QRegularExpression special(QStringLiteral("[,\"\r\n]"));
    // The apostrophe is added before quoting, so "=a,b" is written as "'=a,b" inside quotes.
    const QString cell = AsText(text);
    return cell.contains(special) ? Quoted(cell) : cell;
}

// Every cell followed by ",", then the line end.
QString Line(const QStringList& cells)
{
    QString line;
    for (const QString& cell : cells)
        line += Cell(cell) + QLatin1Char(',');
    return line + LineEnd;
}

QString SexText(quint8 sex)
{
    switch (sex) {
    // Codes other than 0 and 1 give an empty cell.
    case 0: return QCoreApplication::translate("ParamList", "Male");
    case 1: return QCoreApplication::translate("ParamList", "Female");
    default: return QString();
    }
}

QString StandardText(quint8 standard)
{
    // Codes are 1-based; 0 or anything past the list gives an empty cell.
    return standard >= 1 && standard <= StandardNames.size() ? StandardNames.at(standard - 1) : QString();
}

QString ValueRow(const QString& first, const QString& label, TableKind kind, const PARAM_VALUES& values)
{
    QStringList cells{first, label};
    for (int slot : ColumnSlots(kind))
        cells << values[slot];
    return Line(cells);
}

}  // namespace

bool HasCsvExport(TableKind kind, qint16 medication)
{
    // Every kind exports before medication; only FVC exports after.
    return medication == MedicationBefore || (kind == KindFvc && medication == MedicationAfter);
}

QString CsvBlock(TableKind kind, const CsvTable& table)
{
    if (!HasCsvExport(kind, table.medication))
        return QString();
    const CASE_INFO& patient = table.patient;
    const QString testTime = QCoreApplication::translate("ParamList", "Test time");
    QString block = Line({QCoreApplication::translate("ParamList", "Name"),
                          QCoreApplication::translate("ParamList", "Sex"),
                          QCoreApplication::translate("ParamList", "Age"),
                          QCoreApplication::translate("ParamList", "Height"),
                          QCoreApplication::translate("ParamList", "Weight"),
                          QCoreApplication::translate("ParamList", "Standard"), testTime});
    // The name cell is quoted whatever it holds.
    block += Quoted(AsText(patient.name)) + QLatin1Char(',');
    block += Line({SexText(patient.sex), QString::number(patient.age),
                   QString::number(patient.height), QString::number(patient.weight),
                   StandardText(patient.standard), table.visitDate});
    // The label column has an empty header, followed by the parameter headers.
    block += Line(QStringList{testTime, QString()} + ParameterHeaders(kind));

    const bool after = table.medication == MedicationAfter;
    const QString best = QCoreApplication::translate("ParamList", "Best");
    const QString percent = QCoreApplication::translate("ParamList", "%Pred.");
    block += ValueRow(QString(), QCoreApplication::translate("ParamList", "Pred."), kind, table.predicted);
    if (after) {
        // After medication, an asterisk marks post-medication rows, while the pre-medication best
        // keeps a plain label.
        block += ValueRow(QString(), best + QLatin1Char('*'), kind, table.bestAfter);
        block += ValueRow(QString(), best, kind, table.bestPre);
        block += ValueRow(QString(), percent + QLatin1Char('*'), kind, table.percentAfter);
        block += ValueRow(QString(), QCoreApplication::translate("ParamList", "%CHG"), kind, table.changePercent);
    } else {
        block += ValueRow(QString(), best, kind, table.bestPre);
        block += ValueRow(QString(), percent, kind, table.percentPre);
    }
    const QString prefix = after ? QStringLiteral("*") : QString();
    const QString ignore = QCoreApplication::translate("ParamList", "Ignore");
    for (int i = 0; i < table.trials.size(); ++i) {
        const TRIAL_INFO& trial = table.trials.at(i);
        const QString number = QString::number(i + 1);
        // Trials are numbered by table position, ignored ones included, so the third may read
        // "Ignore 3".
        const QString label = trial.ignore ? QStringLiteral("%1 %2").arg(ignore, number) : number;
        // The last eight characters of the trial's time fill the first cell.
        block += ValueRow(trial.testTime.right(8), prefix + label, kind, trial.values);
    }
    return block;
}

bool AppendCsvFile(const QString& path, const QString& block)
{
    // The whole file is written anew, so a failed write leaves the earlier
    // exports as they were.
    QByteArray bytes;
    QFile file(path);
    if (file.exists()) {
        // A path that exists but is not a regular file, or cannot be read, fails before anything
        // is written.
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
            return false;
        bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return false;
    }
    // The mark is added only when the file is missing or empty, so an existing file's content is
    // kept exactly and never gets a second mark.
    if (bytes.isEmpty())
        bytes = "\xEF\xBB\xBF";
    return WriteFileWhole(path, bytes + block.toUtf8());
}
