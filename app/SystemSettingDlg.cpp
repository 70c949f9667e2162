/*
 * Builds the settings dialog: a list on the left picks one of three pages (print, interface,
 * about) in a stack, and every widget starts from the settings loaded in the constructor. While it
 * is open, title and footer edits are held within a printed width, and at most eight column
 * buttons can be checked; clicked columns go into settings at once. OK runs GetInfo, which copies
 * the widgets into settings, rebuilds the parameter and column lists, saves, installs the chosen
 * language, emits SendLanguageChanged and accepts; Cancel rejects.
 */
#include "app/SystemSettingDlg.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

#include "app/AppPaths.h"
#include "app/CaseInfo.h"
#include "app/FlowLayout.h"
#include "app/InterfaceLanguage.h"
#include "app/PageDrawing.h"
#include "app/UserPrompts.h"

namespace {

// The report's parameter table has at most this many columns.
constexpr int PrintColumnLimit = 8;

// Width checks: at most this many "A" widths at the point size the text prints in.
constexpr int WidthInLetters = 30;

// Path fields take at most 200 characters; the minimum field width and the combo width are in
// pixels.
constexpr int PathFieldMaxLength = 200;
constexpr int FieldMinWidth = 200;
constexpr int ComboWidth = 150;

// A column of the report's parameter table: its ~print.ini group, shown
// translated, and what it holds.
struct PrintColumn {
    // key is at once the translation source (context "QObject"), the button's object name and the
    // text stored in settings.printColumns; tooltip is translated in this class's context.
    const char* key;
    const char* tooltip;
    // Columns with this flag get an "After taking medicine" prefix on their tooltip.
    bool afterMedicine;
};

// QT_TRANSLATE_NOOP only marks the texts for translation tools; CreatePrintColumnButtons
// translates them at run time. Each row's index is its button id in columnGroup.
const PrintColumn PrintColumns[] = {
    {QT_TRANSLATE_NOOP("QObject", "Pred."), QT_TRANSLATE_NOOP("SystemSettingDlg", "Predict"), false},
    {QT_TRANSLATE_NOOP("QObject", "Best"), QT_TRANSLATE_NOOP("SystemSettingDlg", "Best param value in all"), false},
    {QT_TRANSLATE_NOOP("QObject", "%Pred."), QT_TRANSLATE_NOOP("SystemSettingDlg", "Best/Predict"), false},
    {QT_TRANSLATE_NOOP("QObject", "Best1"), QT_TRANSLATE_NOOP("SystemSettingDlg", "First 1 curve in all"), false},
    {QT_TRANSLATE_NOOP("QObject", "Best2"), QT_TRANSLATE_NOOP("SystemSettingDlg", "First 2 curve in all"), false},
    {QT_TRANSLATE_NOOP("QObject", "Best3"), QT_TRANSLATE_NOOP("SystemSettingDlg", "First 3 curve in all"), false},
    {QT_TRANSLATE_NOOP("QObject", "Best*"), QT_TRANSLATE_NOOP("SystemSettingDlg", "Best param value in all"), true},
    {QT_TRANSLATE_NOOP("QObject", "%Pred.*"), QT_TRANSLATE_NOOP("SystemSettingDlg", "Best/Predict"), true},
    {QT_TRANSLATE_NOOP("QObject", "Best1*"), QT_TRANSLATE_NOOP("SystemSettingDlg", "First 1 curve in all"), true},
    {QT_TRANSLATE_NOOP("QObject", "Best2*"), QT_TRANSLATE_NOOP("SystemSettingDlg", "First 2 curve in all"), true},
    {QT_TRANSLATE_NOOP("QObject", "Best3*"), QT_TRANSLATE_NOOP("SystemSettingDlg", "First 3 curve in all"), true},
    {QT_TRANSLATE_NOOP("QObject", "%Change"), QT_TRANSLATE_NOOP("SystemSettingDlg", "(Best after-Best pre)/Best pre"),
     false},
};

const char ColumnButtonStyle[] =
    "QPushButton{border:rgb(74,188,150);width:100;height:18;border: 1px solid rgb(100, 100, 100);"
    "padding-left:0px;padding-right:3px;padding-top:1px;padding-bottom:1px;margin-left:0px;margin-right: 0px;"
    "margin-bottom: 0px;}QPushButton:enabled {background: transparent;color: black;}"
    "QPushButton:hover{background:transparent;}QPushButton:checked{background: rgb(74, 188, 150);}";

QLabel* TopAlignedLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

}  // namespace

SystemSettingDlg::SystemSettingDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(tr("Setting"));
    setFixedSize(700, 500);
    // settings is filled before any page is built, since the page builders read their starting
    // values from it.
    LoadAppSettings(settings);

    pageList = new QListWidget;
    pageList->setObjectName(QStringLiteral("pageList"));
    QFont listFont = pageList->font();
    listFont.setPointSize(10);
    pageList->setFont(listFont);
    pageList->setFixedWidth(100);
    pageList->addItems({tr("Print"), tr("Interface"), tr("About")});
    pageList->setCurrentRow(0);

    // Pages are built interface first but added print first; the order they are added, not built,
    // must match list rows 0 Print, 1 Interface and 2 About.
    QGroupBox* interfacePage = CreateInterfacePage();
    QGroupBox* printPage = CreatePrintPage();
    QGroupBox* aboutPage = CreateAboutPage();
    pageStack = new QStackedWidget;
    pageStack->setObjectName(QStringLiteral("pages"));
    pageStack->addWidget(printPage);
    pageStack->addWidget(interfacePage);
    pageStack->addWidget(aboutPage);
    connect(pageList, &QListWidget::currentRowChanged, pageStack, &QStackedWidget::setCurrentIndex);

    auto* buttons = new QDialogButtonBox(Qt::Horizontal);
    // ActionRole buttons do not make the box emit accepted or rejected; OK accepts only through
    // GetInfo, after saving.
    okButton = buttons->addButton(tr("OK"), QDialogButtonBox::ActionRole);
    cancelButton = buttons->addButton(tr("Cancel"), QDialogButtonBox::ActionRole);
    connect(okButton, &QPushButton::clicked, this, &SystemSettingDlg::GetInfo);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* pagesRow = new QHBoxLayout;
    pagesRow->addWidget(pageList);
    pagesRow->addWidget(pageStack);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(pagesRow);
    layout->addWidget(buttons);

    // Connected after the fields got their stored texts, so those texts are not width-checked when
    // the dialog opens.
    ConnectPrintPage();
    InitParamOrderTables();
}

QGroupBox* SystemSettingDlg::CreateInterfacePage()
{
    languageBox = new QComboBox;
    languageBox->setObjectName(QStringLiteral("language"));
    languageBox->setStyleSheet(QStringLiteral("QComboBox QAbstractItemView{}"));
    languageBox->setFixedWidth(200);
    languageBox->addItems(LanguageNames);
    languageBox->setCurrentIndex(settings.language);

    auto* points = new QRadioButton(tr("Points"), this);
    auto* area = new QRadioButton(tr("Area"), this);
    points->setObjectName(QStringLiteral("points"));
    area->setObjectName(QStringLiteral("area"));
    predictGroup = new QButtonGroup(this);
    predictGroup->setExclusive(true);
    predictGroup->addButton(points, 0);
    predictGroup->addButton(area, 1);
    // button() returns null for an id other than 0 or 1; neither button is then checked, and
    // GetInfo stores checkedId()'s -1.
    if (QAbstractButton* stored = predictGroup->button(settings.predictValue))
        stored->setChecked(true);
    auto* predictRow = new QHBoxLayout;
    predictRow->addWidget(points);
    predictRow->addWidget(area);

    auto* page = new QGroupBox(tr("Interface"));
    auto* grid = new QGridLayout(page);
    grid->addWidget(new QLabel(tr("Language")), 0, 0);
    grid->addWidget(languageBox, 0, 1);
    grid->addWidget(new QLabel(tr("Predict value")), 1, 0);
    grid->addLayout(predictRow, 1, 1);
    // The empty row 3 and column 4 take all spare room, keeping the fields at the top left.
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(4, 1);
    return page;
}

QLineEdit* SystemSettingDlg::CreatePathField(const QString& name, const QString& text)
{
    auto* field = new QLineEdit(text);
    field->setObjectName(name);
    field->setMinimumWidth(FieldMinWidth);
    field->setMaxLength(PathFieldMaxLength);
    return field;
}

QPushButton* SystemSettingDlg::CreatePickerButton(const QString& name)
{
    auto* button = new QPushButton;
    button->setObjectName(name);
    button->setStyleSheet(QStringLiteral("QPushButton{background: transparent;}"));
    button->setFixedSize(30, 30);
    SetButtonIcon(button, QStringLiteral(":/images/open.png"), QSize(30, 30));
    return button;
}

QGroupBox* SystemSettingDlg::CreatePrintPage()
{
    mainTitleEdit = new QLineEdit(settings.title);
    mainTitleEdit->setObjectName(QStringLiteral("mainTitle"));
    mainTitleEdit->setMinimumWidth(FieldMinWidth);
    subTitleEdit = new QLineEdit(settings.subtitle);
    subTitleEdit->setObjectName(QStringLiteral("subTitle"));
    subTitleEdit->setMinimumWidth(FieldMinWidth);
    footerEdit = new QLineEdit(settings.footer);
    footerEdit->setObjectName(QStringLiteral("footer"));
    // These are the texts CheckWidth falls back to; they start as the stored texts.
    acceptedMainTitle = settings.title;
    acceptedSubTitle = settings.subtitle;
    acceptedFoot = settings.footer;

    logoEdit = CreatePathField(QStringLiteral("logo"), settings.logoPath);
    doctorSignEdit = CreatePathField(QStringLiteral("doctorSign"), settings.doctorSignPath);
    logoButton = CreatePickerButton(QStringLiteral("logoPicker"));
    doctorSignButton = CreatePickerButton(QStringLiteral("doctorSignPicker"));

    pageSizeBox = new QComboBox;
    pageSizeBox->setObjectName(QStringLiteral("pageSize"));
    pageSizeBox->addItems({QStringLiteral("A4"), QStringLiteral("B5")});
    pageSizeBox->setFixedWidth(ComboWidth);
    pageSizeBox->setCurrentIndex(settings.pageSize);

    printCurvesBox = new QComboBox;
    printCurvesBox->setObjectName(QStringLiteral("printCurves"));
    printCurvesBox->addItems({tr("First 1 curve"), tr("First 3 curves"), tr("All")});
    printCurvesBox->setFixedWidth(ComboWidth);
    printCurvesBox->setCurrentIndex(settings.printLineNum);

    auto* columns = new FlowLayout(-1, -1, -1);
    CreatePrintColumnButtons(columns);

    // A parameter is designated when its name appears among the stored printParams; for example, a
    // stored "FEV1" marks the index of "FEV1" in DefaultFvcParamNames. The loop runs over
    // designatedParams, so DefaultFvcParamNames needs at least that many names.
    for (int i = 0; i < int(designatedParams.size()); ++i) {
        const QString& name = DefaultFvcParamNames.at(i);
        designatedParams[i] = std::any_of(settings.printParams.cbegin(), settings.printParams.cend(),
                                          [&name](const PRINT_PARAM& param) { return param.name == name; });
    }
    // With testParam set, every parameter is designated, whatever printParams held.
    CheckPrintTest(settings.testParam);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Main title")), 0, 0);
    grid->addWidget(mainTitleEdit, 0, 1);
    grid->addWidget(new QLabel(tr("Sub title")), 1, 0);
    grid->addWidget(subTitleEdit, 1, 1);
    grid->addWidget(new QLabel(tr("Report logo")), 2, 0);
    grid->addWidget(logoEdit, 2, 1);
    grid->addWidget(logoButton, 2, 2);
    grid->addWidget(new QLabel(tr("Doctor signature")), 3, 0);
    grid->addWidget(doctorSignEdit, 3, 1);
    grid->addWidget(doctorSignButton, 3, 2);
    grid->addWidget(new QLabel(tr("Page size")), 4, 0);
    grid->addWidget(pageSizeBox, 4, 1);
    grid->addWidget(TopAlignedLabel(tr("Print curves")), 5, 0, Qt::AlignTop);
    grid->addWidget(printCurvesBox, 5, 1);
    grid->addWidget(TopAlignedLabel(tr("Print param columns")), 6, 0, Qt::AlignTop);
    // The column buttons span from column 1 to the last column. Rows 7 and 8 stay empty, and the
    // footer sits in row 9.
    grid->addLayout(columns, 6, 1, 1, -1);
    grid->addWidget(new QLabel(tr("Footer information")), 9, 0);
    grid->addWidget(footerEdit, 9, 1);

    auto* page = new QGroupBox(tr("Print setting"));
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(grid);
    layout->addStretch();
    return page;
}

void SystemSettingDlg::CreatePrintColumnButtons(FlowLayout* layout)
{
    columnGroup = new QButtonGroup(this);
    // Non-exclusive, so any number of buttons can be checked; CheckColumn enforces the limit.
    columnGroup->setExclusive(false);
    for (int id = 0; id < int(std::size(PrintColumns)); ++id) {
        const PrintColumn& column = PrintColumns[id];
        const QString key = QLatin1String(column.key);
        auto* button = new QPushButton(QCoreApplication::translate("QObject", column.key), this);
        button->setCheckable(true);
        button->setObjectName(key);
        const QString tooltip = tr(column.tooltip);
        button->setToolTip(column.afterMedicine ? QStringLiteral("%1:%2").arg(tr("After taking medicine"), tooltip)
                                                : tooltip);
        button->setStyleSheet(QLatin1String(ColumnButtonStyle));
        layout->addWidget(button);
        columnGroup->addButton(button, id);
        // setChecked does not emit buttonClicked, and CheckColumn is connected later, so the
        // stored choice is shown without the limit check.
        button->setChecked(settings.printColumns.contains(key));
    }
}

QGroupBox* SystemSettingDlg::CreateAboutPage()
{
    auto* logo = new QLabel;
    logo->setFixedSize(50, 50);
    // The pixmap is first fitted into 50x50 keeping its aspect; scaled contents then stretch it to
    // the label's full 50x50.
    logo->setScaledContents(true);
    logo->setPixmap(
        QPixmap(QStringLiteral(":/images/logo.png")).scaled(50, 50, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    auto* name = new QLabel(QStringLiteral("%1 %2").arg(QObject::tr("Diruvidari"), VersionText));

    auto* page = new QGroupBox;
    auto* row = new QHBoxLayout(page);
    row->addWidget(logo, 0, Qt::AlignTop);
    row->addWidget(name, 0, Qt::AlignTop);
    row->addStretch();
    return page;
}

void SystemSettingDlg::ConnectPrintPage()
{
    connect(mainTitleEdit, &QLineEdit::textChanged, this, &SystemSettingDlg::CheckMainTitle);
    connect(subTitleEdit, &QLineEdit::textChanged, this, &SystemSettingDlg::CheckSubTitle);
    connect(footerEdit, &QLineEdit::textChanged, this, &SystemSettingDlg::CheckFoot);
    connect(logoButton, &QPushButton::clicked, this, &SystemSettingDlg::GetLogoPath);
    connect(doctorSignButton, &QPushButton::clicked, this, &SystemSettingDlg::GetDoctorSignPath);
    connect(columnGroup, qOverload<QAbstractButton*>(&QButtonGroup::buttonClicked), this,
            &SystemSettingDlg::CheckColumn);
}

void SystemSettingDlg::InitParamOrderTables()
{
    // A stored order is kept as it is. Only an empty one gets the defaults, in
    // DefaultFvcParamNames order, each with its unit and true.
    if (!settings.orderParamFvc.isEmpty())
        return;
    for (int i = 0; i < DefaultFvcParamNames.size(); ++i)
        settings.orderParamFvc.append({DefaultFvcParamNames.at(i), DefaultFvcParamUnits.at(i), true});
}

void SystemSettingDlg::CheckWidth(QLineEdit* field, QString& accepted, const QString& text, int pointSize)
{
    // A too-wide edit puts the field back to the last accepted text; that setText emits
    // textChanged and runs this check again. Example: with "Clinic" accepted, a keystroke that
    // makes the text wider than 30 "A" widths at the title point size restores "Clinic".
    if (EditExceedsWidth(accepted, text, pointSize, WidthInLetters))
        field->setText(accepted);
    else
        accepted = text;
}

void SystemSettingDlg::CheckMainTitle(const QString& text)
{
    CheckWidth(mainTitleEdit, acceptedMainTitle, text, ReportTitlePointSize);
}

void SystemSettingDlg::CheckSubTitle(const QString& text)
{
    CheckWidth(subTitleEdit, acceptedSubTitle, text, ReportSubtitlePointSize);
}

void SystemSettingDlg::CheckFoot(const QString& text)
{
    CheckWidth(footerEdit, acceptedFoot, text, ReportFooterPointSize);
}

QString SystemSettingDlg::ChooseImageFile()
{
    // Starts in the working directory and lists JPEG and BMP files. It returns empty on cancel,
    // which leaves the path fields as they were.
    return AskOpenFileName(nullptr, QString(), QStringLiteral("."), QStringLiteral("(*.jpg *.jpeg *.bmp)"));
}

void SystemSettingDlg::GetLogoPath()
{
    const QString path = ChooseImageFile();
    if (!path.isEmpty())
        logoEdit->setText(path);
}

void SystemSettingDlg::GetDoctorSignPath()
{
    const QString path = ChooseImageFile();
    if (!path.isEmpty())
        doctorSignEdit->setText(path);
}

void SystemSettingDlg::CheckColumn(QAbstractButton* button)
{
    const QString key = button->objectName();
    // buttonClicked arrives after the button toggled, so isChecked gives the new state.
    if (!button->isChecked()) {
        settings.printColumns.removeOne(key);
    } else if (settings.printColumns.size() < PrintColumnLimit) {
        settings.printColumns.append(key);
    } else {
        button->setChecked(false);
        ShowMessage(QStringLiteral("%1 %2").arg(tr("Print column max number")).arg(PrintColumnLimit));
    }
}

void SystemSettingDlg::CheckPrintTest(bool testOnly)
{
    settings.testParam = testOnly;
    if (testOnly)
        designatedParams.fill(true);
}

void SystemSettingDlg::GetInfo()
{
    settings.language = languageBox->currentIndex();
    settings.predictValue = predictGroup->checkedId();
    settings.title = mainTitleEdit->text();
    settings.logoPath = logoEdit->text();
    settings.doctorSignPath = doctorSignEdit->text();
    settings.pageSize = qint8(pageSizeBox->currentIndex());
    settings.printLineNum = printCurvesBox->currentIndex();
    settings.footer = footerEdit->text();
    settings.subtitle = subTitleEdit->text();
    QString error;
    // SaveSettings also rebuilds printParams and printColumns. A failed save only warns: the
    // language is still installed, the signal sent and the dialog accepted.
    if (!SaveSettings(&error))
        ShowMessage(tr("The settings could not be saved to %1: %2. The changes hold only until the program ends.")
                        .arg(QDir::toNativeSeparators(SettingsFilePath()), error),
                    PromptIcon::Warning, this);
    // Installed before the signal, so receivers retranslate with the new language.
    InitLanguage(settings.language);
    emit SendLanguageChanged();
    accept();
}

void SystemSettingDlg::InitLanguage(int language)
{
    InstallInterfaceTranslation(language);
}

void SystemSettingDlg::CollectPrintParams()
{
    settings.printParams.clear();
    // Rebuilt from scratch in DefaultFvcParamNames order, so each name appears at most once.
    for (int i = 0; i < int(designatedParams.size()); ++i) {
        if (designatedParams[i])
            settings.printParams.append({DefaultFvcParamNames.at(i), DefaultFvcParamUnits.at(i)});
    }
}

void SystemSettingDlg::CollectPrintColumns()
{
    settings.printColumns.clear();
    for (int id = 0; id < int(std::size(PrintColumns)); ++id) {
        // The ids are the PrintColumns indices, so every id has a button, and the list comes out
        // in table order.
        const QAbstractButton* button = columnGroup->button(id);
        if (button->isChecked())
            settings.printColumns.append(button->objectName());
    }
}

bool SystemSettingDlg::SaveSettings(QString* error)
{
    // Both lists are collected first, so the saved file matches the dialog's buttons and
    // designations.
    CollectPrintParams();
    CollectPrintColumns();
    return SaveAppSettings(settings, error);
}
