/*
 * Tests that each writer of the data folder and of the exports replaces its file whole or not at
 * all. The fixture makes a visit folder and a large picture outside the data folder. Writers pairs
 * each writer with its target, the old content and a call whose new content exceeds Limit. Under
 * FileSizeLimit every call must report failure, keep the old bytes and leave no extra file beside
 * the target; without the limit every call succeeds. Other tests cover the PDF failure prompt,
 * links below the data root, targets that are not regular files, a failed final replace forced
 * through SetBeforeReplaceHook, and the start-up listing of linked data folders.
 */
#include "app/AppPaths.h"
#include "app/AppSettings.h"
#include "app/CurveFile.h"
#include "app/DataFileWriter.h"
#include "app/IniFile.h"
#include "app/RankingFile.h"
#include "app/ResultFile.h"
#include "app/UserPrompts.h"
#include "patients/PatientPhoto.h"
#include "reports/ConclusionFile.h"
#include "reports/ReportOutput.h"
#include "review/CsvExport.h"
#include "review/ReportValues.h"
#include "tests/core/TestSupport.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ReadOnlyFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <sys/stat.h>

namespace {

// The byte limit given to FileSizeLimit; each writer's new content is made larger than this.
constexpr rlim_t Limit = 1024;

const QString VisitDate = QStringLiteral("2025-03-04");
const QString PatientId = QStringLiteral("000000007");

QString VisitFolder()
{
    return VisitFolderPath(PatientId, VisitDate);
}

// An INI file larger than the limit, so any rewrite of it must fail.
QByteArray LargeIni()
{
    QByteArray bytes = "[keep]\r\n";
    // Key lines are added until the text passes 2048 bytes, twice the limit.
    for (int i = 0; bytes.size() <= int(Limit) * 2; ++i)
        bytes += "key" + QByteArray::number(i) + "=value" + QByteArray::number(i) + "\r\n";
    return bytes;
}

// 2000 points, enough for the curve file to pass the limit; the unlimited test checks that it
// does.
QVector<CURVE_POINT> LongCurve()
{
    QVector<CURVE_POINT> samples;
    for (int i = 0; i < 2000; ++i)
        samples.append(CURVE_POINT{i * 0.01f, i * 0.001f, 1.0f});
    return samples;
}

// All 30 parameter slots are filled, along with the long curve, so the result file and the ranking
// rows are large.
TEST_INFO ForcedTest()
{
    TEST_INFO test;
    test.testKind = 1;
    test.patient.testTime = QStringLiteral("2025-03-04 10:11:12");
    for (int slot = 0; slot < 30; ++slot)
        test.params[slot] = QStringLiteral("1.23");
    test.points = LongCurve();
    return test;
}

// Paints 200 lines of text; returns false only when the painter cannot begin on the writer.
bool PaintPage(QPdfWriter& writer)
{
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    for (int i = 0; i < 200; ++i)
        painter.drawText(100, 100 + i * 40, QStringLiteral("Line %1 of the report").arg(i));
    return true;
}

struct Writer {
    const char* name;
    QString path;         // the file the writer replaces
    QByteArray oldBytes;  // what it holds before
    // Returns whether the writer reported the save as done.
    std::function<bool()> write;
};

class CheckedWriteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetAppDir();
        ASSERT_TRUE(QDir().mkpath(VisitFolder() + QStringLiteral("/fvc/pre")));
        WriteBytes(picture, QByteArray(4 * Limit, 'p'));
    }

    // Outside the data folder and four times the limit, so copying it in as the photo passes the
    // limit.
    QString picture = QDir(GetAppPath()).filePath(QStringLiteral("outside/picture.bmp"));
    QString exports = QDir(GetAppPath()).filePath(QStringLiteral("outside"));

    // Every writer of the data folder and of the exports, each replacing a
    // file whose new content is larger than the limit.
    QList<Writer> Writers()
    {
        const QString testFolder = VisitFolder() + QStringLiteral("/fvc/pre");
        const TEST_INFO test = ForcedTest();
        QList<DATAORDERINFO> ranking;
        // 40 entries, each with the full parameter set; i = 7 gives the time "20250304100007".
        for (int i = 0; i < 40; ++i)
            ranking.append(RankingEntry(QStringLiteral("2025030410%1").arg(i, 4, 10, QLatin1Char('0')), false, test.params));
        // The settings, ranking and report value files start as LargeIni, so a rewrite that keeps
        // their old keys already passes the limit.
        return {
            {"settings.ini", SettingsFilePath(), LargeIni(),
             [] {
                 IniFile settings(SettingsFilePath());
                 settings.setValue(QStringLiteral("print/title"), QStringLiteral("Clinic"));
                 return settings.sync();
             }},
            {"curve file", testFolder + QStringLiteral("/t.dt"), "old curve",
             [=] { return WriteDtFile(test.points, testFolder + QStringLiteral("/t.dt"), 0, 1999); }},
            {"result file", testFolder + QStringLiteral("/t.xml"), "old result",
             [=] { return WriteResultXml(testFolder + QStringLiteral("/t.xml"), 1, true, test); }},
            {"ranking", ResultIniPath(testFolder), LargeIni(),
             [=] { return WriteRanking(RankingKind::Fvc, ranking, ResultIniPath(testFolder)); }},
            {"report values", ReportValuesPath(VisitFolder()), LargeIni(),
             [=] {
                 ReportValuesFile values(VisitFolder());
                 values.Save(KindFvc, ColPredict, test.params);
                 return values.sync();
             }},
            {"conclusion", ConclusionFilePath(PatientId, VisitDate), "[mainreport]\r\nconclusion=old\r\n",
             [] {
                 // A 2048-character conclusion; only ConclusionSave::Saved counts as a success.
                 return SaveMainConclusion(PatientId, VisitDate, QString(2 * Limit, QLatin1Char('c')))
                     == ConclusionSave::Saved;
             }},
            {"photo", PatientPhotoPath(PatientId), "old photo",
             [this] { return ReplacePatientPhoto(PatientId, picture); }},
            {"PDF report", exports + QStringLiteral("/report.pdf"), "old report",
             [this] { return WriteReportPdf(exports + QStringLiteral("/report.pdf"), PdfSetup(), PaintPage); }},
            {"CSV export", exports + QStringLiteral("/table.csv"), "old,table,\r\n",
             [this] {
                 // 2048 characters are appended, so the file's new length passes the limit.
                 return AppendCsvFile(exports + QStringLiteral("/table.csv"), QString(2 * Limit, QLatin1Char('x')));
             }},
        };
    }
};

// Hidden and system files are included, so a temporary file with a dot name is caught.
QStringList EntriesBeside(const QString& path)
{
    return QFileInfo(path).dir().entryList(QDir::Files | QDir::Hidden | QDir::System);
}

TEST_F(CheckedWriteTest, AWriteCutShortIsNotSavedAndLeavesTheOldFileWhole)
{
    // Answers any prompt a writer shows and records it for the checks.
    ScopedPromptResponder prompts;
    for (const Writer& writer : Writers()) {
        WriteBytes(writer.path, writer.oldBytes);
        const QStringList before = EntriesBeside(writer.path);
        bool saved = true;
        {
            // The limit is scoped to the write, so reading the file back afterwards is not
            // limited.
            FileSizeLimit limit(Limit);
            saved = writer.write();
        }
        EXPECT_FALSE(saved) << writer.name;
        EXPECT_EQ(ReadBytes(writer.path), writer.oldBytes) << writer.name;
        EXPECT_EQ(EntriesBeside(writer.path), before) << writer.name << ": a temporary file is left";
    }
}

TEST_F(CheckedWriteTest, WithoutALimitEveryWriterSaves)
{
    ScopedPromptResponder prompts;
    for (const Writer& writer : Writers()) {
        WriteBytes(writer.path, writer.oldBytes);
        EXPECT_TRUE(writer.write()) << writer.name;
        EXPECT_GT(QFileInfo(writer.path).size(), qint64(Limit)) << writer.name;
    }
    // When every write succeeds, no writer prompts.
    EXPECT_TRUE(prompts.asked().isEmpty());
}

TEST_F(CheckedWriteTest, AFailedReportSaysSoAndAFailedPaintingWritesNothing)
{
    ScopedPromptResponder prompts;
    const QString pdf = exports + QStringLiteral("/report.pdf");
    WriteBytes(pdf, "old report");
    {
        FileSizeLimit limit(Limit);
        EXPECT_FALSE(WriteReportPdf(pdf, PdfSetup(), PaintPage));
    }
    // The failed PDF write shows exactly one prompt, and it names the target.
    ASSERT_EQ(prompts.asked().size(), 1);
    EXPECT_TRUE(prompts.asked().first().text.contains(pdf));

    const QString fresh = exports + QStringLiteral("/fresh.pdf");
    // A painting callback that fails leaves no new file, and the earlier PDF keeps its bytes.
    EXPECT_FALSE(WriteReportPdf(fresh, PdfSetup(), [](QPdfWriter&) { return false; }));
    EXPECT_FALSE(QFileInfo::exists(fresh));
    EXPECT_EQ(ReadBytes(pdf), QByteArray("old report"));
}

// A link planted in the data folder never takes a write elsewhere; reading
// through it still works.
TEST_F(CheckedWriteTest, WritesRefuseLinksBelowTheDataRoot)
{
    const QString elsewhere = exports + QStringLiteral("/target.txt");
    const QString outsideFolder = exports + QStringLiteral("/folder");
    ASSERT_TRUE(QDir().mkpath(outsideFolder));
    const QString testFolder = VisitFolder() + QStringLiteral("/fvc/pre");

    struct LinkCase {
        const char* name;
        QString link;    // made a link to elsewhere, or to outsideFolder when it is a folder
        bool folder;
        QString target;  // what is then written
    };
    // A link can be the target file itself, a date folder in devicedata, or the whole case root.
    const LinkCase cases[] = {
        {"file link", ConclusionFilePath(PatientId, VisitDate), false, ConclusionFilePath(PatientId, VisitDate)},
        {"linked date folder", CaseRootPath() + QStringLiteral("/devicedata/12/2025-03-04"), true,
         CaseRootPath() + QStringLiteral("/devicedata/12/2025-03-04/fvc/pre/t.dt")},
        {"linked case root", CaseRootPath(), true, ResultIniPath(testFolder)},
    };
    for (const LinkCase& c : cases) {
        // Each case starts from a fresh app folder, so no link from an earlier case remains.
        ResetAppDir();
        WriteBytes(elsewhere, "kept");
        ASSERT_TRUE(QDir().mkpath(outsideFolder));
        // The link's parent folder is made first; the result is not checked, since the folder may
        // already exist.
        QDir().mkpath(QFileInfo(c.link).absolutePath());
        ASSERT_TRUE(QFile::link(c.folder ? outsideFolder : elsewhere, c.link)) << c.name;
        ASSERT_TRUE(IsLinkedBelowDataRoot(c.target)) << c.name;
        if (c.folder) {
            // Through a linked folder, making the target's folder must fail as well.
            EXPECT_FALSE(MakeDir(QFileInfo(c.target).absolutePath())) << c.name;
        }
        EXPECT_FALSE(WriteFileWhole(c.target, "new")) << c.name;
        // Neither the outside file nor the outside folder was written through the link.
        EXPECT_EQ(ReadBytes(elsewhere), QByteArray("kept")) << c.name;
        EXPECT_EQ(QDir(outsideFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList()) << c.name;
    }

    ResetAppDir();
    WriteBytes(elsewhere, "[mainreport]\r\nconclusion=read through\r\n");
    QDir().mkpath(VisitFolder());
    ASSERT_TRUE(QFile::link(elsewhere, ConclusionFilePath(PatientId, VisitDate)));
    EXPECT_EQ(ReadMainConclusion(PatientId, VisitDate), QStringLiteral("read through"));
    // The save is refused as NotWritten, and reading through the link still gives the old text.
    EXPECT_EQ(SaveMainConclusion(PatientId, VisitDate, QStringLiteral("new")), ConclusionSave::NotWritten);
    EXPECT_EQ(ReadMainConclusion(PatientId, VisitDate), QStringLiteral("read through"));
}

TEST_F(CheckedWriteTest, PathsOutsideTheDataRootAndTheRootItselfAreNotLinksBelowIt)
{
    const QString root = GetAppPath();
    // The root itself does not count, and a path below it that does not exist has no link in it.
    EXPECT_FALSE(IsLinkedBelowDataRoot(root));
    EXPECT_FALSE(IsLinkedBelowDataRoot(root + QStringLiteral("/case/missing/deeper/file.ini")));
    // The data root lies in the test's temporary folder, and so does its sibling.
    const QString sibling = QFileInfo(root).dir().filePath(QStringLiteral("sibling-link"));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/case"), sibling));
    // A link beside the root that points into it lies outside the root.
    EXPECT_FALSE(IsLinkedBelowDataRoot(sibling + QStringLiteral("/x")));
    QFile::remove(sibling);
    // A name that only starts like the root is not below it.
    EXPECT_FALSE(IsLinkedBelowDataRoot(root + QStringLiteral("x/file")));
}

TEST_F(CheckedWriteTest, SomethingOtherThanARegularFileIsNeverReplaced)
{
    const QString folder = GetAppPath() + QStringLiteral("/case/a-folder");
    ASSERT_TRUE(QDir().mkpath(folder));
    // A folder as the target is refused and is still a folder afterwards.
    EXPECT_FALSE(WriteFileWhole(folder, "x"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // A FIFO of this test, in and beside the data folder.
    for (const QString& fifo : {GetAppPath() + QStringLiteral("/case/fifo"), exports + QStringLiteral("/fifo")}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(fifo).path()));
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0) << fifo.toStdString();
        EXPECT_FALSE(WriteFileWhole(fifo, "x")) << fifo.toStdString();
        // lstat looks at the FIFO itself, so this shows it was not replaced by a regular file.
        struct stat status;
        EXPECT_TRUE(::lstat(QFile::encodeName(fifo).constData(), &status) == 0 && S_ISFIFO(status.st_mode))
            << fifo.toStdString();
    }
}

// The new content is complete, but putting it in place fails (here its
// folder became read-only meanwhile): nothing is written and the old file stays.
TEST_F(CheckedWriteTest, AFailureToReplaceTheOldFileIsAFailure)
{
    const QString path = VisitFolder() + QStringLiteral("/conclusion.ini");
    WriteBytes(path, "old");
    std::optional<ReadOnlyFolder> readOnly;
    // The hook runs just before the final replace and makes the target's folder read-only; the
    // optional lets the test end that before its checks.
    SetBeforeReplaceHook([&readOnly](const QString& target) { readOnly.emplace(QFileInfo(target).path()); });
    QString error;
    MessageLog log;
    const bool written = WriteFileWhole(path, "new", &error);
    // The hook is cleared at once, so later writes run without it.
    SetBeforeReplaceHook({});
    ASSERT_TRUE(readOnly && readOnly->holds()) << "the folder could not be made read-only";
    // The folder is released from read-only before it is read and listed.
    readOnly.reset();
    EXPECT_FALSE(written);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ReadBytes(path), QByteArray("old"));
    // Only the old file is left in the folder.
    EXPECT_EQ(EntriesBeside(path), QStringList({QStringLiteral("conclusion.ini")}));
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().startsWith(QStringLiteral("Not written: ") + path)) << log.lines().first().toStdString();
}

// Only the data folder itself may be a link: the links below it are named
// once at start-up, those to folders among its entries and the case root's.
TEST_F(CheckedWriteTest, LinkedFoldersInTheDataFolderAreNamedOnce)
{
    const QString root = GetAppPath();
    const QString outside = exports + QStringLiteral("/folder");
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(QDir().mkpath(CaseRootPath() + QStringLiteral("/000000001/2025-03-04")));
    // A case tree without links has nothing to name.
    EXPECT_EQ(LinkedDataFolders(), QStringList());

    const QString patient = CaseRootPath() + QStringLiteral("/000000002");
    ASSERT_TRUE(QFile::link(outside, patient));
    ASSERT_TRUE(QFile::link(outside, root + QStringLiteral("/pictures")));
    ASSERT_TRUE(QFile::link(picture, root + QStringLiteral("/logo.bmp")));
    ASSERT_TRUE(QFile::link(outside, CaseRootPath() + QStringLiteral("/000000001/2025-03-05")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/nowhere"), CaseRootPath() + QStringLiteral("/000000003")));
    // Only the folder links among the data folder's entries and the case root's entries are named.
    // The file link, the visit link one level deeper and the dangling link are not.
    EXPECT_EQ(LinkedDataFolders(), QStringList({patient, root + QStringLiteral("/pictures")}));
    {
        MessageLog log;
        LogLinkedDataFolders();
        // One log line for each named link, in the same order.
        ASSERT_EQ(log.lines().size(), 2);
        EXPECT_TRUE(log.lines().at(0).startsWith(patient + QStringLiteral(" is a symbolic link")));
        EXPECT_TRUE(log.lines().at(1).startsWith(root + QStringLiteral("/pictures is a symbolic link")));
    }

    // A linked case root is named alone: nothing below it is the data folder's.
    ResetAppDir();
    ASSERT_TRUE(QDir().mkpath(outside + QStringLiteral("/000000004")));
    // This link lies inside the linked case root and is not named on its own.
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/000000004"), outside + QStringLiteral("/000000005")));
    ASSERT_TRUE(QFile::link(outside, CaseRootPath()));
    EXPECT_EQ(LinkedDataFolders(), QStringList({CaseRootPath()}));
}

}  // namespace
