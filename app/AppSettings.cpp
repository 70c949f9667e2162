/*
 * Reads and writes the settings file in the data folder, mapping its interface, print and debug
 * keys and its printparam, printcolumn and order-parameter arrays to and from SETTINGS_INFO. A
 * load reads the file's bytes but parses them again only when the path or the bytes differ from
 * the last load. The cache lives in one static object guarded by a mutex that loads and saves
 * share. A failed save stores the settings and the path. Later loads of that path return the
 * stored settings instead of the file until a save succeeds.
 */
#include "app/AppSettings.h"

#include "app/AppPaths.h"
#include "app/CaseInfo.h"
#include "app/DataFileReader.h"
#include "app/IniFile.h"

#include <QDebug>
#include <QMutex>

namespace {

QList<ORDER_PARAM> ReadOrderParams(const IniFile& ini, const QString& array)
{
    QList<ORDER_PARAM> params;
    for (int i : ini.arrayIndexes(array)) {
        // A missing name or unit gives an empty text, and a missing show key gives false.
        ORDER_PARAM param;
        param.name = ini.arrayValue(array, i, QStringLiteral("name")).toString();
        param.unit = ini.arrayValue(array, i, QStringLiteral("unit")).toString();
        param.show = ini.arrayValue(array, i, QStringLiteral("show"), false).toBool();
        params.append(param);
    }
    return params;
}

QList<QVariantMap> OrderParamEntries(const QList<ORDER_PARAM>& params)
{
    QList<QVariantMap> entries;
    for (const ORDER_PARAM& param : params) {
        entries.append({{QStringLiteral("name"), param.name},
                        {QStringLiteral("unit"), param.unit},
                        {QStringLiteral("show"), param.show}});
    }
    return entries;
}

}  // namespace

QString SettingsFilePath()
{
    return GetAppPath() + QLatin1String("/settings.ini");
}

namespace {

void ParseAppSettings(const IniFile& ini, SETTINGS_INFO& settings)
{
    // The lists are cleared first because the loops below only append.
    settings.printParams.clear();
    settings.orderParamFvc.clear();
    settings.orderParamVc.clear();
    settings.printColumns.clear();

    settings.language = ValidLanguageIndex(ini.readInt(QStringLiteral("interface/language"), 0));
    settings.predictValue = ini.readInt(QStringLiteral("interface/predictvalue"), 0);
    settings.title = ini.readText(QStringLiteral("print/title"));
    settings.logoPath = ini.readText(QStringLiteral("print/logo"));
    settings.doctorSignPath = ini.readText(QStringLiteral("print/doctorsign"));
    settings.pageSize = qint8(ini.readInt(QStringLiteral("print/pagesize"), 0));
    settings.chart = ini.readInt(QStringLiteral("print/chart"), 0);
    settings.testParam = ini.readBool(QStringLiteral("print/testparam"), true);
    settings.printLineNum = ini.readInt(QStringLiteral("print/printlinenum"), 1);
    // Shares DefaultBtps with ReadBtpsSetting, so both readers agree when the key is missing.
    settings.btps = ini.readBool(QStringLiteral("print/btps"), DefaultBtps);
    settings.debugSave = ini.readBool(QStringLiteral("debug/save"), false);
    settings.footer = ini.readText(QStringLiteral("print/footer"));
    settings.subtitle = ini.readText(QStringLiteral("print/subtitle"));

    const QString printParam = QStringLiteral("printparam");
    // Entries are appended in the order arrayIndexes gives, and the saved arrays are written back
    // in list order.
    for (int i : ini.arrayIndexes(printParam)) {
        settings.printParams.append({ini.arrayValue(printParam, i, QStringLiteral("name")).toString(),
                                     ini.arrayValue(printParam, i, QStringLiteral("unit")).toString()});
    }
    const QString printColumn = QStringLiteral("printcolumn");
    for (int i : ini.arrayIndexes(printColumn))
        settings.printColumns.append(ini.arrayValue(printColumn, i, QStringLiteral("column")).toString());
    settings.orderParamFvc = ReadOrderParams(ini, QStringLiteral("orderparamfvc"));
    settings.orderParamVc = ReadOrderParams(ini, QStringLiteral("orderparamvc"));
}

// The settings as last read, parsed again only when the file's bytes changed,
// and those that could not be saved, which hold until the program ends.
struct LoadedSettings {
    QMutex mutex;
    QString path;
    QByteArray bytes;
    SETTINGS_INFO parsed;
    QString unsavedPath;  // empty: none
    SETTINGS_INFO unsaved;
};

LoadedSettings& Loaded()
{
    static LoadedSettings loaded;
    return loaded;
}

}  // namespace

void LoadAppSettings(SETTINGS_INFO& settings)
{
    LoadedSettings& loaded = Loaded();
    const QString path = SettingsFilePath();
    {
        QMutexLocker lock(&loaded.mutex);
        // After a failed save, the unsaved settings stand in for the file at the same path, so
        // what was entered stays in effect.
        if (path == loaded.unsavedPath) {
            settings = loaded.unsaved;
            return;
        }
    }
    // A file that is not read gives the defaults, as a missing one does.
    const DataFileRead file = ReadDataFile(path, DataFileKind::IniFile);
    if (!file.error.isEmpty())
        qWarning().noquote() << "Settings not read from" << path << "-" << file.error;
    // The file is read outside the lock, so a slow read does not hold up other callers; only the
    // cache check and update run under it.
    QMutexLocker lock(&loaded.mutex);
    if (path != loaded.path || file.bytes != loaded.bytes) {
        // Parsing into a fresh SETTINGS_INFO carries no field over from an earlier parse.
        // Unchanged bytes at the same path reuse the cached result as it is.
        loaded.parsed = SETTINGS_INFO();
        ParseAppSettings(IniFile(path, file.bytes, IniFile::Codec::Gb2312), loaded.parsed);
        loaded.path = path;
        loaded.bytes = file.bytes;
    }
    settings = loaded.parsed;
}

bool SaveAppSettings(const SETTINGS_INFO& settings, QString* error)
{
    IniFile ini(SettingsFilePath());
    QList<QVariantMap> printParams;
    for (const PRINT_PARAM& param : settings.printParams)
        printParams.append({{QStringLiteral("name"), param.name}, {QStringLiteral("unit"), param.unit}});
    // Arrays are written first, then the single keys; sync reports whether the file was written.
    ini.writeArray(QStringLiteral("printparam"), printParams);
    QList<QVariantMap> printColumns;
    for (const QString& column : settings.printColumns)
        printColumns.append({{QStringLiteral("column"), column}});
    ini.writeArray(QStringLiteral("printcolumn"), printColumns);
    ini.writeArray(QStringLiteral("orderparamfvc"), OrderParamEntries(settings.orderParamFvc));
    ini.writeArray(QStringLiteral("orderparamvc"), OrderParamEntries(settings.orderParamVc));

    ini.setValue(QStringLiteral("interface/language"), settings.language);
    ini.setValue(QStringLiteral("interface/predictvalue"), settings.predictValue);
    ini.setValue(QStringLiteral("print/title"), settings.title);
    ini.setValue(QStringLiteral("print/subtitle"), settings.subtitle);
    ini.setValue(QStringLiteral("print/logo"), settings.logoPath);
    ini.setValue(QStringLiteral("print/doctorsign"), settings.doctorSignPath);
    ini.setValue(QStringLiteral("print/pagesize"), int(settings.pageSize));
    ini.setValue(QStringLiteral("print/testparam"), settings.testParam);
    ini.setValue(QStringLiteral("print/printlinenum"), settings.printLineNum);
    ini.setValue(QStringLiteral("print/btps"), settings.btps);
    ini.setValue(QStringLiteral("print/footer"), settings.footer);
    const bool saved = ini.sync(error);
    LoadedSettings& loaded = Loaded();
    QMutexLocker lock(&loaded.mutex);
    // A failed save keeps the path and the settings for LoadAppSettings. A successful one clears
    // the path, so the next load reads the file again and parses it anew, since its bytes changed.
    loaded.unsavedPath = saved ? QString() : ini.path();
    loaded.unsaved = settings;
    return saved;
}

bool ReadBtpsSetting()
{
    // Reads the file directly, without the cache or the unsaved settings, so after a failed save
    // it gives the value on disk.
    return IniFile(SettingsFilePath()).readBool(QStringLiteral("print/btps"), DefaultBtps);
}
