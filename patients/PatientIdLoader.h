#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <optional>

#include "patients/PatientIdList.h"
#include "patients/PatientQueries.h"

// The ids of a patient query's rows, or why they could not be read.
struct PatientIdLoad {
    PatientIdList ids;
    bool ok = true;
    QString error;  // the driver's reason when ok is false
};
Q_DECLARE_METATYPE(PatientIdLoad)

// Reads the ids of the query's rows in order through a connection of the
// calling thread's own; an empty query gives none. A failure is logged.
PatientIdLoad ReadPatientIds(const PatientQuery& query);

// The width of the widest name of the query's rows in a font (its
// QFont::toString), as WidestNameGauge gauges it, read through a connection
// of the calling thread's own: 0 for no rows, and when the names cannot be
// read (logged). Nothing when keepOn, asked now and then as the names are
// read, says to stop.
std::optional<int> GaugePatientNames(const PatientQuery& query, const QString& nameFont,
                                     const std::function<bool()>& keepOn);

// Reads the ids of patient queries on a thread of its own, one at a time, and
// hands back the ids of the newest query only: a query asked for while
// another is read replaces any that still waits, and the ids of a query that
// a newer one superseded are dropped. Given a gauge, it gauges the names of
// the rows it handed back last when asked, on the same thread; a newer query
// stops the gauge.
class PatientIdLoader : public QObject {
    Q_OBJECT
public:
    // Reads one query's ids; it runs on the loader's thread.
    using ReadFunction = std::function<PatientIdLoad(const PatientQuery&)>;
    // Gauges the widest name of one query's rows (GaugePatientNames without
    // the font); it runs on the loader's thread.
    using GaugeFunction = std::function<std::optional<int>(const PatientQuery&, const std::function<bool()>& keepOn)>;

    explicit PatientIdLoader(QObject* parent = nullptr, ReadFunction readIds = ReadPatientIds,
                             GaugeFunction gaugeNames = {});
    // Stops a gauge and waits for a read under way; drops the queries still waiting.
    ~PatientIdLoader() override;

    // Asks for the ids of the query, superseding every query asked for before.
    void Load(const PatientQuery& query);
    // Asks for the widest name of the rows handed back last (Loaded), unless
    // a newer query was asked for since.
    void GaugeNames();

signals:
    // The ids of the newest query asked for.
    void Loaded(const PatientIdLoad& load);
    // After GaugeNames, unless a newer query was asked for first: the widest
    // name of the rows handed back last.
    void NamesGauged(int widestName);
    // From the reading thread: the ids and the widest name of the query asked for as serial.
    void Read(quint64 serial, const PatientIdLoad& load, QPrivateSignal);
    void Gauged(quint64 serial, int widestName, QPrivateSignal);

private:
    // Hands the ids or the widest name on when serial is still the newest query.
    void Take(quint64 serial, const PatientIdLoad& load);
    void TakeGauge(quint64 serial, int widestName);

    const ReadFunction readIds;
    const GaugeFunction gaugeNames;
    // The serial of the newest query asked for; 0 once the loader goes.
    std::atomic<quint64> newest{0};
    PatientQuery newestQuery;
    // The serial of the ids handed back last; 0 before the first.
    quint64 handedBack = 0;
    QThread readingThread;
    QObject reader;  // lives on readingThread, where the queries are read
};
