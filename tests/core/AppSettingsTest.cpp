/*
 * Checks that LoadAppSettings fills a SETTINGS_INFO record from settings.ini in the app folder and
 * that SaveAppSettings writes it back. Each test starts from ResetAppDir, so the settings file is
 * absent until a test writes it with IniFile, WriteBytes or SaveAppSettings. The cases cover a
 * missing file, a round trip that keeps keys the record has no field for, files that are FIFOs or
 * over the size bound, hand-edited files with raw GB2312 text and odd values, damaged array sizes,
 * and changes to the file between loads. ReadBtpsSetting is checked to agree with the loaded btps
 * field.
 */
#include "app/AppSettings.h"
#include "app/DataFileReader.h"
#include "app/IniFile.h"
#include "tests/core/TestSupport.h"
#include "tests/support/BoundedWait.h"

#include <QFile>
#include <QTextCodec>

#include <gtest/gtest.h>

namespace {

class AppSettingsTest : public ::testing::Test {
protected:
    // A fresh app folder for every test, so no settings file from an earlier test is seen.
    void SetUp() override { ResetAppDir(); }
};

TEST_F(AppSettingsTest, MissingFileGivesTheKeyDefaults)
{
    SETTINGS_INFO settings;
    // Before loading, the record differs from the file defaults in these fields.
    EXPECT_EQ(settings.predictValue, 1);
    EXPECT_FALSE(settings.testParam);
    EXPECT_EQ(settings.printLineNum, 0);
    EXPECT_TRUE(settings.btps);
    // A stale list entry shows that loading clears the list rather than appending to it.
    settings.printColumns = QStringList{QStringLiteral("stale")};
    // No file exists here, so every value checked below comes from the load's own defaults.
    LoadAppSettings(settings);
    EXPECT_EQ(settings.language, 0);
    EXPECT_EQ(settings.predictValue, 0);
    EXPECT_EQ(settings.pageSize, 0);
    EXPECT_EQ(settings.chart, 0);
    EXPECT_TRUE(settings.testParam);
    EXPECT_EQ(settings.printLineNum, 1);
    EXPECT_FALSE(settings.btps) << "no BTPS correction until the setting is stored";
    EXPECT_FALSE(settings.debugSave);
    EXPECT_TRUE(settings.title.isEmpty() && settings.subtitle.isEmpty() && settings.footer.isEmpty());
    EXPECT_TRUE(settings.printColumns.isEmpty() && settings.printParams.isEmpty());
    EXPECT_TRUE(settings.orderParamFvc.isEmpty() && settings.orderParamVc.isEmpty());
    // ReadBtpsSetting gives the same answer as the loaded btps field, and neither it nor the load
    // creates the file.
    EXPECT_FALSE(ReadBtpsSetting());
    EXPECT_FALSE(QFile::exists(SettingsFilePath()));
}

TEST_F(AppSettingsTest, SavedSettingsLoadBackAndOtherKeysStay)
{
    {
        // This block closes the IniFile before SaveAppSettings works on the same file.
        IniFile ini(SettingsFilePath());
        ini.setValue(QStringLiteral("print/chart"), 5);
        ini.setValue(QStringLiteral("debug/save"), true);
        // new/nation has no field in the record; it must still be in the file after the save.
        ini.setValue(QStringLiteral("new/nation"), 2);
        const QVariantMap column{{QStringLiteral("column"), QStringLiteral("x")}};
        // Nine column entries are stored first; the save of two must replace them, because
        // printColumns must load back equal to the two saved.
        ini.writeArray(QStringLiteral("printcolumn"), QVector<QVariantMap>(9, column).toList());
    }
    SETTINGS_INFO saved;
    saved.language = 1;
    saved.predictValue = 0;
    saved.title = QString::fromUtf8("第一人民医院");
    saved.subtitle = QStringLiteral("Lung function");
    // A comma in one path and a backslash in the other check that values needing quoting or
    // escaping load back unchanged.
    saved.logoPath = QStringLiteral("/logos/a, b.png");
    saved.doctorSignPath = QStringLiteral("C:\\sign.png");
    saved.pageSize = 1;
    saved.printColumns = QStringList{QStringLiteral("Pred."), QStringLiteral("%Pred.*")};
    saved.printParams = {{QStringLiteral("FEV1"), QStringLiteral("L")}, {QStringLiteral("PEF"), QStringLiteral("L/s")}};
    saved.testParam = false;
    saved.printLineNum = 2;
    saved.btps = true;
    saved.footer = QString::fromUtf8("页脚");
    saved.orderParamFvc = {{QStringLiteral("FVC"), QStringLiteral("L"), true}, {QStringLiteral("FEV1/FVC"), QStringLiteral("%"), false}};
    saved.orderParamVc = {{QStringLiteral("VC"), QStringLiteral("L"), true}};
    SaveAppSettings(saved);

    // A fresh record, so every expectation below can only be met from the file.
    SETTINGS_INFO loaded;
    LoadAppSettings(loaded);
    EXPECT_EQ(loaded.language, 1);
    EXPECT_EQ(loaded.predictValue, 0);
    EXPECT_EQ(loaded.title, saved.title);
    EXPECT_EQ(loaded.subtitle, saved.subtitle);
    EXPECT_EQ(loaded.logoPath, saved.logoPath);
    EXPECT_EQ(loaded.doctorSignPath, saved.doctorSignPath);
    EXPECT_EQ(loaded.pageSize, 1);
    EXPECT_EQ(loaded.chart, 5);
    EXPECT_TRUE(loaded.debugSave);
    EXPECT_EQ(loaded.printColumns, saved.printColumns);
    ASSERT_EQ(loaded.printParams.size(), 2);
    EXPECT_EQ(loaded.printParams.at(1).name, QStringLiteral("PEF"));
    EXPECT_EQ(loaded.printParams.at(1).unit, QStringLiteral("L/s"));
    EXPECT_FALSE(loaded.testParam);
    EXPECT_EQ(loaded.printLineNum, 2);
    EXPECT_TRUE(loaded.btps);
    EXPECT_TRUE(ReadBtpsSetting());
    EXPECT_EQ(loaded.footer, saved.footer);
    ASSERT_EQ(loaded.orderParamFvc.size(), 2);
    EXPECT_EQ(loaded.orderParamFvc.at(1).name, QStringLiteral("FEV1/FVC"));
    EXPECT_TRUE(loaded.orderParamFvc.at(0).show);
    EXPECT_FALSE(loaded.orderParamFvc.at(1).show);
    ASSERT_EQ(loaded.orderParamVc.size(), 1);
    // A key the program does not own survives SaveAppSettings rewriting the file.
    EXPECT_EQ(IniFile(SettingsFilePath()).readInt(QStringLiteral("new/nation"), 0), 2);
    // A reader without the codec sees the program's escaped Chinese title unchanged.
    EXPECT_EQ(IniFile(SettingsFilePath()).readText(QStringLiteral("print/title")), saved.title);
}

// A settings.ini that is a FIFO or too large gives the defaults at once;
// a FIFO never holds the program at start.
TEST_F(AppSettingsTest, SettingsFileThatIsNotRegularOrTooLargeGivesTheDefaults)
{
    const QString path = SettingsFilePath();
    const QByteArray title = "[print]\ntitle=Kept\n";
    // The sparse file begins with a valid title but is one byte over the IniFile bound, so a load
    // that read it anyway would give "Kept".
    ASSERT_TRUE(MakeSparseFile(path, title, DataFileBound(DataFileKind::IniFile) + 1));
    // The copy is needed because the first pass of the loop removes the original before renaming
    // the copy into place.
    ASSERT_TRUE(QFile::copy(path, path + QStringLiteral(".large")));
    for (bool fifo : {false, true}) {
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(fifo ? MakeFifo(path) : QFile::rename(path + QStringLiteral(".large"), path));
        // ResultWithin runs the load within ReadLimit and gives no value if it is still running.
        // The third callable opens a writing end on the path, which is what a blocking open of a
        // FIFO for reading waits for.
        const auto loaded = ResultWithin<QString>(
            ReadLimit,
            [] {
                SETTINGS_INFO settings;
                LoadAppSettings(settings);
                // Title and curve count are joined into one string: the defaults are an empty
                // title and printLineNum 1, giving "1".
                return settings.title + QString::number(settings.printLineNum);
            },
            [path] { OpenFifoWriter(path); });
        ASSERT_TRUE(loaded) << (fifo ? "the FIFO" : "the large file") << " was still being read";
        EXPECT_EQ(*loaded, QStringLiteral("1")) << "no title, one curve: the defaults";
    }
    ASSERT_TRUE(QFile::remove(path));
    // The same bytes in a small regular file do load, so the defaults above come from the file's
    // type and size, not from its content.
    WriteBytes(path, title);
    SETTINGS_INFO settings;
    LoadAppSettings(settings);
    EXPECT_EQ(settings.title, QStringLiteral("Kept"));
}

TEST_F(AppSettingsTest, HandEditedFileWithRawGb2312AndOddValues)
{
    // Section and key names differ in case from the program's own, and the title is raw GB2312
    // bytes rather than UTF-8.
    QByteArray file = "[Interface]\nLanguage=7\nPredictValue=1\n[PRINT]\nTitle="
        + QTextCodec::codecForName("GB2312")->fromUnicode(QString::fromUtf8("医院"))
        + "\npagesize=257\nchart=-5\ntestparam=FALSE\nbtps=0\nprintlinenum=two\n"
          "[printparam]\nsize=1\n1\\name=FEV1\n2\\name=PEF\n[orderparamfvc]\nsize=2\n1\\name=FVC\n"
          "[printcolumn]\nsize=0\n1\\column=Best\n";
    WriteBytes(SettingsFilePath(), file);
    SETTINGS_INFO settings;
    LoadAppSettings(settings);
    EXPECT_EQ(settings.language, 0) << "unknown language falls back to English";
    EXPECT_EQ(settings.predictValue, 1);
    EXPECT_EQ(settings.title, QString::fromUtf8("医院"));
    // 257 is 256 + 1, so keeping the low 8 bits gives 1.
    EXPECT_EQ(settings.pageSize, 1) << "low 8 bits";
    EXPECT_EQ(settings.chart, -5);
    EXPECT_FALSE(settings.testParam);
    EXPECT_FALSE(settings.btps);
    // "two" is not a number and reads as 0, not as the default 1.
    EXPECT_EQ(settings.printLineNum, 0);
    // size=1 limits printparam to entry 1, so the PEF entry is dropped; the missing unit reads as
    // empty.
    ASSERT_EQ(settings.printParams.size(), 1);
    EXPECT_TRUE(settings.printParams.at(0).unit.isEmpty());
    ASSERT_EQ(settings.orderParamFvc.size(), 1) << "a size beyond the entries reads only the entries present";
    EXPECT_EQ(settings.orderParamFvc.at(0).name, QStringLiteral("FVC"));
    EXPECT_FALSE(settings.orderParamFvc.at(0).show) << "a missing field reads as its default";
    EXPECT_TRUE(settings.printColumns.isEmpty()) << "entries above the stored size are ignored";
    EXPECT_TRUE(settings.orderParamVc.isEmpty());
}

// A damaged array size costs no more than the entries the file holds.
TEST_F(AppSettingsTest, DamagedArraySizesLoadOnlyTheEntriesPresent)
{
    // Two sizes far beyond the entries and one negative size; each is written into all four arrays
    // at once.
    for (const QByteArray size : {"10000000", "2147483647", "-1"}) {
        WriteBytes(SettingsFilePath(), "[printparam]\nsize=" + size + "\n1\\name=FEV1\n2\\name=PEF\n"
                                       "[printcolumn]\nsize=" + size + "\n1\\column=Best\n"
                                       "[orderparamfvc]\nsize=" + size + "\n1\\name=FVC\n3\\name=PEF\n"
                                       "[orderparamvc]\nsize=" + size + "\n2\\name=VC\n");
        SETTINGS_INFO settings;
        LoadAppSettings(settings);
        // Only the negative size leaves all four lists empty.
        const bool read = !size.startsWith('-');
        EXPECT_EQ(settings.printParams.size(), read ? 2 : 0) << size.constData();
        EXPECT_EQ(settings.printColumns, read ? QStringList{QStringLiteral("Best")} : QStringList()) << size.constData();
        // orderparamfvc holds entries 1 and 3 with no entry 2, so two items load and the second is
        // entry 3, PEF.
        ASSERT_EQ(settings.orderParamFvc.size(), read ? 2 : 0) << size.constData();
        ASSERT_EQ(settings.orderParamVc.size(), read ? 1 : 0) << size.constData();
        if (read) {
            EXPECT_EQ(settings.orderParamFvc.at(1).name, QStringLiteral("PEF")) << "a missing entry is no entry";
            // orderparamvc holds only entry 2, which becomes the one item.
            EXPECT_EQ(settings.orderParamVc.at(0).name, QStringLiteral("VC"));
        }
    }
}

// Every load sees the file as it is now, however it was changed since the
// last: rewritten in place at the same size, replaced, removed.
TEST_F(AppSettingsTest, EachLoadSeesTheFileAsItIsNow)
{
    // Each step changes the file in one way and gives the predictValue the next load must show.
    const struct {
        const char* change;
        QByteArray bytes;  // empty: the file is removed
        int predictValue;
    } steps[] = {
        {"written", "[interface]\npredictvalue=1\n", 1},
        {"loaded again unchanged", "[interface]\npredictvalue=1\n", 1},
        {"rewritten at the same size", "[interface]\npredictvalue=0\n", 0},
        {"replaced whole", "[interface]\npredictvalue=1\n[print]\ntitle=A\n", 1},
        {"removed", QByteArray(), 0},
        {"written back", "[interface]\npredictvalue=1\n", 1},
    };
    for (const auto& step : steps) {
        if (step.bytes.isEmpty()) {
            ASSERT_TRUE(QFile::remove(SettingsFilePath()));
        } else if (qstrcmp(step.change, "replaced whole") == 0) {
            IniFile ini(SettingsFilePath());
            ini.setValue(QStringLiteral("interface/predictvalue"), 1);
            ini.setValue(QStringLiteral("print/title"), QStringLiteral("A"));
        } else {
            // The file is written over in place and cut to the new length. The 0 and 1 texts have
            // the same size, so a load cannot tell them apart by size alone.
            QFile file(SettingsFilePath());
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            file.write(step.bytes);
            file.resize(step.bytes.size());
        }
        SETTINGS_INFO settings;
        LoadAppSettings(settings);
        EXPECT_EQ(settings.predictValue, step.predictValue) << step.change;
        // Only the replaced-whole step has a title; at every other step a title kept from an
        // earlier load would fail here.
        EXPECT_EQ(settings.title, step.bytes.contains("title") ? QStringLiteral("A") : QString()) << step.change;
    }
}

TEST_F(AppSettingsTest, NegativeLanguageFallsBackToEnglish)
{
    // A negative index, below the language table.
    WriteBytes(SettingsFilePath(), "[interface]\nlanguage=-1\n");
    SETTINGS_INFO settings;
    LoadAppSettings(settings);
    EXPECT_EQ(settings.language, 0);
}

}  // namespace
