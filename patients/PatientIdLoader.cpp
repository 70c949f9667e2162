#include "patients/PatientIdLoader.h"

#include "app/PatientDatabase.h"
#include "patients/WidestNameGauge.h"

#include <QDebug>
#include <QFont>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <memory>

namespace {

// The steps of SQLite's machine between two looks of a gauge at whether to
// go on: some tens of microseconds, however few rows the query gives.
constexpr int StepsBetweenLooks = 10000;

PatientIdLoad Failed(const QString& reason)
{
    PatientIdLoad load;
    load.ok = false;
    load.error = reason;
    return load;
}

// A statement prepared on a connection's SQLite handle, finalized when it goes.
using SqliteStatement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

// Binds a value as the driver does: whole numbers as numbers, others as texts.
int Bind(sqlite3_stmt* statement, int index, const QVariant& value)
{
    if (value.isNull())
        return sqlite3_bind_null(statement, index);
    switch (value.type()) {
    case QVariant::Bool:
    case QVariant::Int:
    case QVariant::UInt:
    case QVariant::LongLong:
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    default:
        return sqlite3_bind_text16(statement, index, value.toString().utf16(), -1, SQLITE_TRANSIENT);
    }
}

// The query's statement on the connection's SQLite handle with its values
// bound in order; null, logged, when it cannot be prepared.
SqliteStatement PrepareOnHandle(const PatientDbConnection& connection, const PatientQuery& query)
{
    SqliteStatement statement(nullptr, sqlite3_finalize);
    const QVariant handle = connection.database().driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        qDebug() << "cannot read the names: the connection has no SQLite handle";
        return statement;
    }
    sqlite3* db = *static_cast<sqlite3* const*>(handle.constData());
    sqlite3_stmt* prepared = nullptr;
    const QByteArray text = query.statement.toUtf8();
    int result = sqlite3_prepare_v2(db, text.constData(), text.size(), &prepared, nullptr);
    statement.reset(prepared);
    for (int i = 0; i < query.values.size() && result == SQLITE_OK; ++i)
        result = Bind(prepared, i + 1, query.values.at(i));
    if (result != SQLITE_OK) {
        qDebug() << "cannot read the names" << sqlite3_errmsg(db);
        statement.reset();
    }
    return statement;
}

}  // namespace

PatientIdLoad ReadPatientIds(const PatientQuery& query)
{
    if (query.statement.isEmpty())
        return PatientIdLoad();
    PatientDbConnection connection;
    if (!connection.isOpen()) {
        qDebug() << "open database is error" << connection.errorText();
        return Failed(connection.errorText());
    }
    const PatientQuery idQuery = PatientIdQuery(query);
    QSqlQuery rows(connection.database());
    rows.setForwardOnly(true);
    if (!ExecStatement(rows, idQuery.statement, idQuery.values))
        return Failed(rows.lastError().text());
    PatientIdLoad load;
    while (rows.next())
        load.ids.append(rows.value(0).toString());
    if (rows.lastError().isValid()) {
        qDebug() << rows.lastError();
        return Failed(rows.lastError().text());
    }
    return load;
}

std::optional<int> GaugePatientNames(const PatientQuery& query, const QString& nameFont,
                                     const std::function<bool()>& keepOn)
{
    if (query.statement.isEmpty())
        return 0;
    PatientDbConnection connection;
    if (!connection.isOpen()) {
        qDebug() << "open database is error" << connection.errorText();
        return 0;
    }
    const SqliteStatement names = PrepareOnHandle(connection, PatientNameQuery(query));
    if (!names)
        return 0;
    // A font of this thread's own: one shared with the GUI thread is not to
    // be used on two threads at once.
    QFont font;
    font.fromString(nameFont);
    WidestNameGauge gauge(font);
    // SQLite asks now and then as it runs the statement, also while it passes
    // over rows the query does not give; told to stop, it is interrupted.
    struct Look {
        const std::function<bool()>& keepOn;
        bool stopped = false;
    } look{keepOn};
    sqlite3* db = sqlite3_db_handle(names.get());
    sqlite3_progress_handler(db, StepsBetweenLooks, [](void* data) {
        auto* look = static_cast<Look*>(data);
        look->stopped = !look->keepOn();
        return int(look->stopped);
    }, &look);
    // Each name is read as SQLite holds it, with no value made for it: a
    // million names, read beside the GUI thread, take little from it.
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(names.get())) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(names.get(), 0));
        gauge.add(QString::fromUtf8(text, sqlite3_column_bytes(names.get(), 0)));
    }
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    if (look.stopped)
        return std::nullopt;
    if (result != SQLITE_DONE) {
        qDebug() << "cannot read the names" << sqlite3_errmsg(db);
        return 0;
    }
    return gauge.width();
}

PatientIdLoader::PatientIdLoader(QObject* parent, ReadFunction readIds, GaugeFunction gaugeNames)
    : QObject(parent)
    , readIds(std::move(readIds))
    , gaugeNames(std::move(gaugeNames))
{
    qRegisterMetaType<PatientIdLoad>();
    readingThread.setObjectName(QStringLiteral("patient ids"));
    reader.moveToThread(&readingThread);
    connect(this, &PatientIdLoader::Read, this, &PatientIdLoader::Take, Qt::QueuedConnection);
    connect(this, &PatientIdLoader::Gauged, this, &PatientIdLoader::TakeGauge, Qt::QueuedConnection);
    readingThread.start();
}

PatientIdLoader::~PatientIdLoader()
{
    newest = 0;
    readingThread.quit();
    readingThread.wait();
}

void PatientIdLoader::Load(const PatientQuery& query)
{
    const quint64 serial = ++newest;
    newestQuery = query;
    QMetaObject::invokeMethod(
        &reader,
        [this, serial, query] {
            if (serial == newest)
                emit Read(serial, readIds(query), QPrivateSignal());
        },
        Qt::QueuedConnection);
}

void PatientIdLoader::GaugeNames()
{
    const quint64 serial = handedBack;
    if (!gaugeNames || serial == 0 || serial != newest)
        return;
    QMetaObject::invokeMethod(
        &reader,
        [this, serial, query = newestQuery] {
            const auto current = [this, serial] { return serial == newest; };
            if (!current())
                return;
            if (const std::optional<int> widest = gaugeNames(query, current))
                emit Gauged(serial, *widest, QPrivateSignal());
        },
        Qt::QueuedConnection);
}

void PatientIdLoader::Take(quint64 serial, const PatientIdLoad& load)
{
    if (serial != newest)
        return;
    handedBack = serial;
    emit Loaded(load);
}

void PatientIdLoader::TakeGauge(quint64 serial, int widestName)
{
    if (serial == newest)
        emit NamesGauged(widestName);
}
