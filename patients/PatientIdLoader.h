#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>

#include "patients/PatientIdList.h"
#include "patients/PatientQueries.h"

// The ids of a patient query's rows, or why they could not be read.
struct PatientIdLoad {
    PatientIdList ids;
    int widestName = 0;  // in the font the names were gauged in; 0 when they were not
    bool ok = true;
    QString error;  // the driver's reason when ok is false
};
Q_DECLARE_METATYPE(PatientIdLoad)

// Reads the ids of the query's rows in order through a connection of the
// calling thread's own; an empty query gives none. A failure is logged.
// Given a font (its QFont::toString), the rows' names are read too, and the
// widest one's width in that font is kept (WidestNameGauge).
PatientIdLoad ReadPatientIds(const PatientQuery& query, const QString& nameFont = QString());

// Reads the ids of patient queries on a thread of its own, one at a time, and
// hands back the ids of the newest query only: a query asked for while
// another is read replaces any that still waits, and the ids of a query that
// a newer one superseded are dropped.
class PatientIdLoader : public QObject {
    Q_OBJECT
public:
    // Reads one query's ids; it runs on the loader's thread.
    using ReadFunction = std::function<PatientIdLoad(const PatientQuery&)>;

    explicit PatientIdLoader(QObject* parent = nullptr,
                             ReadFunction readIds = [](const PatientQuery& query) { return ReadPatientIds(query); });
    // Waits for a read under way; drops the queries still waiting.
    ~PatientIdLoader() override;

    // Asks for the ids of the query, superseding every query asked for before.
    void Load(const PatientQuery& query);

signals:
    // The ids of the newest query asked for.
    void Loaded(const PatientIdLoad& load);
    // From the reading thread: the ids of the query asked for as serial.
    void Read(quint64 serial, const PatientIdLoad& load, QPrivateSignal);

private:
    // Hands the ids on when serial is still the newest query.
    void Take(quint64 serial, const PatientIdLoad& load);

    const ReadFunction readIds;
    // The serial of the newest query asked for; 0 once the loader goes.
    std::atomic<quint64> newest{0};
    QThread readingThread;
    QObject reader;  // lives on readingThread, where the queries are read
};
