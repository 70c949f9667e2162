#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A designated report parameter.
struct PRINT_PARAM {
    QString name;  // e.g. "FEV1"
    QString unit;  // e.g. "L"
};

// One row of a parameter table's order.
struct ORDER_PARAM {
    QString name;
    QString unit;
    bool show = false;
};

// The program settings of settings.ini.
struct SETTINGS_INFO {
    int language = 0;         // interface/language: index into LanguageNames
    int predictValue = 1;     // interface/predictvalue: 0 points, 1 area
    QString title;            // print/title
    QString subtitle;         // print/subtitle
    QString logoPath;         // print/logo
    QString doctorSignPath;   // print/doctorsign
    qint8 pageSize = 0;       // print/pagesize: 0 A4, 1 B5
    qint64 chart = 0;         // print/chart (read only)
    QStringList printColumns; // array printcolumn, field column
    QList<PRINT_PARAM> printParams;  // array printparam, fields name, unit
    bool testParam = false;   // print/testparam: print only the tested parameters
    int printLineNum = 0;     // print/printlinenum: 0 first curve, 1 first 3, 2 all
    bool btps = true;         // print/btps
    bool debugSave = false;   // debug/save (read only)
    QString footer;           // print/footer
    QList<ORDER_PARAM> orderParamFvc;  // array orderparamfvc, fields name, unit, show
    QList<ORDER_PARAM> orderParamVc;   // array orderparamvc, fields name, unit, show
};

// print/btps when missing, for every reader: a fresh install measures
// without the BTPS correction until the setting is stored.
constexpr bool DefaultBtps = false;

// GetAppPath() + "/settings.ini".
QString SettingsFilePath();

// Fills settings from settings.ini (read as GB2312); missing keys give their
// defaults, a language outside LanguageNames gives 0.
void LoadAppSettings(SETTINGS_INFO& settings);

// Writes the arrays printparam, printcolumn, orderparamfvc, orderparamvc, then
// the single keys the settings dialog owns. print/chart, debug/save and the
// keys other windows keep are left as stored. False, with the system's reason
// in *error, when the file could not be written; it is then left as it was,
// and LoadAppSettings gives these settings until the program ends or a later
// save succeeds.
bool SaveAppSettings(const SETTINGS_INFO& settings, QString* error = nullptr);

// print/btps as read without a codec, DefaultBtps when missing.
bool ReadBtpsSetting();
