/*
 * Shared fixture and helpers for the patient tests. Each test starts with a fresh app directory, a
 * clock fixed on Wednesday and newly created tables, and ends only after the program's disk work
 * has finished. Helpers insert rows with bound values, install triggers that refuse a kind of
 * statement, count rows and collect ids. Others write image files, one of them a PNG assembled
 * byte by byte. ReaderHoldingTheDatabase keeps a read transaction open for its lifetime.
 */
#include "tests/patients/PatientsTestSupport.h"

#include "app/Clock.h"
#include "tests/support/HeldDiskSteps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSqlQuery>
#include <QtEndian>

void PatientsTest::SetUp()
{
    // The directory is reset before the tables are created, so the tables land in the fresh
    // database.
    ResetAppDir();
    // 10:00 on Wednesday, so every "today" the code derives is 2024-05-22.
    SetFixedNow(QDateTime(Wednesday, QTime(10, 0)));
    ASSERT_TRUE(CreatePatientTables());
}

void PatientsTest::TearDown()
{
    // Nothing a window handed to the disk thread reaches the next test.
    EXPECT_TRUE(ProgramDiskWorkDone());
    SetFixedNow(QDateTime());
}

void AddPatient(const QString& id, const QString& name, const QString& birthday, int gender, int nation,
                const QString& idCard)
{
    // Fills all eight columns in table order, with the 1 and the trailing null string as fixed
    // filler.
    RunStatement(QStringLiteral("INSERT INTO BASE_PATIENT_INFO VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {id, name, birthday, gender, nation, 1, idCard, QString()});
}

void AddDetail(const QString& id, const QString& city)
{
    RunStatement(QStringLiteral("INSERT INTO DETAIL_PATIENT_INFO (BASE_ID, CITY) VALUES (?, ?)"), {id, city});
}

void AddVisit(const QString& id, const QString& date, const QString& visitId, int height, int weight)
{
    // Fills all fifteen columns in table order, with fixed filler after the height and weight.
    RunStatement(QStringLiteral("INSERT INTO VISIT_INFO VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {id, visitId, date, height, weight, 1, 2, QStringLiteral("cough"), QStringLiteral("dust"),
         QStringLiteral("none"), QStringLiteral("asthma"), QString(), QStringLiteral("note"),
         QStringLiteral("resp"), QStringLiteral("12")});
}

void RefuseStatements(const QString& kind, const QString& table)
{
    // BEFORE makes the statement fail before it changes anything, with an error text containing
    // "refused". The trigger name lets a test drop it again.
    RunStatement(QStringLiteral("CREATE TRIGGER refuse_%1_%2 BEFORE %1 ON %2 BEGIN SELECT RAISE(ABORT, 'refused'); END")
            .arg(kind, table));
}

int CountRows(const QString& table, const QString& id)
{
    PatientDbConnection connection;
    QSqlQuery query(connection.database());
    // Returns -1 when the count cannot be read, which a test can tell apart from a real 0.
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

QString WritePicture(const QString& path, Qt::GlobalColor colour, const char* format, const QSize& size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    EXPECT_TRUE(image.save(path, format)) << path.toStdString();
    return path;
}

namespace {

// Standard CRC-32, as PNG chunks carry it, worked out one bit at a time.
quint32 Crc32(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray BigEndian(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray PngChunk(const QByteArray& type, const QByteArray& data)
{
    // The chunk is laid out as a big-endian data length, then the type, the data, and a CRC over
    // the type and data.
    return BigEndian(quint32(data.size())) + type + data + BigEndian(Crc32(type + data));
}

}  // namespace

QString WriteBlankPng(const QString& path, const QSize& size)
{
    // Each row: filter 0, then the pixels eight to a byte.
    const QByteArray rows(size.height() * (1 + (size.width() + 7) / 8), '\0');
    const QByteArray header = BigEndian(quint32(size.width())) + BigEndian(quint32(size.height()))
        + QByteArray::fromHex("0100000000");  // one-bit grey, deflate, no filter choice, no interlace
    const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a") + PngChunk("IHDR", header)
        + PngChunk("IDAT", qCompress(rows, 9).mid(4))  // the zlib stream without Qt's length
        + PngChunk("IEND", QByteArray());
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(png) == png.size()) << path.toStdString();
    return path;
}

namespace {

const char ReaderConnectionName[] = "reader holding the database";

}  // namespace

ReaderHoldingTheDatabase::ReaderHoldingTheDatabase()
{
    // The 100 ms busy timeout on the program's connection makes a blocked commit fail quickly
    // instead of waiting.
    EXPECT_TRUE(QSqlQuery(programConnection.database()).exec(QStringLiteral("PRAGMA busy_timeout = 100")));
    reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(ReaderConnectionName));
    reader.setDatabaseName(PatientDatabasePath());
    EXPECT_TRUE(reader.open());
    QSqlQuery query(reader);
    // The open transaction and the row read keep the reader's hold on the database until the
    // destructor rolls back.
    EXPECT_TRUE(query.exec(QStringLiteral("BEGIN")));
    EXPECT_TRUE(query.exec(QStringLiteral("SELECT COUNT(*) FROM BASE_PATIENT_INFO")) && query.next());
}

ReaderHoldingTheDatabase::~ReaderHoldingTheDatabase()
{
    QSqlQuery(QStringLiteral("ROLLBACK"), reader);
    reader.close();
    // Drops the last handle before removeDatabase, which Qt expects so the connection is no longer
    // in use when it goes.
    reader = QSqlDatabase();
    QSqlDatabase::removeDatabase(QLatin1String(ReaderConnectionName));
}
