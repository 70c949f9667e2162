/*
 * Keeps access to the SQLite patient database in one place. PatientDbConnection either reuses the
 * named connection or, off the GUI thread, makes a private one for each object; it opens the
 * connection with folder syncing after commits and closes only what it opened itself.
 * PatientDbTransaction holds such a connection and runs statements through ExecStatement inside
 * one BEGIN IMMEDIATE transaction, which is rolled back unless it is committed; RunTransaction
 * wraps this. On the GUI thread, each query helper opens a connection for its own scope, so a
 * helper called inside a transaction reuses that transaction's open connection. QueryPatients
 * reads the base columns row by row and then adds the details in batches.
 */
#include "app/PatientDatabase.h"

#include "app/AppPaths.h"
#include "app/AppSettings.h"
#include "app/Clock.h"
#include "app/DateText.h"
#include "app/IniFile.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QHash>
#include <QVector>

#include <algorithm>
#include <atomic>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// This is the shared connection's name. Off the GUI thread, each object's connection takes this
// name with "-1", "-2" and so on appended.
const char PatientDbConnectionName[] = "qt_sql_a";

namespace {

const char DefaultDbCredential[] = "408297";

// How long a statement waits for another reader's or writer's lock before it
// fails: longer than the patient list's reader thread holds the file for a
// million ids (under a second).
constexpr int BusyTimeoutMs = 3000;

// SQLite would make a missing database file readable by every account under
// the usual umask; it is made first, for its user alone. The journal files
// SQLite adds beside it take its mode.
void CreatePrivateFile(const QString& path)
{
    // O_EXCL makes the call fail when the file already exists, so an existing database keeps its
    // mode and its content. Only a missing file is made: empty, with read and write for its owner,
    // and SQLite then treats the empty file as a new database.
    const int descriptor =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    // A failed create is ignored here; the database open that follows reports its own failure.
    if (descriptor >= 0)
        ::close(descriptor);
}

// Registers a QSQLITE connection under name without opening it. The user and password come from
// the settings file or the built-in default, and the busy timeout lets a locked statement wait up
// to 3000 ms.
QSqlDatabase RegisterConnection(const QString& name)
{
    const IniFile settings(SettingsFilePath());
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setUserName(settings.readText(QStringLiteral("database/user"), QLatin1String(DefaultDbCredential)));
    db.setPassword(settings.readText(QStringLiteral("database/password"), QLatin1String(DefaultDbCredential)));
    db.setDatabaseName(PatientDatabasePath());
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    return db;
}

// Opens db so that a commit outlasts a power loss, or leaves it closed with
// the reason in *error. A commit ends by removing its journal; until the
// folder is synced a loss can bring the journal back, and the next open takes
// it for an unfinished transaction and undoes the commit. EXTRA syncs the
// folder after the removal. The setting lasts only until the connection is
// closed; it reads the schema, so it waits for a writer's lock as a statement
// does.
bool OpenSyncingFolderAfterCommits(QSqlDatabase& db, QString* error)
{
    if (!db.open()) {
        *error = db.lastError().text();
        return false;
    }
    {
        // The query lives in its own block so that it is destroyed before db.close() runs, because
        // queries must be gone before their connection closes.
        QSqlQuery pragma(db);
        if (pragma.exec(QStringLiteral("PRAGMA synchronous = EXTRA")))
            return true;
        *error = pragma.lastError().text();
    }
    db.close();
    return false;
}

// Each entry pairs a statement with the message logged when it fails. CreatePatientTables runs
// them in this order, so the index is created after the table it covers.
const char* const CreateStatements[][2] = {
    {"CREATE TABLE IF NOT EXISTS BASE_PATIENT_INFO ("
     "BASE_ID nvarchar(250) PRIMARY KEY, NAME nvarchar(250), BIRTHDAY nvarchar(250), "
     "GENDER int, NATION int, STANDARD int, IDCARD nvarchar(250), MEDICALCARD nvarchar(250))",
     "BASE_PATIENT_INFO table is error"},
    {"CREATE TABLE IF NOT EXISTS DETAIL_PATIENT_INFO ("
     "BASE_ID nvarchar(250) PRIMARY KEY, OCCUPATION nvarchar(250), STREET_ADDR nvarchar(250), "
     "ZIP_CODE nvarchar(250), CITY nvarchar(250), PROVINCE nvarchar(250), COUNTRY nvarchar(250), "
     "PHONE nvarchar(250), EMAIL nvarchar(250))",
     "DETAIL_PATIENT_INFO table is error"},
    {"CREATE TABLE IF NOT EXISTS VISIT_INFO ("
     "BASE_ID nvarchar(250), ID nvarchar(250), VISIT_DATE nvarchar(50), HEIGHT int, WEIGHT int, "
     "VISIT_CAUSE nvarchar(250), SMOKING int, DISEASE nvarchar(250), RISK nvarchar(250), "
     "PRESCRIPTION nvarchar(250), LUNG_DISEASE nvarchar(250), OTHER_DISEASE nvarchar(250), "
     "NOTE nvarchar(250), DEPARTMENT nvarchar(250), BED nvarchar(250))",
     "VISIT_INFO table is error"},
    // The period filters and every visit-card lookup go by patient and date.
    {"CREATE INDEX IF NOT EXISTS VISIT_INFO_PATIENT_DATE ON VISIT_INFO (BASE_ID, VISIT_DATE)",
     "VISIT_INFO_PATIENT_DATE index is error"},
};

// Details are fetched for many patients per statement; SQLite takes at least
// 999 parameters.
constexpr int DetailBatch = 250;

// Adds the DETAIL_PATIENT_INFO columns to the patients that have a detail row.
// A failed statement leaves its patients without details.
void FillDetails(const QSqlDatabase& db, QList<PATIENT_INFO>& patients)
{
    // For example, 600 patients make batches starting at 0, 250 and 500, with counts of 250, 250
    // and 100.
    for (int start = 0; start < patients.size(); start += DetailBatch) {
        const int count = std::min(DetailBatch, int(patients.size()) - start);
        // Several list rows can share one BASE_ID. rowsOfId keeps every row index for each id,
        // while ids gets each id only once, so the placeholder count is the number of distinct ids
        // in the batch, at most 250.
        QHash<QString, QVector<int>> rowsOfId;
        QVariantList ids;
        for (int i = start; i < start + count; ++i) {
            QVector<int>& rows = rowsOfId[patients.at(i).BASE_ID];
            if (rows.isEmpty())
                ids.append(patients.at(i).BASE_ID);
            rows.append(i);
        }
        // There is one "?" for each distinct id; three ids give "IN (?,?,?)".
        QStringList placeholders;
        for (int i = 0; i < ids.size(); ++i)
            placeholders.append(QStringLiteral("?"));
        QSqlQuery detail(db);
        detail.setForwardOnly(true);
        // A failed statement skips only its own batch, and later batches still get their details.
        if (!ExecStatement(detail,
                           QStringLiteral("SELECT BASE_ID, OCCUPATION, STREET_ADDR, ZIP_CODE, CITY, PROVINCE, "
                                          "COUNTRY, PHONE, EMAIL FROM DETAIL_PATIENT_INFO WHERE BASE_ID IN (%1)")
                               .arg(placeholders.join(QLatin1Char(','))),
                           ids))
            continue;
        while (detail.next()) {
            // Patients with no detail row never appear in the result, so their detail fields stay
            // empty.
            for (int row : rowsOfId.value(detail.value(0).toString())) {
                PATIENT_INFO& patient = patients[row];
                patient.OCCUPATION = detail.value(1).toString();
                patient.STREET_ADDR = detail.value(2).toString();
                patient.ZIP_CODE = detail.value(3).toString();
                patient.CITY = detail.value(4).toString();
                patient.PROVINCE = detail.value(5).toString();
                patient.COUNTRY = detail.value(6).toString();
                patient.PHONE = detail.value(7).toString();
                patient.EMAIL = detail.value(8).toString();
            }
        }
    }
}

}  // namespace

QString PatientDatabasePath()
{
    return GetAppPath() + QLatin1String("/Data.db");
}

PatientDbConnection::PatientDbConnection(Registration registration)
{
    const QString name = QLatin1String(PatientDbConnectionName);
    const QCoreApplication* application = QCoreApplication::instance();
    // A connection may be used only from the thread that made it, so any thread other than the
    // application's thread registers a fresh name for each object from the atomic counter. Without
    // an application instance, the shared name is used.
    if (application && QThread::currentThread() != application->thread()) {
        static std::atomic<int> made{0};
        db = RegisterConnection(QStringLiteral("%1-%2").arg(name).arg(++made));
        ownConnection = true;
    } else if (QSqlDatabase::contains(name)) {
        // Passing false fetches the registered connection without opening it, so an outer scope's
        // open state is seen as it is.
        db = QSqlDatabase::database(name, false);
    } else {
        if (registration == Registration::LogMissing)
            qDebug() << "连接不存在";
        db = RegisterConnection(name);
    }
    // An already open shared connection belongs to an outer scope such as a transaction. ownsOpen
    // stays false, so this object's destructor leaves the connection open.
    if (db.isOpen()) {
        open = true;
    } else {
        // ownsOpen records that this object opened the connection and must close it. A failed open
        // leaves open false, with the reason in error.
        CreatePrivateFile(db.databaseName());
        open = OpenSyncingFolderAfterCommits(db, &error);
        ownsOpen = open;
    }
}

PatientDbConnection::~PatientDbConnection()
{
    if (ownsOpen)
        db.close();
    if (ownConnection) {
        const QString name = db.connectionName();
        // The handle is released before removeDatabase, because removeDatabase expects no
        // QSqlDatabase to refer to the connection any longer.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
}

bool PatientDbConnection::isOpen() const
{
    return open;
}

QSqlDatabase PatientDbConnection::database() const
{
    return db;
}

QString PatientDbConnection::errorText() const
{
    return error;
}

PatientDbTransaction::PatientDbTransaction()
{
    // A connection that could not be opened leaves active false and makes its reason the first
    // error.
    if (!connection.isOpen()) {
        Fail(connection.errorText());
        return;
    }
    // BEGIN IMMEDIATE takes the write lock now, waiting up to the busy timeout. A failed BEGIN
    // records its reason through exec.
    active = exec(QStringLiteral("BEGIN IMMEDIATE"));
}

PatientDbTransaction::~PatientDbTransaction()
{
    // This runs whenever commit() never succeeded, including after a failed statement or a failed
    // COMMIT. The member connection is destroyed after this body, so the rollback runs while the
    // connection is still open.
    if (active)
        QSqlQuery(QStringLiteral("ROLLBACK"), connection.database());
}

bool PatientDbTransaction::isActive() const
{
    return active;
}

QSqlDatabase PatientDbTransaction::database() const
{
    return connection.database();
}

bool PatientDbTransaction::exec(const QString& statement, const QVariantList& values, int* rowsAffected)
{
    // Each statement gets a fresh query on the transaction's connection, so it runs inside the
    // transaction.
    QSqlQuery query(connection.database());
    if (!ExecStatement(query, statement, values))
        return Fail(query.lastError().text());
    if (rowsAffected)
        *rowsAffected = query.numRowsAffected();
    return true;
}

bool PatientDbTransaction::commit()
{
    // One failed statement refuses the commit even if later statements worked. A failed COMMIT
    // leaves active true, so the destructor still rolls back.
    if (!active || !error.isEmpty() || !exec(QStringLiteral("COMMIT")))
        return false;
    active = false;
    return true;
}

QString PatientDbTransaction::errorText() const
{
    return error;
}

bool PatientDbTransaction::Fail(const QString& reason)
{
    // Later failures never overwrite the first reason.
    if (error.isEmpty())
        error = reason;
    return false;
}

bool RunTransaction(const std::function<bool(PatientDbTransaction&)>& work, QString* error)
{
    PatientDbTransaction transaction;
    // Short-circuit evaluation means work runs only in an active transaction, and commit only
    // after work returns true. On any false, the transaction's destructor rolls back when this
    // function returns.
    if (transaction.isActive() && work(transaction) && transaction.commit())
        return true;
    // The text may be empty when work returned false without any statement failing.
    if (error)
        *error = transaction.errorText();
    return false;
}

bool ExecStatement(QSqlQuery& query, const QString& statement, const QVariantList& values)
{
    if (!query.prepare(statement)) {
        qDebug() << query.lastError();
        return false;
    }
    // Values are bound by position, one for each "?" in statement order.
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        qDebug() << query.lastError();
        return false;
    }
    return true;
}

bool CreatePatientTables()
{
    PatientDbConnection connection;
    if (!connection.isOpen()) {
        qDebug() << "open database is error";
        return false;
    }
    QList<const char*> failures;
    // Every statement runs even after an earlier one fails, each on its own without a transaction,
    // and the messages are logged together afterwards.
    for (const auto& table : CreateStatements) {
        QSqlQuery query(connection.database());
        if (!query.exec(QLatin1String(table[0])))
            failures.append(table[1]);
    }
    for (const char* failure : qAsConst(failures))
        qDebug() << failure;
    return failures.isEmpty();
}

bool HasVisitToday(const QString& baseId)
{
    PatientDbConnection connection(PatientDbConnection::Registration::LogMissing);
    if (!connection.isOpen())
        return false;
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    // The date text must match the stored "yyyy-MM-dd" text exactly; a single matching row is
    // enough.
    return ExecStatement(query, QStringLiteral("SELECT BASE_ID FROM VISIT_INFO WHERE BASE_ID = ? AND VISIT_DATE = ?"),
                         {baseId, Today().toString(QStringLiteral("yyyy-MM-dd"))})
        && query.next();
}

int GetMaxPatientId()
{
    PatientDbConnection connection(PatientDbConnection::Registration::LogMissing);
    if (!connection.isOpen())
        return 0;
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    // BASE_ID is text, so MAX compares texts; nine-digit ids with leading zeros sort as their
    // numbers do, so "000000012" comes after "000000009". On an empty table, MAX gives one NULL
    // row, whose empty text converts to 0.
    if (!ExecStatement(query, QStringLiteral("SELECT MAX(BASE_ID) FROM BASE_PATIENT_INFO")) || !query.next())
        return 0;
    return query.value(0).toString().toInt();
}

QString PatientIdText(int number)
{
    // Width 9 is a minimum: 12 gives "000000012", while a ten-digit number keeps all ten digits.
    return QStringLiteral("%1").arg(number, 9, 10, QLatin1Char('0'));
}

QList<PATIENT_INFO> QueryPatients(const QString& statement, const QVariantList& values)
{
    QList<PATIENT_INFO> patients;
    PatientDbConnection connection(PatientDbConnection::Registration::LogMissing);
    if (!connection.isOpen())
        return patients;
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    if (!ExecStatement(query, statement, values))
        return patients;
    while (query.next()) {
        PATIENT_INFO patient;
        // Columns are read by position, so the statement must select them in BASE_PATIENT_INFO's
        // column order. A GENDER, NATION or STANDARD text that is not a number becomes 0.
        patient.BASE_ID = query.value(0).toString();
        patient.NAME = query.value(1).toString();
        patient.BIRTHDAY = ParseDate(query.value(2).toString());
        patient.GENDER = quint8(query.value(3).toString().toInt());
        patient.NATION = quint8(query.value(4).toString().toInt());
        patient.STANDARD = quint8(query.value(5).toString().toInt());
        patient.IDCARD = query.value(6).toString();
        patient.MEDICALCARD = query.value(7).toString();
        patients.append(patient);
    }
    // The reading statement is finished before FillDetails runs its own statements on the same
    // connection.
    query.finish();
    FillDetails(connection.database(), patients);
    return patients;
}

PATIENT_INFO PatientOfId(const QString& baseId)
{
    // value(0) gives a default PATIENT_INFO, the empty record, when no row matched.
    return QueryPatients(QStringLiteral("SELECT * FROM BASE_PATIENT_INFO WHERE BASE_ID = ?"), {baseId}).value(0);
}

QList<PatientVisit> QueryVisits(const QString& statement, const QVariantList& values)
{
    QList<PatientVisit> visits;
    PatientDbConnection connection;
    if (!connection.isOpen())
        return visits;
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    if (!ExecStatement(query, statement, values))
        return visits;
    while (query.next()) {
        PatientVisit visit;
        // Columns are read by position in VISIT_INFO's order, and a numeric column whose text is
        // not a number becomes 0.
        visit.BASE_ID = query.value(0).toString();
        visit.ID = query.value(1).toString();
        visit.VISIT_DATE = query.value(2).toString();
        visit.HEIGHT = query.value(3).toString().toInt();
        visit.WEIGHT = query.value(4).toString().toInt();
        visit.VISIT_CAUSE = query.value(5).toString().toInt();
        visit.SMOKING = query.value(6).toString().toInt();
        visit.DISEASE = query.value(7).toString();
        visit.RISK = query.value(8).toString();
        visit.PRESCRIPTION = query.value(9).toString();
        visit.LUNG_DISEASE = query.value(10).toString();
        visit.OTHER_DISEASE = query.value(11).toString();
        visit.NOTE = query.value(12).toString();
        visit.DEPARTMENT = query.value(13).toString();
        visit.BED = query.value(14).toString();
        visits.append(visit);
    }
    return visits;
}
