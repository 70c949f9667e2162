#include "tests/patients/PatientsTestSupport.h"

#include "app/Clock.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSqlQuery>

void PatientsTest::SetUp()
{
    ResetAppDir();
    SetFixedNow(QDateTime(Wednesday, QTime(10, 0)));
    ASSERT_TRUE(CreatePatientTables());
}

void PatientsTest::TearDown()
{
    SetFixedNow(QDateTime());
}

void AddPatient(const QString& id, const QString& name, const QString& birthday, int gender, int nation,
                const QString& idCard)
{
    RunStatement(QStringLiteral("INSERT INTO BASE_PATIENT_INFO VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {id, name, birthday, gender, nation, 1, idCard, QString()});
}

void AddDetail(const QString& id, const QString& city)
{
    RunStatement(QStringLiteral("INSERT INTO DETAIL_PATIENT_INFO (BASE_ID, CITY) VALUES (?, ?)"), {id, city});
}

void AddVisit(const QString& id, const QString& date, const QString& visitId, int height, int weight)
{
    RunStatement(QStringLiteral("INSERT INTO VISIT_INFO VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {id, visitId, date, height, weight, 1, 2, QStringLiteral("cough"), QStringLiteral("dust"),
         QStringLiteral("none"), QStringLiteral("asthma"), QString(), QStringLiteral("note"),
         QStringLiteral("resp"), QStringLiteral("12")});
}

void RefuseStatements(const QString& kind, const QString& table)
{
    RunStatement(QStringLiteral("CREATE TRIGGER refuse_%1_%2 BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, 'refused'); END")
            .arg(kind, table));
}

int CountRows(const QString& table, const QString& id)
{
    PatientDbConnection connection;
    QSqlQuery query(connection.database());
    if (!ExecStatement(query, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BASE_ID = ?").arg(table), {id})
        || !query.next())
        return -1;
    return query.value(0).toInt();
}

QStringList IdsOf(const QString& statement, const QVariantList& values)
{
    QStringList ids;
    for (const PATIENT_INFO& patient : QueryPatients(statement, values))
        ids << patient.BASE_ID;
    return ids;
}

QString WritePicture(const QString& path, Qt::GlobalColor colour, const char* format)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(24, 30, QImage::Format_RGB32);
    image.fill(colour);
    EXPECT_TRUE(image.save(path, format)) << path.toStdString();
    return path;
}

namespace {

const char ReaderConnectionName[] = "reader holding the database";

}  // namespace

ReaderHoldingTheDatabase::ReaderHoldingTheDatabase()
{
    EXPECT_TRUE(QSqlQuery(programConnection.database()).exec(QStringLiteral("PRAGMA busy_timeout = 100")));
    reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(ReaderConnectionName));
    reader.setDatabaseName(PatientDatabasePath());
    EXPECT_TRUE(reader.open());
    QSqlQuery query(reader);
    EXPECT_TRUE(query.exec(QStringLiteral("BEGIN")));
    EXPECT_TRUE(query.exec(QStringLiteral("SELECT COUNT(*) FROM BASE_PATIENT_INFO")) && query.next());
}

ReaderHoldingTheDatabase::~ReaderHoldingTheDatabase()
{
    QSqlQuery(QStringLiteral("ROLLBACK"), reader);
    reader.close();
    reader = QSqlDatabase();
    QSqlDatabase::removeDatabase(QLatin1String(ReaderConnectionName));
}
