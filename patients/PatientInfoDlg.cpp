/*
 * A dialog that adds a patient or edits one. For a new patient it shows the next patient id and
 * also asks for the first visit, a picture and whether the nation and standard become defaults. OK
 * checks the fields and inserts the patient and the visit; WindowDiskWork then makes the case
 * folders and stores the picture before SendAddCase is emitted and the dialog closes. To modify,
 * it fills the fields from the record given to SetPatientInfo once a 200 ms timer fires, and Save
 * writes only a changed record.
 */
#include "patients/PatientInfoDlg.h"

#include "app/AppPaths.h"
#include "app/AppSettings.h"
#include "app/Clock.h"
#include "app/IniFile.h"
#include "app/StatusLine.h"
#include "app/UserPrompts.h"
#include "patients/FormFields.h"
#include "patients/PatientCodes.h"
#include "patients/PatientPhoto.h"
#include "patients/PatientRecords.h"
#include "patients/VisitRecords.h"
#include "patients/WindowDiskWork.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExpValidator>
#include <QTextEdit>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {

// The settings keys of the nation and standard indexes a new patient starts with; onOK writes them
// when their boxes are ticked.
const QString NationKey = QStringLiteral("new/nation");
const QString StandardKey = QStringLiteral("new/standard");
// Beside the base panel, the dialog fits a 1366-pixel screen.
constexpr int DetailPanelWidth = 750;

// Returns the label it aligned, so it can go straight into addWidget and sit right against its
// field label.
QLabel* RightAligned(QLabel* label)
{
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

}  // namespace

PatientInfoDlg::PatientInfoDlg(bool isNew, QWidget* parent)
    : QDialog(parent)
{
    move(100, 100);
    setWindowTitle(isNew ? tr("New") : tr("Modify"));
    InitBaseInfoPanel(isNew);
    InitDetailPanel(isNew);
    // With CustomizeWindowHint only the hints listed appear: a title and a close button.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(basePanel);
    layout->addWidget(detailPanel);
    // The fixed size makes the window follow the layout, so showing or hiding the detail panel
    // resizes the dialog.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Made after both panels, as it takes the save button, the base group, the detail panel and
    // the status line that they create. onOK refuses a second save while this work runs.
    saving = new WindowDiskWork(this, {saveButton, baseGroup, detailPanel}, statusLine, tr("Saving the patient..."));

    // A new patient gets its id at once. A modified one is filled only when fillTimer fires, so
    // SetPatientInfo, called after construction, has set the record by then.
    if (isNew)
        serialEdit->setText(NextPatientId());
    else
        fillTimer = startTimer(200, Qt::CoarseTimer);
}

void PatientInfoDlg::InitBaseInfoPanel(bool isNew)
{
    // Read once for the default nation and standard, each index 0 when unset.
    const IniFile settings(SettingsFilePath());
    basePanel = new QWidget;

    serialEdit = new QLineEdit;
    serialEdit->setEnabled(false);
    nameEdit = new QLineEdit;
    sexGroup = new QButtonGroup(this);
    QWidget* sexRow = NewRadioRow(sexGroup, {tr("Male"), tr("Female")});
    // The date starts at today, and CollectPatientInfo refuses today as not chosen, so a birthday
    // must be set to an earlier day.
    birthdayEdit = new QDateEdit(Today());
    birthdayEdit->setDateRange(QDate(1820, 1, 1), Today());
    birthdayEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // Index i holds the name of nation code i, and the appended "--" takes index 9, the code
    // NationText shows as "--". The index is stored as NATION.
    nationBox = NewChoiceBox(NationNames() << QStringLiteral("--"));
    nationBox->setCurrentIndex(settings.readInt(NationKey, 0));
    // The standard is stored one above its index: ECCS(ECSC) is 1, KNUDSON 2, USA 3.
    standardBox = NewChoiceBox({QStringLiteral("ECCS(ECSC)"), QStringLiteral("KNUDSON"), QStringLiteral("USA")});
    standardBox->setCurrentIndex(settings.readInt(StandardKey, 0));
    idCardEdit = new QLineEdit;
    idCardEdit->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("[a-zA-Z0-9]{1,20}")), idCardEdit));
    // It is not placed in the grid, so parenting it to the panel gives it an owner. While hidden
    // it still carries the stored medical card from ShowPatientInfo to CollectPatientInfo, so a
    // save keeps it.
    medicalCardEdit = NewLineEdit(15);
    medicalCardEdit->setParent(basePanel);
    medicalCardEdit->hide();
    serialEdit->setObjectName(QStringLiteral("serial"));
    nameEdit->setObjectName(QStringLiteral("name"));
    birthdayEdit->setObjectName(QStringLiteral("birthday"));
    nationBox->setObjectName(QStringLiteral("nation"));
    standardBox->setObjectName(QStringLiteral("standard"));
    idCardEdit->setObjectName(QStringLiteral("idCard"));
    medicalCardEdit->setObjectName(QStringLiteral("medicalCard"));

    baseGroup = new QGroupBox(tr("Base info"));
    auto* grid = new QGridLayout(baseGroup);
    grid->addWidget(new QLabel(tr("Serial number")), 0, 1);
    grid->addWidget(serialEdit, 0, 2);
    grid->addWidget(RightAligned(NewRequiredMark()), 1, 0);
    grid->addWidget(new QLabel(tr("Name")), 1, 1);
    grid->addWidget(nameEdit, 1, 2);
    grid->addWidget(RightAligned(NewRequiredMark()), 2, 0);
    grid->addWidget(new QLabel(tr("Sex")), 2, 1);
    grid->addWidget(sexRow, 2, 2);
    grid->addWidget(RightAligned(NewRequiredMark()), 3, 0);
    grid->addWidget(new QLabel(tr("Birthday")), 3, 1);
    grid->addWidget(birthdayEdit, 3, 2);
    if (isNew) {
        // Accepts whole numbers from 10 to 300 with no leading zero: 10 to 99, 100 to 299, or 300
        // alone. "9", "05" and "301" are refused.
        const QString measureRule = QStringLiteral("^(([1-9][0-9])|([1-2][0-9][0-9]))$|^[3][0][0]$");
        visitForm.visitId = new QLineEdit;
        visitForm.height = new QLineEdit;
        visitForm.height->setValidator(new QRegExpValidator(QRegExp(measureRule), visitForm.height));
        visitForm.weight = new QLineEdit;
        visitForm.weight->setValidator(new QRegExpValidator(QRegExp(measureRule), visitForm.weight));
        visitForm.department = NewLineEdit(15);
        visitForm.bed = NewLineEdit(15);
    visitForm.visitId->setObjectName(QStringLiteral("visitId"));
    visitForm.height->setObjectName(QStringLiteral("height"));
    visitForm.weight->setObjectName(QStringLiteral("weight"));
    visitForm.department->setObjectName(QStringLiteral("department"));
    visitForm.bed->setObjectName(QStringLiteral("bed"));
        // Rows 4 to 8 hold the visit fields only for a new patient; otherwise they stay empty and
        // the nation follows the birthday.
        grid->addWidget(new QLabel(QObject::tr("ID")), 4, 1);
        grid->addWidget(visitForm.visitId, 4, 2);
        grid->addWidget(RightAligned(NewRequiredMark()), 5, 0);
        grid->addWidget(new QLabel(tr("Height")), 5, 1);
        grid->addWidget(visitForm.height, 5, 2);
        grid->addWidget(new QLabel(tr("cm (10~300)")), 5, 3);
        grid->addWidget(RightAligned(NewRequiredMark()), 6, 0);
        grid->addWidget(new QLabel(tr("Weight")), 6, 1);
        grid->addWidget(visitForm.weight, 6, 2);
        grid->addWidget(new QLabel(tr("kg (10~300)")), 6, 3);
        grid->addWidget(new QLabel(QObject::tr("Department")), 7, 1);
        grid->addWidget(visitForm.department, 7, 2);
        grid->addWidget(new QLabel(QObject::tr("Bed No.")), 8, 1);
        grid->addWidget(visitForm.bed, 8, 2);
    }
    grid->addWidget(RightAligned(NewRequiredMark()), 9, 0);
    grid->addWidget(new QLabel(QObject::tr("Nation")), 9, 1);
    grid->addWidget(nationBox, 9, 2);
    grid->addWidget(new QLabel(tr("Standard")), 10, 1);
    grid->addWidget(standardBox, 10, 2);
    if (isNew) {
        // Only a new patient has these boxes, and only onOK, which is connected for a new patient,
        // reads them.
        nationDefaultBox = new QCheckBox(tr("Set default"));
        standardDefaultBox = new QCheckBox(tr("Set default"));
    nationDefaultBox->setObjectName(QStringLiteral("nationDefault"));
    standardDefaultBox->setObjectName(QStringLiteral("standardDefault"));
        grid->addWidget(nationDefaultBox, 9, 3);
        grid->addWidget(standardDefaultBox, 10, 3);
    }
    grid->addWidget(new QLabel(QObject::tr("IDCard")), 11, 1);
    grid->addWidget(idCardEdit, 11, 2);

    auto* obligatory = new QHBoxLayout;
    obligatory->addWidget(NewRequiredMark());
    obligatory->addWidget(new QLabel(tr("Obligatory fields")));
    obligatory->addStretch();

    auto* buttons = new QDialogButtonBox(Qt::Horizontal);
    saveButton = buttons->addButton(isNew ? tr("OK") : tr("Save"), QDialogButtonBox::ActionRole);
    detailButton = buttons->addButton(QStringLiteral("%1>>").arg(tr("Detail")), QDialogButtonBox::ActionRole);
    statusLine = NewStatusLine();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(statusLine);
    bottom->addWidget(buttons);

    auto* layout = new QVBoxLayout(basePanel);
    layout->addWidget(baseGroup);
    layout->addLayout(obligatory);
    layout->addStretch();
    layout->addLayout(bottom);

    GuardTextWidth(nameEdit, NameWidthLetters);
    GuardTextWidth(idCardEdit, 20);
    if (isNew) {
        GuardTextWidth(visitForm.visitId, 20);
        GuardTextWidth(visitForm.bed, 20);
        GuardTextWidth(visitForm.department, 20);
    }
    connect(detailButton, &QPushButton::clicked, this, &PatientInfoDlg::showDetailInfo);
    // Which slot saves is chosen here, once: onOK for a new patient, onClickedSaveModify
    // otherwise.
    connect(saveButton, &QPushButton::clicked, this,
            isNew ? &PatientInfoDlg::onOK : &PatientInfoDlg::onClickedSaveModify);
}

void PatientInfoDlg::InitDetailPanel(bool isNew)
{
    detailPanel = new QWidget;
    // Hidden until showDetailInfo shows it; its fields are read and written all the same.
    detailPanel->hide();

    occupationEdit = NewLineEdit(50);
    addressEdit = NewLineEdit(50);
    zipCodeEdit = NewLineEdit(50);
    cityEdit = NewLineEdit(50);
    provinceEdit = NewLineEdit(50);
    countryEdit = NewLineEdit(50);
    phoneEdit = new QLineEdit;
    phoneEdit->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("[0-9]{1,15}")), phoneEdit));
    emailEdit = NewLineEdit(50);
    detailPanel->setObjectName(QStringLiteral("detailPanel"));
    cityEdit->setObjectName(QStringLiteral("city"));
    phoneEdit->setObjectName(QStringLiteral("phone"));

    auto* detailGroup = new QGroupBox(tr("Detail info"));
    auto* grid = new QGridLayout(detailGroup);
    const struct {
        QString label;
        QLineEdit* edit;
    } fields[] = {{tr("Occupation"), occupationEdit}, {tr("Address"), addressEdit}, {tr("Postal code"), zipCodeEdit},
                  {tr("City"), cityEdit},             {tr("Province"), provinceEdit}, {tr("Country"), countryEdit},
                  {tr("Tel"), phoneEdit},             {tr("E-mail"), emailEdit}};
    // Two fields a row, label then edit: field i goes to row i/2 and columns (i%2)*2 and the one
    // after. Country, i = 5, lands in row 2, columns 2 and 3, and the eight fields fill rows 0 to
    // 3.
    for (int i = 0; i < 8; ++i) {
        fields[i].edit->setMinimumWidth(50);
        grid->addWidget(new QLabel(fields[i].label), i / 2, (i % 2) * 2);
        grid->addWidget(fields[i].edit, i / 2, (i % 2) * 2 + 1);
    }

    auto* layout = new QVBoxLayout(detailPanel);
    layout->addWidget(detailGroup);
    if (isNew)
        layout->addWidget(InitNewPatientDetails(grid));
    layout->addStretch();
    FixWidthAtLeast(detailPanel, DetailPanelWidth);
}

QGroupBox* PatientInfoDlg::InitNewPatientDetails(QGridLayout* detailGrid)
{
    pictureEdit = new QLineEdit;
    pictureEdit->setReadOnly(true);
    auto* pictureButton = new QPushButton;
    pictureButton->setFixedSize(30, 30);
    pictureButton->setStyleSheet(QStringLiteral("QPushButton{background: transparent;}"));
    SetButtonIcon(pictureButton, QStringLiteral(":/images/open.png"), QSize(30, 30));
    pictureEdit->setObjectName(QStringLiteral("picture"));
    pictureButton->setObjectName(QStringLiteral("pictureButton"));
    // Row 4 is the first row the eight fields above leave free.
    detailGrid->addWidget(new QLabel(tr("Picture")), 4, 0);
    detailGrid->addWidget(pictureEdit, 4, 1);
    detailGrid->addWidget(pictureButton, 4, 2, Qt::AlignLeft);
    connect(pictureButton, &QPushButton::clicked, this, &PatientInfoDlg::onPictureBtnClicked);

    visitForm.smoke = new QButtonGroup(this);
    QWidget* smokeRow = NewRadioRow(visitForm.smoke, {tr("No smoker"), tr("Smoker"), tr("Ex-smoker")});
    visitForm.reason = NewChoiceBox({QStringLiteral("--"), tr("Physical examination"), tr("Physical regular examination")});
    visitForm.symptoms = NewNoteEdit(40);
    visitForm.risks = NewNoteEdit(40);
    visitForm.prescriptions = NewNoteEdit(40);
    visitForm.lungDiseases = NewNoteEdit(40);
    visitForm.otherDiseases = NewNoteEdit(40);
    visitForm.notes = NewNoteEdit(40);
    visitForm.reason->setObjectName(QStringLiteral("visitReason"));
    visitForm.symptoms->setObjectName(QStringLiteral("symptoms"));
    visitForm.notes->setObjectName(QStringLiteral("notes"));

    // The smoke state and the visit reason each take a row of their own, so
    // that the panel stays 750 pixels wide beside the base panel.
    auto* visitGroup = new QGroupBox(tr("Visit info"));
    auto* visitGrid = new QGridLayout(visitGroup);
    visitGrid->addWidget(new QLabel(tr("Smoke state")), 0, 0);
    // A column span of -1 stretches the smoke buttons to the grid's last column.
    visitGrid->addWidget(smokeRow, 0, 1, 1, -1);
    visitGrid->addWidget(new QLabel(tr("Visit reason")), 1, 0);
    visitGrid->addWidget(visitForm.reason, 1, 1, Qt::AlignLeft);
    const struct {
        QString label;
        QTextEdit* edit;
    } notes[] = {{tr("Symptoms"), visitForm.symptoms},           {tr("Risks"), visitForm.risks},
                 {tr("Prescriptions"), visitForm.prescriptions}, {tr("Lung diseases"), visitForm.lungDiseases},
                 {tr("Other diseases"), visitForm.otherDiseases}, {tr("Notes"), visitForm.notes}};
    for (int i = 0; i < 6; ++i) {
        // Notes go two a row below the smoke and reason rows: note i is in row 2 + i/2, so Other
        // diseases, i = 4, sits in row 4, columns 0 and 1.
        visitGrid->addWidget(new QLabel(notes[i].label), 2 + i / 2, (i % 2) * 2);
        visitGrid->addWidget(notes[i].edit, 2 + i / 2, (i % 2) * 2 + 1);
    }
    return visitGroup;
}

void PatientInfoDlg::SetPatientInfo(const PATIENT_INFO& patient)
{
    // Only kept here; the fields show it when fillTimer fires.
    patientInfo = patient;
}

void PatientInfoDlg::timerEvent(QTimerEvent* event)
{
    // Other timers go to the base class.
    if (event->timerId() != fillTimer)
        return QDialog::timerEvent(event);
    // The timer fires once: killing it and clearing fillTimer keep the fields from being refilled
    // over the user's edits.
    killTimer(fillTimer);
    fillTimer = 0;
    ShowPatientInfo(patientInfo);
}

void PatientInfoDlg::ShowPatientInfo(const PATIENT_INFO& patient)
{
    nameEdit->setText(patient.NAME);
    // GENDER is the sex button's id. When no button has that id, no sex is checked and
    // CollectPatientInfo asks for one.
    if (QAbstractButton* sex = sexGroup->button(patient.GENDER))
        sex->setChecked(true);
    // An invalid stored birthday leaves the date at today.
    if (patient.BIRTHDAY.isValid())
        birthdayEdit->setDate(patient.BIRTHDAY);
    nationBox->setCurrentIndex(patient.NATION);
    serialEdit->setText(patient.BASE_ID);
    // Stored standards start at 1, the box's indexes at 0.
    standardBox->setCurrentIndex(patient.STANDARD - 1);
    idCardEdit->setText(patient.IDCARD);
    medicalCardEdit->setText(patient.MEDICALCARD);
    occupationEdit->setText(patient.OCCUPATION);
    addressEdit->setText(patient.STREET_ADDR);
    zipCodeEdit->setText(patient.ZIP_CODE);
    cityEdit->setText(patient.CITY);
    provinceEdit->setText(patient.PROVINCE);
    countryEdit->setText(patient.COUNTRY);
    phoneEdit->setText(patient.PHONE);
    emailEdit->setText(patient.EMAIL);
}

void PatientInfoDlg::showDetailInfo()
{
    const bool show = detailPanel->isHidden();
    detailPanel->setVisible(show);
    detailButton->setText((show ? QStringLiteral("%1<<") : QStringLiteral("%1>>")).arg(tr("Detail")));
}

void PatientInfoDlg::onPictureBtnClicked()
{
    const QString path = AskOpenFileName(nullptr, tr("Open"), QStringLiteral("."), PictureFileFilter);
    // An empty path means the file dialog was cancelled; the picture chosen before stays.
    if (path.isEmpty())
        return;
    picturePath = path;
    pictureEdit->setText(path);
}

bool PatientInfoDlg::CollectPatientInfo(PATIENT_INFO& patient)
{
    // The starred fields must be filled: a name, a sex, a nation and a standard.
    if (nameEdit->text().isEmpty() || sexGroup->checkedId() < 0 || nationBox->currentText().isEmpty()
        || standardBox->currentIndex() < 0) {
        ShowMessage(tr("With * must fill"));
        return false;
    }
    if (birthdayEdit->date() == Today()) {
        ShowMessage(tr("Please choose the brithday"));
        return false;
    }
    // BASE_ID comes from the read-only serial field: NextPatientId for a new patient, the shown
    // record's id for a modified one.
    patient.BASE_ID = serialEdit->text();
    patient.NAME = nameEdit->text();
    patient.BIRTHDAY = birthdayEdit->date();
    patient.GENDER = quint8(sexGroup->checkedId());
    patient.NATION = quint8(nationBox->currentIndex());
    patient.STANDARD = quint8(standardBox->currentIndex() + 1);
    patient.IDCARD = idCardEdit->text();
    patient.MEDICALCARD = medicalCardEdit->text();
    patient.OCCUPATION = occupationEdit->text();
    patient.STREET_ADDR = addressEdit->text();
    patient.ZIP_CODE = zipCodeEdit->text();
    patient.CITY = cityEdit->text();
    patient.PROVINCE = provinceEdit->text();
    patient.COUNTRY = countryEdit->text();
    patient.PHONE = phoneEdit->text();
    patient.EMAIL = emailEdit->text();
    return true;
}

bool PatientInfoDlg::CollectVisitInfo(PatientVisit& visit)
{
    // Height and weight are checked with these four messages before anything is written into
    // visit.
    if (!visitForm.CheckMeasures({tr("Height can't be null"), tr("Weight can't be null"),
                                  tr("Height between 10~300"), tr("Weight between 10~300")}))
        return false;
    visit.BASE_ID = serialEdit->text();
    visitForm.Collect(visit);
    return true;
}

void PatientInfoDlg::onOK()
{
    if (saving->Running())
        return;
    {
        // Each default is written only when its box is ticked; the index stored is what
        // InitBaseInfoPanel selects next time.
        IniFile settings(SettingsFilePath());
        if (nationDefaultBox->isChecked())
            settings.setValue(NationKey, nationBox->currentIndex());
        if (standardDefaultBox->isChecked())
            settings.setValue(StandardKey, standardBox->currentIndex());
    }
    PATIENT_INFO patient;
    PatientVisit visit;
    // A visit is collected only once the patient fields pass.
    if (!CollectPatientInfo(patient) || !CollectVisitInfo(visit))
        return;
    QString error;
    // One call inserts the patient and the visit; the folders are made only when neither part
    // fails.
    switch (InsertNewPatient(patient, visit, &error)) {
    case NewPatientFailure::Patient:
        ShowSaveFailure(error);
        return;
    case NewPatientFailure::Visit:
        ShowMessage(tr("Save visit card information error"));
        ShowMessage(tr("Failed to save visit info"));
        return;
    case NewPatientFailure::None:
        break;
    }
    MakeCaseFolders(patient.BASE_ID);
}

void PatientInfoDlg::MakeCaseFolders(const QString& baseId)
{
    // The visit folder is named by today's date as yyyy-MM-dd, beside the patient's photo folder.
    const QStringList folders{VisitFolderPath(baseId, Today().toString(QStringLiteral("yyyy-MM-dd"))),
                              PatientPhotoFolder(baseId)};
    // The outer function does the disk work with copies of the id, the folders and the picture
    // path rather than the members. The function it returns runs afterwards to report and close.
    saving->Run([this, baseId, folders, picture = picturePath]() -> std::function<void()> {
        for (const QString& folder : folders)
            MakeDir(folder);
        // No picture chosen counts as saved.
        const bool photoSaved = picture.isEmpty() || ReplacePatientPhoto(baseId, picture);
        // Run only while the dialog lives.
        return [this, photoSaved] {
            if (!photoSaved)
                ShowMessage(tr("Failed to save the photo"));
            // Emitted even when the photo failed, as the patient and visit are already stored.
            emit SendAddCase();
            close();
        };
    });
}

void PatientInfoDlg::onClickedSaveModify()
{
    PATIENT_INFO patient;
    if (!CollectPatientInfo(patient))
        return;
    const PATIENT_INFO stored =
        QueryPatients(QStringLiteral("SELECT * FROM BASE_PATIENT_INFO WHERE BASE_ID = ?"), {patient.BASE_ID}).value(0);
    // Nothing is written when the fields match the stored record.
    if (IsSamePatientInfo(patient, stored)) {
        ShowMessage(tr("You have not made any changes"));
        return;
    }
    QString error;
    // A failure keeps the dialog open with the fields as entered.
    if (!UpdatePatient(patient, &error)) {
        ShowSaveFailure(error);
        return;
    }
    close();
}

void PatientInfoDlg::ShowSaveFailure(const QString& reason)
{
    // Without a reason only the first line is shown; with one, the reason follows on a second
    // line.
    ShowMessage(reason.isEmpty() ? tr("Failed to save patient info")
                                 : QStringLiteral("%1\n%2").arg(tr("Failed to save patient info"), reason));
}
