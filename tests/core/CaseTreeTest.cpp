/*
 * Tests how visit folders under a case folder are found. ListTestDates adds each visit date whose
 * kind folder, such as fvc/pre, holds a curve file, keeping the entries already in the list and
 * sorting the result. FillTestDateCombo fills a combo box with dates newest first and per-kind
 * counts, filtered by a kind mask, and puts "--" when nothing matches. The fixture builds one
 * patient whose visits mix complete tests, folders with only result files and entries that are not
 * visits; a second test compares ListTestDates with ListFilesRecursive entry by entry.
 */
#include "app/AppPaths.h"
#include "tests/core/TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Returns the combo's item texts in order, for comparison with an expected list.
QStringList Items(const QComboBox& combo)
{
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items.append(combo.itemText(i));
    return items;
}

// case/000000001 with three visits, a photo folder and a visit holding only
// result files for FVC before medication.
class CaseTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetAppDir();
        const QString patient = CaseRootPath() + QStringLiteral("/000000001");
        // Only 2023-01-05 has an fvc/pre curve; 2023-02-10 and 2023-04-01 hold just a result file
        // there, and the mv/pre curve sits one folder deeper.
        for (const char* file : {"2023-01-05/fvc/pre/a.dt", "2023-01-05/fvc/pre/a.xml", "2023-01-05/fvc/pre/b.dt",
                                 "2023-01-05/fvc/pre/b.xml", "2023-01-05/fvc/after/c.dt", "2023-01-05/fvc/after/c.xml",
                                 "2023-02-10/vc/pre/x.dt", "2023-02-10/vc/pre/x.xml", "2023-02-10/fvc/pre/only.xml",
                                 "2023-04-01/fvc/pre/only.xml", "2023-03-01/mv/pre/deeper/m.dt",
                                 "photo/photo.bmp", "2023-01-05/~print.ini"})
            WriteBytes(patient + QLatin1Char('/') + QLatin1String(file), "x");
        caseFolder = patient;
    }
    QString caseFolder;
};

TEST_F(CaseTreeTest, ListTestDatesFindsFoldersHoldingCurvesOfTheKind)
{
    QStringList dates;
    ListTestDates(caseFolder, dates, QStringLiteral("fvc/pre"));
    EXPECT_EQ(dates, QStringList{QStringLiteral("2023-01-05")});

    // Existing entries stay, nothing is added twice, and the list comes back sorted.
    dates = QStringList{QStringLiteral("2099-01-01"), QStringLiteral("2023-02-10")};
    ListTestDates(caseFolder, dates, QStringLiteral("vc/pre"));
    ListTestDates(caseFolder, dates, QStringLiteral("mv/pre"));
    // 2023-02-10 was already present and is not added twice; mv/pre adds 2023-03-01 through its
    // deeper curve, and the result is sorted.
    EXPECT_EQ(dates, (QStringList{QStringLiteral("2023-02-10"), QStringLiteral("2023-03-01"), QStringLiteral("2099-01-01")}));

    QStringList none{QStringLiteral("kept")};
    // A folder that does not exist leaves the list as it was.
    ListTestDates(caseFolder + QStringLiteral("/missing"), none, QStringLiteral("fvc/pre"));
    EXPECT_EQ(none, QStringList{QStringLiteral("kept")});
}

// A visit is listed exactly when ListFilesRecursive finds a "*.dt" file in its
// kind folder: these are the entries where a walk of its own could differ.
TEST_F(CaseTreeTest, ListTestDatesAgreesWithTheRecursiveListing)
{
    // A second patient, so none of the fixture's visits appear in this listing.
    const QString patient = CaseRootPath() + QStringLiteral("/000000002");
    const QString elsewhere = GetAppPath() + QStringLiteral("/elsewhere");
    // The file link and the folder link point here, outside the case tree.
    WriteBytes(elsewhere + QStringLiteral("/x.dt"), "x");
    enum Kind { File, Folder, FileLink, FolderLink, Fifo };
    const struct {
        const char* visit;
        const char* entry;  // below <visit>/fvc/pre
        Kind kind;
        bool listed;
    } cases[] = {
        {"2024-01-01", "a.dt", File, true},
        {"2024-01-02", "A.DT", File, true},
        {"2024-01-03", "deep/deeper/x.dt", File, true},
        {"2024-01-04", "x.dtx", File, false},
        {"2024-01-05", "xdt", File, false},
        {"2024-01-06", ".hidden.dt", File, false},
        {"2024-01-07", ".hidden/x.dt", File, false},
        {"2024-01-08", "link.dt", FileLink, false},
        {"2024-01-09", "linked", FolderLink, false},
        {"2024-01-10", "folder.dt", Folder, false},
        {"2024-01-11", "pipe.dt", Fifo, false},
        {".2024-01-12", "a.dt", File, true},
    };
    QStringList expected;
    // Each case gets its own visit folder, so a listed date can only come from that one entry.
    for (const auto& c : cases) {
        const QString kindFolder = patient + QLatin1Char('/') + QLatin1String(c.visit) + QStringLiteral("/fvc/pre");
        const QString entry = kindFolder + QLatin1Char('/') + QLatin1String(c.entry);
        ASSERT_TRUE(QDir().mkpath(kindFolder));
        switch (c.kind) {
        case File: WriteBytes(entry, "x"); break;
        case Folder: ASSERT_TRUE(QDir().mkpath(entry)); break;
        case FileLink: ASSERT_TRUE(QFile::link(elsewhere + QStringLiteral("/x.dt"), entry)); break;
        case FolderLink: ASSERT_TRUE(QFile::link(elsewhere, entry)); break;
        case Fifo: ASSERT_EQ(mkfifo(QFile::encodeName(entry).constData(), 0600), 0); break;
        }
        QStringList found;
        ListFilesRecursive(kindFolder, {QStringLiteral("*.dt")}, found);
        // The table's expectation is first checked against ListFilesRecursive, so the final
        // comparison ties ListTestDates to that listing.
        EXPECT_EQ(!found.isEmpty(), c.listed) << c.visit << " " << c.entry;
        if (c.listed)
            expected.append(QLatin1String(c.visit));
    }
    // A link to a visit folder counts as the folder.
    ASSERT_TRUE(QFile::link(patient + QStringLiteral("/2024-01-01"), patient + QStringLiteral("/2024-02-01")));
    expected.append(QStringLiteral("2024-02-01"));
    // ListTestDates sorts its result; ".2024-01-12" sorts first because '.' comes before '2'. A
    // dotted visit folder is listed, while a dotted entry below a kind folder is not.
    expected.sort();

    QStringList dates;
    ListTestDates(patient, dates, QStringLiteral("fvc/pre"));
    EXPECT_EQ(dates, expected);
}

TEST_F(CaseTreeTest, FillTestDateComboListsNewestFirstWithCounts)
{
    QComboBox combo;
    // Dates come newest first; the counts match the .xml files in each kind folder, so 2023-02-10
    // counts its fvc/pre result file, while 2023-04-01, with no curve, is absent.
    FillTestDateCombo(MaskAll, true, caseFolder, &combo);
    EXPECT_EQ(Items(combo), (QStringList{QStringLiteral("2023-03-01"),
                                         QStringLiteral("2023-02-10  1FVC-Pre;  1VC-Pre;"),
                                         QStringLiteral("2023-01-05  2FVC-Pre;  1FVC-After;")}));
    EXPECT_EQ(combo.currentIndex(), 0);

    // Only the FVC-After kind is selected, so only the visit holding it appears, with that one
    // count.
    FillTestDateCombo(MaskFvc | MaskAfter, true, caseFolder, &combo);
    EXPECT_EQ(Items(combo), QStringList{QStringLiteral("2023-01-05  1FVC-After;")});

    FillTestDateCombo(MaskFvc | MaskVc, true, caseFolder, &combo);
    EXPECT_EQ(Items(combo), QStringList{QStringLiteral("--")}) << "kinds without a medication bit select nothing";
}

TEST_F(CaseTreeTest, FillTestDateComboKeepsItemsWithoutRefresh)
{
    QComboBox combo;
    combo.addItems({QStringLiteral("old 1"), QStringLiteral("old 2")});
    combo.setCurrentIndex(1);
    // Without refresh the old items and the current index stay, even though the folder holds
    // visits.
    FillTestDateCombo(MaskAll, false, caseFolder, &combo);
    EXPECT_EQ(Items(combo), (QStringList{QStringLiteral("old 1"), QStringLiteral("old 2")}));
    EXPECT_EQ(combo.currentIndex(), 1);

    // Patient 000000002 does not exist in this fixture, so only the placeholder is shown.
    FillTestDateCombo(MaskAll, true, CaseRootPath() + QStringLiteral("/000000002"), &combo);
    EXPECT_EQ(Items(combo), QStringList{QStringLiteral("--")});
}

TEST_F(CaseTreeTest, FillTestDateComboReadsTheStagingFolder)
{
    // A folder under devicedata is read the same way as a patient folder.
    WriteBytes(CaseRootPath() + QStringLiteral("/devicedata/7/2024-06-01/fvc/pre/t.dt"), "x");
    WriteBytes(CaseRootPath() + QStringLiteral("/devicedata/7/2024-06-01/fvc/pre/t.xml"), "x");
    QComboBox combo;
    FillTestDateCombo(MaskFvc | MaskPre, true, CaseRootPath() + QStringLiteral("/devicedata/7"), &combo);
    EXPECT_EQ(Items(combo), QStringList{QStringLiteral("2024-06-01  1FVC-Pre;")});
}

// An empty folder path, as an id that names no folder gives, lists nothing,
// not the working directory.
TEST_F(CaseTreeTest, AnEmptyCaseFolderListsNothing)
{
    // A curve and a photo placed in the working directory would be found if an empty path were
    // taken as ".".
    WriteBytes(caseFolder + QStringLiteral("/loose.dt"), "x");
    WriteBytes(caseFolder + QStringLiteral("/loose.bmp"), "x");
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(caseFolder));
    QComboBox combo;
    FillTestDateCombo(MaskAll, true, QString(), &combo);
    QStringList dates{QStringLiteral("kept")};
    ListTestDates(QString(), dates, QStringLiteral("fvc/pre"));
    QStringList files;
    ListFilesRecursive(QString(), {QStringLiteral("*.dt")}, files);
    ListFilesBySuffix(QString(), files, QStringLiteral("bmp"));
    const bool made = MakeDir(QString());
    // The working directory is restored before the checks, so a failing check does not leave it
    // changed for later tests.
    QDir::setCurrent(previous);
    EXPECT_EQ(Items(combo), QStringList{QStringLiteral("--")});
    EXPECT_EQ(dates, QStringList{QStringLiteral("kept")});
    EXPECT_TRUE(files.isEmpty()) << files.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(made);
}

}  // namespace
