#pragma once

#include <QMainWindow>
#include <QString>

#include <memory>

#include "app/PatientDatabase.h"
#include "app/ReportInfo.h"

class QAction;
class QToolBar;
class CaseManagerWidget;
class ManageWidget;

// The program's one top-level window: the case page with the command tool bar.
// The help page of the interface language, beside the program:
// help/English.html for language 0, help/Chinese.html otherwise.
QString HelpPagePath(int language);

// What main() runs once the application object exists: the data folder is
// claimed for this program (ClaimDataFolder) and, unless another running
// program holds it, the main window is shown and the event loop runs. The
// downloaded tests still being written when the loop ends are written then,
// and the lock is held until the window has gone. Returns the exit code.
int RunProgram();

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Creates the patient database's tables when missing; failures are logged only.
    static void CreateDatabase();

signals:
    void SendAddNewCase(QString baseId);

private slots:
    void LanguageChanged();
    void settingEvent();
    void uploadEvent();
    void helpEvent();
    void Download();
    void fvcTest();
    void vcTest();
    void mvTest();
    void mvvTest();
    void newEvent();
    void Tend();
    void Conclusion();
    void ReciveSelectCase(PATIENT_INFO patient);
    void Print();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void LoadLanguage();
    void LoadSkin();
    void createActions();
    void createToolBars();
    void createStatusBar();
    void readSettings();
    void writeSettings();
    // The real-time test of kind 1 FVC, 2 VC, 3 MVV or 4 MV of the chosen
    // patient, after the visit card when the patient has no visit today.
    void RunTest(int kind);
    // True when a patient is chosen and its id names a case folder; otherwise
    // asks the user to choose one or says the record cannot be used.
    bool HasSelectedPatient();

    QToolBar* mainToolBar = nullptr;
    QAction* newAct = nullptr;
    QAction* exitAct = nullptr;
    QAction* settingAct = nullptr;
    QAction* uploadAct = nullptr;
    QAction* helpAct = nullptr;
    QAction* downloadAct = nullptr;
    QAction* fvcAct = nullptr;
    QAction* vcAct = nullptr;
    QAction* mvvAct = nullptr;
    QAction* mvAct = nullptr;
    QAction* tendAct = nullptr;
    QAction* conclusionAct = nullptr;
    QAction* printAct = nullptr;
    CaseManagerWidget* caseManager = nullptr;
    QString selectedPatientId;  // empty: no patient chosen
    std::unique_ptr<ManageWidget> patientList;  // built at start-up, never shown, so it reads nothing
    PATIENT_INFO selectedPatient;
    REPORT_INFO report;
    QString typedKeys;
};
