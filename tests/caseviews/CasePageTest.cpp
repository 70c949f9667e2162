// The case page on the fixture patient: choosing a patient and a date decides
// the case in focus; refreshes follow the refresh flag.
#include "CaseFixture.h"

#include "app/AppPaths.h"
#include "app/AppSettings.h"
#include "app/CurveFile.h"
#include "app/CaseInfo.h"
#include "app/IniFile.h"
#include "curves/ColorWidget.h"
#include "curves/Draw.h"
#include "curves/DrawWidget.h"
#include "patients/CaseManagerWidget.h"
#include "patients/ManageWidget.h"
#include "review/ReportValues.h"
#include "review/ReviewFVCWidget.h"
#include "tests/support/CurveFileBytes.h"
#include "tests/review/TableProbe.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTableView>
#include <QTranslator>
#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

// Builds a fresh CaseManagerWidget for each test and records every SendSelectCase together with
// the CurrentCase at that moment. This lets tests check that the case was set before the signal
// left.
class CasePageTest : public CaseViewsTest {
protected:
    void SetUp() override
    {
        CaseViewsTest::SetUp();
        // Clears the case the base fixture filled, so the assertions see only what the page itself
        // sets.
        CurrentCase = CASE_INFO();
        page = std::make_unique<CaseManagerWidget>(nullptr);
        QObject::connect(page.get(), &CaseManagerWidget::SendSelectCase, [this](const PATIENT_INFO& patient) {
            sent.append(patient);
            focusWhenSent.append(CurrentCase);
        });
    }

    void Choose(const QString& date)
    {
        QComboBox* combo = page->VisitCombo();
        // Items start with the date and carry more text after it, hence MatchStartsWith; the
        // assert stops the test when the date is not listed.
        combo->setCurrentIndex(combo->findText(date, Qt::MatchStartsWith));
        ASSERT_EQ(combo->currentText().left(10), date);
    }

    QStringList Dates() const
    {
        QStringList dates;
        for (const QString& text : ItemTexts(*page->VisitCombo()))
            dates << text.left(10);
        return dates;
    }

    std::unique_ptr<CaseManagerWidget> page;
    QList<PATIENT_INFO> sent;
    QList<CASE_INFO> focusWhenSent;
};

TEST_F(CasePageTest, ChoosingAPatientFocusesItsNewestTestDate)
{
    // Set before the choice to show that choosing a patient leaves the medication alone.
    CurrentCase.medication = 32;
    page->ReciveSelectCase(Patient());
    EXPECT_EQ(Dates(), QStringList({Fixture::FullVisit, Fixture::FileVisit, Fixture::OldVisit}));
    EXPECT_EQ(CurrentCase.baseId, Fixture::Id);
    EXPECT_EQ(CurrentCase.name, Fixture::Name);
    EXPECT_EQ(CurrentCase.sex, 0);
    EXPECT_EQ(CurrentCase.standard, 1);
    // 1980-04-01 to 2024-05-06 is 44 whole years.
    EXPECT_EQ(CurrentCase.age, 44) << "on the visit's date";
    EXPECT_EQ(CurrentCase.visitDate, Fixture::FullVisit);
    EXPECT_EQ(CurrentCase.height, 175);
    EXPECT_EQ(CurrentCase.weight, 75);
    EXPECT_EQ(CurrentCase.medication, 32) << "the page never writes the medication";
    EXPECT_EQ(page->VisitBox()->title(), "175cm 75kg");

    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].BASE_ID, Fixture::Id);
    EXPECT_EQ(sent[0].NAME, Fixture::Name);
    EXPECT_EQ(focusWhenSent[0].visitDate, Fixture::FullVisit) << "the main window hears of it once the case is set";

    // The table of all kinds before and after medication, without trial columns.
    TableProbe probe(*page->Table());
    EXPECT_EQ(probe.visibleHeaders(), QStringList({"Param", "Unit", "Predict", "Best", "%Predict", "Best*",
                                                   "%Predict*", "%Change"}));
    const QStringList rows = probe.visibleRowNames();
    for (const char* row : {"FVC", "VC", "MVV", "MV"})
        EXPECT_TRUE(rows.contains(row)) << row;
    // Both medications' trials: the best FVC before (3.60) and after (3.85) medication.
    const int fvcRow = probe.column(0).indexOf("FVC");
    // The best values come from both medication states' trials: 3.60 before and 3.85 after.
    EXPECT_EQ(probe.cell(fvcRow, ColBest), "3.60");
    EXPECT_EQ(probe.cell(fvcRow, ColBestAfter), "3.85");
    EXPECT_EQ(CurveNames(*page->FvcPane()->BeforeView()), QStringList({"p3", "p2", "p1"}));
    EXPECT_EQ(CurveNames(*page->FvcPane()->AfterView()), QStringList({"a2", "a1", "a3"}));
    EXPECT_FALSE(QFile::exists(ReportValuesPath(VisitFolderPath(Fixture::Id, Fixture::FullVisit))))
        << "a choice stores no report values";
}

TEST_F(CasePageTest, UnreadableTestFilesOfTheDateAreNamedBelowTheTable)
{
    // A cut-off XML and an empty curve file make two unreadable files, listed as folder/name and
    // joined by ", ".
    full->writeFile("fvc/after", "a1.xml", "<diagnosis><baseinfo>");
    full->writeFile("vc/pre", "v2.dt", QByteArray());
    page->ReciveSelectCase(Patient());
    const auto* unreadable = page->findChild<QLabel*>("unreadableFiles");
    ASSERT_NE(unreadable, nullptr);
    EXPECT_TRUE(unreadable->isVisibleTo(page.get()));
    EXPECT_EQ(unreadable->text(), "Test files that could not be read: fvc/after/a1.xml, vc/pre/v2.dt");
    Choose(Fixture::OldVisit);
    EXPECT_FALSE(unreadable->isVisibleTo(page.get())) << "the files of that date are whole";
}

// A whole curve whose breath the device marked to end at its sample count is
// drawn with every sample and not named; a curve cut in a sample is named.
TEST_F(CasePageTest, AWholeCurveMarkedToItsSampleCountIsDrawnAndACutOneNamed)
{
    const QByteArray whole = ReadAll(Folder(Fixture::FullVisit, "fvc/pre/p1.dt"));
    // The sample count is the bytes after the header divided by the sample size.
    const int count = (whole.size() - DT_HEADER_SIZE) / DT_SAMPLE_SIZE;
    ASSERT_GT(count, 0);
    // The marks end exactly at the sample count, which must still draw every sample.
    full->writeFile("fvc/pre", "p1.dt", WithBreathMarks(whole, 0, count));
    // Dropping the last 5 bytes leaves a partial sample at the end.
    full->writeFile("fvc/pre", "p3.dt", whole.left(whole.size() - 5));
    page->ReciveSelectCase(Patient());
    QMap<QString, int> drawn;
    for (const LOADED_CURVE& curve : page->FvcPane()->BeforeView()->GetDraw()->Curves())
        drawn.insert(curve.fileName, curve.samples.size());
    EXPECT_EQ(drawn.value("p1"), count);
    // The -1 default tells a loaded but empty p3 (0) apart from a curve that was never listed.
    EXPECT_EQ(drawn.value("p3", -1), 0);
    EXPECT_EQ(page->findChild<QLabel*>("unreadableFiles")->text(), "Test files that could not be read: fvc/pre/p3.dt");
}

TEST_F(CasePageTest, ChoosingADateTakesItsMeasuresFromItsCardOrItsTests)
{
    // A curve without its result file: nothing to take the measures from.
    VisitFixture(VisitFolderPath(Fixture::Id, "2022-01-10")).addTest("fvc/pre", DEVICE_KIND_FVC, "c1",
                                                                      "2022-01-10 09:00:00", {}, true);
    // With its result file gone, this date has neither a card nor a readable result to give
    // measures.
    QFile::remove(Folder("2022-01-10", "fvc/pre/c1.xml"));
    page->ReciveSelectCase(Patient());
    const struct {
        QString date;
        QString title;
        qint16 height;
        qint16 weight;
        QStringList curves;
        int age;
    } cases[] = {{Fixture::FileVisit, "[174cm 73kg]", 174, 73, {"f1", "f2"}, 43},
                 {Fixture::OldVisit, "176cm 77kg", 176, 77, {"o1", "o2"}, 43},
                 {"2022-01-10", "", 0, 0, {"c1"}, 41},
                 {Fixture::FullVisit, "175cm 75kg", 175, 75, {"p3", "p2", "p1"}, 44}};
    for (const auto& c : cases) {
        Choose(c.date);
        EXPECT_EQ(CurrentCase.visitDate, c.date);
        EXPECT_EQ(CurrentCase.baseId, Fixture::Id);
        EXPECT_EQ(CurrentCase.age, c.age) << c.date.toStdString();
        EXPECT_EQ(CurrentCase.height, c.height) << c.date.toStdString();
        EXPECT_EQ(CurrentCase.weight, c.weight) << c.date.toStdString();
        EXPECT_EQ(page->VisitBox()->title(), c.title);
        EXPECT_EQ(CurveNames(*page->FvcPane()->BeforeView()), c.curves) << c.date.toStdString();
    }
    EXPECT_EQ(sent.size(), 1) << "a date is no new patient";
}

// The date without a visit card takes its measures from a test file that can
// be read.
TEST_F(CasePageTest, MeasuresAreNotTakenFromAnUnreadableResultFile)
{
    const QString f1 = Folder(Fixture::FileVisit, "fvc/pre/f1.xml");
    const QString f2 = Folder(Fixture::FileVisit, "fvc/pre/f2.xml");
    const QByteArray whole = ReadAll(f1);
    page->ReciveSelectCase(Patient());
    // Each result file is emptied in turn, and the other still supplies 174 cm and 73 kg.
    // Switching dates away and back forces a reread, and the file is then restored with its old
    // bytes.
    for (const QString& damaged : {f1, f2}) {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        Choose(Fixture::OldVisit);
        Choose(Fixture::FileVisit);
        EXPECT_EQ(page->VisitBox()->title(), "[174cm 73kg]") << damaged.toStdString();
        EXPECT_EQ(CurrentCase.height, 174);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(whole);
    }
    // With both files empty there is no source left, so the title is empty and the height is 0.
    QFile(f1).resize(0);
    QFile(f2).resize(0);
    Choose(Fixture::OldVisit);
    Choose(Fixture::FileVisit);
    EXPECT_EQ(page->VisitBox()->title(), "") << "no file to take them from";
    EXPECT_EQ(CurrentCase.height, 0);
}

TEST_F(CasePageTest, AgeOnTheVisitDateCountsWholeYears)
{
    // Born 1980-04-01: 43 until 2024-03-31, 44 from the birthday on.
    for (const auto& [date, age] : {std::pair<QString, int>{"2024-03-31", 43}, {"2024-04-01", 44}}) {
        VisitFixture(VisitFolderPath(Fixture::Id, date)).addFvc("fvc/pre", "b1", date + " 08:00:00", "3.00", "2.50");
        page->ReciveSelectCase(Patient());
        Choose(date);
        EXPECT_EQ(CurrentCase.age, age) << date.toStdString();
    }
}

TEST_F(CasePageTest, APatientWithoutTestsHasTheDateDashesAndNoMeasures)
{
    AddPatient("000000002", "Li Na", "1990-03-04", 1);
    AddVisit("000000002", Fixture::Today, "V9", 160, 50);  // a card today, no test yet
    PATIENT_INFO liNa = QueryPatients("SELECT * FROM BASE_PATIENT_INFO WHERE BASE_ID = ?", {"000000002"}).value(0);
    // STANDARD is changed only on the record handed over, so the page must take it from what it is
    // given.
    liNa.STANDARD = 3;
    page->ReciveSelectCase(liNa);
    EXPECT_EQ(ItemTexts(*page->VisitCombo()), QStringList({"--"}));
    EXPECT_EQ(CurrentCase.baseId, "000000002");
    EXPECT_EQ(CurrentCase.sex, 1);
    EXPECT_EQ(CurrentCase.standard, 3);
    // 34 is the age on today's date, 2024-05-22, for a birth on 1990-03-04.
    EXPECT_EQ(CurrentCase.age, 34) << "today's age without a test date";
    EXPECT_EQ(CurrentCase.visitDate, "--");
    EXPECT_EQ(CurrentCase.height, 0);
    EXPECT_EQ(CurrentCase.weight, 0);
    EXPECT_EQ(page->VisitBox()->title(), "");
    EXPECT_EQ(TableProbe(*page->Table()).visibleRowNames(), QStringList());
    EXPECT_EQ(CurveNames(*page->FvcPane()->BeforeView()), QStringList());
}

TEST_F(CasePageTest, AnEmptyListClearsTheCase)
{
    page->ReciveSelectCase(Patient());
    // A default record with an empty BASE_ID clears the case and is still passed on as a second
    // signal.
    page->ReciveSelectCase(PATIENT_INFO());
    EXPECT_EQ(ItemTexts(*page->VisitCombo()), QStringList({"--"}));
    EXPECT_EQ(CurrentCase.baseId, "");
    EXPECT_EQ(CurrentCase.name, "");
    EXPECT_EQ(CurrentCase.age, 0);
    EXPECT_EQ(CurrentCase.visitDate, "--");
    EXPECT_EQ(CurrentCase.height, 0);
    EXPECT_EQ(page->VisitBox()->title(), "");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(sent[1].BASE_ID.isEmpty());
    EXPECT_EQ(CurveNames(*page->FvcPane()->BeforeView()), QStringList());
}

TEST_F(CasePageTest, ThePatientListsFirstLoadFillsThePage)
{
    page->show();  // the list reads the patients once it is shown
    // The first load happens after showing, so the test waits up to 5 seconds for it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !sent.isEmpty(); }, 5000));
    EXPECT_EQ(sent.last().BASE_ID, Fixture::Id);
    EXPECT_EQ(CurrentCase.visitDate, Fixture::FullVisit);
    EXPECT_EQ(Dates().size(), 3);
}

TEST_F(CasePageTest, UpdateRefillsTheDatesOnlyWhileTheFlagIsSet)
{
    page->ReciveSelectCase(Patient());
    Choose(Fixture::FileVisit);
    QSignalSpy updating(page.get(), &CaseManagerWidget::Updating);
    // Saves a test on today's date, which is not yet listed, and sets the refresh flag.
    SaveTestLikeTheDialog(VisitFolderPath(Fixture::Id, Fixture::Today), "fvc/pre", 1, "t1");

    // With the flag cleared, Update must leave the list and the chosen date as they are.
    CaseDataChanged = false;
    page->Update();
    EXPECT_EQ(Dates().size(), 3) << "not refilled";
    EXPECT_EQ(CurrentCase.visitDate, Fixture::FileVisit);

    // A new date: the newest is chosen.
    CaseDataChanged = true;
    page->Update();
    // A refill clears the flag.
    EXPECT_FALSE(CaseDataChanged);
    EXPECT_EQ(Dates(), QStringList({Fixture::Today, Fixture::FullVisit, Fixture::FileVisit, Fixture::OldVisit}));
    EXPECT_EQ(CurrentCase.visitDate, Fixture::Today);
    EXPECT_EQ(CurrentCase.age, 44);

    // No new date: the date shown stays.
    Choose(Fixture::OldVisit);
    // Sets the flag again; today is already listed, so the chosen date must not move.
    SaveTestLikeTheDialog(VisitFolderPath(Fixture::Id, Fixture::Today), "fvc/pre", 1, "t2");
    page->Update();
    EXPECT_EQ(CurrentCase.visitDate, Fixture::OldVisit);
    EXPECT_TRUE(page->VisitCombo()->itemText(0).contains("2FVC-Pre")) << "the counts are new";
    // Each of the three Update calls emits Updating, including the one that refilled nothing.
    EXPECT_EQ(updating.count(), 3);
}

TEST_F(CasePageTest, UpdateForPrintingRewritesTheReportValuesOfTheDateShown)
{
    page->ReciveSelectCase(Patient());
    Choose(Fixture::FileVisit);
    const QString values = ReportValuesPath(VisitFolderPath(Fixture::Id, Fixture::FileVisit));
    ASSERT_FALSE(QFile::exists(values));
    // Update(true) writes the report values of the date shown only, not those of the other dates.
    page->Update(true);
    EXPECT_TRUE(IniFile(values).contains("Best/FVC"));
    EXPECT_FALSE(QFile::exists(ReportValuesPath(VisitFolderPath(Fixture::Id, Fixture::FullVisit))));
}

TEST_F(CasePageTest, ACurveChangedInThePaneReloadsTheDates)
{
    page->ReciveSelectCase(Patient());
    SaveTestLikeTheDialog(VisitFolderPath(Fixture::Id, Fixture::Today), "fvc/after", 1, "t1");
    CaseDataChanged = false;
    // Ignoring a curve reloads the dates and clears the flag, so the new newest date is chosen.
    emit page->FvcPane()->BeforeView()->Ignore("p1");
    EXPECT_FALSE(CaseDataChanged);
    EXPECT_EQ(Dates().first(), Fixture::Today);
    EXPECT_EQ(CurrentCase.visitDate, Fixture::Today);
}

TEST_F(CasePageTest, TheMedicationChoiceIsStoredAndShownByThePane)
{
    EXPECT_EQ(ItemTexts(*page->MedicationCombo()), QStringList({"pre", "after", "All"}));
    QSignalSpy passed(page.get(), &CaseManagerWidget::SendMedicalIndex);
    page->show();
    page->MedicationCombo()->setCurrentIndex(1);
    // The index is stored under preafter/index; index 1 shows only the after view.
    EXPECT_EQ(IniFile(SettingsFilePath()).readInt("preafter/index", -1), 1);
    ASSERT_EQ(passed.count(), 1);
    EXPECT_FALSE(page->FvcPane()->BeforeView()->isVisible());
    EXPECT_TRUE(page->FvcPane()->AfterView()->isVisible());

    // A new language keeps the choice.
    page->LanguageChanged();
    EXPECT_EQ(page->MedicationCombo()->currentIndex(), 1);
    EXPECT_EQ(IniFile(SettingsFilePath()).readInt("preafter/index", -1), 1);
    EXPECT_EQ(passed.count(), 1);
}

// A new interface language reaches the page's own texts, the patient list and the table.
TEST_F(CasePageTest, ANewLanguageRetranslatesThePageAndWhatItHolds)
{
    page->ReciveSelectCase(Patient());
    page->MedicationCombo()->setCurrentIndex(2);
    // Removes itself from the application on destruction, so later tests run untranslated even if
    // an assertion ends this one early.
    struct Chinese : QTranslator {
        ~Chinese() override { QCoreApplication::removeTranslator(this); }
    } chinese;
    ASSERT_TRUE(chinese.load(QStringLiteral(BUILT_PROGRAM_DIR "/Chinese.qm")));
    QCoreApplication::installTranslator(&chinese);
    page->LanguageChanged();

    EXPECT_EQ(page->VisitBox()->findChild<QLabel*>()->text(), QString::fromUtf8("就诊历史"));
    EXPECT_EQ(ItemTexts(*page->MedicationCombo()),
              QStringList({QString::fromUtf8("用药前"), QString::fromUtf8("用药后"), QString::fromUtf8("全部")}));
    EXPECT_EQ(page->MedicationCombo()->currentIndex(), 2);
    QStringList listBoxes;
    for (const QGroupBox* box : page->PatientList()->findChildren<QGroupBox*>())
        listBoxes << box->title();
    EXPECT_TRUE(listBoxes.contains(QString::fromUtf8("就诊记录"))) << listBoxes.join('|').toStdString();
    EXPECT_EQ(TableProbe(*page->Table()).visibleHeaders().value(0), QString::fromUtf8("参数"));
}

TEST_F(CasePageTest, TheStoredMedicationChoiceIsShownAtStart)
{
    const struct {
        int stored;
        int index;
        bool before;
        bool after;
    } cases[] = {{1, 1, false, true}, {2, 2, true, true}, {0, 0, true, false}, {7, 0, true, false}};
    for (const auto& c : cases) {
        IniFile(SettingsFilePath()).setValue("preafter/index", c.stored);
        // A new page each pass, so each one reads the stored value at start.
        CaseManagerWidget started(nullptr);
        started.show();
        EXPECT_EQ(started.MedicationCombo()->currentIndex(), c.index) << c.stored;
        EXPECT_EQ(started.FvcPane()->BeforeView()->isVisible(), c.before) << c.stored;
        EXPECT_EQ(started.FvcPane()->AfterView()->isVisible(), c.after) << c.stored;
    }
}

TEST_F(CasePageTest, ANewPatientIsPassedToTheList)
{
    QSignalSpy passed(page.get(), &CaseManagerWidget::SendUpdatePatientList);
    // The new patient's id is passed on as the signal's first argument.
    page->AddNewCase("7");
    ASSERT_EQ(passed.count(), 1);
    EXPECT_EQ(passed.first().first().toString(), "7");
}

}  // namespace

TEST_F(CasePageTest, TheLegendKeepsItsWordsWholeInASmallWindow)
{
    auto* legend = page->findChild<ColorWidget*>();
    ASSERT_NE(legend, nullptr);
    // The minimum width equals the width of the whole legend text, so shrinking the window cannot
    // cut a word.
    EXPECT_EQ(legend->minimumWidth(), legend->WholeTextWidth());
}
