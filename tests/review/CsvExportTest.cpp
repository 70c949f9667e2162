// The CSV export of a result window's table, byte for byte.

#include "TableProbe.h"
#include "VisitFixture.h"

#include "app/UserPrompts.h"
#include "review/CsvExport.h"
#include "tests/support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Fixture for the CSV exports. Before each test it resets the global CurrentCase, writes a
// complete visit and queues two save-dialog answers naming `file`.
class CsvExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CurrentCase = TestCase();
        // 41 years: predictions without a rounding tie.
        CurrentCase.age = 41;
        RemoveSettings();
        AddFullVisit(visit);
        // Each SaveCSV* call asks for a file once. Two queued answers cover the tests that save
        // twice; a third save needs another queue call.
        prompts.queue({true, file});
        prompts.queue({true, file});
    }

    void show(quint16 kinds, quint32 flags, qint16 medication)
    {
        // Rebuilds the list's table from the visit folder on each call. The no-trials test relies
        // on this after removing the trials.
        list.SetTableInfo(TableInfo(kinds, visit.folder(), flags, medication), false);
    }

    // The lines of the file without the byte-order mark, each with its "\r\n".
    QStringList lines() const
    {
        QByteArray bytes = ReadAll(file);
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        // Splitting on "\r\n" leaves an empty last item when the file ends in CR LF, for example
        // "a\r\nb\r\n" becomes {"a", "b", ""}. takeLast checks that item and drops it.
        QStringList result = QString::fromUtf8(bytes).split("\r\n");
        EXPECT_EQ(result.takeLast(), "") << "the last line ends in CR LF";
        return result;
    }

    VisitFixture visit;
    QTemporaryDir out;
    QString file = out.filePath("table.csv");
    ParamList list;
    ScopedPromptResponder prompts;
};

// One table block, in order: patient header, patient row, parameter header, then Pred., Best and
// %Pred., then one row per trial by time from latest to earliest. Every line ends with a comma
// before CR LF. Best FVC 3.60 is the third trial's and Best FEV1 2.95 the first's. The ignored
// trial keeps its number as "Ignore 2".
const QByteArray FvcBeforeBlock =
    "Name,Sex,Age,Height,Weight,Standard,Test time,\r\n"
    "\"Test Person\",Male,41,175,75,ECCS(ECSC),2024-05-06,\r\n"
    "Test time,,FVC(L),FEV1(L),FEV1/FVC(%),PEF(L/s),FEF25(L/s),FEF50(L/s),FEF75(L/s),FEF2575(L/s),\r\n"
    ",Pred.,4.67,3.85,79.83,9.13,7.90,5.01,2.16,4.33,\r\n"
    ",Best,3.60,2.95,83.10,8.30,7.40,4.30,1.70,3.60,\r\n"
    ",%Pred.,77.0,76.7,104.1,90.9,93.7,85.8,78.6,83.1,\r\n"
    "09:04:30,1,3.55,2.95,83.10,8.30,7.40,4.30,1.70,3.60,\r\n"
    "09:02:20,Ignore 2,3.20,2.50,78.13,7.00,6.10,3.50,1.20,2.90,\r\n"
    "09:00:10,3,3.60,2.90,80.56,8.10,7.20,4.10,1.60,3.40,\r\n";

TEST_F(CsvExportTest, FvcBeforeMedicationAppendedTwice)
{
    show(KindFvc, FlagsResultBefore, 16);
    list.SaveCSVFVC();
    list.SaveCSVFVC();
    // Two saves append two blocks, but the byte-order mark is written only once, at the start of
    // the new file.
    EXPECT_EQ(ReadAll(file), "\xEF\xBB\xBF" + FvcBeforeBlock + FvcBeforeBlock);
    ASSERT_EQ(prompts.asked().size(), 2);
    const Prompt& prompt = prompts.asked().first();
    EXPECT_EQ(prompt.kind, Prompt::Kind::SaveFile);
    EXPECT_EQ(prompt.text, "Save");
    EXPECT_EQ(prompt.directory, "diruvidari_table.csv");
    EXPECT_EQ(prompt.filter, "*.csv");
    // The dialog suggests "diruvidari_table.csv" with the "*.csv" filter.
    EXPECT_FALSE(prompt.confirmOverwrite) << "the table is appended, not replacing the file";
}

TEST_F(CsvExportTest, ExistingContentIsKeptWithoutASecondMark)
{
    QFile existing(file);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("earlier\r\n");
    existing.close();
    show(KindFvc, FlagsResultBefore, 16);
    list.SaveCSVFVC();
    // A file that already has content gets no byte-order mark, and its bytes are kept in front of
    // the block.
    EXPECT_EQ(ReadAll(file), "earlier\r\n" + FvcBeforeBlock);
}

TEST_F(CsvExportTest, FvcAfterMedicationRowsAndStarredTrials)
{
    // The ranking orders a2, a1, a3, with a3 flagged to be ignored. The trial labels below follow
    // that order, each prefixed with "*".
    visit.writeRanking("fvc/after", 1, {{"a2", false}, {"a1", false}, {"a3", true}});
    show(KindFvc, FlagsResultAfter, 32);
    list.SaveCSVFVC();
    QStringList labels;
    // mid(3) skips the three header lines. After medication, the Best*, %Pred.* and %CHG rows are
    // added.
    for (const QString& line : lines().mid(3))
        labels << line.section(',', 0, 1);
    EXPECT_EQ(labels, QStringList({",Pred.", ",Best*", ",Best", ",%Pred.*", ",%CHG", "10:02:00,*1", "10:00:00,*2",
                                   "10:04:00,*Ignore 3"}));
    EXPECT_EQ(lines().at(4), ",Best*,3.85,3.15,79.22,8.60,7.50,4.40,1.80,3.70,") << "a2's, PEF of a1";
    EXPECT_EQ(lines().at(7).section(',', 2, 3), "6.9,6.8");
}

TEST_F(CsvExportTest, OtherKindsWriteTheirOwnColumns)
{
    show(KindVc, FlagsResultBefore, 16);
    list.SaveCSVVC();
    // The VC parameter header holds only "Test time" and the empty label cell. Missing values are
    // written as "--".
    EXPECT_EQ(lines().at(2), "Test time,,");
    EXPECT_EQ(lines().at(4), ",Best,4.05,2.70,1.35,2.00,--,--,0.70,--,--,--,--,--,--,--,");
    EXPECT_EQ(lines().at(6), "11:03:00,1,4.05,2.70,1.35,2.00,--,--,0.70,--,--,--,--,--,--,--,");
    // The file is removed between kinds so that lines() indexes each block from its first line.
    QFile::remove(file);

    show(KindMvv, FlagsResultBefore, 16);
    list.SaveCSVMVV();
    EXPECT_EQ(lines().at(2), "Test time,,MVV(L/min),RR(mvv)(times/min),");
    EXPECT_EQ(lines().at(4), ",Best,118.70,80.00,");
    QFile::remove(file);

    prompts.queue({true, file});
    show(KindMv, FlagsResultBefore, 16);
    list.SaveCSVMV();
    EXPECT_EQ(lines().at(2), "Test time,,MV(L/min),RR(mv)(times/min),");
    EXPECT_EQ(lines().at(3), ",Pred.,--,--,");
    EXPECT_EQ(lines().at(5), ",%Pred.,--,--,");
    EXPECT_EQ(lines().at(6), "11:20:00,1,9.20,15.00,");
}

TEST_F(CsvExportTest, PatientCellsQuotedAndCodesOutsideTheirTablesEmpty)
{
    CurrentCase.name = "Li \"Tiger\" Wang";
    CurrentCase.sex = 2;
    CurrentCase.standard = 4;
    show(KindMv, FlagsResultBefore, 16);
    list.SaveCSVMV();
    // Quotes inside the name are doubled. Sex 2 and standard 4 leave their cells empty.
    EXPECT_EQ(lines().at(1), "\"Li \"\"Tiger\"\" Wang\",,41,175,75,,2024-05-06,");

    CurrentCase.name = "Wang";
    CurrentCase.sex = 1;
    CurrentCase.standard = 3;
    CurrentCase.visitDate = "2030-01-01";
    list.SaveCSVMV();
    // The second save appends, so this is the second block's patient row. Sex 1 is Female and
    // standard 3 is USA. The date comes from the table, not from CurrentCase.visitDate.
    EXPECT_EQ(lines().at(9), "\"Wang\",Female,41,175,75,USA,2024-05-06,") << "the table's own visit date";
}

TEST_F(CsvExportTest, TableWithoutTrialsWritesHeaderAndReferenceRows)
{
    show(KindFvc, FlagsResultBefore, 16);
    // The second show rebuilds the table without the deleted trials. That leaves six lines: three
    // headers, Pred., Best and %Pred., and no trial rows.
    QDir(visit.testFolder("fvc/pre")).removeRecursively();
    show(KindFvc, FlagsResultBefore, 16);
    list.SaveCSVFVC();
    ASSERT_EQ(lines().size(), 6);
    EXPECT_EQ(lines().at(4), ",Best,--,--,--,--,--,--,--,--,") << "nothing of the earlier build";
    EXPECT_EQ(lines().at(5), ",%Pred.,--,--,--,--,--,--,--,--,");
}

TEST_F(CsvExportTest, NothingWithoutAnExportOrAFile)
{
    // VC with medication 32, and FVC on the case page, give nothing to export, so no dialog opens.
    show(KindVc, FlagsResultBefore, 32);
    list.SaveCSVVC();
    show(KindFvc, FlagsCasePage, 0);
    list.SaveCSVFVC();
    EXPECT_TRUE(prompts.asked().isEmpty()) << "no dialog for a medication without an export";

    show(KindFvc, FlagsResultBefore, 16);
    // The inner responder answers the next dialog, here with a cancel. It records one question,
    // and no file is created.
    ScopedPromptResponder cancelled;
    cancelled.queue({false, QString()});
    list.SaveCSVFVC();
    EXPECT_EQ(cancelled.asked().size(), 1);
    EXPECT_FALSE(QFile::exists(file));
}

TEST(CsvBlock, EachKindWritesItsParametersInItsColumnOrder)
{
    CsvTable table;
    for (int slot = 0; slot < PARAM_COUNT; ++slot)
        table.predicted[slot] = QString::number(slot);
    const struct {
        TableKind kind;
        const char* row;
    } cases[] = {
        {KindFvc, ",Pred.,0,1,2,4,8,9,10,5,"},
        {KindVc, ",Pred.,30,31,32,33,34,35,36,37,38,39,40,41,44,43,"},
        {KindMvv, ",Pred.,45,46,"},
        {KindMv, ",Pred.,47,48,"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CsvBlock(c.kind, table).split("\r\n").at(3), c.row) << "kind " << c.kind;
}

// Numbers and a lone "--" stay as they are. A text starting with =, +, -, @, a tab or CR that is
// not a plain number gets a leading apostrophe. A cell containing a comma, quote, CR or LF is
// quoted, with its quotes doubled.
TEST(CsvBlock, CellsAreQuotedWhereNeededAndFormulasKeptAsText)
{
    // How a text is written as a cell; the name cell is quoted in any case.
    const struct {
        const char* text;
        const char* cell;
    } cases[] = {
        {"3.60", "3.60"},
        {"-1.50", "-1.50"},
        {"+2.5", "+2.5"},
        {"--", "--"},
        {"", ""},
        {"1e999", "1e999"},
        {"Wang", "Wang"},
        {"a=1", "a=1"},
        {"1,5", "\"1,5\""},
        {"3\"", "\"3\"\"\""},
        {"a\r\nb", "\"a\r\nb\""},
        {"a\nb", "\"a\nb\""},
        {"a\rb", "\"a\rb\""},
        {"=1+1", "'=1+1"},
        {"+1+1", "'+1+1"},
        {"-1+1", "'-1+1"},
        {"-1.50x", "'-1.50x"},
        {"-1.50\n", "\"'-1.50\n\""},
        {"@SUM(1,1)", "\"'@SUM(1,1)\""},
        {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
        {"\tx", "'\tx"},
        {"\rx", "\"'\rx\""},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QString cell = QString::fromUtf8(c.cell);
        CsvTable table;
        table.patient.name = text;
        table.predicted[47] = text;
        TRIAL_INFO trial;
        // The trial time takes the last 8 characters, so for texts of up to 8 characters the trial
        // cell holds the whole text.
        trial.testTime = text.right(8);
        table.trials = {trial};
        const QString block = CsvBlock(KindMv, table);
        const QString nameCell = cell.startsWith('"') ? cell : '"' + cell + '"';
        // A default CsvTable gives Male, zeros, ECCS(ECSC) and an empty date on the patient row.
        EXPECT_TRUE(block.contains("\r\n" + nameCell + ",Male,0,0,0,ECCS(ECSC),,\r\n")) << c.text;
        EXPECT_TRUE(block.contains("\r\n,Pred.," + cell + ",--,\r\n")) << c.text;
        if (text.size() <= 8) {
            EXPECT_TRUE(block.endsWith("\r\n" + cell + ",1,--,--,\r\n")) << c.text;
        }
    }
}

TEST(CsvFile, WriteThatFailsIsAFailure)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("table.csv");
    {
        // A 16-byte file size limit makes the 64-character write fail. The failed append must also
        // leave no file behind.
        FileSizeLimit full(16);
        EXPECT_FALSE(AppendCsvFile(file, QString(64, 'x')));
    }
    EXPECT_FALSE(QFile::exists(file));
}

// Only a regular file is read and appended to: a FIFO is refused at once, as
// reading it would wait for a writer for good, and a folder stays a folder.
TEST(CsvFile, SomethingOtherThanAFileIsRefusedWithoutWaiting)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("table.csv");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Runs on its own thread, so an export that blocks on the FIFO cannot hang the test.
    auto appended = std::async(std::launch::async, [&fifo] { return AppendCsvFile(fifo, "a,b,\r\n"); });
    const bool atOnce = appended.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    // Should the export wait for a writer, one comes and goes, so that it ends.
    while (appended.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
        ::close(::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK));
    EXPECT_TRUE(atOnce) << "the export waited for a writer of the FIFO";
    EXPECT_FALSE(appended.get());
    struct stat status;
    // lstat checks that the path is still a FIFO, not replaced by a regular file.
    EXPECT_TRUE(::lstat(QFile::encodeName(fifo).constData(), &status) == 0 && S_ISFIFO(status.st_mode));

    const QString folder = dir.filePath("folder.csv");
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_FALSE(AppendCsvFile(folder, "a,b,\r\n"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(CsvExportTest, FileThatCannotBeWrittenIsReported)
{
    ScopedPromptResponder responder;
    // The folder does not exist, so the write fails. The second prompt is the error message,
    // naming the path.
    const QString unwritable = out.filePath("missing-folder/table.csv");
    responder.queue({true, unwritable});
    show(KindFvc, FlagsResultBefore, 16);
    list.SaveCSVFVC();
    ASSERT_EQ(responder.asked().size(), 2);
    EXPECT_EQ(responder.asked().at(1).title, "Diruvidari");
    EXPECT_EQ(responder.asked().at(1).text, "The table could not be saved to " + unwritable + ".");
}

}  // namespace
