/*
 * Builds and runs the program's main window. RunProgram claims the data folder, shows the window,
 * and after the event loop finishes the staged test writes before the lock object goes out of
 * scope. The constructor installs the saved language and creates the patient tables. It hands
 * recovery of an interrupted test move to the staged writer's thread, applies the style sheet,
 * then builds the case page, actions, tool bar and status bar and restores the geometry. The case
 * page reports the chosen patient through ReciveSelectCase, which the test, trend and print
 * commands read. Commands that change data mark CaseDataChanged and ask the case page to update.
 */
#include "app/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QKeyEvent>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>
#include <QtConcurrent>

#include "app/About.h"
#include "app/AppPaths.h"
#include "app/AppSettings.h"
#include "app/AutoDiagnosis.h"
#include "app/CaseInfo.h"
#include "app/Clock.h"
#include "app/DataFileWriter.h"
#include "app/DataFolderLock.h"
#include "app/DesktopOpener.h"
#include "app/DialogRunner.h"
#include "app/InterfaceLanguage.h"
#include "app/PatientFolderCheck.h"
#include "app/SystemSettingDlg.h"
#include "app/UserPrompts.h"
#include "device/GetDataDlg.h"
#include "device/SetDeviceDlg.h"
#include "device/StagedTestWriter.h"
#include "device/TestFileMove.h"
#include "patients/CaseManagerWidget.h"
#include "patients/ManageWidget.h"
#include "patients/PatientInfoDlg.h"
#include "reports/MainReportConclusionDlg.h"
#include "reports/PrintTendChartDlg.h"
#include "reports/TendDlg.h"
#include "review/ResultManage.h"

namespace {

// Typed in the window and confirmed with Return, it opens the About box in company mode.
const QString HiddenWord = QStringLiteral("varnok");

// Medication code of the tests the main window starts: before medication.
constexpr int TestMedication = 16;

// Creates an action owned by parent. An empty icon path leaves it without an icon, as the Exit
// action has.
QAction* NewAction(QObject* parent, const QString& iconPath, const QString& text, const QString& statusTip)
{
    auto* action = new QAction(text, parent);
    if (!iconPath.isEmpty())
        action->setIcon(QIcon(iconPath));
    action->setStatusTip(statusTip);
    return action;
}

// Only the keys A to Z whose letter occurs in the hidden word count. keyPressEvent clears
// typedKeys on any other key, so the word must be typed with nothing else between its letters.
bool IsHiddenWordLetter(int key)
{
    return key >= Qt::Key_A && key <= Qt::Key_Z && HiddenWord.contains(QChar(key), Qt::CaseInsensitive);
}

// Deletes the visit's report values so that the next refresh writes them anew.
void RemovePrintValues(const CASE_INFO& visit)
{
    // An empty path from PrintValuesFilePath is skipped, so nothing is removed for it.
    const QString path = PrintValuesFilePath(visit.baseId, visit.visitDate);
    if (!path.isEmpty())
        QFile::remove(path);
}

}  // namespace

QString HelpPagePath(int language)
{
    // Example: language 0 gives <ShippedFilesDir>/help/English.html. Every other index, including
    // one outside the language table, gives help/Chinese.html.
    return QStringLiteral("%1/help/%2.html").arg(ShippedFilesDir(), language == 0 ? QStringLiteral("English")
                                                                                    : QStringLiteral("Chinese"));
}

int RunProgram()
{
    // Before anything reads or settles what another program may be writing.
    DataFolderLock lock(GetAppPath());
    // When the claim fails, no window is built and the program exits with EXIT_FAILURE. The lock
    // is declared before the window, so it outlives the window, the event loop and the final
    // writes below.
    if (!ClaimDataFolder(lock))
        return EXIT_FAILURE;
    MainWindow window;
    window.show();
    const int code = QApplication::exec();
    // The windows went with the event loops, a download asked to stop as
    // they went; the tests it received and the moves of a distribution under
    // way are on disk before the lock goes.
    FinishProgramStagedWrites();
    return code;
}

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    // The report's date range starts and ends today; Print fills in its other fields later.
    report.startDate = Today();
    report.endDate = report.startDate;

    // The translation is installed before any tr() text below, so the title, actions and tool bar
    // are built in the chosen language.
    LoadLanguage();
    setWindowTitle(QString("%1(%2)").arg(QObject::tr("Diruvidari"), QObject::tr("Zel")));
    setWindowState(Qt::WindowMaximized);
    CreateDatabase();
    // A "Distribute" cut short by a kill or a power loss is settled on the
    // writer's thread, before the distributions and downloads handed to it
    // later; a record of one that is set aside is said once it is done.
    ProgramStagedTestWriter().Run(
        [this]() -> std::function<void()> {
            QStringList setAside;
            RecoverTestMove(setAside);
            // RecoverTestMove runs on the writer's thread and fills setAside. The returned
            // function captures a copy of that list and reports it with this window as parent.
            return [this, setAside] { ShowSetAsideJournals(setAside, this); };
        },
        this);
    LoadSkin();
    // Off the GUI thread: case/ lists a folder for every patient.
    QtConcurrent::run(LogLinkedDataFolders);

    patientList = std::make_unique<ManageWidget>(true, nullptr);
    // The case page is created without a parent; setCentralWidget makes the window its owner.
    caseManager = new CaseManagerWidget(nullptr);
    setCentralWidget(caseManager);

    // The actions must exist before createToolBars adds them. readSettings runs after the central
    // widget is set, so minimumSizeHint already reflects the case page.
    createActions();
    createToolBars();
    createStatusBar();
    readSettings();

    // The selection signal keeps selectedPatient current for the commands below. SendAddNewCase
    // carries a new patient's id from newEvent to the case page.
    connect(caseManager, &CaseManagerWidget::SendSelectCase, this, &MainWindow::ReciveSelectCase);
    connect(this, &MainWindow::SendAddNewCase, caseManager, &CaseManagerWidget::AddNewCase);

    // Strong focus lets the window receive the key presses that keyPressEvent collects for the
    // hidden word.
    setFocusPolicy(Qt::StrongFocus);
    setFocus();
}

MainWindow::~MainWindow() = default;

void MainWindow::CreateDatabase()
{
    CreatePatientTables();
}

void MainWindow::LoadLanguage()
{
    SETTINGS_INFO settings;
    LoadAppSettings(settings);
    // The interface translation and the context-menu translation are installed separately, the
    // second by language name.
    InstallInterfaceTranslation(settings.language);
    InstallContextMenuTranslation(LanguageName(settings.language));
}

void MainWindow::LoadSkin()
{
    QFile file(QString("%1/skin/skin1.qss").arg(ShippedFilesDir()));
    QByteArray styleSheet;
    if (file.open(QIODevice::ReadOnly))
        styleSheet = file.readAll();
    // A missing or unreadable skin file leaves styleSheet empty, which clears any application
    // style sheet. Anything after the first NUL byte is dropped before the bytes are decoded as
    // UTF-8.
    const int end = styleSheet.indexOf('\0');
    if (end >= 0)
        styleSheet.truncate(end);
    qApp->setStyleSheet(QString::fromUtf8(styleSheet));
}

void MainWindow::createActions()
{
    newAct = NewAction(this, ":/images/new.png", QString("&%1").arg(tr("New")), tr("Create new patient"));
    newAct->setShortcuts(QKeySequence::New);
    connect(newAct, &QAction::triggered, this, &MainWindow::newEvent);

    exitAct = NewAction(this, QString(), tr("Exit"), tr("Exit the application"));
    exitAct->setShortcuts(QKeySequence::Quit);
    // Exit goes through close(), so closeEvent saves the geometry just as closing the window does.
    connect(exitAct, &QAction::triggered, this, &QWidget::close);

    settingAct = NewAction(this, ":/images/setting.png", QString("&%1").arg(tr("System setting")), tr("System setting"));
    connect(settingAct, &QAction::triggered, this, &MainWindow::settingEvent);

    uploadAct = NewAction(this, ":/images/upload.png", QString("&%1").arg(tr("Set device")), tr("Set device"));
    connect(uploadAct, &QAction::triggered, this, &MainWindow::uploadEvent);

    helpAct = NewAction(this, ":/images/help.png", QString("&%1").arg(tr("Help")), tr("Help"));
    connect(helpAct, &QAction::triggered, this, &MainWindow::helpEvent);

    downloadAct = NewAction(this, ":/images/result.png", QString("&%1").arg(tr("Get device data")), tr("Get device data"));
    connect(downloadAct, &QAction::triggered, this, &MainWindow::Download);

    // The four test actions keep untranslated labels, since FVC, VC, MVV and MV are the same in
    // both languages.
    fvcAct = NewAction(this, ":/images/fvc.png", "&FVC", "FVC");
    connect(fvcAct, &QAction::triggered, this, &MainWindow::fvcTest);

    vcAct = NewAction(this, ":/images/vc.png", "&VC", "VC");
    connect(vcAct, &QAction::triggered, this, &MainWindow::vcTest);

    mvvAct = NewAction(this, ":/images/mvv.png", "&MVV", "MVV");
    connect(mvvAct, &QAction::triggered, this, &MainWindow::mvvTest);

    mvAct = NewAction(this, ":/images/mv.png", "&MV", "MV");
    connect(mvAct, &QAction::triggered, this, &MainWindow::mvTest);

    tendAct = NewAction(this, ":/images/tend.png", QString("&%1").arg(tr("Trend chart")), tr("Trend chart"));
    connect(tendAct, &QAction::triggered, this, &MainWindow::Tend);

    conclusionAct = NewAction(this, ":/images/conclusion.png", QString("&%1").arg(tr("Conclusion")), tr("Conclusion"));
    connect(conclusionAct, &QAction::triggered, this, &MainWindow::Conclusion);

    printAct = NewAction(this, ":/images/print.png", QString("&%1").arg(tr("Print")), tr("Print"));
    connect(printAct, &QAction::triggered, this, &MainWindow::Print);
}

void MainWindow::createToolBars()
{
    mainToolBar = addToolBar(tr("Main menu"));
    mainToolBar->addAction(newAct);
    mainToolBar->addAction(uploadAct);
    mainToolBar->addAction(downloadAct);
    mainToolBar->addAction(tendAct);
    mainToolBar->addAction(conclusionAct);
    mainToolBar->addAction(printAct);
    mainToolBar->addAction(settingAct);
    mainToolBar->addAction(helpAct);
    mainToolBar->setIconSize(QSize(45, 45));
}

void MainWindow::createStatusBar()
{
    statusBar()->showMessage(tr("Ready"));
}

void MainWindow::readSettings()
{
    // Geometry is kept under this fixed organisation and application pair, which writeSettings
    // uses too. Defaults are 200,200 and 400 by 400 when nothing is stored.
    QSettings settings("QtProject", "Application Example");
    const QPoint position = settings.value("pos", QPoint(200, 200)).toPoint();
    // No smaller than the case page allows: a window enlarged when it is
    // shown would lose the geometry it is restored to.
    const QSize size = settings.value("size", QSize(400, 400)).toSize().expandedTo(minimumSizeHint());
    // Resizing a maximised window would drop its maximised state: place the
    // normal window and maximise it again, which keeps this as its restored geometry.
    const Qt::WindowStates state = windowState();
    setWindowState(state & ~Qt::WindowMaximized);
    resize(size);
    move(position);
    setWindowState(state);
}

void MainWindow::writeSettings()
{
    QSettings settings("QtProject", "Application Example");
    settings.setValue("pos", pos());
    settings.setValue("size", size());
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    writeSettings();
    // The close is always accepted; nothing is asked before the window goes.
    event->accept();
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    // Example: typing v, a, r, n, o, k then Return leaves typedKeys ending in the word, so the
    // About box opens. A digit, or Shift pressed between letters, clears it first. Return itself
    // does not clear typedKeys, so a second Return opens the box again.
    if (event->key() == Qt::Key_Return) {
        if (typedKeys.right(HiddenWord.size()).compare(HiddenWord, Qt::CaseInsensitive) == 0) {
            qDebug() << "__出现公司信息窗口";
            About about(true, nullptr);
            RunDialog(about);
        }
    } else if (IsHiddenWordLetter(event->key())) {
        typedKeys += event->text();
    } else {
        typedKeys.clear();
    }
    // Every key is still passed to QMainWindow, so keys keep their usual handling.
    QMainWindow::keyPressEvent(event);
}

void MainWindow::ReciveSelectCase(PATIENT_INFO patient)
{
    // The record arrives by value and is stored as a copy. HasSelectedPatient checks the id kept
    // here apart from the record.
    selectedPatientId = patient.BASE_ID;
    selectedPatient = patient;
}

void MainWindow::LanguageChanged()
{
    // Only the first part of the constructor's two-part title is set again here.
    setWindowTitle(QObject::tr("Diruvidari"));

    SETTINGS_INFO settings;
    LoadAppSettings(settings);
    const QString languageName = LanguageName(settings.language);
    qDebug() << languageName;

    // Compared without case, as InstallContextMenuTranslation accepts either name in any case; the
    // qDebug lines are diagnostics only.
    const bool chinese = languageName.compare(QLatin1String("chinese"), Qt::CaseInsensitive) == 0;
    if (chinese)
        qDebug() << "加载中文的";
    const bool installed = !InstallContextMenuTranslation(languageName).isEmpty();
    if (installed && !chinese)
        qDebug() << "加载英文的";
}

void MainWindow::helpEvent()
{
    SETTINGS_INFO settings;
    LoadAppSettings(settings);
    const QString page = HelpPagePath(settings.language);
    if (!QFile::exists(page)) {
        ShowMessage(tr("The help page %1 is missing.").arg(QDir::toNativeSeparators(page)));
        return;
    }
    // The message is built before the call so the callback can capture it by value. It is shown
    // only when the desktop cannot open a page that exists.
    const QString cannotOpen = tr("The help page %1 cannot be opened.").arg(QDir::toNativeSeparators(page));
    OpenWithDesktop(page, [cannotOpen] { ShowMessage(cannotOpen); });
}

void MainWindow::settingEvent()
{
    SystemSettingDlg dialog(nullptr);
    // Both this window and the case page hear a language change while the dialog is open.
    // Afterwards the case data is marked changed and the page refreshed, whatever the user did.
    connect(&dialog, &SystemSettingDlg::SendLanguageChanged, this, &MainWindow::LanguageChanged);
    connect(&dialog, &SystemSettingDlg::SendLanguageChanged, caseManager, &CaseManagerWidget::LanguageChanged);
    RunDialog(dialog);
    CaseDataChanged = true;
    caseManager->Update(false);
}

void MainWindow::uploadEvent()
{
    SetDeviceDlg dialog(nullptr);
    RunDialog(dialog);
}

void MainWindow::Download()
{
    // CurrentCase is copied before the download dialog and restored after the inner block has
    // destroyed the dialog. The case current before the download is therefore current again,
    // whatever the dialog set.
    const CASE_INFO saved = CurrentCase;
    {
        GetDataDlg dialog(nullptr);
        RunDialog(dialog);
    }
    CurrentCase = saved;
    CaseDataChanged = true;
    caseManager->Update(false);
}

void MainWindow::fvcTest()
{
    RunTest(1);
}

void MainWindow::vcTest()
{
    RunTest(2);
}

void MainWindow::mvvTest()
{
    RunTest(3);
}

void MainWindow::mvTest()
{
    RunTest(4);
}

bool MainWindow::HasSelectedPatient()
{
    if (!NamesPatient(selectedPatient.BASE_ID, selectedPatient.NAME)) {
        ShowMessage(tr("Please choose item in list"));
        return false;
    }
    return CheckPatientId(selectedPatientId);
}

void MainWindow::RunTest(int kind)
{
    if (!HasSelectedPatient())
        return;
    // The case page refreshes only when RunTodaysTest reports true. Each test from the tool bar is
    // recorded as before medication.
    if (RunTodaysTest(selectedPatient, QString(), kind, TestMedication, this))
        caseManager->Update(false);
}

void MainWindow::newEvent()
{
    // A new patient is found by comparing the largest id before and after the dialog. Example: 41
    // before and 42 after emits SendAddNewCase("42"). A cancelled dialog leaves them equal and
    // nothing is sent.
    const int before = GetMaxPatientId();
    {
        PatientInfoDlg dialog(true, nullptr);
        RunDialog(dialog);
    }
    const int after = GetMaxPatientId();
    if (after <= before)
        return;
    emit SendAddNewCase(QStringLiteral("%1").arg(after));
    qDebug() << "有新纪录插入了";
}

void MainWindow::Tend()
{
    if (!HasSelectedPatient())
        return;
    TendDlg dialog(selectedPatient, nullptr);
    RunDialog(dialog);
}

void MainWindow::Conclusion()
{
    // Conclusion works on the current case, not on selectedPatient.
    CASE_INFO visit;
    GetCurrentCase(visit);
    if (!CheckNamedPatientId(visit.baseId, visit.name))
        return;
    // The report values are deleted before the date check, so they go even when the visit has no
    // test data. The Update(true) refresh that follows is what writes them anew before the dialog
    // opens.
    RemovePrintValues(visit);
    if (!VisitDateOf(visit.visitDate).isValid()) {
        ShowMessage(tr("No test data"));
        return;
    }
    caseManager->Update(true);
    MainReportConclusionDlg dialog(nullptr);
    RunDialog(dialog);
}

void MainWindow::Print()
{
    CASE_INFO visit;
    GetCurrentCase(visit);
    if (!CheckNamedPatientId(visit.baseId, visit.name))
        return;
    RemovePrintValues(visit);
    caseManager->Update(true);

    SETTINGS_INFO settings;
    LoadAppSettings(settings);
    // report keeps the date range set in the constructor. Its kind and its title, logo and
    // signature paths are reloaded from the settings on every print. The patient comes from
    // selectedPatient, the one last chosen on the case page, while the check above uses the
    // current case.
    report.kind = 1;
    report.title = settings.title;
    report.logoPath = settings.logoPath;
    report.doctorSignPath = settings.doctorSignPath;
    report.patient = selectedPatient;
    PrintTendChartDlg dialog(report, nullptr);
    RunDialog(dialog);
}
