#include "patients/PatientIdLoader.h"

#include "app/PatientDatabase.h"
#include "patients/WidestNameGauge.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>

#include <optional>

namespace {

PatientIdLoad Failed(const QString& reason)
{
    PatientIdLoad load;
    load.ok = false;
    load.error = reason;
    return load;
}

}  // namespace

PatientIdLoad ReadPatientIds(const PatientQuery& query, const QString& nameFont)
{
    if (query.statement.isEmpty())
        return PatientIdLoad();
    PatientDbConnection connection(PatientDbConnection::Registration::OwnForThread);
    if (!connection.isOpen()) {
        qDebug() << "open database is error" << connection.errorText();
        return Failed(connection.errorText());
    }
    const bool withNames = !nameFont.isEmpty();
    const PatientQuery idQuery = withNames ? PatientIdAndNameQuery(query) : PatientIdQuery(query);
    QSqlQuery rows(connection.database());
    rows.setForwardOnly(true);
    if (!ExecStatement(rows, idQuery.statement, idQuery.values))
        return Failed(rows.lastError().text());
    std::optional<WidestNameGauge> names;
    if (withNames) {
        // A font of this thread's own: one shared with the GUI thread is not
        // to be used on two threads at once.
        QFont font;
        font.fromString(nameFont);
        names.emplace(font);
    }
    PatientIdLoad load;
    while (rows.next()) {
        load.ids.append(rows.value(0).toString());
        if (names)
            names->add(rows.value(1).toString());
    }
    if (rows.lastError().isValid()) {
        qDebug() << rows.lastError();
        return Failed(rows.lastError().text());
    }
    if (names)
        load.widestName = names->width();
    return load;
}

PatientIdLoader::PatientIdLoader(QObject* parent, ReadFunction readIds)
    : QObject(parent)
    , readIds(std::move(readIds))
{
    qRegisterMetaType<PatientIdLoad>();
    readingThread.setObjectName(QStringLiteral("patient ids"));
    reader.moveToThread(&readingThread);
    connect(this, &PatientIdLoader::Read, this, &PatientIdLoader::Take, Qt::QueuedConnection);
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
    QMetaObject::invokeMethod(
        &reader,
        [this, serial, query] {
            if (serial == newest)
                emit Read(serial, readIds(query), QPrivateSignal());
        },
        Qt::QueuedConnection);
}

void PatientIdLoader::Take(quint64 serial, const PatientIdLoad& load)
{
    if (serial == newest)
        emit Loaded(load);
}
