/*
 * Drives the settings dialog through its child widgets, found by object name, and checks what
 * settings.ini holds afterwards, both through IniFile and as raw bytes. Before and after each test
 * the fixture deletes settings.ini, removes the shipped files and removes installed translators,
 * so every test starts with no settings and English texts. Parameterised suites cover the
 * eight-column limit against stored lists and the width check on three text fields. The later
 * tests switch the interface language through the dialog and check translations, locales, dates,
 * Qt's own dialogs and the bytes of written files, and save pictures of each page.
 */
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "TestEnvironment.h"
#include "app/AppPaths.h"
#include "app/AppSettings.h"
#include "app/CaseInfo.h"
#include "app/CurveFile.h"
#include "app/IniFile.h"
#include "app/InterfaceLanguage.h"
#include "app/RankingFile.h"
#include "app/ResultFile.h"
#include "app/SystemSettingDlg.h"
#include "app/UserPrompts.h"
#include "reports/ConclusionFile.h"
#include "reports/MainReportContent.h"
#include "reports/TendDlg.h"
#include "review/CsvExport.h"
#include "review/ReportValues.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LaptopScreen.h"
#include "tests/support/ScopedLocale.h"
#include "tests/support/Screens.h"
#include "tests/support/Widgets.h"

namespace {

// Each helper below and every IniFile check in the suite reads and writes this one path.
QString SettingsPath()
{
    return TestAppDir() + "/settings.ini";
}

// Truncate so that older content never survives past the new bytes. ASSERT_TRUE in a void helper
// only returns from the helper, so the calling test goes on after a failed open.
void WriteSettings(const QByteArray& bytes)
{
    QFile file(SettingsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A file that cannot be opened reads as an empty array, so a missing file matches an empty
// expectation.
QByteArray ReadSettings()
{
    QFile file(SettingsPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// findChild searches all descendants, not only direct children. A missing child is recorded as a
// failure that names the object, and nullptr is still returned to the caller.
template <typename T>
T* Child(const QWidget& dialog, const QString& name)
{
    T* child = dialog.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name.toStdString();
    return child;
}

// The twelve column keys in button order.
const QStringList ColumnKeys = {"Pred.", "Best",  "%Pred.",  "Best1",  "Best2",  "Best3",
                                "Best*", "%Pred.*", "Best1*", "Best2*", "Best3*", "%Change"};

// Relies on each column button's object name being its key, so id 5 finds the button named
// "Best3".
QPushButton* ColumnButton(const QWidget& dialog, int id)
{
    return Child<QPushButton>(dialog, ColumnKeys.at(id));
}

// Collects one field of an ini array in the order arrayIndexes gives, so the result has one entry
// per stored index.
QStringList ArrayTexts(const IniFile& ini, const QString& array, const QString& field)
{
    QStringList texts;
    for (int i : ini.arrayIndexes(array))
        texts << ini.arrayValue(array, i, field).toString();
    return texts;
}

// Returns keys in button order, whatever order they were clicked or stored in.
QStringList CheckedColumns(const QWidget& dialog)
{
    QStringList keys;
    for (const QString& key : ColumnKeys) {
        if (Child<QPushButton>(dialog, key)->isChecked())
            keys << key;
    }
    return keys;
}

class SystemSettingDlgTest : public ::testing::Test {
protected:
    // Cleaning before each test as well keeps leftovers from an aborted earlier run out of this
    // test.
    void SetUp() override
    {
        QFile::remove(SettingsPath());
        RemoveShippedFiles();
        RemoveInstalledTranslators();
    }
    // Translators are removed here so that a later test or suite again sees English texts.
    void TearDown() override
    {
        RemoveInstalledTranslators();
        RemoveShippedFiles();
        QFile::remove(SettingsPath());
    }

    // Clicks OK and returns how often the dialog announced a language change.
    static int ClickOk(SystemSettingDlg& dialog)
    {
        int announced = 0;
        // The handler is connected before the click, so a signal emitted while OK runs is counted.
        QObject::connect(&dialog, &SystemSettingDlg::SendLanguageChanged, [&announced] { ++announced; });
        ButtonWithText(dialog, "OK")->click();
        return announced;
    }
};

TEST_F(SystemSettingDlgTest, WithoutSettingsTheDialogOpensOnThePrintPageWithTheDefaults)
{
    SystemSettingDlg dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Setting");
    EXPECT_EQ(dialog.size(), QSize(700, 500));
    // Equal minimum and maximum sizes mean the dialog cannot be resized.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);

    auto* pages = Child<QListWidget>(dialog, "pageList");
    ASSERT_EQ(pages->count(), 3);
    EXPECT_EQ(pages->item(0)->text(), "Print");
    EXPECT_EQ(pages->item(1)->text(), "Interface");
    EXPECT_EQ(pages->item(2)->text(), "About");
    auto* stack = Child<QStackedWidget>(dialog, "pages");
    EXPECT_EQ(pages->currentRow(), 0);
    EXPECT_EQ(stack->currentIndex(), 0);
    // Picking a row in the list switches the stacked page to the same index.
    pages->setCurrentRow(2);
    EXPECT_EQ(stack->currentIndex(), 2);

    auto* language = Child<QComboBox>(dialog, "language");
    // Index 0 is English and index 1 Chinese. The stored "interface/language" value uses these
    // indexes.
    EXPECT_EQ(language->count(), 2);
    EXPECT_EQ(language->itemText(1), "Chinese");
    EXPECT_EQ(language->currentText(), "English");
    EXPECT_TRUE(Child<QRadioButton>(dialog, "points")->isChecked());
    // With no stored value the prediction choice is "points", which is written as predictvalue 0.
    EXPECT_FALSE(Child<QRadioButton>(dialog, "area")->isChecked());

    for (const char* field : {"mainTitle", "subTitle", "logo", "doctorSign", "footer"})
        EXPECT_TRUE(Child<QLineEdit>(dialog, field)->text().isEmpty()) << field;
    EXPECT_EQ(Child<QLineEdit>(dialog, "logo")->maxLength(), 200);
    EXPECT_EQ(Child<QComboBox>(dialog, "pageSize")->currentText(), "A4");
    auto* curves = Child<QComboBox>(dialog, "printCurves");
    EXPECT_EQ(curves->currentText(), "First 3 curves");
    EXPECT_EQ(curves->itemText(0), "First 1 curve");
    EXPECT_EQ(curves->itemText(2), "All");
    // With no settings file no column button starts checked.
    EXPECT_TRUE(CheckedColumns(dialog).isEmpty());
}

TEST_F(SystemSettingDlgTest, ColumnButtonsShowTheirKeysAndWhatTheyHold)
{
    SystemSettingDlg dialog(nullptr);
    QButtonGroup* columns = ColumnButton(dialog, 0)->group();
    ASSERT_NE(columns, nullptr);
    // The group is not exclusive, so several columns can be checked at once. The eight-column
    // limit is enforced by the dialog, not by the group.
    EXPECT_FALSE(columns->exclusive());
    EXPECT_EQ(columns->buttons().size(), 12);
    for (int id = 0; id < 12; ++id) {
        QPushButton* button = ColumnButton(dialog, id);
        // Group ids equal the index in ColumnKeys, which is the order the columns are written in.
        EXPECT_EQ(columns->id(button), id);
        EXPECT_EQ(button->text(), ColumnKeys.at(id));
        EXPECT_TRUE(button->isCheckable());
    }
    EXPECT_EQ(ColumnButton(dialog, 0)->toolTip(), "Predict");
    EXPECT_EQ(ColumnButton(dialog, 5)->toolTip(), "First 3 curve in all");
    EXPECT_EQ(ColumnButton(dialog, 6)->toolTip(), "After taking medicine:Best param value in all");
    EXPECT_EQ(ColumnButton(dialog, 10)->toolTip(), "After taking medicine:First 3 curve in all");
    EXPECT_EQ(ColumnButton(dialog, 11)->toolTip(), "(Best after-Best pre)/Best pre");
}

TEST_F(SystemSettingDlgTest, OkWithoutASettingsFileWritesEveryKeyOnce)
{
    SystemSettingDlg dialog(nullptr);
    // OK announces a language change once even though the language stays at index 0.
    EXPECT_EQ(ClickOk(dialog), 1);
    EXPECT_FALSE(dialog.isVisible());

    const IniFile ini(SettingsPath());
    const QList<std::pair<const char*, const char*>> keys = {
        {"interface/language", "0"}, {"interface/predictvalue", "0"}, {"print/title", ""},
        {"print/subtitle", ""},      {"print/logo", ""},              {"print/doctorsign", ""},
        {"print/pagesize", "0"},     {"print/testparam", "true"},     {"print/printlinenum", "1"},
        {"print/btps", "false"},     {"print/footer", ""},
    };
    for (const auto& key : keys) {
        EXPECT_TRUE(ini.contains(key.first)) << key.first;
        EXPECT_EQ(ini.readText(key.first), key.second) << key.first;
    }
    // The eight default FVC parameters, designated and in the default order.
    EXPECT_EQ(ArrayTexts(ini, "printparam", "name"), DefaultFvcParamNames);
    EXPECT_EQ(ArrayTexts(ini, "printparam", "unit"), DefaultFvcParamUnits);
    EXPECT_TRUE(ini.contains("printcolumn/size"));
    // The column array is written with size 0 even when it has no entries, so the key itself
    // exists.
    EXPECT_EQ(ini.readInt("printcolumn/size", -1), 0);
    EXPECT_EQ(ArrayTexts(ini, "orderparamfvc", "name"), DefaultFvcParamNames);
    EXPECT_EQ(ArrayTexts(ini, "orderparamfvc", "unit"), DefaultFvcParamUnits);
    // With no stored order, each of the eight FVC rows is written with show=true.
    EXPECT_EQ(ArrayTexts(ini, "orderparamfvc", "show"), QVector<QString>(8, "true").toList());
    EXPECT_TRUE(ini.contains("orderparamvc/size"));
    EXPECT_EQ(ini.readInt("orderparamvc/size", -1), 0);
    // 11 keys, 1 + 8 x 2 print parameters, 1 column size, 1 + 8 x 3 FVC order rows, 1 VC order size.
    EXPECT_EQ(ini.keys().size(), 55) << ini.keys().join(' ').toStdString();
}

// Sections and keys the dialog does not write, plus one value made of raw non-ASCII bytes. OK must
// keep all of them.
const QByteArray ForeignKeys = "[print]\nchart=7\n[debug]\nsave=true\n[new]\nnation=3\nstandard=2\n"
                               "[record]\nindex=1\n[preafter]\nindex=1\n[database]\nuser=clinic\n"
                               "[Hand]\nnote=\xb7\xce\xb9\xa6\xc4\xdc\n";

TEST_F(SystemSettingDlgTest, KeysTheDialogDoesNotOwnSurviveOk)
{
    WriteSettings(ForeignKeys);
    SystemSettingDlg dialog(nullptr);
    ClickOk(dialog);

    const QByteArray written = ReadSettings();
    // Checked on the raw bytes so the non-ASCII value is proven unchanged byte for byte, not only
    // equal after IniFile reads it.
    EXPECT_TRUE(written.contains("\nnote=\xb7\xce\xb9\xa6\xc4\xdc\n")) << written.toStdString();
    const IniFile ini(SettingsPath());
    EXPECT_EQ(ini.readText("print/chart"), "7");
    EXPECT_EQ(ini.readText("debug/save"), "true");
    EXPECT_EQ(ini.readText("new/nation"), "3");
    EXPECT_EQ(ini.readText("new/standard"), "2");
    EXPECT_EQ(ini.readText("record/index"), "1");
    EXPECT_EQ(ini.readText("preafter/index"), "1");
    EXPECT_EQ(ini.readText("database/user"), "clinic");
    // The dialog's own keys are still written alongside the foreign ones.
    EXPECT_EQ(ini.readText("print/title"), "");
}

// On a full disk (here a size limit) OK leaves settings.ini as it was and
// says why the settings were not saved. As it says, the changes hold until
// the program ends: every reader gets them, the dialog shows them again, and
// its next OK saves them; once saved, the file is read again.
TEST_F(SystemSettingDlgTest, SettingsThatCannotBeWrittenAreSaidAndHeldForTheRun)
{
    WriteSettings(ForeignKeys);
    SystemSettingDlg dialog(nullptr);
    Child<QLineEdit>(dialog, "mainTitle")->setText("A new title");
    // Checks the "Pred." column so that a column list is among the held changes.
    ColumnButton(dialog, 0)->click();
    const QString column = ColumnButton(dialog, 0)->objectName();
    // Captures message boxes instead of showing them, so askedTexts records what the user would
    // read.
    ScopedPromptResponder prompts;
    {
        // The size limit applies only inside this block, so the later saves work.
        FileSizeLimit full(64);
        EXPECT_EQ(ClickOk(dialog), 1);
    }
    // The text joins the path with the system's message for EFBIG, the error the size limit
    // produces.
    EXPECT_EQ(prompts.askedTexts(), QStringList({"The settings could not be saved to " + SettingsPath() + ": "
                                                 + qt_error_string(EFBIG)
                                                 + ". The changes hold only until the program ends."}));
    // A failed save leaves the earlier bytes exactly as they were.
    EXPECT_EQ(ReadSettings(), ForeignKeys);
    SETTINGS_INFO held;
    // LoadAppSettings returns the held values, not the unchanged file.
    LoadAppSettings(held);
    EXPECT_EQ(held.title, "A new title");
    EXPECT_EQ(ReadPrintColumnList(), QStringList({column}));

    // A new dialog opens with the held values, not with the file's.
    SystemSettingDlg again(nullptr);
    EXPECT_EQ(Child<QLineEdit>(again, "mainTitle")->text(), "A new title");
    EXPECT_EQ(ClickOk(again), 1);
    // Only the first prompt is recorded, so the successful save adds none.
    EXPECT_EQ(prompts.askedTexts().size(), 1) << "a save that works says nothing";
    EXPECT_EQ(IniFile(SettingsPath()).readText("print/title"), "A new title");
    // After a successful save the held values are dropped, so a direct edit to the file is what
    // the next load returns.
    WriteSettings("[print]\ntitle=Edited\n");
    LoadAppSettings(held);
    EXPECT_EQ(held.title, "Edited");
}

TEST_F(SystemSettingDlgTest, CancelAndClosingLeaveTheFileAsItWas)
{
    // Adds an escaped title, language 0 and one stored column to the foreign keys, so every part
    // the dialog owns is present.
    const QByteArray stored = ForeignKeys + "[interface]\nlanguage=0\n[print]\ntitle=\\x57ce\\x4e1c\n"
                                            "[printcolumn]\nsize=1\n1\\column=Best\n";
    for (const bool cancel : {true, false}) {
        WriteSettings(stored);
        SystemSettingDlg dialog(nullptr);
        int announced = 0;
        QObject::connect(&dialog, &SystemSettingDlg::SendLanguageChanged, [&announced] { ++announced; });
        // Shown so that close() acts on a visible dialog, like a user closing the window.
        dialog.show();
        Child<QLineEdit>(dialog, "mainTitle")->setText("Another title");
        Child<QComboBox>(dialog, "language")->setCurrentIndex(1);
        ColumnButton(dialog, 0)->click();
        ColumnButton(dialog, 1)->click();
        if (cancel)
            ButtonWithText(dialog, "Cancel")->click();
        else
            dialog.close();
        EXPECT_FALSE(dialog.isVisible());
        // Neither path announces a language change, even though the language was set to 1.
        EXPECT_EQ(announced, 0);
        // Byte comparison: neither Cancel nor closing writes anything, not even the same content
        // again.
        EXPECT_EQ(ReadSettings(), stored) << (cancel ? "Cancel" : "close");
    }
}

TEST_F(SystemSettingDlgTest, StoredSettingsAreShownAndWrittenBackInTheirOrder)
{
    // Mixes a stored parameter that is not a default (XYZ), a unit that differs from the default
    // (ml), an empty unit and a column key no button has.
    WriteSettings("[interface]\nlanguage=1\npredictvalue=1\n"
                  "[print]\ntitle=\\x57ce\\x4e1c\\x533b\\x9662\nsubtitle=Lung function\nlogo=/srv/logo.jpg\n"
                  "doctorsign=/srv/sign.bmp\npagesize=1\nprintlinenum=2\nbtps=false\ntestparam=false\n"
                  "footer=Room 204\n"
                  "[printparam]\nsize=4\n1\\name=FEV1\n1\\unit=ml\n2\\name=XYZ\n2\\unit=u\n3\\name=FVC\n3\\unit=\n"
                  "4\\name=PEF\n4\\unit=L/s\n"
                  "[printcolumn]\nsize=3\n1\\column=Best3\n2\\column=Pred.\n3\\column=Unknown\n"
                  "[orderparamfvc]\nsize=2\n1\\name=FEV1\n1\\unit=L\n1\\show=false\n2\\name=MyParam\n2\\unit=x\n"
                  "2\\show=true\n"
                  "[orderparamvc]\nsize=1\n1\\name=VC\n1\\unit=L\n1\\show=true\n");
    SystemSettingDlg dialog(nullptr);
    EXPECT_EQ(Child<QComboBox>(dialog, "language")->currentIndex(), 1);
    // predictvalue 1 selects "area".
    EXPECT_TRUE(Child<QRadioButton>(dialog, "area")->isChecked());
    EXPECT_EQ(Child<QLineEdit>(dialog, "mainTitle")->text(), QString::fromUtf8("城东医院"));
    EXPECT_EQ(Child<QLineEdit>(dialog, "subTitle")->text(), "Lung function");
    EXPECT_EQ(Child<QLineEdit>(dialog, "logo")->text(), "/srv/logo.jpg");
    EXPECT_EQ(Child<QLineEdit>(dialog, "doctorSign")->text(), "/srv/sign.bmp");
    EXPECT_EQ(Child<QLineEdit>(dialog, "footer")->text(), "Room 204");
    // pagesize 1 is the second page size, B5.
    EXPECT_EQ(Child<QComboBox>(dialog, "pageSize")->currentText(), "B5");
    // printlinenum 2 selects the third entry, "All".
    EXPECT_EQ(Child<QComboBox>(dialog, "printCurves")->currentIndex(), 2);
    // "Unknown" matches no button and is not shown. The two known keys appear in button order, not
    // in stored order.
    EXPECT_EQ(CheckedColumns(dialog), QStringList({"Pred.", "Best3"}));

    ClickOk(dialog);
    const IniFile ini(SettingsPath());
    EXPECT_EQ(ini.readText("interface/language"), "1");
    EXPECT_EQ(ini.readText("interface/predictvalue"), "1");
    EXPECT_EQ(ini.readText("print/title"), QString::fromUtf8("城东医院"));
    EXPECT_EQ(ini.readText("print/pagesize"), "1");
    EXPECT_EQ(ini.readText("print/printlinenum"), "2");
    EXPECT_EQ(ini.readText("print/btps"), "false");
    EXPECT_EQ(ini.readText("print/testparam"), "false");
    EXPECT_EQ(ini.readText("print/footer"), "Room 204");
    // Stored default parameters in the default order with the default units; others dropped.
    EXPECT_EQ(ArrayTexts(ini, "printparam", "name"), QStringList({"FVC", "FEV1", "PEF"}));
    EXPECT_EQ(ArrayTexts(ini, "printparam", "unit"), QStringList({"L", "L", "L/s"}));
    // Columns in button order; a key no button has is dropped.
    EXPECT_EQ(ArrayTexts(ini, "printcolumn", "column"), QStringList({"Pred.", "Best3"}));
    // The order arrays are written back as stored, including the parameter that is not a default
    // and its own unit. The print parameters, by contrast, are filtered to the defaults.
    EXPECT_EQ(ArrayTexts(ini, "orderparamfvc", "name"), QStringList({"FEV1", "MyParam"}));
    EXPECT_EQ(ArrayTexts(ini, "orderparamfvc", "unit"), QStringList({"L", "x"}));
    EXPECT_EQ(ArrayTexts(ini, "orderparamfvc", "show"), QStringList({"false", "true"}));
    EXPECT_EQ(ArrayTexts(ini, "orderparamvc", "name"), QStringList({"VC"}));
    // The title was written escaped, so a reader without a codec gets it too.
    EXPECT_FALSE(ReadSettings().contains(QString::fromUtf8("城").toUtf8()));
}

TEST_F(SystemSettingDlgTest, ValuesOutsideTheControlsAreWrittenAsNoChoice)
{
    // Every value here lies outside the range of its control.
    WriteSettings("[interface]\npredictvalue=5\n[print]\npagesize=4\nprintlinenum=9\n");
    SystemSettingDlg dialog(nullptr);
    EXPECT_FALSE(Child<QRadioButton>(dialog, "points")->isChecked());
    EXPECT_FALSE(Child<QRadioButton>(dialog, "area")->isChecked());
    // A stored index past the last item leaves the combo with no current item, index -1.
    EXPECT_EQ(Child<QComboBox>(dialog, "pageSize")->currentIndex(), -1);
    EXPECT_EQ(Child<QComboBox>(dialog, "printCurves")->currentIndex(), -1);
    ClickOk(dialog);
    const IniFile ini(SettingsPath());
    // With nothing selected, -1 is written instead of the stored out-of-range value.
    EXPECT_EQ(ini.readText("interface/predictvalue"), "-1");
    EXPECT_EQ(ini.readText("print/pagesize"), "-1");
    EXPECT_EQ(ini.readText("print/printlinenum"), "-1");
}

TEST_F(SystemSettingDlgTest, AtMostEightColumnsAndTheyAreWrittenInButtonOrder)
{
    SystemSettingDlg dialog(nullptr);
    ScopedPromptResponder prompts;
    // Clicking ids 7 down to 0 reaches the limit of eight without any message.
    for (int id = 7; id >= 0; --id)
        ColumnButton(dialog, id)->click();
    EXPECT_TRUE(prompts.asked().isEmpty());

    ColumnButton(dialog, 8)->click();
    // The ninth click is undone, so its button stays unchecked.
    EXPECT_FALSE(ColumnButton(dialog, 8)->isChecked());
    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_EQ(prompts.asked().first().text, "Print column max number 8");
    EXPECT_EQ(prompts.asked().first().title, "Diruvidari");
    // The message carries the title "Diruvidari" and no icon.
    EXPECT_EQ(prompts.asked().first().icon, PromptIcon::None);

    // Unchecking Best1 (id 3) frees a place, so the click on id 11 is accepted without a message.
    ColumnButton(dialog, 3)->click();
    ColumnButton(dialog, 11)->click();
    EXPECT_TRUE(ColumnButton(dialog, 11)->isChecked());
    EXPECT_EQ(prompts.asked().size(), 1);

    ClickOk(dialog);
    // The ids checked at the end are 0, 1, 2, 4, 5, 6, 7 and 11, written in that order.
    EXPECT_EQ(ArrayTexts(IniFile(SettingsPath()), "printcolumn", "column"),
              QStringList({"Pred.", "Best", "%Pred.", "Best2", "Best3", "Best*", "%Pred.*", "%Change"}));
}

struct StoredColumns {
    // Names the instantiated test and is all that PrintTo prints.
    const char* name;
    QStringList stored;
    QList<int> clicks;          // button ids clicked in order
    int refusals;               // column-limit messages
    // The column array expected in settings.ini after OK.
    QStringList written;
};

// Lets GoogleTest print a parameter by its name in failure messages instead of as raw bytes.
void PrintTo(const StoredColumns& param, std::ostream* os)
{
    *os << param.name;
}

// Deriving from the fixture gives each parameter the same clean SetUp and TearDown.
class StoredColumnsTest : public SystemSettingDlgTest, public ::testing::WithParamInterface<StoredColumns> {};

TEST_P(StoredColumnsTest, TheStoredListCountsTowardsTheLimit)
{
    // Builds a printcolumn array with 1-based indexes, the same layout the dialog writes.
    QByteArray file = "[printcolumn]\nsize=" + QByteArray::number(GetParam().stored.size()) + "\n";
    for (int i = 0; i < GetParam().stored.size(); ++i)
        file += QByteArray::number(i + 1) + "\\column=" + GetParam().stored.at(i).toLatin1() + "\n";
    WriteSettings(file);

    SystemSettingDlg dialog(nullptr);
    ScopedPromptResponder prompts;
    for (int id : GetParam().clicks)
        ColumnButton(dialog, id)->click();
    EXPECT_EQ(prompts.asked().size(), GetParam().refusals);
    ClickOk(dialog);
    EXPECT_EQ(ArrayTexts(IniFile(SettingsPath()), "printcolumn", "column"), GetParam().written);
}

// KeyTwice: with eight stored the list is full, so click 11 is refused. Click 1 unchecks Best,
// which removes one of its two entries and leaves seven, so 11 is accepted and makes eight. Click
// 10 is then refused, giving two refusals. MoreThanEight: unchecking 0 and 1 leaves ten, so click
// 0 is refused. Unchecking 2, 3 and 4 leaves seven, so the last click on 0 is accepted. Written
// lists follow the final button states.
INSTANTIATE_TEST_SUITE_P(
    Columns, StoredColumnsTest,
    ::testing::Values(
        // Two keys no button has fill two places: the sixth click is refused; they are not written back.
        StoredColumns{"UnknownKeys", {"Foo", "Pred.", "Bar"}, {1, 2, 3, 4, 5, 6}, 1,
                      {"Pred.", "Best", "%Pred.", "Best1", "Best2", "Best3"}},
        // A key stored twice counts twice; unchecking its button removes one.
        StoredColumns{"KeyTwice", {"Best", "Best", "Pred.", "%Pred.", "Best1", "Best2", "Best3", "Best*"},
                      {11, 1, 11, 10}, 2, {"Pred.", "%Pred.", "Best1", "Best2", "Best3", "Best*", "%Change"}},
        // More than eight stored: all checked, none more until the list is below eight.
        StoredColumns{"MoreThanEight", ColumnKeys, {0, 1, 0, 2, 3, 4, 0}, 1,
                      QStringList({"Pred."}) + ColumnKeys.mid(5)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SystemSettingDlgTest, OnlyTestedParametersDesignateAllEight)
{
    // Only one parameter is stored, yet testparam=true makes OK write all eight defaults.
    WriteSettings("[print]\ntestparam=true\n[printparam]\nsize=1\n1\\name=PEF\n1\\unit=L/s\n");
    SystemSettingDlg dialog(nullptr);
    ClickOk(dialog);
    const IniFile ini(SettingsPath());
    EXPECT_EQ(ArrayTexts(ini, "printparam", "name"), DefaultFvcParamNames);
    EXPECT_EQ(ini.readText("print/testparam"), "true");
}

struct WidthField {
    const char* name;
    // The ini key under [print] that holds this field's text.
    const char* key;
    int pointSize;  // the size the text prints in
};

class WidthCheckTest : public SystemSettingDlgTest, public ::testing::WithParamInterface<WidthField> {};

// The most letters "A" that fit thirty "A" widths at the field's point size
// (a run of them is not always exactly thirty times one).
int MostLettersThatFit(int pointSize)
{
    // Grows the run until one more letter would exceed the width. It returns 0 when even a single
    // letter is too wide.
    int count = 0;
    while (!TextExceedsWidth(QString(count + 1, 'A'), pointSize, 30))
        ++count;
    return count;
}

TEST_P(WidthCheckTest, AnEditThatLeavesTheTextTooWideIsRefused)
{
    SystemSettingDlg dialog(nullptr);
    auto* field = Child<QLineEdit>(dialog, GetParam().name);
    const QString fits(MostLettersThatFit(GetParam().pointSize), 'A');
    // Guards against a width or font so small that the checks below would prove little.
    ASSERT_GE(fits.size(), 25);
    QTest::keyClicks(field, fits);
    EXPECT_EQ(field->text(), fits);
    // A keystroke that makes the text too wide is refused and the earlier text is kept.
    QTest::keyClicks(field, "A");
    EXPECT_EQ(field->text(), fits);
    // A programmatic setText that is too wide is refused the same way. The field keeps its earlier
    // text and does not cut the new one down to fit.
    field->setText(QString(45, 'A'));
    EXPECT_EQ(field->text(), fits);
    field->setText("Short");
    EXPECT_EQ(field->text(), "Short");
}

TEST_P(WidthCheckTest, AStoredTooWideTextIsKeptAndMayShrinkButNotGrow)
{
    // Forty letters, wider than MostLettersThatFit allows for any of the three fields.
    WriteSettings(QByteArray("[print]\n") + GetParam().key + "=" + QByteArray(40, 'A') + "\n");
    SystemSettingDlg dialog(nullptr);
    auto* field = Child<QLineEdit>(dialog, GetParam().name);
    // Text that is already too wide is loaded as it is, without being cut.
    EXPECT_EQ(field->text(), QString(40, 'A'));
    QTest::keyClick(field, Qt::Key_End);
    QTest::keyClick(field, Qt::Key_Backspace);
    // An edit that makes the text narrower is accepted even though it is still too wide.
    EXPECT_EQ(field->text(), QString(39, 'A'));
    QTest::keyClicks(field, "B");
    // Typing makes the text wider again, so it is refused even though it replaces nothing.
    EXPECT_EQ(field->text(), QString(39, 'A'));
    ClickOk(dialog);
    // OK writes the narrowed text.
    EXPECT_EQ(IniFile(SettingsPath()).readText(QString("print/") + GetParam().key), QString(39, 'A'));
}

INSTANTIATE_TEST_SUITE_P(Fields, WidthCheckTest,
                         ::testing::Values(WidthField{"mainTitle", "title", 19},
                                           WidthField{"subTitle", "subtitle", 17}, WidthField{"footer", "footer", 8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SystemSettingDlgTest, PicturePickersFillTheirFieldUnlessCancelled)
{
    WriteSettings("[print]\nlogo=/old/logo.jpg\ndoctorsign=/old/sign.jpg\n");
    SystemSettingDlg dialog(nullptr);
    ScopedPromptResponder prompts;
    // Queued answers are used in order: the logo picker gets the first answer, and the sign picker
    // gets the cancelled one, then the third.
    prompts.queue({true, "/pictures/hospital.jpg"});
    prompts.queue({false, QString()});
    prompts.queue({true, "/pictures/dr wang.bmp"});
    Child<QPushButton>(dialog, "logoPicker")->click();
    Child<QPushButton>(dialog, "doctorSignPicker")->click();
    EXPECT_EQ(Child<QLineEdit>(dialog, "logo")->text(), "/pictures/hospital.jpg");
    // A cancelled pick leaves the earlier value in the field.
    EXPECT_EQ(Child<QLineEdit>(dialog, "doctorSign")->text(), "/old/sign.jpg");
    Child<QPushButton>(dialog, "doctorSignPicker")->click();
    EXPECT_EQ(Child<QLineEdit>(dialog, "doctorSign")->text(), "/pictures/dr wang.bmp");

    ASSERT_EQ(prompts.asked().size(), 3);
    const Prompt& prompt = prompts.asked().first();
    EXPECT_EQ(prompt.kind, Prompt::Kind::OpenFile);
    // Each pick opens in "." and offers only JPEG and BMP pictures.
    EXPECT_EQ(prompt.directory, ".");
    EXPECT_EQ(prompt.filter, "(*.jpg *.jpeg *.bmp)");
    EXPECT_TRUE(prompt.text.isEmpty());

    ClickOk(dialog);
    EXPECT_EQ(IniFile(SettingsPath()).readText("print/doctorsign"), "/pictures/dr wang.bmp");
}

// Chooses the language on the Interface page and confirms, in the language in force.
void ChooseLanguage(int language)
{
    SystemSettingDlg dialog(nullptr);
    Child<QComboBox>(dialog, "language")->setCurrentIndex(language);
    // The OK text is looked up through the translation in force, so the button is found even when
    // Chinese texts are shown. If it is not found, nothing is confirmed.
    if (QPushButton* ok = ButtonWithText(dialog, QCoreApplication::translate("SystemSettingDlg", "OK")))
        ok->click();
}

TEST_F(SystemSettingDlgTest, ChineseThenEnglishInOneRunShowsEnglish)
{
    ASSERT_TRUE(InstallShippedFile("Chinese.qm"));
    ASSERT_TRUE(InstallShippedFile("English.qm"));
    ChooseLanguage(1);
    // The translations of each kind in force, ours and Qt's.
    const auto installed = [] { return qApp->findChildren<QTranslator*>().size(); };
    // The count with Chinese in force is the baseline for checking that switching languages adds
    // no translators.
    const int chineseTranslations = installed();
    {
        SystemSettingDlg dialog(nullptr);
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("设置"));
        EXPECT_EQ(Child<QComboBox>(dialog, "language")->currentIndex(), 1);
        // Texts translated without a class context switch language too.
        EXPECT_EQ(QObject::tr("Diruvidari"), QString::fromUtf8("肺功能"));
    }
    ChooseLanguage(0);
    SystemSettingDlg dialog(nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Setting");
    EXPECT_EQ(QObject::tr("Diruvidari"), "Diruvidari");
    // Other classes' texts also return to English, not only the dialog's.
    EXPECT_EQ(QCoreApplication::translate("MainWindow", "Ready"), "Ready");
    EXPECT_EQ(ColumnButton(dialog, 1)->text(), "Best");

    ChooseLanguage(1);
    // After Chinese, English and Chinese again, the translator count matches the first Chinese
    // count.
    EXPECT_EQ(installed(), chineseTranslations) << "each replaced, none left behind";
    // A stored index of no language is English.
    ASSERT_TRUE(InstallInterfaceTranslation(7));
    EXPECT_EQ(InterfaceLanguageInForce(), 0);
    EXPECT_EQ(QObject::tr("Diruvidari"), "Diruvidari");
}

TEST_F(SystemSettingDlgTest, ALanguageWithoutAReadableFileKeepsTheOneInForce)
{
    ASSERT_TRUE(InstallShippedFile("Chinese.qm"));
    ChooseLanguage(1);
    // English.qm is missing, so the Chinese texts and locale stay in force, while the choice of
    // English is still saved.
    ChooseLanguage(0);  // no English.qm
    EXPECT_EQ(QCoreApplication::translate("SystemSettingDlg", "Setting"), QString::fromUtf8("设置"));
    EXPECT_EQ(QLocale().language(), QLocale::Chinese) << "the dates stay with the texts";
    EXPECT_EQ(IniFile(SettingsPath()).readText("interface/language"), "0");

    // A file that exists but is not a translation is treated like a missing one.
    QFile garbled(TestProgramDir() + "/English.qm");
    ASSERT_TRUE(garbled.open(QIODevice::WriteOnly));
    garbled.write("not a translation");
    garbled.close();
    ChooseLanguage(0);
    EXPECT_EQ(QCoreApplication::translate("SystemSettingDlg", "Setting"), QString::fromUtf8("设置"));
}

// The dates a user reads follow the language chosen: a date field and the
// trend charts' times in Chinese once Chinese is chosen; once English is, the
// field in the system's locale (German here, see main) and the times as the
// tests store them.
TEST_F(SystemSettingDlgTest, DatesOnScreenFollowTheInterfaceLanguage)
{
    ASSERT_TRUE(InstallShippedFile("Chinese.qm"));
    ASSERT_TRUE(InstallShippedFile("English.qm"));
    // Builds a trend dialog with an empty patient and reads the text of its first date field
    // together with a test time as shown on screen.
    const auto shown = [] {
        TendDlg trend(PATIENT_INFO(), nullptr);
        QDateEdit* start = trend.findChildren<QDateEdit*>().value(0);
        EXPECT_NE(start, nullptr);
        start->setDate(QDate(2023, 12, 15));
        return QStringList({start->text(), ShownTestTime("2023-12-15 10:15:02")});
    };
    ChooseLanguage(1);
    // Choosing Chinese also sets the default locale to Chinese, China.
    EXPECT_EQ(QLocale(), QLocale(QLocale::Chinese, QLocale::China));
    EXPECT_EQ(shown(), QStringList({"2023/12/15", "2023/12/15 10:15:02"}));
    ChooseLanguage(0);
    // After English the date field uses the system locale's short form, and the time is shown as
    // stored.
    EXPECT_EQ(shown(), QStringList({"15.12.23", "2023-12-15 10:15:02"}));
}

// On a system without the translation files the texts stay English, and the
// dates are the system's.
TEST_F(SystemSettingDlgTest, WithoutAnyTranslationDatesAreTheSystems)
{
    ChooseLanguage(1);  // no Chinese.qm
    EXPECT_EQ(QCoreApplication::translate("SystemSettingDlg", "Setting"), "Setting");
    // Without a loadable translation the default locale stays the system's.
    EXPECT_EQ(QLocale(), QLocale::system());
    EXPECT_EQ(QLocale().toString(QDate(2024, 12, 15), QLocale::ShortFormat), "15.12.24");
}

// Qt's own dialogs speak the interface's language: the save dialog, and the
// question it asks before replacing a file, in Chinese once Chinese is
// chosen, in English again once English is.
TEST_F(SystemSettingDlgTest, QtsOwnDialogsSpeakTheInterfaceLanguage)
{
    ASSERT_TRUE(InstallShippedFile("Chinese.qm"));
    ASSERT_TRUE(InstallShippedFile("English.qm"));
    QTemporaryDir folder;
    const QString existing = folder.filePath("report.pdf");
    ASSERT_TRUE(QFile(existing).open(QIODevice::WriteOnly));
    ChooseLanguage(1);
    QStringList texts;
    // Fires once AskSaveFileName's modal loop is running, because that call blocks until the file
    // dialog closes.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->resize(700, 450);
        EXPECT_FALSE(SaveScreen(dialog, "file-dialog-Chinese").isEmpty());
        for (const char* name : {"lookInLabel", "fileNameLabel"})
            texts << Child<QLabel>(*dialog, name)->text();
        // Accepting an existing file brings up the replace question. The nested callback reads its
        // buttons and answers No, and reject then closes the file dialog.
        dialog->selectFile(existing);
        QTimer::singleShot(0, [&] {
            auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(question, nullptr);
            EXPECT_FALSE(SaveScreen(question, "file-dialog-replace-Chinese").isEmpty());
            texts << question->button(QMessageBox::Yes)->text() << question->button(QMessageBox::No)->text();
            question->button(QMessageBox::No)->click();
        });
        static_cast<QDialog*>(dialog)->accept();
        dialog->reject();
    });
    // The file dialog was rejected, so no file name is returned.
    EXPECT_TRUE(AskSaveFileName(nullptr, "Save", folder.path(), "PDF (*.pdf)").isEmpty());
    EXPECT_EQ(texts, QStringList({QString::fromUtf8("查找范围："), QString::fromUtf8("文件名称(&N)："),
                                  QString::fromUtf8("是(&Y)"), QString::fromUtf8("否(&N)")}));

    ChooseLanguage(0);
    // After English is chosen, Qt's own contexts return their source texts again.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), "Look in:");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), "&Yes");
}

// What the program stores is the same in either language's locale: numbers
// keep their decimal point and dates their fixed form.
TEST_F(SystemSettingDlgTest, FilesAreWrittenAlikeInEitherLocale)
{
    const QString visit = VisitFolderPath("000000001", "2023-12-15");
    const QString ranking = ResultIniPath(visit + "/fvc/pre");
    ASSERT_TRUE(MakeDir(visit + "/fvc/pre"));
    // Removes the file first so that a stale file is never compared. A file that was not written
    // yields empty bytes, which the check after the first pass catches.
    const auto fileBytes = [](const QString& path, const std::function<void()>& write) {
        QFile::remove(path);
        write();
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // Every format is produced from the same fixed values, time and title, so any difference
    // between the passes comes from the locale.
    const auto written = [&] {
        PARAM_VALUES values;
        values[0] = "4.25";
        values[1] = "3.50";
        values[2] = "82.35";
        TEST_INFO test;
        test.testKind = 1;
        test.params = values;
        test.temperature = 23.5f;
        test.points = {{0.01f, 0.05f, 1.25f}, {0.02f, 0.12f, 2.5f}, {0.03f, 0.2f, 0.75f}};
        CsvTable table;
        table.patient.name = "Li Lei";
        table.patient.age = 43;
        table.patient.height = 175;
        table.visitDate = "2023-12-15";
        table.predicted = values;
        SETTINGS_INFO settings;
        settings.title = QString::fromUtf8("城东医院");
        settings.printColumns = QStringList({"Pred.", "Best"});
        const QDateTime time(QDate(2023, 12, 15), QTime(10, 15, 2));
        return QList<QByteArray>{
            ResultXmlBytes(1, true, test, time),
            DtFileBytes(test.points, 0, 2),
            CsvBlock(KindFvc, table).toUtf8(),
            fileBytes(SettingsPath(), [&] { SaveAppSettings(settings); }),
            fileBytes(ranking, [&] { WriteRanking(RankingKind::Fvc, {RankingEntry("t1", false, values)}, ranking); }),
            fileBytes(ReportValuesPath(visit),
                      [&] {
                          ReportValuesFile print(visit);
                          print.Save(KindFvc, ColPredict, values);
                          print.sync();
                      }),
            fileBytes(ConclusionFilePath("000000001", "2023-12-15"),
                      [] { SaveMainConclusion("000000001", "2023-12-15", QString::fromUtf8("通气功能正常 1.5")); }),
        };
    };
    const QList<QByteArray> english = written();
    for (const QByteArray& bytes : english)
        ASSERT_FALSE(bytes.isEmpty());
    // Checks that the English pass keeps the decimal point in the result bytes.
    EXPECT_TRUE(english[0].contains("4.25"));
    // The second pass runs with the Chinese interface locale as the default, and the scoped object
    // restores the earlier locale afterwards.
    ScopedDefaultLocale chineseLocale(InterfaceLocale(1));
    const QList<QByteArray> chinese = written();
    ASSERT_EQ(chinese.size(), english.size());
    for (int i = 0; i < english.size(); ++i)
        EXPECT_EQ(chinese[i], english[i]) << "file " << i;
}

// The three pages as a user sees them, in English and in Chinese: each fits a
// laptop screen with every label, field and button whole.
TEST_F(SystemSettingDlgTest, PicturesOfThePages)
{
    WriteSettings("[print]\ntitle=\\x57ce\\x4e1c\\x533b\\x9662\\x80ba\\x529f\\x80fd\\x5ba4\nsubtitle=Lung function\n"
                  "logo=/srv/pictures/logo.jpg\nfooter=Room 204, East Wing\n"
                  "[printcolumn]\nsize=3\n1\\column=Pred.\n2\\column=Best\n3\\column=%Pred.\n");
    ASSERT_TRUE(InstallShippedFile("Chinese.qm"));
    for (const int language : {0, 1}) {
        // English needs no choosing, since SetUp leaves no translator installed.
        if (language == 1)
            ChooseLanguage(1);
        SystemSettingDlg dialog(nullptr);
        dialog.show();
        const char* pageNames[] = {"print", "interface", "about"};
        for (int page = 0; page < 3; ++page) {
            Child<QListWidget>(dialog, "pageList")->setCurrentRow(page);
            // Picture names combine the page and the language.
            const QString name = QString("settings-%1-%2").arg(pageNames[page], language ? "chinese" : "english");
            EXPECT_FALSE(SaveScreen(&dialog, name).isEmpty()) << name.toStdString();
            EXPECT_TRUE(laptop::FitsWorkArea(dialog)) << name.toStdString();
            // An empty list means no label, field or button on the page is cut off.
            EXPECT_EQ(laptop::CutItems(dialog), QStringList()) << name.toStdString();
        }
    }
}

}  // namespace
