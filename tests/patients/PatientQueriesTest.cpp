/*
 * Tests how the patient list queries are built and what they return. PeriodRange turns a period
 * and a today date into an inclusive date range, and PeriodQuery and SearchQuery turn a period or
 * a set of search criteria into an SQL statement plus bound values. Those results run through
 * QueryPatients or IdsOf against a database that PatientsTest::SetUp rebuilds for each fixture
 * test, with the clock fixed on Wednesday, 2024-05-22. PatientIdQuery derives an id-only statement
 * that can be nested in IN (...). EscapeLikeText is checked on its own because the search expects
 * name and visit id text to match literally, with '/' as the escape.
 */
#include "patients/PatientQueries.h"
#include "tests/patients/PatientsTestSupport.h"

#include <functional>

namespace {

// Turns a date into ISO text, so expected ranges can be written as plain strings.
QString Text(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

TEST(PeriodRangeTest, WeeksRunSundayToSaturdayAndMonthsFirstToLast)
{
    // Each row gives a today date, the expected one-day range, and the first and last day of its
    // week and month.
    const struct {
        QDate today;
        const char* day;
        const char* week[2];
        const char* month[2];
    } cases[] = {
        {Wednesday, "2024-05-22", {"2024-05-19", "2024-05-25"}, {"2024-05-01", "2024-05-31"}},
        {QDate(2024, 5, 19), "2024-05-19", {"2024-05-19", "2024-05-25"}, {"2024-05-01", "2024-05-31"}},  // Sunday
        {QDate(2024, 5, 25), "2024-05-25", {"2024-05-19", "2024-05-25"}, {"2024-05-01", "2024-05-31"}},  // Saturday
        {QDate(2024, 6, 1), "2024-06-01", {"2024-05-26", "2024-06-01"}, {"2024-06-01", "2024-06-30"}},   // 1st, a Saturday
        {QDate(2024, 2, 29), "2024-02-29", {"2024-02-25", "2024-03-02"}, {"2024-02-01", "2024-02-29"}},
        {QDate(2024, 12, 31), "2024-12-31", {"2024-12-29", "2025-01-04"}, {"2024-12-01", "2024-12-31"}},
    };
    // The rows cover a Sunday and a Saturday as today, since both land on a week end. They also
    // cover the 1st of June, a Saturday whose week starts in May, the leap day, whose month ends
    // on the 29th, and New Year's Eve, whose week runs into 2025.
    for (const auto& c : cases) {
        // Tags any failure with the row's day, so the failing row can be told apart.
        SCOPED_TRACE(c.day);
        const DateRange day = PeriodRange(PeriodDay, c.today);
        EXPECT_EQ(Text(day.first), c.day);
        EXPECT_EQ(Text(day.last), c.day);
        const DateRange week = PeriodRange(PeriodWeek, c.today);
        EXPECT_EQ(Text(week.first), c.week[0]);
        EXPECT_EQ(Text(week.last), c.week[1]);
        const DateRange month = PeriodRange(PeriodMonth, c.today);
        EXPECT_EQ(Text(month.first), c.month[0]);
        EXPECT_EQ(Text(month.last), c.month[1]);
    }
    // PeriodAll has no bounds, which shows as an invalid first date.
    EXPECT_FALSE(PeriodRange(PeriodAll, Wednesday).first.isValid());
}

class PeriodQueryTest : public PatientsTest {};

// One patient per visit date, around the Wednesday's week and month.
TEST_F(PeriodQueryTest, EachPeriodListsItsVisitsWithBothEndsIncluded)
{
    // Each patient's name is its visit date, so the listed names show which visits fell in each
    // range. The dates straddle every boundary: 04-30 falls before the month, 05-18 is the
    // Saturday before the week, 05-26 is the Sunday after it, and 06-01 falls after the month.
    const char* const dates[] = {"2024-04-30", "2024-05-01", "2024-05-18", "2024-05-19", "2024-05-22",
                                 "2024-05-25", "2024-05-26", "2024-05-31", "2024-06-01"};
    int number = 0;
    for (const char* date : dates) {
        // The nine patients get ids 1 to 9 in date order, so id order matches the expected name
        // order.
        const QString id = PatientIdText(++number);
        AddPatient(id, QString::fromLatin1(date));
        AddVisit(id, QString::fromLatin1(date));
    }
    // A patient without a visit must show only under PeriodAll, and its id of 99 sorts it last.
    AddPatient(PatientIdText(99), QStringLiteral("no visit"));
    // Patient 5 is the one whose visit is on 2024-05-22, so a day or week listing that repeated it
    // would fail.
    AddVisit(PatientIdText(5), QStringLiteral("2024-05-23"));  // a second visit lists the patient once

    // Runs one period's query and collects the names in the order the rows came back.
    const auto names = [](int period) {
        const PatientQuery query = PeriodQuery(period, Wednesday);
        QStringList listed;
        for (const PATIENT_INFO& patient : QueryPatients(query.statement, query.values))
            listed << patient.NAME;
        return listed;
    };
    EXPECT_EQ(names(PeriodDay), QStringList({"2024-05-22"}));
    // The week is 05-19 to 05-25 with both ends included, so 05-18 and 05-26 stay out.
    EXPECT_EQ(names(PeriodWeek), QStringList({"2024-05-19", "2024-05-22", "2024-05-25"}));
    EXPECT_EQ(names(PeriodMonth),
              QStringList({"2024-05-01", "2024-05-18", "2024-05-19", "2024-05-22", "2024-05-25", "2024-05-26",
                           "2024-05-31"}));
    // Nine dated patients plus the one without a visit make 10, with patient 5 counted once
    // despite its two visits.
    EXPECT_EQ(names(PeriodAll).size(), 10);
    EXPECT_EQ(names(PeriodAll).last(), QStringLiteral("no visit"));
    for (int period : {PeriodDay, PeriodWeek, PeriodMonth, PeriodAll})
        EXPECT_TRUE(PeriodQuery(period, Wednesday).statement.endsWith(QStringLiteral("ORDER BY BASE_ID")));
    // Period numbers outside the known ones give an empty statement rather than a query.
    for (int period : {-1, 4})
        EXPECT_TRUE(PeriodQuery(period, Wednesday).statement.isEmpty()) << period;
}

TEST_F(PeriodQueryTest, PatientsComeInIdOrderWhateverOrderTheyWereStored)
{
    // Stored out of id order, so any ordering seen must come from the statement.
    for (const char* id : {"000000003", "000000001", "000000002"}) {
        AddPatient(QString::fromLatin1(id), QStringLiteral("P"));
        AddVisit(QString::fromLatin1(id), Text(Wednesday));
    }
    const QStringList ordered{"000000001", "000000002", "000000003"};
    for (int period : {PeriodDay, PeriodAll}) {
        const PatientQuery query = PeriodQuery(period, Wednesday);
        EXPECT_EQ(IdsOf(query.statement, query.values), ordered);
        // The id-only query is nested in an IN clause with the same bound values and must select
        // the same patients.
        const PatientQuery ids = PatientIdQuery(query);
        EXPECT_EQ(IdsOf(QStringLiteral("SELECT * FROM BASE_PATIENT_INFO WHERE BASE_ID IN (%1)").arg(ids.statement),
                        ids.values),
                  ordered);
    }
}

// '%' and '_' and the escape '/' each get a '/' in front, while the apostrophe is left as it is.
// An empty string stays empty.
TEST(EscapeLikeTextTest, MetacharactersAndTheEscapeGetAnEscape)
{
    EXPECT_EQ(EscapeLikeText(QStringLiteral("50%_a/b'c")), QStringLiteral("50/%/_a//b'c"));
    EXPECT_EQ(EscapeLikeText(QString()), QString());
}

class SearchQueryTest : public PatientsTest {
protected:
    void SetUp() override
    {
        PatientsTest::SetUp();
        // id, name, birthday, sex, nation, ID card; visits
        AddPatient("000000001", "Ann 50%", "1980-01-01", 1, 0, "AB12");
        AddPatient("000000002", "Ann 500", "1990-06-15", 0, 2, "CD34");
        // "O'Brien_x" and "OBrienXx" tell a literal '_' apart from a wildcard one and carry an
        // apostrophe.
        AddPatient("000000003", "O'Brien_x", "1930-02-02", 0, 2, "ab99");
        AddPatient("000000004", "OBrienXx", "2000-12-31", 1, 8, QString());
        // Born exactly on the default lower birthday bound. Its only visit, in 2023, lies outside
        // the default visit range, so the defaults leave it out.
        AddPatient("000000005", "a/b", "1924-05-22", 0, 9, "ZZ");
        // Has no visit row, so only a search that drops the visit range can find it.
        AddPatient("000000006", "No visit", "1980-01-01", 0, 0, "NV1");
        AddVisit("000000001", "2024-05-20", "K-1");
        // 2024-02-22 is exactly Wednesday minus three months, the default lower visit bound, so
        // this visit counts.
        AddVisit("000000002", "2024-02-22", "K_2");
        // One day before the default visit range. The '%' case still expects patient 3, so a visit
        // id match need not be on the visit that meets the dates.
        AddVisit("000000003", "2024-02-21", "K%3");
        AddVisit("000000003", "2024-05-01", "K3");
        AddVisit("000000004", "2024-05-22", "X");
        AddVisit("000000005", "2023-01-01", "Y");
    }

    // Birthdays run from 1924-05-22 to 2024-05-22 and visits from 2024-02-22 to 2024-05-22. With
    // nothing else set, these find patients 1 to 4.
    static SearchCriteria Defaults()
    {
        SearchCriteria criteria;
        criteria.birthday = {Wednesday.addYears(-100), Wednesday};
        criteria.visits = {Wednesday.addMonths(-3), Wednesday};
        return criteria;
    }
};

TEST_F(SearchQueryTest, EachCriterionNarrowsTheList)
{
    const struct {
        const char* what;
        std::function<void(SearchCriteria&)> set;
        QStringList found;
    } cases[] = {
        {"defaults: born in 100 years, a visit in 3 months", [](SearchCriteria&) {},
         {"000000001", "000000002", "000000003", "000000004"}},
        {"name with % is literal", [](SearchCriteria& c) { c.name = "50%"; }, {"000000001"}},
        {"name with _ is literal", [](SearchCriteria& c) { c.name = "n_x"; }, {"000000003"}},
        {"apostrophe", [](SearchCriteria& c) { c.name = "O'Brien"; }, {"000000003"}},
        {"ASCII letters ignore case", [](SearchCriteria& c) { c.name = "BRIEN"; }, {"000000003", "000000004"}},
        {"visit id with _ is literal", [](SearchCriteria& c) { c.visitId = "K_"; }, {"000000002"}},
        {"visit id with % is literal", [](SearchCriteria& c) { c.visitId = "%"; }, {"000000003"}},
        {"visit id matches any visit", [](SearchCriteria& c) { c.visitId = "K3"; }, {"000000003"}},
        {"male", [](SearchCriteria& c) { c.sex = 0; }, {"000000002", "000000003"}},
        {"female", [](SearchCriteria& c) { c.sex = 1; }, {"000000001", "000000004"}},
        {"sex All", [](SearchCriteria& c) { c.sex = 2; }, {"000000001", "000000002", "000000003", "000000004"}},
        {"nation", [](SearchCriteria& c) { c.nation = 2; }, {"000000002", "000000003"}},
        {"nation All", [](SearchCriteria& c) { c.nation = 9; }, {"000000001", "000000002", "000000003", "000000004"}},
        {"birthday range, both ends included",
         [](SearchCriteria& c) { c.birthday = {QDate(1980, 1, 1), QDate(1990, 6, 15)}; },
         {"000000001", "000000002"}},
        {"visit range, both ends included",
         [](SearchCriteria& c) { c.visits = {QDate(2024, 2, 22), QDate(2024, 5, 20)}; },
         {"000000001", "000000002", "000000003"}},
        {"an ID card switches the visit range off", [](SearchCriteria& c) { c.idCard = "Z"; }, {"000000005"}},
        {"ID card ignores case", [](SearchCriteria& c) { c.idCard = "ab"; }, {"000000001", "000000003"}},
        {"only an ID card finds a patient without visits", [](SearchCriteria& c) { c.idCard = "NV"; }, {"000000006"}},
        {"criteria combine", [](SearchCriteria& c) { c.name = "Ann"; c.sex = 0; }, {"000000002"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Defaults are rebuilt for each row, so one row's change never reaches the next.
        SearchCriteria criteria = Defaults();
        c.set(criteria);
        const PatientQuery query = SearchQuery(criteria);
        EXPECT_EQ(IdsOf(query.statement, query.values), c.found);
        EXPECT_TRUE(query.statement.endsWith(QStringLiteral("ORDER BY BASE_ID")));
    }
}

// SearchQuery must escape a copy and leave criteria.name alone. If it escaped the field in place,
// the second build would escape "50/%" again and bind different values.
TEST_F(SearchQueryTest, EveryBuildEscapesAFreshCopy)
{
    SearchCriteria criteria = Defaults();
    criteria.name = QStringLiteral("50%");
    const PatientQuery first = SearchQuery(criteria);
    const PatientQuery again = SearchQuery(criteria);
    EXPECT_EQ(criteria.name, QStringLiteral("50%"));
    EXPECT_EQ(first.values, again.values);
    EXPECT_EQ(IdsOf(again.statement, again.values), QStringList({"000000001"}));
}

}  // namespace
