// The patient list on 100,000 patients (every second with details) and
// 300,000 visit cards over three years: each step timed until the list has
// emitted its chosen patient and painted its rows, beside the sqlite3 shell
// running the same statement with the same values.

#include "app/AppPaths.h"
#include "app/Clock.h"
#include "app/IniFile.h"
#include "app/AppSettings.h"
#include "app/PatientDatabase.h"
#include "bench/support/PatientDbGenerator.h"
#include "bench/support/RunBenchmarks.h"
#include "patients/ManageWidget.h"
#include "patients/PatientListModel.h"
#include "patients/PatientQueries.h"
#include "patients/SearchCaseDlg.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int PatientCount = 100000;
const QDate BenchDay(2024, 5, 22);

// The list of the case page, shown, after its first load.
struct ShownList {
    ManageWidget widget{true, nullptr};
    int chosen = 0;

    ShownList()
    {
        QObject::connect(&widget, &ManageWidget::SendSelectCase, [this](const PATIENT_INFO&) { ++chosen; });
        widget.resize(420, 700);
        widget.show();
        widget.UpdatePatientList(QStringLiteral("1"));
    }
    QTableView* table() const { return widget.findChild<QTableView*>(QStringLiteral("patients")); }
    QRadioButton* period(const QString& text) const
    {
        for (QRadioButton* button : widget.findChildren<QRadioButton*>()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }
    // Runs a step and paints the list as the screen would; false when the
    // step chose no patient.
    template <typename Step> bool run(Step step)
    {
        const int before = chosen;
        step();
        benchmark::DoNotOptimize(widget.grab());
        return chosen > before;
    }
};

ShownList& List()
{
    static ShownList list;
    return list;
}

void BM_FirstAllLoad(benchmark::State& state)
{
    IniFile(SettingsFilePath()).setValue(QStringLiteral("record/index"), int(PeriodAll));
    for (auto _ : state) {
        // A new list, as at start-up; its timer's load is run at once.
        ManageWidget widget(true, nullptr);
        PATIENT_INFO chosen;
        QObject::connect(&widget, &ManageWidget::SendSelectCase, [&chosen](const PATIENT_INFO& p) { chosen = p; });
        widget.resize(420, 700);
        widget.show();
        widget.UpdatePatientList(QStringLiteral("1"));
        benchmark::DoNotOptimize(widget.grab());
        if (chosen.BASE_ID != PatientIdText(PatientCount))
            state.SkipWithError("the last patient was not chosen");
    }
}
BENCHMARK(BM_FirstAllLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeriodClick(benchmark::State& state)
{
    ShownList& list = List();
    QRadioButton* month = list.period(QStringLiteral("Current month"));
    for (auto _ : state) {
        if (!list.run([month] { month->click(); }))
            state.SkipWithError("no patient chosen");
    }
    state.counters["rows"] = list.table()->model()->rowCount();
}
BENCHMARK(BM_PeriodClick)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SearchKeystroke(benchmark::State& state)
{
    ShownList& list = List();
    SearchCaseDlg dialog(nullptr);
    QObject::connect(&dialog, &SearchCaseDlg::SendSearchSql, &list.widget, &ManageWidget::SearchSql);
    QLineEdit* name = dialog.findChild<QLineEdit*>(QStringLiteral("name"));
    int keystroke = 0;
    for (auto _ : state) {
        // "Patient 5", then the next letter typed, and back.
        const QString text = ++keystroke % 2 ? QStringLiteral("Patient 5") : QStringLiteral("Patient 50");
        if (!list.run([name, &text] { name->setText(text); }))
            state.SkipWithError("no patient chosen");
    }
    state.counters["rows"] = list.table()->model()->rowCount();
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScrollToTheMiddle(benchmark::State& state)
{
    ShownList& list = List();
    list.period(QStringLiteral("All"))->click();
    QTableView* table = list.table();
    if (table->model()->rowCount() != PatientCount)
        state.SkipWithError("not every patient listed");
    int scroll = 0;
    for (auto _ : state) {
        // Far enough apart that no row shown was fetched before.
        const int row = PatientCount / 2 + (scroll++ % 10) * 1000;
        table->scrollTo(table->model()->index(row, 0), QAbstractItemView::PositionAtTop);
        benchmark::DoNotOptimize(table->viewport()->grab());
        if (table->rowAt(0) != row)
            state.SkipWithError("the row is not shown");
    }
}
BENCHMARK(BM_ScrollToTheMiddle)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- the sqlite3 shell on the same statements -----------------------------------

QString ShellValue(const QVariant& value)
{
    if (value.type() == QVariant::Int || value.type() == QVariant::UInt)
        return value.toString();
    return QLatin1Char('\'') + value.toString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

void RunShell(benchmark::State& state, const PatientQuery& query)
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty()) {
        state.SkipWithError("no sqlite3 shell");
        return;
    }
    QString script = QStringLiteral(".parameter init\n");
    for (int i = 0; i < query.values.size(); ++i)
        script += QStringLiteral(".parameter set ?%1 \"%2\"\n").arg(i + 1).arg(ShellValue(query.values.at(i)));
    script += query.statement + QStringLiteral(";\n");
    const QByteArray input = script.toUtf8();
    for (auto _ : state) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(shell, {QStringLiteral("-batch"), QStringLiteral("-readonly"), PatientDatabasePath()});
        process.write(input);
        process.closeWriteChannel();
        if (!process.waitForFinished(-1) || process.exitCode() != 0)
            state.SkipWithError("sqlite3 shell failed");
    }
}

void BM_FirstAllLoad_Sqlite3Shell(benchmark::State& state)
{
    RunShell(state, PatientIdQuery(PeriodQuery(PeriodAll, BenchDay)));
}
BENCHMARK(BM_FirstAllLoad_Sqlite3Shell)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PeriodClick_Sqlite3Shell(benchmark::State& state)
{
    RunShell(state, PatientIdQuery(PeriodQuery(PeriodMonth, BenchDay)));
}
BENCHMARK(BM_PeriodClick_Sqlite3Shell)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SearchKeystroke_Sqlite3Shell(benchmark::State& state)
{
    SearchCriteria criteria;
    criteria.name = QStringLiteral("Patient 5");
    criteria.birthday = {BenchDay.addYears(-100), BenchDay};
    criteria.visits = {BenchDay.addMonths(-3), BenchDay};
    RunShell(state, PatientIdQuery(SearchQuery(criteria)));
}
BENCHMARK(BM_SearchKeystroke_Sqlite3Shell)->Unit(benchmark::kMillisecond)->UseRealTime();

// The page of records a scroll fetches: its 100 patients and their details.
void BM_ScrollToTheMiddle_Sqlite3Shell(benchmark::State& state)
{
    QVariantList ids;
    for (int i = 0; i < PatientListModel::PageSize; ++i)
        ids << PatientIdText(PatientCount / 2 + i);
    const QString placeholders = QStringLiteral("?,").repeated(ids.size()).chopped(1);
    RunShell(state, {QStringLiteral("SELECT * FROM BASE_PATIENT_INFO WHERE BASE_ID IN (%1); "
                                    "SELECT BASE_ID, OCCUPATION, STREET_ADDR, ZIP_CODE, CITY, PROVINCE, COUNTRY, "
                                    "PHONE, EMAIL FROM DETAIL_PATIENT_INFO WHERE BASE_ID IN (%1)")
                         .arg(placeholders),
                     ids});
}
BENCHMARK(BM_ScrollToTheMiddle_Sqlite3Shell)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir appDir;
    qputenv("DIRUVIDARI_APP_DIR", appDir.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The offscreen platform's notes on window hints would drown the table.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    SetFixedNow(QDateTime(BenchDay, QTime(10, 0)));
    GeneratedPatients data;
    data.patientCount = PatientCount;
    data.visitsPerPatient = 3;
    data.lastVisitDay = BenchDay;
    GeneratePatientDatabase(PatientDatabasePath(), data);
    return RunBenchmarks(argc, argv);
}
