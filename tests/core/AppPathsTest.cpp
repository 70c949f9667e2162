/*
 * Tests the application's path and file helpers, plus a few small text, date and timing utilities,
 * on a data folder named by the DIRUVIDARI_APP_DIR environment variable. The fixture calls
 * ResetAppDir before each test and records the data root as root. Case paths are built only from
 * names that pass IsPlainFileName and IsReservedCaseName, and from real yyyy-MM-dd dates;
 * otherwise the builders return an empty string. The copy, removal and listing tests build small
 * trees with symbolic links, a named pipe and hidden entries, and check what each helper reaches.
 * Tests that pin the clock with SetFixedNow clear it before they end.
 */
#include "app/AppPaths.h"
#include "app/AppSettings.h"
#include "app/Clock.h"
#include "app/FlowgateLoader.h"
#include "tests/core/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextCursor>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class AppPathsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAppDir(); }
    // This initializer runs when the fixture is constructed, which is before SetUp calls
    // ResetAppDir.
    QString root = GetAppPath();
};

TEST_F(AppPathsTest, DataRootIsTheOverriddenFolderCreatedWithoutTrailingSeparator)
{
    const QString overridden = QString::fromLocal8Bit(qgetenv("DIRUVIDARI_APP_DIR"));
    // The variable ends with a slash, while GetAppPath returns the same folder without it. Each
    // path below therefore joins root with exactly one slash.
    ASSERT_TRUE(overridden.endsWith(QLatin1Char('/')));
    EXPECT_EQ(root + QLatin1Char('/'), overridden);
    EXPECT_TRUE(QFileInfo(root).isDir());
    EXPECT_EQ(CaseRootPath(), root + QStringLiteral("/case"));
    EXPECT_EQ(SettingsFilePath(), root + QStringLiteral("/settings.ini"));
}

// DIRUVIDARI_APP_DIR moves the data only: the libraries, translations, help
// and style sheet stay beside the program.
TEST_F(AppPathsTest, ShippedFilesStayBesideTheProgram)
{
    // With no override, shipped files come from the program's folder, apart from the data root.
    EXPECT_EQ(ShippedFilesDir(), QCoreApplication::applicationDirPath());
    EXPECT_NE(ShippedFilesDir(), root);
    EXPECT_EQ(FlowgateLoader::LibraryPath(), QCoreApplication::applicationDirPath() + QStringLiteral("/libFlowgate.so"));

    SetShippedFilesDir(root + QStringLiteral("/./program/"));
    // The override is cleaned: "/./" is collapsed and the trailing slash dropped. The library path
    // then follows the new folder.
    EXPECT_EQ(ShippedFilesDir(), root + QStringLiteral("/program"));
    EXPECT_EQ(FlowgateLoader::LibraryPath(), root + QStringLiteral("/program/libFlowgate.so"));
    // An empty string restores the program's folder.
    SetShippedFilesDir(QString());
    EXPECT_EQ(ShippedFilesDir(), QCoreApplication::applicationDirPath());
}

// Patient ids, device record numbers and ranked test names become one element
// of a path only when they are plain file names.
TEST_F(AppPathsTest, CasePathsAreMadeOnlyOfPlainNamesAndRealDates)
{
    // A string with a NUL character in the middle, which a C string would end after the "a".
    const QString nul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    for (const QString& name : {QStringLiteral("000000001"), QStringLiteral("a.b"), QStringLiteral("..a"),
                                QStringLiteral("a b"), QStringLiteral("-1")}) {
        // Leading dots, spaces, inner dots and a leading minus are all accepted, and both builders
        // place the name directly under CaseRootPath.
        EXPECT_TRUE(IsPlainFileName(name)) << name.toStdString();
        EXPECT_EQ(PatientFolderPath(name), CaseRootPath() + QLatin1Char('/') + name);
        EXPECT_EQ(VisitFolderPath(name, QStringLiteral("2024-02-29")),
                  CaseRootPath() + QLatin1Char('/') + name + QStringLiteral("/2024-02-29"));
    }
    for (const QString& name : {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("a/b"),
                                QStringLiteral("../../escape"), QStringLiteral("/abs"), QStringLiteral("x\\y"),
                                nul}) {
        // Each NUL is shown as the two characters \0 so the failure message stays readable;
        // replace works on a copy, leaving the loop's name as it was.
        const std::string shown = QString(name).replace(QChar(0), QStringLiteral("\\0")).toStdString();
        EXPECT_FALSE(IsPlainFileName(name)) << shown;
        // Empty, dot names, either kind of separator, absolute paths and NUL all make the builders
        // return an empty string rather than a path.
        EXPECT_TRUE(PatientFolderPath(name).isEmpty()) << shown;
        EXPECT_TRUE(VisitFolderPath(name, QStringLiteral("2024-05-06")).isEmpty()) << shown;
    }
    // Plain names the case root keeps for folders that are no patient's: the
    // staging folder of downloads and the folders of deleted patients.
    for (const char* name : {"devicedata", "5_delete", "5_delete1", "000000005_delete12", "_delete"}) {
        // Reserved names are "devicedata" and any name ending in "_delete" with optional trailing
        // digits, including a bare "_delete". They are plain names, yet patient and visit paths
        // refuse them.
        EXPECT_TRUE(IsPlainFileName(QLatin1String(name))) << name;
        EXPECT_TRUE(IsReservedCaseName(QLatin1String(name))) << name;
        EXPECT_TRUE(PatientFolderPath(QLatin1String(name)).isEmpty()) << name;
        EXPECT_TRUE(VisitFolderPath(QLatin1String(name), QStringLiteral("2024-05-06")).isEmpty()) << name;
    }
    for (const char* name : {"devicedata2", "Devicedata", "5_deleted", "5_delete_1", "5_delete1a", "delete"}) {
        // Only an exact match is reserved: a different case, a different suffix or anything after
        // the digits leaves a patient name.
        EXPECT_FALSE(IsReservedCaseName(QLatin1String(name))) << name;
        EXPECT_EQ(PatientFolderPath(QLatin1String(name)), CaseRootPath() + QLatin1Char('/') + QLatin1String(name));
    }
    // A trailing newline after "_delete" does not count as the end of the name.
    EXPECT_FALSE(IsReservedCaseName(QStringLiteral("5_delete\n")));
    for (const char* date : {"", "--", "2024-02-30", "2023-02-29", "2024-5-6", " 2024-05-06", "2024-05-06 ",
                             "2024-05-06/..", "../2024-05-06", "+2024-05-06"}) {
        // Dates must be exactly yyyy-MM-dd and a real day. 2024-02-30 does not exist, 2023 is no
        // leap year, 2024-5-6 lacks zero padding, and spaces, path parts or a sign make any date
        // invalid.
        EXPECT_FALSE(VisitDateOf(QLatin1String(date)).isValid()) << date;
        EXPECT_TRUE(VisitFolderPath(QStringLiteral("000000001"), QLatin1String(date)).isEmpty()) << date;
        EXPECT_TRUE(DateFolderPath(root, QLatin1String(date)).isEmpty()) << date;
    }
    EXPECT_EQ(VisitDateOf(QStringLiteral("2024-02-29")), QDate(2024, 2, 29));
    EXPECT_EQ(DateFolderPath(root, QStringLiteral("2024-02-29")), root + QStringLiteral("/2024-02-29"));
    // An empty base folder gives an empty path rather than one that starts at the filesystem root.
    EXPECT_TRUE(DateFolderPath(QString(), QStringLiteral("2024-02-29")).isEmpty());
    EXPECT_EQ(PathBelow(root, QStringLiteral("a/b.ini")), root + QStringLiteral("/a/b.ini"));
    // PathBelow likewise refuses an empty base.
    EXPECT_TRUE(PathBelow(QString(), QStringLiteral("b.ini")).isEmpty());
}

TEST_F(AppPathsTest, MakeDirCreatesChainsAndReportsFailure)
{
    // Creates all three levels at once.
    EXPECT_TRUE(MakeDir(root + QStringLiteral("/a/b/c")));
    EXPECT_TRUE(QDir(root + QStringLiteral("/a/b/c")).exists());
    // A folder that already exists still counts as success.
    EXPECT_TRUE(MakeDir(root + QStringLiteral("/a/b/c")));
    WriteBytes(root + QStringLiteral("/file"), "x");
    // A file where a parent folder must be makes the call fail.
    EXPECT_FALSE(MakeDir(root + QStringLiteral("/file/sub")));
}

// The target is passed by reference, and CopyFileTo rewrites its backslashes to slashes in place.
// Without overwrite, an existing target is kept and the call returns false. Copying a file onto
// itself, however the path is spelt, returns true and leaves the source intact.
TEST_F(AppPathsTest, CopyFileToCases)
{
    const QString source = root + QStringLiteral("/src/a.dt");
    WriteBytes(source, "source");
    WriteBytes(root + QStringLiteral("/dst/existing.dt"), "old");

    struct Case {
        const char* name;
        QString target;
        bool overwrite;
        bool result;
        QByteArray targetAfter;
    };
    const Case cases[] = {
        {"new target", root + QStringLiteral("/dst/new.dt"), false, true, "source"},
        {"backslashes", root + QStringLiteral("\\dst\\back.dt"), false, true, "source"},
        {"existing kept", root + QStringLiteral("/dst/existing.dt"), false, false, "old"},
        {"existing replaced", root + QStringLiteral("/dst/existing.dt"), true, true, "source"},
        {"same text", source, true, true, "source"},
        {"same file spelt differently", root + QStringLiteral("/src/../src/./a.dt"), true, true, "source"},
    };
    for (const Case& c : cases) {
        QString target = c.target;
        EXPECT_EQ(CopyFileTo(source, target, c.overwrite), c.result) << c.name;
        EXPECT_FALSE(target.contains(QLatin1Char('\\'))) << c.name;
        EXPECT_EQ(ReadBytes(target), c.targetAfter) << c.name;
        EXPECT_EQ(ReadBytes(source), QByteArray("source")) << c.name;
    }
    QString target = root + QStringLiteral("/dst/x.dt");
    // A missing source fails, and no target file is left behind.
    EXPECT_FALSE(CopyFileTo(root + QStringLiteral("/missing.dt"), target, true));
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(AppPathsTest, RemoveDirContentsDeletesTheTreeButNotWhatLinksPointTo)
{
    const QString outside = root + QStringLiteral("/outside");
    WriteBytes(outside + QStringLiteral("/keep.dt"), "k");
    WriteBytes(outside + QStringLiteral("/sub/keep2.dt"), "k");
    // The staging folder is built inside the case root, holding a nested record, a hidden file,
    // links to a folder and to a file outside it, and a dangling link.
    const QString staging = root + QStringLiteral("/case/devicedata");
    WriteBytes(staging + QStringLiteral("/1/2024-01-01/fvc/pre/a.dt"), "a");
    WriteBytes(staging + QStringLiteral("/.hidden"), "h");
    ASSERT_TRUE(QFile::link(outside, staging + QStringLiteral("/1/dirlink")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/keep.dt"), staging + QStringLiteral("/filelink")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/nowhere"), staging + QStringLiteral("/dangling")));

    RemoveDirContents(staging);
    // The staging folder itself is removed too, not just its contents.
    EXPECT_FALSE(QFileInfo(staging).exists());
    // The links were removed as links; the files they pointed to outside the staging folder are
    // untouched.
    EXPECT_EQ(ReadBytes(outside + QStringLiteral("/keep.dt")), QByteArray("k"));
    EXPECT_EQ(ReadBytes(outside + QStringLiteral("/sub/keep2.dt")), QByteArray("k"));

    // A link given as the folder itself goes as a link.
    const QString link = root + QStringLiteral("/linked");
    ASSERT_TRUE(QFile::link(outside, link));
    RemoveDirContents(link);
    // A link passed as the folder is itself removed, and its target's files stay.
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFile::exists(outside + QStringLiteral("/keep.dt")));

    // A path that does not exist is simply passed over; the test only needs the call to return.
    RemoveDirContents(root + QStringLiteral("/does-not-exist"));
}

// What is kept stays, and the folders holding it; everything beside it goes.
TEST_F(AppPathsTest, RemoveDirContentsLeavesWhatIsKeptAndTheFoldersHoldingIt)
{
    // Record 3 keeps a file, record 5 is kept whole, and record 4 is kept not at all.
    const QString staging = root + QStringLiteral("/case/devicedata");
    const QString keptFile = staging + QStringLiteral("/3/2024-03-01/vc/pre/t.dt");
    const QString keptFolder = staging + QStringLiteral("/5");
    WriteBytes(keptFile, "kept");
    WriteBytes(keptFolder + QStringLiteral("/2024-03-01/fvc/pre/w.dt"), "w");
    WriteBytes(staging + QStringLiteral("/3/2024-03-01/vc/pre/t.xml"), "beside it");
    WriteBytes(staging + QStringLiteral("/3/2024-03-01/fvc/pre/u.dt"), "in a folder beside");
    WriteBytes(staging + QStringLiteral("/4/2024-03-01/fvc/pre/v.dt"), "another record");

    RemoveDirContents(staging, {keptFile, keptFolder});
    QStringList left;
    ListFilesRecursive(staging, {QStringLiteral("*")}, left);
    left.sort();
    // Everything else goes: the .xml file beside the kept file, the fvc folder beside its vc
    // folder, and the whole of record 4.
    EXPECT_EQ(left, QStringList({keptFile, keptFolder + QStringLiteral("/2024-03-01/fvc/pre/w.dt")}));
    EXPECT_EQ(ReadBytes(keptFile), QByteArray("kept"));
    // The staging folder stays, holding only records 3 and 5, because it holds what is kept.
    EXPECT_EQ(QDir(staging).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"3", "5"}));
    EXPECT_EQ(QDir(staging + QStringLiteral("/3/2024-03-01")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"vc"}));
}

TEST_F(AppPathsTest, FileListingsSkipLinksAndAppend)
{
    WriteBytes(root + QStringLiteral("/t/a.dt"), "x");
    WriteBytes(root + QStringLiteral("/t/b.DT"), "x");
    WriteBytes(root + QStringLiteral("/t/c.xml"), "x");
    WriteBytes(root + QStringLiteral("/t/deep/d.dt"), "x");
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/t/a.dt"), root + QStringLiteral("/t/link.dt")));

    // The list starts non-empty to show that the listing appends and never clears.
    QStringList files{QStringLiteral("earlier")};
    ListFilesRecursive(root + QStringLiteral("/t"), {QStringLiteral("*.dt")}, files);
    files.sort();
    // Patterns match regardless of case, as on the clinic's machines.
    EXPECT_EQ(files, (QStringList{root + QStringLiteral("/t/a.dt"), root + QStringLiteral("/t/b.DT"),
                                  root + QStringLiteral("/t/deep/d.dt"), QStringLiteral("earlier")}));

    QStringList bySuffix;
    // The suffix is given without its dot. This listing does not descend into deep and also skips
    // the link, so it finds just the two top-level files.
    ListFilesBySuffix(root + QStringLiteral("/t"), bySuffix, QStringLiteral("dt"));
    bySuffix.sort();
    EXPECT_EQ(bySuffix, (QStringList{root + QStringLiteral("/t/a.dt"), root + QStringLiteral("/t/b.DT")}));

    QStringList none;
    // A missing folder adds nothing and does not fail.
    ListFilesRecursive(root + QStringLiteral("/missing"), {QStringLiteral("*")}, none);
    EXPECT_TRUE(none.isEmpty());
}

// The suffix listing finds what the recursive listing finds for "*<suffix>",
// however the folder is spelled: these are the entries where a walk of its
// own could differ.
TEST_F(AppPathsTest, SuffixListingFindsWhatTheRecursiveListingFinds)
{
    // The tree includes a folder named like a match, a link to a file, a link to a folder, a named
    // pipe, hidden files and a hidden folder. None of these appear among the expected results.
    const QString t = root + QStringLiteral("/t");
    for (const char* file : {"a.xml", "a.dt", "B.XML", "B.Dt", "deep/deeper/c.xml", "deep/c.DT", "e.tar.xml",
                             "x.xmlx", "xml", "dt.txt", "result.ini", ".hidden.xml", ".hidden/d.dt"})
        WriteBytes(t + QLatin1Char('/') + QLatin1String(file), "x");
    ASSERT_TRUE(QDir().mkpath(t + QStringLiteral("/folder.xml")));
    ASSERT_TRUE(QFile::link(t + QStringLiteral("/a.xml"), t + QStringLiteral("/link.xml")));
    ASSERT_TRUE(QFile::link(t + QStringLiteral("/deep"), t + QStringLiteral("/linked")));
    // mkfifo makes a named pipe. It is not a regular file, so neither listing reports it even
    // though its name ends in .dt.
    ASSERT_EQ(mkfifo(QFile::encodeName(t + QStringLiteral("/pipe.dt")).constData(), 0600), 0);
    const QStringList suffixes = {QStringLiteral(".xml"), QStringLiteral(".dt")};
    const QVector<QStringList> expected = {
        {t + QStringLiteral("/B.XML"), t + QStringLiteral("/a.xml"), t + QStringLiteral("/deep/deeper/c.xml"),
         t + QStringLiteral("/e.tar.xml")},
        {t + QStringLiteral("/B.Dt"), t + QStringLiteral("/a.dt"), t + QStringLiteral("/deep/c.DT")}};
    // The four spellings are plain, trailing slash, doubled slash and a detour through deep/..;
    // every result is expected under the plain t spelling.
    for (const QString& folder : {t, t + QLatin1Char('/'), root + QStringLiteral("//t"), t + QStringLiteral("/deep/..")}) {
        QVector<QStringList> found = ListFilesWithSuffixes(folder, suffixes);
        ASSERT_EQ(found.size(), suffixes.size());
        for (int i = 0; i < suffixes.size(); ++i) {
            QStringList recursive;
            ListFilesRecursive(folder, {QLatin1Char('*') + suffixes.at(i)}, recursive);
            recursive.sort();
            found[i].sort();
            EXPECT_EQ(found.at(i), recursive) << folder.toStdString() << " " << suffixes.at(i).toStdString();
            EXPECT_EQ(found.at(i), expected.at(i)) << folder.toStdString() << " " << suffixes.at(i).toStdString();
        }
    }
    // A missing folder, a file and an empty path each give one empty list per suffix, two here.
    EXPECT_EQ(ListFilesWithSuffixes(root + QStringLiteral("/missing"), suffixes), QVector<QStringList>(2));
    EXPECT_EQ(ListFilesWithSuffixes(t + QStringLiteral("/a.xml"), suffixes), QVector<QStringList>(2));
    EXPECT_EQ(ListFilesWithSuffixes(QString(), suffixes), QVector<QStringList>(2));
}

TEST_F(AppPathsTest, SortStringListComparesCodeUnits)
{
    QStringList list{QStringLiteral("b"), QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("2023-10-01"),
                     QStringLiteral("2023-09-30")};
    // The sort compares UTF-16 code units, so digits come before capitals and capitals before
    // small letters: "B" (0x42) sorts before "a" (0x61).
    SortStringList(list);
    EXPECT_EQ(list, (QStringList{QStringLiteral("2023-09-30"), QStringLiteral("2023-10-01"), QStringLiteral("B"),
                                 QStringLiteral("a"), QStringLiteral("b")}));
}

// A birthday, the day the age is asked for and the age.
struct AgeCase {
    QDate birthday;
    QDate day;
    // Empty where no age can be given.
    std::optional<int> age;
};

TEST(AgeFromBirthday, Table)
{
    const AgeCase cases[] = {
        {QDate(2000, 3, 15), QDate(2024, 3, 14), 23},
        {QDate(2000, 3, 15), QDate(2024, 3, 15), 24},
        {QDate(2000, 3, 15), QDate(2024, 2, 20), 23},
        {QDate(2000, 3, 15), QDate(2024, 4, 1), 24},
        {QDate(2000, 2, 29), QDate(2023, 2, 28), 22},
        {QDate(2000, 2, 29), QDate(2023, 3, 1), 23},
        {QDate(2000, 2, 29), QDate(2024, 2, 29), 24},
        {QDate(2030, 1, 1), QDate(2024, 6, 1), -6},
        {QDate(), QDate(2024, 6, 1), std::nullopt},
        {QDate::fromString(QStringLiteral("15/03/2000"), QStringLiteral("yyyy-MM-dd")), QDate(2024, 6, 1), std::nullopt},
    };
    // The age goes up only on the birthday itself. A 29 February birthday turns 23 on 1 March
    // 2023, not on 28 February. A birthday after the day gives a negative age, here -6. An invalid
    // date, including a fromString whose format does not match, gives no age.
    for (const AgeCase& c : cases)
        EXPECT_EQ(AgeFromBirthday(c.birthday, c.day), c.age) << c.birthday.toString().toStdString();
    // AgeText gives an empty string for an invalid date. Otherwise it gives the number
    // AgeFromBirthday computes against today.
    EXPECT_EQ(AgeText(QDate()), QString());
    EXPECT_EQ(AgeText(QDate(1990, 1, 1)), QString::number(*AgeFromBirthday(QDate(1990, 1, 1))));
}

TEST(AgeOnVisit, Table)
{
    // Pins "now" to 1 February 2026, so the case with no test date counts to that day: 1960-06-15
    // then gives 65.
    SetFixedNow(QDateTime(QDate(2026, 2, 1), QTime(9, 0)));
    const AgeCase cases[] = {
        {QDate(1960, 6, 15), QDate(2014, 6, 14), 53},
        {QDate(1960, 6, 15), QDate(2014, 6, 15), 54},
        {QDate(1960, 6, 15), QDate(2024, 9, 1), 64},
        {QDate(1960, 6, 15), QDate(), 65},           // no test date: today
        {QDate(1960, 6, 15), QDate(1960, 6, 14), 0},  // before the birth
        {QDate(1700, 1, 1), QDate(2024, 1, 1), 255},   // what the case in focus holds at most
        {QDate(), QDate(2024, 1, 1), std::nullopt},
    };
    // AgeOnVisit clamps its result: a day before the birth gives 0, and 324 years gives 255.
    for (const AgeCase& c : cases)
        EXPECT_EQ(AgeOnVisit(c.birthday, c.day), c.age) << c.day.toString().toStdString();
    // An invalid date-time releases the pinned clock, so later tests see real time again.
    SetFixedNow(QDateTime());
}

TEST_F(AppPathsTest, DeletedFolderNameTakesTheFirstFreeOne)
{
    const QString caseRoot = CaseRootPath();
    const QString id = QStringLiteral("000000012");
    // The first choice is the id followed by "_delete".
    EXPECT_EQ(DeletedCaseFolderPath(caseRoot, id), caseRoot + QStringLiteral("/000000012_delete"));
    MakeDir(caseRoot + QStringLiteral("/000000012_delete"));
    EXPECT_EQ(DeletedCaseFolderPath(caseRoot, id), caseRoot + QStringLiteral("/000000012_delete1"));
    WriteBytes(caseRoot + QStringLiteral("/000000012_delete1"), "a file takes the name too");
    MakeDir(caseRoot + QStringLiteral("/000000012_delete3"));
    // Any entry, file or folder, takes a name. The first free number is used, so the gap at 2 is
    // filled even though 3 is taken.
    EXPECT_EQ(DeletedCaseFolderPath(caseRoot, id), caseRoot + QStringLiteral("/000000012_delete2"));
    // No patient's id names these folders, whatever the id is.
    for (const QString& deletedId : {id, QStringLiteral("5"), QStringLiteral("5_delete")})
        EXPECT_TRUE(IsReservedCaseName(QFileInfo(DeletedCaseFolderPath(caseRoot, deletedId)).fileName()));
    // A deleted folder's name is never accepted as a patient id.
    EXPECT_TRUE(PatientFolderPath(QStringLiteral("000000012_delete1")).isEmpty());
}

TEST(LimitTextEditLength, DropsThePastedSurplusBeforeTheCursor)
{
    QTextEdit edit;
    const QString original = QString(100, QLatin1Char('a')) + QString(100, QLatin1Char('b'));
    edit.setPlainText(original);
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(100);
    cursor.insertText(QStringLiteral("XXXXX"));
    edit.setTextCursor(cursor);
    // The text is 205 characters with the cursor at 105 after the insert, so the 5 surplus
    // characters are cut from just before the cursor. The text is back to the original and the
    // cursor back at 100.
    LimitTextEditLength(&edit, 200);
    EXPECT_EQ(edit.toPlainText(), original);
    EXPECT_EQ(edit.textCursor().position(), 100);

    edit.setPlainText(QStringLiteral("short"));
    // Text within the limit is left as it is.
    LimitTextEditLength(&edit, 200);
    EXPECT_EQ(edit.toPlainText(), QStringLiteral("short"));
}

TEST(TextExceedsWidth, ComparesWithLettersA)
{
    for (int n : {0, 1, 10})
        EXPECT_FALSE(TextExceedsWidth(QString(), 10, n)) << n;
    EXPECT_FALSE(TextExceedsWidth(QStringLiteral("AAAA"), 12, 4));
    // With 12 as the middle argument, four letters A exceed when the last argument is 3 but not
    // when it is 4.
    EXPECT_TRUE(TextExceedsWidth(QStringLiteral("AAAA"), 12, 3));
}

TEST(EscapeSqlQuotes, DoublesQuotes)
{
    QString text = QStringLiteral("O'Brien's");
    // Each single quote is doubled in place.
    EscapeSqlQuotes(text);
    EXPECT_EQ(text, QStringLiteral("O''Brien''s"));
}

TEST(Delay, WaitsAtLeastTheGivenTime)
{
    QElapsedTimer timer;
    timer.start();
    Delay(30);
    EXPECT_GE(timer.elapsed(), 30);
    timer.restart();
    // A negative wait returns at once; the 20 ms bound leaves room for scheduling.
    Delay(-100);
    EXPECT_LT(timer.elapsed(), 20);
}

}  // namespace
