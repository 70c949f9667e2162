#include "app/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QDesktopServices>
#include <QFile>
#include <QIcon>
#include <QKeyEvent>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>
#include <QTranslator>
#include <QUrl>

#include "app/About.h"
#include "app/AppPaths.h"
#include "app/AppSettings.h"
#include "app/CaseInfo.h"
#include "app/Clock.h"
#include "patients/CaseManagerWidget.h"
#include "patients/ManageWidget.h"

namespace {

// Typed in the window and confirmed with Return, it opens the About box in company mode.
const QString HiddenWord = QStringLiteral("varnok");

const QString ChineseContextMenus = QStringLiteral(":/qm/widgets_zh.qm");
const QString EnglishContextMenus = QStringLiteral(":/qm/widgets_cn.qm");

// Installs a translator on top of those installed before; it lives as long as the application.
void InstallTranslator(const QString& file)
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    translator->load(file);
    QCoreApplication::installTranslator(translator);
}

// Installs the line and text edit context-menu translation of the language;
// returns the resource installed, empty for a language without one.
QString InstallContextMenuTranslation(const QString& languageName)
{
    QString resource;
    if (languageName.compare("chinese", Qt::CaseInsensitive) == 0)
        resource = ChineseContextMenus;
    else if (languageName.compare("english", Qt::CaseInsensitive) == 0)
        resource = EnglishContextMenus;
    if (!resource.isEmpty())
        InstallTranslator(resource);
    return resource;
}

QAction* NewAction(QObject* parent, const QString& iconPath, const QString& text, const QString& statusTip)
{
    auto* action = new QAction(text, parent);
    if (!iconPath.isEmpty())
        action->setIcon(QIcon(iconPath));
    action->setStatusTip(statusTip);
    return action;
}

bool IsHiddenWordLetter(int key)
{
    return key >= Qt::Key_A && key <= Qt::Key_Z && HiddenWord.contains(QChar(key), Qt::CaseInsensitive);
}

}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    report.startDate = Today();
    report.endDate = report.startDate;

    LoadLanguage();
    setWindowTitle(QString("%1(%2)").arg(QObject::tr("Diruvidari"), QObject::tr("Zel")));
    setWindowState(Qt::WindowMaximized);
    CreateDatabase();
    LoadSkin();

    patientList = std::make_unique<ManageWidget>(true, nullptr);
    caseManager = new CaseManagerWidget(nullptr);
    setCentralWidget(caseManager);

    createActions();
    createToolBars();
    createStatusBar();
    readSettings();

    connect(caseManager, &CaseManagerWidget::SendSelectCase, this, &MainWindow::ReciveSelectCase);
    connect(this, &MainWindow::SendAddNewCase, caseManager, &CaseManagerWidget::AddNewCase);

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
    const QString languageName = LanguageName(settings.language);

    const QString interfaceFile = QString("%1/%2.qm").arg(ShippedFilesDir(), languageName);
    if (QFile::exists(interfaceFile))
        InstallTranslator(interfaceFile);

    InstallContextMenuTranslation(languageName);
}

void MainWindow::LoadSkin()
{
    QFile file(QString("%1/skin/skin1.qss").arg(ShippedFilesDir()));
    QByteArray styleSheet;
    if (file.open(QIODevice::ReadOnly))
        styleSheet = file.readAll();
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
    connect(exitAct, &QAction::triggered, this, &QWidget::close);

    settingAct = NewAction(this, ":/images/setting.png", QString("&%1").arg(tr("System setting")), tr("System setting"));
    connect(settingAct, &QAction::triggered, this, &MainWindow::settingEvent);

    uploadAct = NewAction(this, ":/images/upload.png", QString("&%1").arg(tr("Set device")), tr("Set device"));
    connect(uploadAct, &QAction::triggered, this, &MainWindow::uploadEvent);

    helpAct = NewAction(this, ":/images/help.png", QString("&%1").arg(tr("Help")), tr("Help"));
    connect(helpAct, &QAction::triggered, this, &MainWindow::helpEvent);

    downloadAct = NewAction(this, ":/images/result.png", QString("&%1").arg(tr("Get device data")), tr("Get device data"));
    connect(downloadAct, &QAction::triggered, this, &MainWindow::Download);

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
    QSettings settings("QtProject", "Application Example");
    const QPoint position = settings.value("pos", QPoint(200, 200)).toPoint();
    const QSize size = settings.value("size", QSize(400, 400)).toSize();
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
    event->accept();
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return) {
        if (typedKeys.right(HiddenWord.size()).compare(HiddenWord, Qt::CaseInsensitive) == 0) {
            qDebug() << "__出现公司信息窗口";
            About about(true, nullptr);
            about.exec();
        }
    } else if (IsHiddenWordLetter(event->key())) {
        typedKeys += event->text();
    } else {
        typedKeys.clear();
    }
    QMainWindow::keyPressEvent(event);
}

void MainWindow::ReciveSelectCase(PATIENT_INFO patient)
{
    selectedPatientId = patient.BASE_ID;
    selectedPatient = patient;
}

void MainWindow::LanguageChanged()
{
    setWindowTitle(QObject::tr("Diruvidari"));

    SETTINGS_INFO settings;
    LoadAppSettings(settings);
    const QString languageName = LanguageName(settings.language);
    qDebug() << languageName;

    const QString installed = InstallContextMenuTranslation(languageName);
    if (installed == ChineseContextMenus)
        qDebug() << "加载中文的";
    else if (installed == EnglishContextMenus)
        qDebug() << "加载英文的";
}

void MainWindow::helpEvent()
{
    SETTINGS_INFO settings;
    LoadAppSettings(settings);
    const QString helpFile = QString(settings.language == 0 ? "%1/help/English.chm" : "%1/help/Chinese.chm")
                                 .arg(ShippedFilesDir());
    // Opened with the desktop's viewer for the file; neither waited for nor checked.
    QDesktopServices::openUrl(QUrl::fromLocalFile(helpFile));
}

void MainWindow::settingEvent()
{
    qDebug() << "System setting: the settings dialog is not available yet";
}

void MainWindow::uploadEvent()
{
    qDebug() << "Set device: the device settings dialog is not available yet";
}

void MainWindow::Download()
{
    qDebug() << "Get device data: the download dialog is not available yet";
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

void MainWindow::RunTest(int kind)
{
    qDebug() << "Test of kind" << kind << ": the real-time test dialog is not available yet";
}

void MainWindow::newEvent()
{
    qDebug() << "New: the patient dialog is not available yet";
}

void MainWindow::Tend()
{
    qDebug() << "Trend chart: the trend dialog is not available yet";
}

void MainWindow::Conclusion()
{
    qDebug() << "Conclusion: the conclusion editor is not available yet";
}

void MainWindow::Print()
{
    qDebug() << "Print: the print preview is not available yet";
}
