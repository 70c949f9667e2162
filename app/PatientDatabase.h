#pragma once

#include <QDate>
#include <QList>
#include <QMetaType>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <functional>

class QSqlQuery;

// One patient with its details; an empty record (invalid BIRTHDAY, empty
// texts) means that no patient is chosen.
struct PATIENT_INFO {
    QString BASE_ID;  // nine digits with leading zeros
    QString NAME;
    QDate BIRTHDAY;   // invalid when the stored text is not "yyyy-MM-dd"
    quint8 GENDER = 0;    // 0 male, 1 female
    quint8 NATION = 0;
    quint8 STANDARD = 0;  // 1 ECCS(ECSC), 2 KNUDSON, 3 USA
    QString IDCARD;
    QString MEDICALCARD;
    QString OCCUPATION;
    QString STREET_ADDR;
    QString ZIP_CODE;
    QString CITY;
    QString PROVINCE;
    QString COUNTRY;
    QString PHONE;
    QString EMAIL;
};
Q_DECLARE_METATYPE(PATIENT_INFO)

// One VISIT_INFO row.
struct PatientVisit {
    QString BASE_ID;
    QString ID;
    QString VISIT_DATE;  // "yyyy-MM-dd"
    int HEIGHT = 0;
    int WEIGHT = 0;
    int VISIT_CAUSE = 0;
    int SMOKING = 0;
    QString RISK;
    QString DISEASE;
    QString PRESCRIPTION;
    QString LUNG_DISEASE;
    QString OTHER_DISEASE;
    QString NOTE;
    QString DEPARTMENT;
    QString BED;
};
Q_DECLARE_METATYPE(PatientVisit)

// The one named connection to Data.db in the data folder (GetAppPath()). Its user
// name and password come from settings.ini, "database/user" and
// "database/password" (default "408297" each).
extern const char PatientDbConnectionName[];  // "qt_sql_a"

// GetAppPath() + "/Data.db".
QString PatientDatabasePath();

// The shared connection for the lifetime of the object: registered on first
// use, opened when it is not open yet (set so that each commit outlasts a
// power loss; one that cannot be set counts as not opened) and closed
// afterwards only when this object opened it, so a helper called inside
// another scope (a transaction) leaves that scope's connection open. Queries
// must be gone before it is. Off the GUI thread (a connection belongs to the
// thread that made it) every object has a connection of its own, set up as
// the shared one and dropped when the object goes.
class PatientDbConnection {
public:
    enum class Registration {
        Quiet,       // register without a word
        LogMissing   // log "连接不存在" when the shared connection has to be registered
    };
    explicit PatientDbConnection(Registration registration = Registration::Quiet);
    ~PatientDbConnection();
    PatientDbConnection(const PatientDbConnection&) = delete;
    PatientDbConnection& operator=(const PatientDbConnection&) = delete;

    bool isOpen() const;
    QSqlDatabase database() const;
    // The driver's reason when the connection could not be opened, or not
    // set to sync the folder after a commit.
    QString errorText() const;

private:
    QSqlDatabase db;
    bool open = false;
    bool ownsOpen = false;
    bool ownConnection = false;
    QString error;
};

// One transaction on the shared connection. It takes the write lock at once
// (BEGIN IMMEDIATE) and is rolled back when the object goes unless commit()
// succeeded. Helpers called meanwhile run inside it.
class PatientDbTransaction {
public:
    PatientDbTransaction();
    ~PatientDbTransaction();
    PatientDbTransaction(const PatientDbTransaction&) = delete;
    PatientDbTransaction& operator=(const PatientDbTransaction&) = delete;

    // False when the connection could not be opened or the transaction begun.
    bool isActive() const;
    QSqlDatabase database() const;
    // Runs one statement in the transaction; on failure the driver's reason
    // goes to errorText() and the debug log.
    bool exec(const QString& statement, const QVariantList& values = {}, int* rowsAffected = nullptr);
    // Refused once a statement of the transaction has failed.
    bool commit();
    // The driver's reason of the first failure.
    QString errorText() const;

private:
    bool Fail(const QString& reason);

    PatientDbConnection connection;
    bool active = false;
    QString error;
};

// Runs work in a transaction of its own and commits it when work returns
// true; otherwise rolls it back and returns false with the driver's reason
// (if any) in *error.
bool RunTransaction(const std::function<bool(PatientDbTransaction&)>& work, QString* error = nullptr);

// Prepares statement on query, binds values in order and runs it; a failure
// goes to the debug log. Every value from input must come through values.
bool ExecStatement(QSqlQuery& query, const QString& statement, const QVariantList& values = {});

// Creates the three tables and the index of visits by patient and date when
// missing (start-up); false when the database cannot be opened or one of them
// cannot be created, each failure logged.
bool CreatePatientTables();

// True when VISIT_INFO has a row of that patient dated Today().
bool HasVisitToday(const QString& baseId);

// The largest BASE_ID as a number; 0 for an empty table or a failure.
int GetMaxPatientId();

// The nine-digit text of a patient number (12 -> "000000012").
QString PatientIdText(int number);

// Runs a statement selecting every BASE_PATIENT_INFO column in table order,
// values bound in order, and adds each row's details.
QList<PATIENT_INFO> QueryPatients(const QString& statement, const QVariantList& values = {});

// The patient of that id with its details; the empty record when there is none.
PATIENT_INFO PatientOfId(const QString& baseId);

// Runs a statement selecting every VISIT_INFO column in table order.
QList<PatientVisit> QueryVisits(const QString& statement, const QVariantList& values = {});
