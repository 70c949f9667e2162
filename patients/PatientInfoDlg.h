#pragma once

#include <QDialog>
#include <QString>

#include "app/PatientDatabase.h"
#include "patients/VisitForm.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QTimerEvent;
class WindowDiskWork;

// The patient dialog. New mode enters a patient with the first visit card and
// a picture and saves them under the next patient id (NextPatientId, "OK");
// modify mode corrects the base and detail data of a patient given with
// SetPatientInfo ("Save"). A successful save closes the dialog; otherwise it
// stays open. A new patient's folders and picture are made on the program's
// disk thread once the rows are stored; meanwhile the dialog says that it
// saves, its fields and "OK" are off and a close waits, so the dialog closes
// only once they are made.
class PatientInfoDlg : public QDialog {
    Q_OBJECT
public:
    PatientInfoDlg(bool isNew, QWidget* parent);

    // The patient to modify; the form shows it 200 ms after construction.
    void SetPatientInfo(const PATIENT_INFO& patient);

signals:
    // After a new patient was saved, just before the dialog closes.
    void SendAddCase();

public slots:
    void onOK();
    void showDetailInfo();
    void onPictureBtnClicked();
    void onClickedSaveModify();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void InitBaseInfoPanel(bool isNew);
    void InitDetailPanel(bool isNew);
    // The picture row of the detail grid and the first visit's group.
    QGroupBox* InitNewPatientDetails(QGridLayout* detailGrid);
    void ShowPatientInfo(const PATIENT_INFO& patient);
    // Check the form and fill the record; false after a message.
    bool CollectPatientInfo(PATIENT_INFO& patient);
    bool CollectVisitInfo(PatientVisit& visit);
    // The new patient's case folder of today, photo folder and photo, made on
    // the disk thread; then the dialog closes.
    void MakeCaseFolders(const QString& baseId);
    void ShowSaveFailure(const QString& reason);

    PATIENT_INFO patientInfo;
    QString picturePath;  // the file picked with the picture button
    int fillTimer = 0;
    // The new patient's folders being made.
    WindowDiskWork* saving = nullptr;

    QWidget* basePanel = nullptr;
    QWidget* detailPanel = nullptr;
    QGroupBox* baseGroup = nullptr;
    QPushButton* saveButton = nullptr;
    QLabel* statusLine = nullptr;
    QLineEdit* serialEdit = nullptr;
    QLineEdit* nameEdit = nullptr;
    QButtonGroup* sexGroup = nullptr;
    QDateEdit* birthdayEdit = nullptr;
    VisitFormFields visitForm;
    QComboBox* nationBox = nullptr;
    QCheckBox* nationDefaultBox = nullptr;
    QComboBox* standardBox = nullptr;
    QCheckBox* standardDefaultBox = nullptr;
    QLineEdit* idCardEdit = nullptr;
    QLineEdit* medicalCardEdit = nullptr;
    QPushButton* detailButton = nullptr;

    QLineEdit* occupationEdit = nullptr;
    QLineEdit* addressEdit = nullptr;
    QLineEdit* zipCodeEdit = nullptr;
    QLineEdit* cityEdit = nullptr;
    QLineEdit* provinceEdit = nullptr;
    QLineEdit* countryEdit = nullptr;
    QLineEdit* phoneEdit = nullptr;
    QLineEdit* emailEdit = nullptr;
    QLineEdit* pictureEdit = nullptr;
};
