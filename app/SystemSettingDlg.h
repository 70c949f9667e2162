#pragma once

#include <QDialog>
#include <QString>

#include <array>

#include "app/AppSettings.h"

class FlowLayout;
class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;

// The "System setting" dialog: pages Print, Interface and About over a copy
// of settings.ini. OK writes the copy, installs the chosen interface language
// and emits SendLanguageChanged; Cancel writes nothing.
class SystemSettingDlg : public QDialog {
    Q_OBJECT
public:
    explicit SystemSettingDlg(QWidget* parent);

signals:
    // After every OK, once the settings are written and the language installed.
    void SendLanguageChanged();

public slots:
    // OK: copies the controls into the settings, saves, installs the language, signals, closes.
    void GetInfo();
    void InitLanguage(int language);

private slots:
    void GetLogoPath();
    void GetDoctorSignPath();
    // Keeps the column list in step with a clicked column button, at most PrintColumnLimit.
    void CheckColumn(QAbstractButton* button);
    // Sets the "print only tested parameters" flag; when set, every default parameter is designated.
    void CheckPrintTest(bool testOnly);
    void CheckMainTitle(const QString& text);
    void CheckSubTitle(const QString& text);
    void CheckFoot(const QString& text);

private:
    QGroupBox* CreateInterfacePage();
    QGroupBox* CreatePrintPage();
    QGroupBox* CreateAboutPage();
    QLineEdit* CreatePathField(const QString& name, const QString& text);
    QPushButton* CreatePickerButton(const QString& name);
    void CreatePrintColumnButtons(FlowLayout* layout);
    void ConnectPrintPage();
    // Stored FVC parameter order, or the default FVC parameters all shown when none is stored.
    void InitParamOrderTables();
    // A refused edit puts the last accepted text back.
    void CheckWidth(QLineEdit* field, QString& accepted, const QString& text, int pointSize);
    QString ChooseImageFile();
    // The designated parameters and the checked columns (in button order) into the settings copy.
    void CollectPrintParams();
    void CollectPrintColumns();
    // Writes the settings copy to settings.ini; false, with the reason in
    // *error, when it could not be written.
    bool SaveSettings(QString* error);

    SETTINGS_INFO settings;

    QListWidget* pageList = nullptr;
    QStackedWidget* pageStack = nullptr;
    QComboBox* languageBox = nullptr;
    QButtonGroup* predictGroup = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

    QLineEdit* mainTitleEdit = nullptr;
    QLineEdit* subTitleEdit = nullptr;
    QLineEdit* logoEdit = nullptr;
    QLineEdit* doctorSignEdit = nullptr;
    QLineEdit* footerEdit = nullptr;
    QPushButton* logoButton = nullptr;
    QPushButton* doctorSignButton = nullptr;
    QComboBox* pageSizeBox = nullptr;
    QComboBox* printCurvesBox = nullptr;
    QButtonGroup* columnGroup = nullptr;
    // One per default FVC parameter: printed as a designated parameter.
    std::array<bool, 8> designatedParams{};

    QString acceptedMainTitle;
    QString acceptedSubTitle;
    QString acceptedFoot;
};
