/*
 * Exercises the patient search dialog against three seeded patients and their visits. The fixture
 * builds the dialog and records every SendSearchSql signal, and Found runs the last recorded
 * statement with its values to get the matching patient ids, so each test checks the SQL the
 * dialog would hand on by what it actually selects. The tests cover the default date ranges,
 * searches fired by each field change, refused reversed ranges, text-width and character limits,
 * and the dialog's fit on a laptop screen.
 */
#include "app/AppPaths.h"
#include "patients/SearchCaseDlg.h"
#include "tests/patients/PatientsTestSupport.h"
#include "tests/support/LaptopScreen.h"
#include "tests/support/Screens.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest/QTest>

namespace {

class SearchCaseDlgTest : public PatientsTest {
protected:
    void SetUp() override
    {
        PatientsTest::SetUp();
        // Patient 2's name shares the prefix "Ann 50", so a name search for "50%" can tell a
        // literal percent sign from a wildcard.
        AddPatient("000000001", "Ann 50%", "1980-01-01", 1, 0, "AB12");
        AddPatient("000000002", "Ann 500", "1990-06-15", 0, 2, "CD34");
        AddPatient("000000003", "Old card", "1990-06-15", 0, 2, "EF56");
        // Only the first two visits fall in the default three-month visit range ending on
        // Wednesday; patient 3's 2023 visit lies outside it.
        AddVisit("000000001", "2024-05-20");
        AddVisit("000000002", "2024-04-01", "K7");
        AddVisit("000000003", "2023-01-01");
        dialog = std::make_unique<SearchCaseDlg>(nullptr);
        searches = std::make_unique<QSignalSpy>(dialog.get(), &SearchCaseDlg::SendSearchSql);
    }
    void TearDown() override
    {
        // The spy watches the dialog's signal, so it is dropped before the dialog it is attached
        // to.
        searches.reset();
        dialog.reset();
        PatientsTest::TearDown();
    }

    template <typename T> T* Field(const char* name) const { return dialog->findChild<T*>(QLatin1String(name)); }
    // The patients the last search finds.
    QStringList Found() const
    {
        // A sentinel entry instead of an empty list, so "no search was sent" never passes as "the
        // search found nobody".
        if (searches->isEmpty())
            return {"no search"};
        const QList<QVariant> last = searches->last();
        // The signal's first argument is the statement and its second the list of bound values.
        return IdsOf(last.at(0).toString(), last.at(1).toList());
    }
    QVariantList LastValues() const { return searches->isEmpty() ? QVariantList() : searches->last().at(1).toList(); }

    std::unique_ptr<SearchCaseDlg> dialog;
    std::unique_ptr<QSignalSpy> searches;
};

TEST_F(SearchCaseDlgTest, OkWithoutChangesSearchesTheDefaultRanges)
{
    EXPECT_TRUE(searches->isEmpty()) << "construction searches nothing";
    EXPECT_EQ(dialog->windowTitle(), "Search");
    EXPECT_GE(dialog->width(), 350);
    EXPECT_GE(dialog->height(), 300);
    dialog->show();
    ButtonWithText(*dialog, "OK")->click();
    ASSERT_EQ(searches->size(), 1);
    // Birth dates run from 100 years before Wednesday and visits from three months before; both
    // ranges end on Wednesday.
    EXPECT_EQ(LastValues(), QVariantList({"1924-05-22", "2024-05-22", "2024-02-22", "2024-05-22"}));
    EXPECT_EQ(Found(), QStringList({"000000001", "000000002"}));
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(SearchCaseDlgTest, EveryChangeSearchesWithAllCriteria)
{
    Field<QLineEdit>("visitId")->setText("K7");
    EXPECT_EQ(Found(), QStringList({"000000002"}));
    Field<QLineEdit>("visitId")->clear();
    // Only patient 1 is found, so the percent sign is matched literally; as a wildcard it would
    // also admit "Ann 500".
    Field<QLineEdit>("name")->setText("50%");
    EXPECT_EQ(Found(), QStringList({"000000001"}));
    Field<QComboBox>("sex")->setCurrentIndex(0);
    EXPECT_EQ(Found(), QStringList()) << "Male";
    Field<QComboBox>("sex")->setCurrentIndex(2);
    EXPECT_EQ(Found(), QStringList({"000000001"})) << "sex All, the same literal name";
    Field<QLineEdit>("name")->clear();
    Field<QComboBox>("nation")->setCurrentIndex(2);
    EXPECT_EQ(Found(), QStringList({"000000002"}));
    // The ID card search ignores the visit range: patient 3's only visit, in 2023, lies outside
    // it, yet patient 3 is found.
    Field<QLineEdit>("idCard")->setText("EF");
    EXPECT_EQ(Found(), QStringList({"000000003"})) << "the ID card switches the visit dates off";
    Field<QLineEdit>("idCard")->clear();
    // With nation index 2 still set, patient 2's only visit on 2024-04-01 now falls before the
    // range, so nobody is found.
    Field<QDateEdit>("visitStart")->setDate(QDate(2024, 5, 1));
    EXPECT_EQ(Found(), QStringList());
    Field<QComboBox>("nation")->setCurrentIndex(9);
    EXPECT_EQ(Found(), QStringList({"000000001"}));
    const int before = searches->size();
    ButtonWithText(*dialog, "Close")->click();
    EXPECT_EQ(searches->size(), before) << "Close only closes";
}

TEST_F(SearchCaseDlgTest, AStartAfterTheEndIsRefused)
{
    QDateEdit* birthStart = Field<QDateEdit>("birthStart");
    birthStart->setDate(QDate(2024, 5, 22));
    EXPECT_EQ(LastValues().value(0), "2024-05-22") << "equal ends are a range";
    // An end date before the start is undone: the field returns to its previous date, and the next
    // search keeps that date.
    Field<QDateEdit>("birthEnd")->setDate(QDate(2024, 5, 21));
    EXPECT_EQ(Field<QDateEdit>("birthEnd")->date(), QDate(2024, 5, 22));
    EXPECT_EQ(LastValues().value(1), "2024-05-22");
    birthStart->setDate(QDate(1990, 1, 1));
    Field<QDateEdit>("birthEnd")->setDate(QDate(2000, 1, 1));
    birthStart->setDate(QDate(2000, 1, 2));
    EXPECT_EQ(birthStart->date(), QDate(1990, 1, 1));
    EXPECT_EQ(LastValues().mid(0, 2), QVariantList({"1990-01-01", "2000-01-01"}));

    MessageLog log;
    QDateEdit* visitEnd = Field<QDateEdit>("visitEnd");
    // The refused visit range also writes a message to the log, checked below.
    visitEnd->setDate(QDate(2024, 3, 1));
    Field<QDateEdit>("visitStart")->setDate(QDate(2024, 3, 2));
    EXPECT_EQ(Field<QDateEdit>("visitStart")->date(), QDate(2024, 2, 22));
    EXPECT_EQ(LastValues().mid(2), QVariantList({"2024-02-22", "2024-03-01"}));
    EXPECT_TRUE(MessageLog::lines().contains(QString::fromUtf8("__起始日期不能大于结束日期")));
    EXPECT_EQ(birthStart->minimumDate(), QDate(1820, 1, 1));
    EXPECT_EQ(birthStart->maximumDate(), Wednesday);
}

TEST_F(SearchCaseDlgTest, TooWideTextsComeBackAsTheLastAcceptedOne)
{
    QLineEdit* name = Field<QLineEdit>("name");
    name->setText("Ann");
    QString wide;
    // Adds one "W" at a time, so the loop stops at the shortest text that is too wide.
    while (!TextExceedsWidth(wide, 10, 30))
        wide += "W";
    name->setText(wide);
    EXPECT_EQ(name->text(), "Ann");
    // The accepted name is sent wrapped in percent signs, which makes the search a contains-match.
    EXPECT_EQ(LastValues().value(0), "%Ann%") << "the search ends on the accepted text";

    QLineEdit* idCard = Field<QLineEdit>("idCard");
    idCard->setFocus();
    QTest::keyClicks(idCard, "a-b_9");
    EXPECT_EQ(idCard->text(), "ab9") << "letters and digits only";
}

TEST_F(SearchCaseDlgTest, Picture)
{
    dialog->show();
    EXPECT_FALSE(SaveScreen(dialog.get(), "search-dialog").isEmpty());
}

TEST_F(SearchCaseDlgTest, FitsALaptopScreenWithEveryFieldWhole)
{
    dialog->show();
    QApplication::processEvents();
    EXPECT_TRUE(laptop::FitsWorkArea(*dialog)) << dialog->width() << "x" << dialog->height();
    EXPECT_EQ(laptop::CutItems(*dialog), QStringList());
}

}  // namespace
