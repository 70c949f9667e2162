#include "patients/PatientIdList.h"
#include "patients/PatientIdLoader.h"
#include "patients/WidestNameGauge.h"
#include "tests/patients/PatientsTestSupport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFontMetrics>
#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>

namespace {

PatientIdList IdList(const QStringList& ids)
{
    PatientIdList list;
    for (const QString& id : ids)
        list.append(id);
    return list;
}

QStringList Texts(const PatientIdList& ids)
{
    QStringList texts;
    for (int i = 0; i < ids.size(); ++i)
        texts << ids.at(i);
    return texts;
}

TEST(PatientIdListTest, KeepsEveryIdAsItWasInOrder)
{
    const struct {
        const char* what;
        QStringList ids;
    } cases[] = {
        {"nine digits", {"000000001", "000000012", "999999999", "000000012"}},
        {"another text among them", {"000000001", "12", "", "000000003", QString::fromUtf8("患者 7")}},
        {"another text first", {"00000000x", "000000002", "0000000010"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PatientIdList list = IdList(c.ids);
        EXPECT_EQ(list.size(), c.ids.size());
        EXPECT_EQ(Texts(list), c.ids);
        EXPECT_EQ(list.mid(1, 2), QVariantList({c.ids.at(1), c.ids.at(2)}));
        EXPECT_EQ(list.mid(c.ids.size() - 1, 5), QVariantList({c.ids.last()})) << "cut at the end";
    }
    EXPECT_TRUE(PatientIdList().isEmpty());
    EXPECT_TRUE(PatientIdList().mid(0, 5).isEmpty());
}

// One QString an id took some 70 bytes.
TEST(PatientIdListTest, IdsTakeFewBytes)
{
    constexpr int Count = 100000;
    PatientIdList list;
    for (int i = 1; i <= Count; ++i)
        list.append(PatientIdText(i));
    EXPECT_LE(list.memoryUse(), 2 * 4 * Count) << "nine digits: a number each";
    list.append("P-1");
    EXPECT_LE(list.memoryUse(), 2 * (9 * 2 + 4) * (Count + 1)) << "else one text";
    EXPECT_EQ(list.at(0), "000000001");
    EXPECT_EQ(list.at(Count - 1), PatientIdText(Count));
    EXPECT_EQ(list.at(Count), "P-1");
}

// A read that notes each query and its thread, waiting at a gate.
class GatedRead {
public:
    PatientIdLoad Read(const PatientQuery& query)
    {
        {
            QMutexLocker lock(&mutex);
            queries << query.statement;
            threads << QThread::currentThread();
        }
        started.release();
        gate.acquire();
        PatientIdLoad load;
        load.ids.append(query.statement);
        return load;
    }
    QStringList Queries()
    {
        QMutexLocker lock(&mutex);
        return queries;
    }
    QList<QThread*> Threads()
    {
        QMutexLocker lock(&mutex);
        return threads;
    }

    QSemaphore started;
    QSemaphore gate;

private:
    QMutex mutex;
    QStringList queries;
    QList<QThread*> threads;
};

QStringList LoadedIds(const QSignalSpy& loaded, int index)
{
    return Texts(loaded.at(index).at(0).value<PatientIdLoad>().ids);
}

// Keys typed while a search is read: the queries asked for meanwhile are
// never read but the last, and the first one's ids are dropped.
TEST(PatientIdLoaderTest, OnlyTheNewestQueryIsReadNextAndHandedBack)
{
    GatedRead read;
    PatientIdLoader loader(nullptr, [&read](const PatientQuery& query) { return read.Read(query); });
    // Whatever was read, the loader's thread is let go before the loader waits for it.
    const std::unique_ptr<QSemaphore, void (*)(QSemaphore*)> openAtTheEnd(&read.gate,
                                                                            [](QSemaphore* gate) { gate->release(100); });
    QSignalSpy loaded(&loader, &PatientIdLoader::Loaded);
    loader.Load({"H", {}});
    read.started.acquire();
    for (const char* query : {"Ha", "Han", "Hann"})
        loader.Load({query, {}});
    read.gate.release(2);
    ASSERT_TRUE(loaded.wait(5000));
    EXPECT_EQ(LoadedIds(loaded, 0), QStringList({"Hann"})) << "the ids of the superseded query are dropped";
    EXPECT_EQ(read.Queries(), QStringList({"H", "Hann"}));
    for (QThread* thread : read.Threads())
        EXPECT_NE(thread, QThread::currentThread()) << "read off the GUI thread";

    // A query asked for once the last was handed back is read in turn.
    loader.Load({"Hannah", {}});
    read.gate.release();
    ASSERT_TRUE(loaded.wait(5000));
    EXPECT_EQ(loaded.size(), 2);
    EXPECT_EQ(LoadedIds(loaded, 1), QStringList({"Hannah"}));
}

// A gauge that notes each query and waits at a gate, asking meanwhile
// whether to go on; the widest name it gives is the query's length.
class GatedGauge {
public:
    std::optional<int> Gauge(const PatientQuery& query, const std::function<bool()>& keepOn)
    {
        Note(gauged, query.statement);
        started.release();
        // Bounded: a gauge nobody stops or lets go ends, failing its test.
        for (QDeadlineTimer limit(10000); !gate.tryAcquire(1, 10);) {
            if (!keepOn()) {
                Note(stopped, query.statement);
                return std::nullopt;
            }
            if (limit.hasExpired())
                return -1;
        }
        finished.release();
        return query.statement.size();
    }
    QStringList Gauged() { return Noted(gauged); }
    QStringList Stopped() { return Noted(stopped); }

    QSemaphore started;
    QSemaphore gate;
    QSemaphore finished;

private:
    void Note(QStringList& list, const QString& statement)
    {
        QMutexLocker lock(&mutex);
        list << statement;
    }
    QStringList Noted(const QStringList& list)
    {
        QMutexLocker lock(&mutex);
        return list;
    }

    QMutex mutex;
    QStringList gauged;
    QStringList stopped;
};

// Ids read at once: the query's text as the one id.
PatientIdLoad QueryAsId(const PatientQuery& query)
{
    PatientIdLoad load;
    load.ids.append(query.statement);
    return load;
}

QList<int> Widths(const QSignalSpy& gauged)
{
    QList<int> widths;
    for (const QList<QVariant>& signal : gauged)
        widths << signal.at(0).toInt();
    return widths;
}

class GaugingLoaderTest : public ::testing::Test {
protected:
    // Loads the query and waits for its ids.
    void LoadIds(const char* query)
    {
        loader.Load({query, {}});
        ASSERT_TRUE(loaded.wait(5000)) << query;
        EXPECT_EQ(LoadedIds(loaded, loaded.size() - 1), QStringList({query}));
    }
    // Asks for the names of the rows handed back and waits for their gauge to begin.
    void AskForNames()
    {
        loader.GaugeNames();
        ASSERT_TRUE(gauge.started.tryAcquire(1, 5000));
    }
    // Lets the gauge under way end and waits until it has.
    void LetTheGaugeEnd()
    {
        gauge.gate.release();
        ASSERT_TRUE(gauge.finished.tryAcquire(1, 5000));
    }

    GatedGauge gauge;
    PatientIdLoader loader{nullptr, QueryAsId,
                           [this](const PatientQuery& query, const std::function<bool()>& keepOn) {
                               return gauge.Gauge(query, keepOn);
                           }};
    QSignalSpy loaded{&loader, &PatientIdLoader::Loaded};
    QSignalSpy gauged{&loader, &PatientIdLoader::NamesGauged};
};

// The names of the rows handed back are gauged when asked for, on the
// loader's thread. A newer query stops a gauge under way, a gauge asked for
// after a newer query is not begun, and the width of one gauged whole that a
// newer query superseded is dropped.
TEST_F(GaugingLoaderTest, TheNamesOfTheRowsHandedBackAreGaugedWhenAskedFor)
{
    ASSERT_NO_FATAL_FAILURE(LoadIds("Li"));
    EXPECT_TRUE(gauge.Gauged().isEmpty()) << "the ids alone until the names are asked for";
    ASSERT_NO_FATAL_FAILURE(AskForNames());
    ASSERT_NO_FATAL_FAILURE(LetTheGaugeEnd());
    ASSERT_TRUE(gauged.wait(5000));
    EXPECT_EQ(Widths(gauged), QList<int>({2}));

    ASSERT_NO_FATAL_FAILURE(LoadIds("Han"));
    ASSERT_NO_FATAL_FAILURE(AskForNames());
    ASSERT_NO_FATAL_FAILURE(LoadIds("Zhang San")) << "the newer query waits for no gauge under way";
    EXPECT_EQ(gauge.Stopped(), QStringList({"Han"}));
    ASSERT_NO_FATAL_FAILURE(AskForNames());
    ASSERT_NO_FATAL_FAILURE(LetTheGaugeEnd());
    ASSERT_TRUE(gauged.wait(5000));
    EXPECT_EQ(Widths(gauged), QList<int>({2, 9}));

    ASSERT_NO_FATAL_FAILURE(LoadIds("Wang"));
    loader.Load({"Zhao Lei", {}});
    loader.GaugeNames();  // of Wang's rows, no longer wanted
    ASSERT_TRUE(loaded.wait(5000));
    ASSERT_NO_FATAL_FAILURE(AskForNames());
    ASSERT_NO_FATAL_FAILURE(LetTheGaugeEnd());
    ASSERT_TRUE(gauged.wait(5000));
    EXPECT_EQ(Widths(gauged), QList<int>({2, 9, 8}));

    ASSERT_NO_FATAL_FAILURE(LoadIds("Sun"));
    ASSERT_NO_FATAL_FAILURE(AskForNames());
    ASSERT_NO_FATAL_FAILURE(LetTheGaugeEnd());
    ASSERT_NO_FATAL_FAILURE(LoadIds("Qian Wei"));
    ASSERT_NO_FATAL_FAILURE(AskForNames());
    ASSERT_NO_FATAL_FAILURE(LetTheGaugeEnd());
    ASSERT_TRUE(gauged.wait(5000));
    EXPECT_EQ(Widths(gauged), QList<int>({2, 9, 8, 8})) << "Sun's width came after Qian Wei was asked for";
    EXPECT_EQ(gauge.Gauged(), QStringList({"Li", "Han", "Zhang San", "Zhao Lei", "Sun", "Qian Wei"}));
}

// A loader that goes stops its gauge under way.
TEST(PatientIdLoaderTest, ALoaderThatGoesStopsItsGauge)
{
    GatedGauge gauge;
    {
        PatientIdLoader loader(nullptr, QueryAsId,
                               [&gauge](const PatientQuery& query, const std::function<bool()>& keepOn) {
                                   return gauge.Gauge(query, keepOn);
                               });
        QSignalSpy loaded(&loader, &PatientIdLoader::Loaded);
        loader.Load({"Li", {}});
        ASSERT_TRUE(loaded.wait(5000));
        loader.GaugeNames();
        ASSERT_TRUE(gauge.started.tryAcquire(1, 5000));
    }
    EXPECT_EQ(gauge.Stopped(), QStringList({"Li"}));
}

QFont ListFont()
{
    QFont font;
    font.setPointSize(10);
    return font;
}

int WidestAsDrawn(const QStringList& names)
{
    const QFontMetrics metrics(ListFont());
    int widest = 0;
    for (const QString& name : names)
        widest = qMax(widest, metrics.horizontalAdvance(name));
    return widest;
}

// The widest of names is the widest as drawn, kerning and joined forms
// included, in any script, also among more names than are measured whole.
TEST(WidestNameGaugeTest, TheWidestNameAsDrawn)
{
    QStringList many;
    for (int number = 1; number <= 2000; ++number)
        many << QStringLiteral("Patient %1").arg(number);
    many.insert(700, QStringLiteral("WAVY TAVATAR AVA"));
    // A kerned name after as many names as are measured whole.
    QStringList kernedLast{QStringLiteral("WAVY TAVATAR AVA")};
    for (int i = 0; i < 15; ++i)
        kernedLast << QStringLiteral("Li Lei");
    kernedLast << QStringLiteral("AVATAR Wavy Tom");
    const QStringList lists[] = {
        {},
        {"To Ta Ty", "AVATAR Wavy Tom", "Li Lei"},
        {QString::fromUtf8("欧阳娜娜"), QString::fromUtf8("مرحبا بالعالم يا صديقي"), QString::fromUtf8("😀😀 Smile"),
         QString::fromUtf8("Zoë Ångström")},
        many,
        kernedLast,
    };
    for (const QStringList& names : lists) {
        WidestNameGauge gauge(ListFont());
        for (const QString& name : names)
            gauge.add(name);
        EXPECT_EQ(gauge.width(), WidestAsDrawn(names)) << names.value(0).toStdString();
    }
}

class ReadPatientIdsTest : public PatientsTest {};

SearchCriteria SexSearch(int sex)
{
    SearchCriteria search;
    search.sex = sex;
    search.birthday = {Wednesday.addYears(-100), Wednesday};
    search.visits = {Wednesday, Wednesday};
    return search;
}

// The names of the query's rows, its values bound as the driver binds them,
// are gauged in a font.
TEST_F(ReadPatientIdsTest, TheWidestNameOfTheRowsInAFont)
{
    AddPatient("000000001", "Li Lei");
    AddPatient("000000002", "AVATAR Wavy Tom", "1980-01-01", 1);
    AddPatient("000000003", QString::fromUtf8("欧阳娜娜"));
    AddVisit("000000002", "2024-05-22");
    AddVisit("000000003", "2024-05-22");
    const struct {
        PatientQuery query;
        QStringList names;
    } cases[] = {{PeriodQuery(PeriodAll, Wednesday), {"Li Lei", "AVATAR Wavy Tom", QString::fromUtf8("欧阳娜娜")}},
                 {PeriodQuery(PeriodDay, Wednesday), {"AVATAR Wavy Tom", QString::fromUtf8("欧阳娜娜")}},
                 {PeriodQuery(PeriodDay, Wednesday.addDays(1)), {}},
                 {SearchQuery(SexSearch(0)), {QString::fromUtf8("欧阳娜娜")}},
                 {SearchQuery(SexSearch(1)), {"AVATAR Wavy Tom"}},
                 {PatientQuery(), {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query.statement.toStdString());
        EXPECT_EQ(GaugePatientNames(c.query, ListFont().toString(), [] { return true; }), WidestAsDrawn(c.names));
        EXPECT_EQ(ReadPatientIds(c.query).ids.size(), c.names.size());
    }
}

// Damages the last leaf page of each b-tree of the table (its rows and the
// index of its key), so that a reader finds the first rows whole and then a
// page it cannot read, as on a damaged disk.
void DamageLastPagesOf(const QString& table)
{
    QList<quint32> roots;
    int pageSize = 0;
    {
        PatientDbConnection connection;
        QSqlQuery query(connection.database());
        ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA page_size")) && query.next());
        pageSize = query.value(0).toInt();
        ASSERT_TRUE(ExecStatement(query, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE tbl_name = ?"),
                                  {table}));
        while (query.next())
            roots << query.value(0).toUInt();
    }
    ASSERT_EQ(roots.size(), 2) << "the rows and the index of the key";
    QFile file(PatientDatabasePath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    for (const quint32 root : roots) {
        quint32 page = root;
        // Interior pages (types 2 and 5) lead to their right-most child at bytes 8 to 11.
        for (;;) {
            ASSERT_TRUE(file.seek(qint64(page - 1) * pageSize));
            const QByteArray header = file.read(12);
            ASSERT_EQ(header.size(), 12);
            if (header.at(0) != 2 && header.at(0) != 5)
                break;
            page = quint32(quint8(header.at(8))) << 24 | quint32(quint8(header.at(9))) << 16
                   | quint32(quint8(header.at(10))) << 8 | quint8(header.at(11));
        }
        ASSERT_NE(page, root) << "the b-tree fills more than one page";
        ASSERT_TRUE(file.seek(qint64(page - 1) * pageSize));
        ASSERT_EQ(file.write(QByteArray(1, char(0x7f))), 1);  // no page type
    }
}

// The rows read before a damaged page are no list: the read fails with the
// driver's reason.
TEST_F(ReadPatientIdsTest, AReadErrorAfterTheFirstRowsIsAFailure)
{
    RunStatement(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                                "INSERT INTO BASE_PATIENT_INFO (BASE_ID, NAME) "
                                "SELECT printf('%09d', i), 'Patient number ' || i FROM n"));
    ASSERT_NO_FATAL_FAILURE(DamageLastPagesOf(QStringLiteral("BASE_PATIENT_INFO")));
    const PatientIdLoad load = ReadPatientIds(PeriodQuery(PeriodAll, Wednesday));
    EXPECT_FALSE(load.ok);
    EXPECT_TRUE(load.error.contains(QStringLiteral("malformed"))) << load.error.toStdString();
    EXPECT_EQ(GaugePatientNames(PeriodQuery(PeriodAll, Wednesday), ListFont().toString(), [] { return true; }), 0)
        << "no width from the names read before the damage";
}

// A gauge looks now and then as it reads whether to go on, and stops when
// told, also while it passes over rows the query does not give: a newer list
// waits for neither the names of many rows nor a slow search.
TEST_F(ReadPatientIdsTest, AGaugeStopsWhenToldAsItReads)
{
    RunStatement(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
                                "INSERT INTO BASE_PATIENT_INFO (BASE_ID, NAME) "
                                "SELECT printf('%09d', i), 'Patient number ' || i FROM n"));
    // A search that passes over every patient and gives none.
    SearchCriteria none;
    none.name = QStringLiteral("Patient");
    none.idCard = QStringLiteral("no card");
    for (const PatientQuery& query : {PeriodQuery(PeriodAll, Wednesday), SearchQuery(none)}) {
        SCOPED_TRACE(query.statement.toStdString());
        int looks = 0;
        EXPECT_EQ(GaugePatientNames(query, ListFont().toString(), [&looks] { return ++looks < 2; }), std::nullopt);
        EXPECT_EQ(looks, 2) << "stopped at its second look";
    }
    EXPECT_EQ(GaugePatientNames(PeriodQuery(PeriodAll, Wednesday), ListFont().toString(), [] { return true; }),
              WidestAsDrawn({QStringLiteral("Patient number 10000")}));
}

// On the loader's thread, through a connection of its own, the ids of the
// period and search queries are those of the queries themselves.
TEST_F(ReadPatientIdsTest, TheIdsOfTheQueryInItsOrder)
{
    for (const char* id : {"000000003", "000000001", "000000002", "000000004"}) {
        AddPatient(QString::fromLatin1(id), QStringLiteral("Name %1").arg(id));
        AddVisit(QString::fromLatin1(id), id[8] == '4' ? "2024-01-02" : "2024-05-21");
    }
    AddPatient("P'7", "Crafted");
    SearchCriteria search;
    search.name = QStringLiteral("Name 00000000");
    search.birthday = {Wednesday.addYears(-100), Wednesday};
    search.visits = {Wednesday.addDays(-7), Wednesday};
    const PatientQuery queries[] = {PeriodQuery(PeriodAll, Wednesday), PeriodQuery(PeriodWeek, Wednesday),
                                    SearchQuery(search)};
    PatientIdLoader loader;
    QSignalSpy loaded(&loader, &PatientIdLoader::Loaded);
    for (const PatientQuery& query : queries) {
        SCOPED_TRACE(query.statement.toStdString());
        loader.Load(query);
        ASSERT_TRUE(loaded.wait(5000));
        const PatientIdLoad load = loaded.takeLast().at(0).value<PatientIdLoad>();
        EXPECT_TRUE(load.ok);
        EXPECT_EQ(Texts(load.ids), IdsOf(query.statement, query.values));
    }
    EXPECT_EQ(IdsOf(queries[0].statement, queries[0].values).size(), 5);
    EXPECT_EQ(IdsOf(queries[2].statement, queries[2].values).size(), 3);
}

}  // namespace
