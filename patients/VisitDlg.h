#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include "app/PatientDatabase.h"
#include "patients/VisitForm.h"

class QAction;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;
class WindowDiskWork;

// The visit cards of one patient, one per day. It opens in new mode, showing
// the newest card as the start of today's ("Save"); history mode lists every
// card, newest first, to correct ("Save modify", with the patient's photo)
// or delete one. A new photo is saved on the program's disk thread; meanwhile
// "Save modify" is off and a close waits until it is saved.
class VisitDlg : public QDialog {
    Q_OBJECT
public:
    VisitDlg(const QString& baseId, const QString& name, QWidget* parent);

public slots:
    // Shows BSA and BMI of the typed height and weight.
    void Caculate();
    // Lists the dates of the cards (newest first) and shows the first; an
    // empty list clears the form.
    void Update(const QList<PatientVisit>& visits);
    void OnNew();
    void OnHistory();
    void OncurrentTextChanged(const QString& date);
    void ChangePhoto();
    void SaveNew();
    void SaveCorrect();
    void DeleteVisit();

private:
    void BuildForm();
    QWidget* BuildPhotoColumn();
    QLabel* BuildToolBar();
    QString NewModeTitle() const;
    // The picture at path in the photo label, decoded at the label's size.
    void ShowPhoto(const QString& path);
    // 750 x 600, or taller where the shown fields need it.
    void FitSize();
    void CollectVisit(PatientVisit& visit) const;
    void LoadLatestVisit();
    // Checks height and weight and reads the form; false after a message.
    bool ValidateVisit(PatientVisit& visit);
    // Says how a correction went; the pending photo is taken once photo,
    // the picture it saved, is.
    void ShowCorrection(bool updated, bool photoSaved, const QString& photo);

    QString baseId;
    QString name;
    bool historyMode = false;
    QString shownDate;         // the card shown in history mode
    PatientVisit newCard;      // the form as new mode left it
    QString pendingPhoto;      // a picture chosen, saved with the next correction

    QGroupBox* cardGroup = nullptr;
    VisitFormFields visitForm;
    QLineEdit* bsaEdit = nullptr;
    QLineEdit* bmiEdit = nullptr;
    QLabel* photoLabel = nullptr;
    QListWidget* historyList = nullptr;
    QAction* newAction = nullptr;
    QAction* historyAction = nullptr;
    QPushButton* saveModifyButton = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* deleteButton = nullptr;
    // A new photo being saved.
    WindowDiskWork* photoSaving = nullptr;
};
