// The patient list and the program's start-up at 10k, 100k and 1M patients
// (every second with details, three visit cards each over three years, the
// visit index as the program makes it). Each step is timed until the list has
// chosen its patient, handled what followed and painted its rows. Beside each
// figure, measured in the same iterations: SQLite's own time for the same
// statement through its C API ("sqlite_ms") and the longest time the GUI
// thread spent on one event or call ("stall_ms").
//
// The list's arrival and the start-up run in a fresh process each time, as a
// user meets them; they print the medians and the longest stall of their runs.
// Beside the list's arrival, in the same iterations, the arrival of its ids
// alone ("ids_only_ms"): a table over the list's model and loader, no names
// read, chosen and painted as the list does; and when the list's names were
// gauged and its name column fitted ("names_ms").
//
//   bench_patients [--patients=10000,100000,1000000] [benchmark flags]

#include "app/AppPaths.h"
#include "app/AppSettings.h"
#include "app/Clock.h"
#include "app/IniFile.h"
#include "app/MainWindow.h"
#include "app/PatientDatabase.h"
#include "bench/support/PatientDbGenerator.h"
#include "bench/support/RunBenchmarks.h"
#include "bench/support/StallProbe.h"
#include "patients/CaseManagerWidget.h"
#include "patients/ManageWidget.h"
#include "patients/PatientIdLoader.h"
#include "patients/PatientListModel.h"
#include "patients/PatientQueries.h"
#include "patients/SearchCaseDlg.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

const QDate BenchDay(2024, 5, 22);
const char ArrivalChild[] = "--arrival-child";
const char IdsOnlyArrivalChild[] = "--ids-only-arrival-child";
const char StartUpChild[] = "--start-up-child";
// Fresh processes a benchmark of a first arrival starts at each size.
constexpr int ChildRuns = 9;

double MsSince(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// ---- the databases of each size ---------------------------------------------------

// One generated database per size, kept in a folder of the run; the one in
// use is moved to Data.db.
class Databases {
public:
    void Use(int patients)
    {
        if (patients == current)
            return;
        if (current != 0)
            QFile::rename(PatientDatabasePath(), Stored(current));
        if (QFile::exists(Stored(patients))) {
            QFile::rename(Stored(patients), PatientDatabasePath());
        } else {
            GeneratedPatients data;
            data.patientCount = patients;
            data.visitsPerPatient = 3;
            data.lastVisitDay = BenchDay;
            GeneratePatientDatabase(PatientDatabasePath(), data);
        }
        current = patients;
    }

private:
    QString Stored(int patients) const { return store.filePath(QStringLiteral("%1.db").arg(patients)); }

    QTemporaryDir store;
    int current = 0;
};

Databases* databases = nullptr;

// ---- SQLite's own time -------------------------------------------------------------

// Opens the database, runs the statement with its values bound and reads the
// first column of every row, through the C API; the time in milliseconds.
double SqliteMs(const PatientQuery& query, int* rows = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(PatientDatabasePath()).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray sql = query.statement.toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), sql.size(), &statement, nullptr) != SQLITE_OK)
        qFatal("%s", sqlite3_errmsg(db));
    for (int i = 0; i < query.values.size(); ++i) {
        const QVariant& value = query.values.at(i);
        if (value.type() == QVariant::Int) {
            sqlite3_bind_int(statement, i + 1, value.toInt());
        } else {
            const QByteArray text = value.toString().toUtf8();
            sqlite3_bind_text(statement, i + 1, text.constData(), text.size(), SQLITE_TRANSIENT);
        }
    }
    int count = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        benchmark::DoNotOptimize(sqlite3_column_text(statement, 0));
        ++count;
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    if (rows)
        *rows = count;
    return MsSince(timer);
}

SearchCriteria NameSearch(const QString& name)
{
    SearchCriteria criteria;
    criteria.name = name;
    criteria.birthday = {BenchDay.addYears(-100), BenchDay};
    criteria.visits = {BenchDay.addMonths(-3), BenchDay};
    return criteria;
}

// ---- timing a step of the list ------------------------------------------------------

struct Timing {
    double stepMs = 0;   // the step's own call on the GUI thread
    double shownMs = 0;  // until the list chose its patient and painted
    double stallMs = 0;  // the longest event or call on the GUI thread meanwhile
};

// Runs lead, then last, and the event loop until chooser has sent chosen
// after last began; then handles the events that followed and paints the
// list. timing.shownMs is negative when nothing was chosen within a minute.
template <typename Chooser, typename Signal>
Timing TimeUntil(QWidget& list, const Chooser* chooser, Signal chosenSignal, const std::function<void()>& last,
                 const std::function<void()>& lead = {})
{
    Timing timing;
    int chosen = 0;
    QEventLoop loop;
    StallProbeApplication::Reset();
    QElapsedTimer timer;
    timer.start();
    if (lead)
        lead();
    const QMetaObject::Connection connection = QObject::connect(chooser, chosenSignal, &loop, [&chosen, &loop] {
        ++chosen;
        loop.quit();
    });
    QElapsedTimer step;
    step.start();
    last();
    timing.stepMs = MsSince(step);
    if (chosen == 0) {
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
    }
    QObject::disconnect(connection);
    QCoreApplication::processEvents();
    QElapsedTimer paint;
    paint.start();
    benchmark::DoNotOptimize(list.grab());
    timing.shownMs = chosen > 0 ? MsSince(timer) : -1;
    timing.stallMs = std::max({timing.stepMs, MsSince(paint), StallProbeApplication::LongestMs()});
    return timing;
}

// Times the list until it has chosen its patient (TimeUntil).
Timing TimeUntilChosen(ManageWidget& list, const std::function<void()>& last, const std::function<void()>& lead = {})
{
    return TimeUntil(list, &list, &ManageWidget::SendSelectCase, last, lead);
}

// The figures of the iterations of one benchmark, as counters.
class Figures {
public:
    explicit Figures(benchmark::State& state) : state(state) {}

    // Times the iteration by timing.shownMs; false (and the benchmark in
    // error) when the list chose no patient.
    bool Add(const Timing& timing, double sqliteMs)
    {
        if (timing.shownMs < 0) {
            state.SkipWithError("no patient chosen");
            return false;
        }
        state.SetIterationTime(timing.shownMs / 1e3);
        stepMs += timing.stepMs;
        floorMs += sqliteMs;
        stallMs = std::max(stallMs, timing.stallMs);
        return true;
    }
    ~Figures()
    {
        state.counters["gui_call_ms"] = benchmark::Counter(stepMs, benchmark::Counter::kAvgIterations);
        state.counters["sqlite_ms"] = benchmark::Counter(floorMs, benchmark::Counter::kAvgIterations);
        state.counters["stall_ms"] = stallMs;
    }

private:
    benchmark::State& state;
    double stepMs = 0;
    double floorMs = 0;
    double stallMs = 0;
};

// The list of the case page, shown, after its first load.
struct ShownList {
    ManageWidget widget{true, nullptr};

    ShownList()
    {
        widget.resize(420, 700);
        TimeUntilChosen(widget, [this] { widget.show(); });
    }
    QTableView* table() const { return widget.findChild<QTableView*>(QStringLiteral("patients")); }
    int rows() const { return table()->model()->rowCount(); }
    QRadioButton* period(const QString& text) const
    {
        for (QRadioButton* button : widget.findChildren<QRadioButton*>()) {
            if (button->text() == text)
                return button;
        }
        qFatal("no period button");
    }
};

void UseAllPeriod()
{
    IniFile(SettingsFilePath()).setValue(QStringLiteral("record/index"), int(PeriodAll));
}

// ---- the benchmarks -----------------------------------------------------------------

void BM_PeriodClick(benchmark::State& state)
{
    databases->Use(int(state.range(0)));
    UseAllPeriod();
    ShownList list;
    QRadioButton* month = list.period(QStringLiteral("Current month"));
    Figures figures(state);
    int rows = 0;
    for (auto _ : state) {
        const Timing timing = TimeUntilChosen(list.widget, [month] { month->click(); });
        if (!figures.Add(timing, SqliteMs(PatientIdQuery(PeriodQuery(PeriodMonth, BenchDay)), &rows)))
            break;
    }
    state.counters["rows"] = list.rows();
    state.counters["sqlite_rows"] = rows;
}

// The search dialog over a shown list, with "Patient 5" searched for.
struct SearchOverList {
    ShownList list;
    SearchCaseDlg dialog{nullptr};
    QLineEdit* name = nullptr;

    SearchOverList()
    {
        QObject::connect(&dialog, &SearchCaseDlg::SendSearchSql, &list.widget, &ManageWidget::SearchSql);
        dialog.show();
        name = dialog.findChild<QLineEdit*>(QStringLiteral("name"));
        name->setFocus();
        TimeUntilChosen(list.widget, [this] { name->setText(QStringLiteral("Patient 5")); });
    }
    double SqliteMs(int* rows) const { return ::SqliteMs(PatientIdQuery(SearchQuery(NameSearch(name->text()))), rows); }
};

// Keys typed into the name one after the other, each handled as it comes:
// after "Patient 5" the digits of typed, then as many Backspaces, and so on.
// Timed until the list shows the last key's result; the floor is that text's
// search.
void SearchKeys(benchmark::State& state, const QString& typed)
{
    databases->Use(int(state.range(0)));
    UseAllPeriod();
    SearchOverList search;
    Figures figures(state);
    int rows = 0;
    for (auto _ : state) {
        QList<Qt::Key> keys;
        const bool forward = search.name->text().endsWith(QLatin1Char('5'));
        for (const QChar digit : typed)
            keys << (forward ? Qt::Key(Qt::Key_0 + digit.digitValue()) : Qt::Key_Backspace);
        const Qt::Key last = keys.takeLast();
        const Timing timing = TimeUntilChosen(
            search.list.widget, [&search, last] { QTest::keyClick(search.name, last); },
            [&search, &keys] {
                for (Qt::Key key : qAsConst(keys)) {
                    QTest::keyClick(search.name, key);
                    QCoreApplication::processEvents();
                }
            });
        if (!figures.Add(timing, search.SqliteMs(&rows)))
            break;
    }
    state.counters["rows"] = search.list.rows();
    state.counters["sqlite_rows"] = rows;
}

void BM_ScrollToTheMiddle(benchmark::State& state)
{
    const int patients = int(state.range(0));
    databases->Use(patients);
    UseAllPeriod();
    ShownList list;
    QTableView* table = list.table();
    if (list.rows() != patients)
        state.SkipWithError("not every patient listed");
    int scroll = 0;
    double floorMs = 0;
    double stallMs = 0;
    for (auto _ : state) {
        // Far enough apart that no row shown was fetched before.
        const int row = patients / 2 + (scroll++ % 10) * (patients / 20);
        QElapsedTimer timer;
        timer.start();
        table->scrollTo(table->model()->index(row, 0), QAbstractItemView::PositionAtTop);
        benchmark::DoNotOptimize(table->viewport()->grab());
        const double ms = MsSince(timer);
        state.SetIterationTime(ms / 1e3);
        stallMs = std::max(stallMs, ms);
        if (table->rowAt(0) != row)
            state.SkipWithError("the row is not shown");
        // The page of records the scroll fetched: its patients and their details.
        QVariantList ids;
        for (int i = 0; i < PatientListModel::PageSize; ++i)
            ids << PatientIdText(row + 1 + i);
        const QString in = QStringLiteral("?,").repeated(ids.size()).chopped(1);
        floorMs += SqliteMs({QStringLiteral("SELECT * FROM BASE_PATIENT_INFO WHERE BASE_ID IN (%1)").arg(in), ids})
            + SqliteMs({QStringLiteral("SELECT BASE_ID, OCCUPATION, STREET_ADDR, ZIP_CODE, CITY, PROVINCE, COUNTRY, "
                                       "PHONE, EMAIL FROM DETAIL_PATIENT_INFO WHERE BASE_ID IN (%1)")
                            .arg(in),
                        ids});
    }
    state.counters["sqlite_ms"] = benchmark::Counter(floorMs, benchmark::Counter::kAvgIterations);
    state.counters["stall_ms"] = stallMs;
}

// ---- first arrivals, each in a process of its own ----------------------------------

double Median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    const int half = values.size() / 2;
    return values.size() % 2 ? values.at(half) : (values.at(half - 1) + values.at(half)) / 2;
}

// Runs this program again with flag and returns the numbers that it printed,
// or none (and the benchmark in error) when it failed or printed another count.
QVector<double> RunChild(benchmark::State& state, const char* flag, int count)
{
    QTemporaryDir config;  // the window geometry the main window stores, and Qt's runtime folder
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), config.path());
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QLatin1String(flag)});
    QVector<double> figures;
    if (child.waitForFinished(-1) && child.exitCode() == 0) {
        for (const QByteArray& figure : child.readAllStandardOutput().simplified().split(' '))
            figures << figure.toDouble();
    }
    if (figures.size() != count) {
        state.SkipWithError("the child process gave no figures");
        figures.clear();
    }
    return figures;
}

// Runs a fresh process with flag for each iteration of the benchmark, over
// the list of every patient at its size; take reads the process's figures and
// returns its time and its stall. Reports their medians, the longest stall and
// SQLite's time for the list beside them.
void RunFreshProcesses(benchmark::State& state, const char* flag, int figureCount,
                       const std::function<std::pair<double, double>(const QVector<double>&)>& take)
{
    databases->Use(int(state.range(0)));
    UseAllPeriod();
    QVector<double> times;
    QVector<double> stalls;
    double floorMs = 0;
    for (auto _ : state) {
        const QVector<double> run = RunChild(state, flag, figureCount);
        if (run.isEmpty())
            return;
        const auto [ms, stallMs] = take(run);
        state.SetIterationTime(ms / 1e3);
        times << ms;
        stalls << stallMs;
        floorMs += SqliteMs(PatientIdQuery(PeriodQuery(PeriodAll, BenchDay)));
    }
    state.counters["median_ms"] = Median(times);
    state.counters["stall_ms"] = Median(stalls);
    state.counters["stall_max_ms"] = *std::max_element(stalls.cbegin(), stalls.cend());
    state.counters["sqlite_ms"] = benchmark::Counter(floorMs, benchmark::Counter::kAvgIterations);
}

// Shows an empty table, so that fonts, style and the platform's windows are
// set up as they are by the time a user opens the list.
void SetUpTheScreen()
{
    QTableView empty;
    empty.setModel(new QStandardItemModel(1, PatientListModel::ColumnCount, &empty));
    empty.resize(420, 700);
    empty.show();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(empty.grab());
}

// The first list of a process, after SetUpTheScreen: the case page's list is
// shown and timed until it has chosen its patient and painted, and then until
// its names are gauged. Prints the time from the list's show, the longest
// GUI-thread stall in it, the rows and the time until the names were gauged.
int RunArrival(int argc, char** argv)
{
    StallProbeApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    SetFixedNow(QDateTime(BenchDay, QTime(10, 0)));
    SetUpTheScreen();
    ManageWidget list(true, nullptr);
    list.resize(420, 700);
    QElapsedTimer sinceShow;
    double namesMs = -1;
    QEventLoop gauged;
    QObject::connect(&list, &ManageWidget::ListLoaded, &gauged, [&] {
        namesMs = MsSince(sinceShow);
        gauged.quit();
    });
    sinceShow.start();
    const Timing timing = TimeUntilChosen(list, [&list] { list.show(); });
    if (namesMs < 0) {
        QTimer::singleShot(60000, &gauged, &QEventLoop::quit);
        gauged.exec();
    }
    if (timing.shownMs < 0 || namesMs < 0)
        return 1;
    printf("%f %f %d %f\n", timing.shownMs, timing.stallMs,
           list.findChild<QTableView*>(QStringLiteral("patients"))->model()->rowCount(), namesMs);
    return 0;
}

// The same with the ids alone: a table over the list's model, in its font,
// with the rows of the list's loader reading no names; once every row is in,
// the last row is chosen, shown and its record fetched, as the list does.
// Prints what RunArrival prints but the names.
int RunIdsOnlyArrival(int argc, char** argv)
{
    StallProbeApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    SetFixedNow(QDateTime(BenchDay, QTime(10, 0)));
    SetUpTheScreen();
    QTableView table;
    QFont font = table.font();
    font.setPointSize(10);
    table.setFont(font);
    auto* model = new PatientListModel(&table);
    table.setModel(model);
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    table.verticalHeader()->hide();
    table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table.verticalHeader()->setDefaultSectionSize(20);
    table.horizontalHeader()->setSectionResizeMode(PatientListModel::ColumnNation, QHeaderView::ResizeToContents);
    table.resize(420, 700);
    PatientIdLoader loader;
    QObject::connect(&loader, &PatientIdLoader::Loaded, model,
                     [model](const PatientIdLoad& load) { model->SetIds(load.ids); });
    QObject::connect(model, &PatientListModel::AllRowsListed, &table, [&table, model] {
        const int last = model->rowCount() - 1;
        table.selectRow(last);
        table.scrollTo(model->index(last, 0));
        benchmark::DoNotOptimize(model->Patient(last));
    });
    const Timing timing = TimeUntil(table, model, &PatientListModel::AllRowsListed, [&table, &loader] {
        table.show();
        loader.Load(PeriodQuery(PeriodAll, Today()));
    });
    if (timing.shownMs < 0)
        return 1;
    printf("%f %f %d\n", timing.shownMs, timing.stallMs, model->rowCount());
    return 0;
}

// The list shown for the first time in a fresh process, over every patient,
// and beside it the arrival of its ids alone.
void BM_ListArrival(benchmark::State& state)
{
    int rows = 0;
    QVector<double> idsOnly;
    QVector<double> names;
    RunFreshProcesses(state, ArrivalChild, 4, [&](const QVector<double>& run) {
        rows = int(run[2]);
        names << run[3];
        const QVector<double> bare = RunChild(state, IdsOnlyArrivalChild, 3);
        if (!bare.isEmpty() && int(bare[2]) == rows)
            idsOnly << bare[0];
        return std::make_pair(run[0], run[1]);
    });
    if (rows != state.range(0) || idsOnly.size() != names.size()) {
        state.SkipWithError("not every patient listed");
        return;
    }
    state.counters["ids_only_ms"] = Median(idsOnly);
    state.counters["vs_ids_only"] = state.counters["median_ms"] / Median(idsOnly);
    state.counters["names_ms"] = Median(names);
}

// The program's start: the main window built and shown, run until the case
// page has its patient and the events that followed are handled. Prints the
// time from the start of main to then, the window's construction, the longest
// event after it, the peak resident memory in kB and the rows of the case
// page's list.
int RunStartUp(int argc, char** argv)
{
    QElapsedTimer total;
    total.start();
    StallProbeApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    SetFixedNow(QDateTime(BenchDay, QTime(10, 0)));
    QElapsedTimer construction;
    construction.start();
    MainWindow window;
    const double windowMs = MsSince(construction);
    auto* page = qobject_cast<CaseManagerWidget*>(window.centralWidget());
    QEventLoop loop;
    QObject::connect(page, &CaseManagerWidget::SendSelectCase, &loop, &QEventLoop::quit);
    StallProbeApplication::Reset();
    window.show();
    loop.exec();
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
    const double idleMs = MsSince(total);
    long peakKb = 0;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("VmHWM:"))
                peakKb = line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    const auto* list = page->findChild<QTableView*>(QStringLiteral("patients"));
    printf("%f %f %f %ld %d\n", idleMs, windowMs, StallProbeApplication::LongestMs(), peakKb,
           list->model()->rowCount());
    return 0;
}

void BM_StartUp(benchmark::State& state)
{
    double windowMs = 0;
    double peakMb = 0;
    int rows = 0;
    RunFreshProcesses(state, StartUpChild, 5, [&](const QVector<double>& run) {
        windowMs += run[1];
        peakMb = std::max(peakMb, run[3] / 1024);
        rows = int(run[4]);
        return std::make_pair(run[0], std::max(run[1], run[2]));
    });
    state.counters["window_ms"] = benchmark::Counter(windowMs, benchmark::Counter::kAvgIterations);
    state.counters["peak_MB"] = peakMb;
    state.counters["rows"] = rows;
}

// --patients=a,b,c taken out of the arguments.
QList<int> TakeSizes(int& argc, char** argv)
{
    QList<int> sizes{10000, 100000, 1000000};
    const QByteArray flag("--patients=");
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (!argument.startsWith(flag))
            continue;
        sizes.clear();
        for (const QByteArray& size : argument.mid(flag.size()).split(','))
            sizes << size.toInt();
        std::copy(argv + i + 1, argv + argc, argv + i);
        --argc;
        break;
    }
    return sizes;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], ArrivalChild) == 0)
        return RunArrival(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], IdsOnlyArrivalChild) == 0)
        return RunIdsOnlyArrival(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], StartUpChild) == 0)
        return RunStartUp(argc, argv);

    QTemporaryDir appDir;
    qputenv("DIRUVIDARI_APP_DIR", appDir.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QList<int> sizes = TakeSizes(argc, argv);
    StallProbeApplication app(argc, argv);
    // The offscreen platform's notes on window hints would drown the table.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    SetFixedNow(QDateTime(BenchDay, QTime(10, 0)));
    Databases store;
    databases = &store;

    // Each with the fresh processes it runs, or 0 for as many iterations as the tool chooses.
    const struct {
        const char* name;
        std::function<void(benchmark::State&)> function;
        int processes;
    } benchmarks[] = {
        {"BM_ListArrival", BM_ListArrival, ChildRuns},
        {"BM_SearchKeystroke", [](benchmark::State& state) { SearchKeys(state, QStringLiteral("0")); }, 0},
        {"BM_SearchThreeKeys", [](benchmark::State& state) { SearchKeys(state, QStringLiteral("123")); }, 0},
        {"BM_PeriodClick", BM_PeriodClick, 0},
        {"BM_ScrollToTheMiddle", BM_ScrollToTheMiddle, 0},
        {"BM_StartUp", BM_StartUp, ChildRuns}};
    for (const auto& entry : benchmarks) {
        benchmark::internal::Benchmark* registered = benchmark::RegisterBenchmark(entry.name, entry.function);
        for (int size : sizes)
            registered->Arg(size);
        registered->Unit(benchmark::kMillisecond)->UseManualTime();
        if (entry.processes > 0)
            registered->Iterations(entry.processes);
    }
    return RunBenchmarks(argc, argv);
}
