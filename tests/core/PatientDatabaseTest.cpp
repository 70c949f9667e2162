/*
 * Tests the patient database layer against a real SQLite file in the run's data folder. The areas
 * covered are table creation, patient and visit queries, the clock-based visit check, connection
 * registration from settings, transactions, file modes, and a file that cannot be opened. The
 * fixture empties the folder, fixes the clock and recreates the tables before each test. The
 * helpers insert rows through a connection of their own, so each row is written before the code
 * under test reads it. Reads go through QueryPatients, QueryVisits, HasVisitToday and
 * GetMaxPatientId, and writes go through PatientDbTransaction or RunTransaction.
 */
#include "app/AppPaths.h"
#include "app/AppSettings.h"
#include "app/Clock.h"
#include "app/PatientDatabase.h"
#include "tests/core/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Whole rows ordered by id, so tests can index results by position; the reader thread below runs
// the same query.
const QString AllPatients = QStringLiteral("SELECT * FROM BASE_PATIENT_INFO ORDER BY BASE_ID");

class PatientDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Emptying the folder first means CreatePatientTables below starts a new Data.db file
        // instead of reusing rows left by an earlier test.
        ResetAppDir();
        // The fixed "now" is 2024-05-20 10:00, the day HasVisitToday compares visit dates with.
        SetFixedNow(QDateTime(QDate(2024, 5, 20), QTime(10, 0)));
        // A failed ASSERT in SetUp skips the test body, so no test runs against missing tables.
        ASSERT_TRUE(CreatePatientTables());
    }
    void TearDown() override { SetFixedNow(QDateTime()); }

    // Runs one statement with bound values on a connection dropped on return. A failed ASSERT here
    // marks the test failed and prints the statement, but returns only from this helper, not from
    // the test.
    static void Run(const QString& statement, const QVariantList& values)
    {
        PatientDbConnection connection;
        ASSERT_TRUE(connection.isOpen());
        QSqlQuery query(connection.database());
        ASSERT_TRUE(ExecStatement(query, statement, values)) << statement.toStdString();
    }
    static void AddPatient(const QString& id, const QString& name, const QString& birthday)
    {
        // All eight BASE_PATIENT_INFO columns in table order. Gender, nation and standard are 1, 2
        // and 3, and the card columns are the id prefixed, so id "000000001" gives "ID000000001"
        // and "MC000000001".
        Run(QStringLiteral("INSERT INTO BASE_PATIENT_INFO VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {id, name, birthday, 1, 2, 3, QStringLiteral("ID") + id, QStringLiteral("MC") + id});
    }
    static void AddVisit(const QString& id, const QString& date, const QVariant& cause = 0)
    {
        // Fills all fifteen VISIT_INFO columns in table order; only the id, date and cause vary.
        // The cause is a QVariant so a test can store text in it and see how QueryVisits converts
        // it.
        Run(QStringLiteral("INSERT INTO VISIT_INFO VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {id, QStringLiteral("V1"), date, 170, 65, cause, 2, QStringLiteral("cough"), QStringLiteral("dust"),
             QStringLiteral("none"), QStringLiteral("asthma"), QStringLiteral("-"), QStringLiteral("note"),
             QStringLiteral("resp"), QStringLiteral("12")});
    }
};

// The patient list reads its ids on a thread of its own; a read of a large
// list (most of a second for a million patients) holds the file while a
// patient is saved on the GUI thread, which waits for it instead of failing.
TEST_F(PatientDatabaseTest, ASaveWaitsForALongReadOnAnotherThread)
{
    for (int i = 1; i <= 3; ++i)
        AddPatient(QStringLiteral("00000000%1").arg(i), QStringLiteral("P"), QStringLiteral("1980-01-01"));
    // Resolved only after the reader has stepped its query, so the insert below is sure to start
    // while the file is held, not before.
    std::promise<void> reading;
    std::thread reader([&reading] {
        PatientDbConnection connection;
        QSqlQuery query(connection.database());
        // An explicit BEGIN keeps the read transaction, and with it SQLite's read lock, open after
        // the step until COMMIT.
        query.exec(QStringLiteral("BEGIN"));
        query.exec(AllPatients);
        query.next();  // the file is held for reading from here
        reading.set_value();
        // The insert on the main thread starts during this pause and is still expected to succeed,
        // so the saving connection must wait out a lock held this long.
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        // Finishing the statement first means no query is still stepping when the transaction
        // ends.
        query.finish();
        QSqlQuery(connection.database()).exec(QStringLiteral("COMMIT"));
    });
    reading.get_future().wait();
    PatientDbConnection connection;
    QSqlQuery insert(connection.database());
    // A second connection on the main thread writes while the reader holds the file; EXPECT_TRUE
    // means it waited instead of failing busy.
    EXPECT_TRUE(ExecStatement(insert, QStringLiteral("INSERT INTO BASE_PATIENT_INFO VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                              {QStringLiteral("000000004"), QStringLiteral("New"), QStringLiteral("1980-01-01"), 1, 2, 3,
                               QString(), QString()}));
    // Joined before counting, so the read transaction is over and the new row is committed.
    reader.join();
    // Three rows from the loop plus the one saved while the file was held.
    EXPECT_EQ(QueryPatients(AllPatients).size(), 4);
}

TEST_F(PatientDatabaseTest, FreshFolderGetsEmptyTablesAndRecreationKeepsRows)
{
    // SetUp's CreatePatientTables already made the file in the emptied folder.
    EXPECT_TRUE(QFile::exists(GetAppPath() + QStringLiteral("/Data.db")));
    EXPECT_EQ(GetMaxPatientId(), 0);
    // The ids go in out of order (3, 12, 9), so the maximum can't come from the last row inserted.
    AddPatient(QStringLiteral("000000003"), QStringLiteral("A"), QStringLiteral("1980-01-01"));
    AddPatient(QStringLiteral("000000012"), QStringLiteral("B"), QStringLiteral("1980-01-01"));
    AddPatient(QStringLiteral("000000009"), QStringLiteral("C"), QStringLiteral("1980-01-01"));
    // Creating the tables again over existing ones succeeds and keeps every row.
    EXPECT_TRUE(CreatePatientTables());
    EXPECT_EQ(QueryPatients(AllPatients).size(), 3);
    // 12 is the numeric maximum of the three ids.
    EXPECT_EQ(GetMaxPatientId(), 12);
    // PatientIdText pads to nine digits: 12 + 1 gives "000000013".
    EXPECT_EQ(PatientIdText(GetMaxPatientId() + 1), QStringLiteral("000000013"));
    // No settings.ini was written, so the registered connection carries the default user name.
    // Passing false looks the connection up without opening it.
    EXPECT_EQ(QSqlDatabase::database(QLatin1String(PatientDbConnectionName), false).userName(), QStringLiteral("408297"));
}

// One expected column: its name, its declared type as written in the table below, and whether it
// is the primary key.
struct Column {
    const char* name;
    const char* type;
    bool key;
};

// PRAGMA table_info as (name, declared type, primary key) rows; SQLite spells
// some declared types in capitals, so types are compared in capitals.
std::vector<std::tuple<QString, QString, bool>> TableColumns(const QString& table)
{
    std::vector<std::tuple<QString, QString, bool>> columns;
    PatientDbConnection connection;
    QSqlQuery query(connection.database());
    if (!ExecStatement(query, QStringLiteral("PRAGMA table_info(%1)").arg(table)))
        return columns;
    while (query.next())
        columns.emplace_back(query.value(1).toString(), query.value(2).toString().toUpper(), query.value(5).toInt() != 0);
    return columns;
}

TEST_F(PatientDatabaseTest, TablesHaveTheStoredColumnsInOrder)
{
    // Expected columns per table in declared order. Only BASE_ID of the two patient tables is a
    // key; VISIT_INFO has none, so one patient can have several visits.
    const std::pair<QString, std::vector<Column>> tables[] = {
        {QStringLiteral("BASE_PATIENT_INFO"),
         {{"BASE_ID", "nvarchar(250)", true}, {"NAME", "nvarchar(250)", false}, {"BIRTHDAY", "nvarchar(250)", false},
          {"GENDER", "int", false}, {"NATION", "int", false}, {"STANDARD", "int", false},
          {"IDCARD", "nvarchar(250)", false}, {"MEDICALCARD", "nvarchar(250)", false}}},
        {QStringLiteral("DETAIL_PATIENT_INFO"),
         {{"BASE_ID", "nvarchar(250)", true}, {"OCCUPATION", "nvarchar(250)", false},
          {"STREET_ADDR", "nvarchar(250)", false}, {"ZIP_CODE", "nvarchar(250)", false},
          {"CITY", "nvarchar(250)", false}, {"PROVINCE", "nvarchar(250)", false}, {"COUNTRY", "nvarchar(250)", false},
          {"PHONE", "nvarchar(250)", false}, {"EMAIL", "nvarchar(250)", false}}},
        {QStringLiteral("VISIT_INFO"),
         {{"BASE_ID", "nvarchar(250)", false}, {"ID", "nvarchar(250)", false}, {"VISIT_DATE", "nvarchar(50)", false},
          {"HEIGHT", "int", false}, {"WEIGHT", "int", false}, {"VISIT_CAUSE", "nvarchar(250)", false},
          {"SMOKING", "int", false}, {"DISEASE", "nvarchar(250)", false}, {"RISK", "nvarchar(250)", false},
          {"PRESCRIPTION", "nvarchar(250)", false}, {"LUNG_DISEASE", "nvarchar(250)", false},
          {"OTHER_DISEASE", "nvarchar(250)", false}, {"NOTE", "nvarchar(250)", false},
          {"DEPARTMENT", "nvarchar(250)", false}, {"BED", "nvarchar(250)", false}}},
    };
    for (const auto& [table, expected] : tables) {
        std::vector<std::tuple<QString, QString, bool>> wanted;
        // Expected types are capitalised the same way as in TableColumns, so the case in which
        // SQLite stores them doesn't matter.
        for (const Column& column : expected)
            wanted.emplace_back(QLatin1String(column.name), QString::fromLatin1(column.type).toUpper(), column.key);
        // Comparing whole tuples catches a wrong order, name, type or key flag.
        EXPECT_EQ(TableColumns(table), wanted) << table.toStdString();
    }
}

TEST_F(PatientDatabaseTest, CreationLogsOnlyTheTablesThatFail)
{
    {
        // Clears earlier lines and captures Qt messages until the end of this scope.
        MessageLog log;
        // The tables already exist from SetUp; creating them again must log nothing.
        EXPECT_TRUE(CreatePatientTables());
        EXPECT_TRUE(MessageLog::lines().isEmpty()) << MessageLog::lines().join('|').toStdString();
    }
    // A fresh, empty folder, so the next connection makes a database file with no tables.
    ResetAppDir();
    {
        // An index already holding the name makes that one creation fail.
        PatientDbConnection connection;
        QSqlQuery query(connection.database());
        ASSERT_TRUE(ExecStatement(query, QStringLiteral("CREATE TABLE OTHER (A int)")));
        // Tables and indexes share one namespace in SQLite's schema, so an index with this name
        // makes creating the DETAIL_PATIENT_INFO table fail.
        ASSERT_TRUE(ExecStatement(query, QStringLiteral("CREATE INDEX DETAIL_PATIENT_INFO ON OTHER (A)")));
    }
    MessageLog log;
    // One failed table makes the whole call false. Only that table is logged, and the other two
    // are still created with all 8 and 15 columns.
    EXPECT_FALSE(CreatePatientTables());
    EXPECT_EQ(MessageLog::lines(), QStringList{QStringLiteral("DETAIL_PATIENT_INFO table is error")});
    EXPECT_EQ(TableColumns(QStringLiteral("BASE_PATIENT_INFO")).size(), 8u);
    EXPECT_EQ(TableColumns(QStringLiteral("VISIT_INFO")).size(), 15u);
}

TEST_F(PatientDatabaseTest, QueryPatientsFillsDetailsPerRow)
{
    // The apostrophe shows the name is bound as a value in the lookup by name below.
    AddPatient(QStringLiteral("000000001"), QStringLiteral("O'Brien"), QStringLiteral("1975-04-30"));
    // A birthday not in year-month-day form reads back as an invalid QDate.
    AddPatient(QStringLiteral("000000002"), QStringLiteral("Li"), QStringLiteral("30/04/1975"));
    // Only the first patient has a detail row, so the second one's detail fields must come back
    // empty.
    Run(QStringLiteral("INSERT INTO DETAIL_PATIENT_INFO VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {QStringLiteral("000000001"), QStringLiteral("baker"), QStringLiteral("1 Main St"), QStringLiteral("123"),
         QStringLiteral("Town"), QStringLiteral("Prov"), QStringLiteral("Land"), QStringLiteral("555"),
         QStringLiteral("a@b.c")});

    const QList<PATIENT_INFO> patients = QueryPatients(AllPatients);
    ASSERT_EQ(patients.size(), 2);
    const PATIENT_INFO& first = patients.at(0);
    EXPECT_EQ(first.NAME, QStringLiteral("O'Brien"));
    EXPECT_EQ(first.BIRTHDAY, QDate(1975, 4, 30));
    EXPECT_EQ(first.GENDER, 1);
    EXPECT_EQ(first.NATION, 2);
    EXPECT_EQ(first.STANDARD, 3);
    EXPECT_EQ(first.IDCARD, QStringLiteral("ID000000001"));
    EXPECT_EQ(first.MEDICALCARD, QStringLiteral("MC000000001"));
    EXPECT_EQ(first.OCCUPATION, QStringLiteral("baker"));
    EXPECT_EQ(first.EMAIL, QStringLiteral("a@b.c"));
    const PATIENT_INFO& second = patients.at(1);
    EXPECT_FALSE(second.BIRTHDAY.isValid());
    EXPECT_TRUE(second.OCCUPATION.isEmpty() && second.STREET_ADDR.isEmpty() && second.EMAIL.isEmpty());

    const QList<PATIENT_INFO> byName =
        QueryPatients(QStringLiteral("SELECT * FROM BASE_PATIENT_INFO WHERE NAME = ?"), {QStringLiteral("O'Brien")});
    ASSERT_EQ(byName.size(), 1);
    EXPECT_EQ(byName.at(0).BASE_ID, QStringLiteral("000000001"));

    // A failing query gives an empty list rather than stopping the test.
    EXPECT_TRUE(QueryPatients(QStringLiteral("SELECT * FROM NO_SUCH_TABLE")).isEmpty());
}

TEST_F(PatientDatabaseTest, DetailsMatchTheirPatientsInLongAndRepeatedLists)
{
    {
        PatientDbConnection connection;
        QSqlDatabase db = connection.database();
        // One transaction around the 1,000-odd inserts, so they commit together.
        db.transaction();
        QSqlQuery query(db);
        for (int i = 1; i <= 600; ++i) {
            const QString id = PatientIdText(i);
            ASSERT_TRUE(ExecStatement(query, QStringLiteral("INSERT INTO BASE_PATIENT_INFO (BASE_ID, NAME) VALUES (?, ?)"),
                                      {id, QString::number(i)}));
            // Every seventh patient gets a detail row with a city. A detail row matched to the
            // wrong patient then shows as a wrong or missing city.
            if (i % 7 == 0) {
                ASSERT_TRUE(ExecStatement(query, QStringLiteral("INSERT INTO DETAIL_PATIENT_INFO (BASE_ID, CITY) VALUES (?, ?)"),
                                          {id, QStringLiteral("city ") + QString::number(i)}));
            }
        }
        // The statement is finished before the commit, so no query is still active when it ends.
        query.finish();
        db.commit();
    }
    // The union repeats patients 591 to 600, giving 600 + 10 = 610 rows in descending order.
    // Details must therefore be matched to each row by its id, even when ids repeat and come in
    // reverse.
    const QList<PATIENT_INFO> patients = QueryPatients(
        QStringLiteral("SELECT * FROM (SELECT * FROM BASE_PATIENT_INFO UNION ALL SELECT * FROM BASE_PATIENT_INFO "
                       "WHERE BASE_ID > ?) ORDER BY BASE_ID DESC"),
        {PatientIdText(590)});
    ASSERT_EQ(patients.size(), 610);
    for (const PATIENT_INFO& patient : patients) {
        // NAME holds the patient's number, so each row can check itself: 595 expects id
        // "000000595" and, as 595 = 7 × 85, the city "city 595".
        const int number = patient.NAME.toInt();
        EXPECT_EQ(patient.BASE_ID, PatientIdText(number));
        EXPECT_EQ(patient.CITY, number % 7 == 0 ? QStringLiteral("city ") + QString::number(number) : QString())
            << number;
    }
}

TEST_F(PatientDatabaseTest, QueryVisitsReadsColumnsByPosition)
{
    // A cause stored as the text "2" reads back as the integer 2.
    AddVisit(QStringLiteral("000000001"), QStringLiteral("2024-05-01"), QStringLiteral("2"));
    // Text with no number in it reads back as a cause of 0, as checked below.
    AddVisit(QStringLiteral("000000001"), QStringLiteral("2024-05-02"), QStringLiteral("abc"));
    const QList<PatientVisit> visits = QueryVisits(
        QStringLiteral("SELECT * FROM VISIT_INFO WHERE BASE_ID = ? ORDER BY VISIT_DATE"), {QStringLiteral("000000001")});
    ASSERT_EQ(visits.size(), 2);
    // ORDER BY VISIT_DATE puts the 2024-05-01 visit first.
    const PatientVisit& v = visits.at(0);
    EXPECT_EQ(v.ID, QStringLiteral("V1"));
    EXPECT_EQ(v.VISIT_DATE, QStringLiteral("2024-05-01"));
    EXPECT_EQ(v.HEIGHT, 170);
    EXPECT_EQ(v.WEIGHT, 65);
    EXPECT_EQ(v.VISIT_CAUSE, 2);
    EXPECT_EQ(v.SMOKING, 2);
    EXPECT_EQ(v.DISEASE, QStringLiteral("cough"));
    EXPECT_EQ(v.RISK, QStringLiteral("dust"));
    EXPECT_EQ(v.LUNG_DISEASE, QStringLiteral("asthma"));
    EXPECT_EQ(v.BED, QStringLiteral("12"));
    EXPECT_EQ(visits.at(1).VISIT_CAUSE, 0);
    // Invalid SQL gives an empty list.
    EXPECT_TRUE(QueryVisits(QStringLiteral("SELECT nonsense")).isEmpty());
}

TEST_F(PatientDatabaseTest, HasVisitTodayFollowsTheClock)
{
    const QString id = QStringLiteral("000000005");
    // The day before the fixed date of 2024-05-20.
    AddVisit(id, QStringLiteral("2024-05-19"));
    EXPECT_FALSE(HasVisitToday(id));
    // The day after the fixed date.
    AddVisit(id, QStringLiteral("2024-05-21"));
    EXPECT_FALSE(HasVisitToday(id)) << "a visit dated tomorrow is not today's";
    AddVisit(id, QStringLiteral("2024-05-20"));
    EXPECT_TRUE(HasVisitToday(id));
    // A second visit on the same day still counts.
    AddVisit(id, QStringLiteral("2024-05-20"));
    EXPECT_TRUE(HasVisitToday(id));
    EXPECT_FALSE(HasVisitToday(QStringLiteral("000000006")));
    // Moving the clock two days on makes every stored visit a past one.
    SetFixedNow(QDateTime(QDate(2024, 5, 22), QTime(0, 0)));
    EXPECT_FALSE(HasVisitToday(id));
}

// Other windows reach the database by the name "qt_sql_a"; its user name and
// password are read from settings.ini when the connection is registered.
TEST_F(PatientDatabaseTest, ConnectionQtSqlAIsRegisteredWithTheDatabaseSettings)
{
    const QString name = QStringLiteral("qt_sql_a");
    // Each case gives the contents of settings.ini and the user name and password the registered
    // connection should carry.
    const struct {
        QByteArray settings;
        const char* user;
        const char* password;
    } cases[] = {
        {"[Database]\nUser=clinic\npassword=\"s3, cr=t\"\n", "clinic", "s3, cr=t"},
        {"[database]\nuser=only-user\n", "only-user", "408297"},
        {"", "408297", "408297"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        // Dropping the registration makes the next database call register the connection again and
        // read the settings anew.
        QSqlDatabase::removeDatabase(name);
        ResetAppDir();
        // The empty case writes no settings file at all, so both values take their defaults.
        if (!c.settings.isEmpty())
            WriteBytes(SettingsFilePath(), c.settings);
        {
            MessageLog log;
            // The first call to reach the database registers the connection; the result is 0
            // because the folder was just emptied.
            EXPECT_EQ(GetMaxPatientId(), 0);
            EXPECT_EQ(MessageLog::lines().value(0), QString::fromUtf8("连接不存在"));
        }
        ASSERT_TRUE(QSqlDatabase::contains(name));
        // The lookup passes false, so the connection is read without being opened.
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        EXPECT_EQ(db.driverName(), QStringLiteral("QSQLITE"));
        EXPECT_EQ(db.databaseName(), GetAppPath() + QStringLiteral("/Data.db"));
        EXPECT_EQ(db.userName(), QLatin1String(c.user));
        EXPECT_EQ(db.password(), QLatin1String(c.password));
    }
}

// A commit ends by removing its journal, and every connection syncs the
// folder after that (synchronous EXTRA, 3), set at each open: the shared
// connection newly registered and opened again, and one of a reading
// thread's own.
TEST_F(PatientDatabaseTest, EveryOpenSyncsTheFolderAfterACommit)
{
    const auto synchronous = [](const PatientDbConnection& connection) {
        QSqlQuery query(connection.database());
        return ExecStatement(query, QStringLiteral("PRAGMA synchronous")) && query.next() ? query.value(0).toInt() : -1;
    };
    // With the shared connection removed, the first pass registers it anew and the second opens
    // the existing registration again.
    QSqlDatabase::removeDatabase(QLatin1String(PatientDbConnectionName));
    for (const char* open : {"registered", "opened again"}) {
        const PatientDbConnection shared;
        ASSERT_TRUE(shared.isOpen()) << open;
        EXPECT_EQ(synchronous(shared), 3) << open;
    }
    int ownForThread = -1;
    std::thread([&] {
        const PatientDbConnection own;
        ownForThread = synchronous(own);
    }).join();
    EXPECT_EQ(ownForThread, 3);
}

TEST_F(PatientDatabaseTest, AQueryInsideATransactionLeavesItOpen)
{
    const QString insert = QStringLiteral("INSERT INTO BASE_PATIENT_INFO (BASE_ID) VALUES (?)");
    {
        PatientDbTransaction transaction;
        ASSERT_TRUE(transaction.isActive());
        ASSERT_TRUE(transaction.exec(insert, {QStringLiteral("000000007")}));
        // GetMaxPatientId runs on the same shared connection inside the transaction, so it sees
        // the uncommitted id 7. Its closing doesn't end the transaction, as the next insert shows.
        EXPECT_EQ(GetMaxPatientId(), 7) << "the nested query sees the transaction's rows";
        EXPECT_TRUE(transaction.database().isOpen());
        ASSERT_TRUE(transaction.exec(insert, {QStringLiteral("000000008")})) << transaction.errorText().toStdString();
        ASSERT_TRUE(transaction.commit());
    }
    // Once the commit is done and the transaction's scope has ended, the shared connection is
    // closed again.
    EXPECT_FALSE(QSqlDatabase::database(QLatin1String(PatientDbConnectionName), false).isOpen())
        << "the outermost scope closes";
    EXPECT_EQ(QueryPatients(AllPatients).size(), 2);

    {
        PatientDbTransaction transaction;
        ASSERT_TRUE(transaction.exec(insert, {QStringLiteral("000000009")}));
        // Inserting the same id twice breaks the primary key. After that failure the commit is
        // refused and leaving the scope rolls id 9 back.
        EXPECT_FALSE(transaction.exec(insert, {QStringLiteral("000000009")}));
        EXPECT_TRUE(transaction.errorText().contains(QStringLiteral("UNIQUE"))) << transaction.errorText().toStdString();
        EXPECT_FALSE(transaction.commit()) << "a failed transaction does not commit";
    }
    EXPECT_EQ(GetMaxPatientId(), 8) << "rolled back";
    {
        PatientDbTransaction transaction;
        // Leaving the scope without a commit rolls id 10 back.
        ASSERT_TRUE(transaction.exec(insert, {QStringLiteral("000000010")}));
    }
    EXPECT_EQ(GetMaxPatientId(), 8) << "not committed, rolled back";
    QString error;
    // RunTransaction commits only when the callback returns true. Here the second statement fails,
    // so id 11 is rolled back and the error text is filled.
    EXPECT_FALSE(RunTransaction([&](PatientDbTransaction& transaction) {
        return transaction.exec(insert, {QStringLiteral("000000011")}) && transaction.exec(QStringLiteral("nonsense"));
    }, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(GetMaxPatientId(), 8);
}

TEST_F(PatientDatabaseTest, NewDatabaseIsPrivateToTheUserAndAnOldOneKeepsItsMode)
{
    // With umask 022 a new file would usually get mode 0644; the database must still come out
    // 0600.
    const ScopedUmask usual(022);
    ResetAppDir();
    ASSERT_TRUE(CreatePatientTables());
    EXPECT_EQ(FileMode(PatientDatabasePath()), 0600);
    {
        PatientDbTransaction transaction;
        ASSERT_TRUE(transaction.exec(QStringLiteral("INSERT INTO BASE_PATIENT_INFO (BASE_ID) VALUES ('000000001')")));
        // The journal exists only while the write transaction is open.
        const QString journal = PatientDatabasePath() + QStringLiteral("-journal");
        ASSERT_TRUE(QFile::exists(journal));
        EXPECT_EQ(FileMode(journal), 0600) << "the journal takes the database's mode";
    }

    ResetAppDir();
    // An empty existing file, given mode 0640, must keep that mode once the tables are created in
    // it.
    WriteBytes(PatientDatabasePath(), QByteArray());
    ASSERT_TRUE(QFile::setPermissions(PatientDatabasePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    ASSERT_TRUE(CreatePatientTables());
    EXPECT_EQ(FileMode(PatientDatabasePath()), 0640);
}

TEST_F(PatientDatabaseTest, UnopenableDatabaseGivesEmptyResults)
{
    ResetAppDir();
    // A folder that isn't empty stands where the database file should be, so it can't be opened.
    // Every call then gives false, 0 or an empty list, and the transaction reports why.
    ASSERT_TRUE(QDir().mkpath(GetAppPath() + QStringLiteral("/Data.db/blocked")));
    EXPECT_FALSE(CreatePatientTables());
    EXPECT_EQ(GetMaxPatientId(), 0);
    EXPECT_FALSE(HasVisitToday(QStringLiteral("000000001")));
    EXPECT_TRUE(QueryPatients(AllPatients).isEmpty());
    EXPECT_TRUE(QueryVisits(QStringLiteral("SELECT * FROM VISIT_INFO")).isEmpty());
    PatientDbTransaction transaction;
    EXPECT_FALSE(transaction.isActive());
    EXPECT_FALSE(transaction.errorText().isEmpty());
}

}  // namespace
