#include "patients/VisitDlg.h"

#include "app/Clock.h"
#include "app/Mylabel.h"
#include "app/UserPrompts.h"
#include "patients/FormFields.h"
#include "patients/PatientCodes.h"
#include "patients/PatientPhoto.h"
#include "patients/VisitRecords.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

QString TodayText()
{
    return Today().toString(QStringLiteral("yyyy-MM-dd"));
}

QLineEdit* MeasureEdit()
{
    auto* edit = new QLineEdit;
    edit->setValidator(new QIntValidator(0, 300, edit));
    return edit;
}

}  // namespace

VisitDlg::VisitDlg(const QString& baseId, const QString& name, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , baseId(baseId)
    , name(name)
{
    setWindowTitle(tr("Visit Info"));
    BuildForm();

    saveModifyButton = new QPushButton(tr("Save modify"));
    saveModifyButton->hide();
    saveButton = new QPushButton(tr("Save"));
    deleteButton = new QPushButton(tr("Delete"));
    deleteButton->hide();
    auto* closeButton = new QPushButton(tr("Close"));

    auto* body = new QHBoxLayout;
    body->addWidget(BuildPhotoColumn());
    body->addWidget(cardGroup);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : {saveModifyButton, saveButton, deleteButton, closeButton})
        buttons->addWidget(button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuildToolBar());
    layout->addLayout(body);
    layout->addLayout(buttons);
    FitSize();

    connect(heightEdit, &QLineEdit::textChanged, this, &VisitDlg::Caculate);
    connect(weightEdit, &QLineEdit::textChanged, this, &VisitDlg::Caculate);
    connect(saveModifyButton, &QPushButton::clicked, this, &VisitDlg::SaveCorrect);
    connect(saveButton, &QPushButton::clicked, this, &VisitDlg::SaveNew);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    connect(historyList, &QListWidget::currentTextChanged, this, &VisitDlg::OncurrentTextChanged);
    connect(deleteButton, &QPushButton::clicked, this, &VisitDlg::DeleteVisit);

    LoadLatestVisit();
}

void VisitDlg::BuildForm()
{
    cardGroup = new QGroupBox(NewModeTitle());
    heightEdit = MeasureEdit();
    weightEdit = MeasureEdit();
    bsaEdit = new QLineEdit;
    bsaEdit->setEnabled(false);
    bmiEdit = new QLineEdit;
    bmiEdit->setEnabled(false);

    auto* measures = new QHBoxLayout;
    measures->addWidget(NewRequiredMark());
    measures->addWidget(new QLabel(tr("Height")));
    measures->addWidget(heightEdit);
    measures->addWidget(new QLabel(QStringLiteral("cm")));
    measures->addWidget(NewRequiredMark());
    measures->addWidget(new QLabel(tr("Weight")));
    measures->addWidget(weightEdit);
    measures->addWidget(new QLabel(QStringLiteral("kg")));
    measures->addWidget(new QLabel(QStringLiteral("BSA")));
    measures->addWidget(bsaEdit);
    measures->addWidget(new QLabel(QStringLiteral("BMI")));
    measures->addWidget(bmiEdit);
    measures->addStretch();

    smokeGroup = new QButtonGroup(this);
    QWidget* smokeRow = NewRadioRow(smokeGroup, {tr("No smoker"), tr("Smoker"), tr("Ex-smoker")});
    visitIdEdit = NewLineEdit(20);
    reasonBox = NewChoiceBox({QStringLiteral("--"), tr("Physical examination"), tr("Physical regular examination")});
    reasonBox->setFixedWidth(230);
    departmentEdit = NewLineEdit(15);
    bedEdit = NewLineEdit(15);
    GuardTextWidth(bedEdit, 20);
    GuardTextWidth(departmentEdit, 20);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Smoke state")), 0, 0);
    grid->addWidget(smokeRow, 0, 1, 1, -1);
    grid->addWidget(new QLabel(tr("ID")), 1, 0);
    grid->addWidget(visitIdEdit, 1, 1);
    grid->addWidget(new QLabel(tr("Visit reason")), 1, 2);
    grid->addWidget(reasonBox, 1, 3);
    grid->addWidget(new QLabel(tr("Department")), 2, 0);
    grid->addWidget(departmentEdit, 2, 1);
    grid->addWidget(new QLabel(tr("Bed")), 2, 2);
    grid->addWidget(bedEdit, 2, 3);
    const struct {
        QString label;
        QTextEdit*& edit;
    } notes[] = {{tr("Symptoms"), symptomsEdit},           {tr("Risks"), risksEdit},
                 {tr("Prescriptions"), prescriptionsEdit}, {tr("Lung diseases"), lungDiseasesEdit},
                 {tr("Other diseases"), otherDiseasesEdit}, {tr("Notes"), notesEdit}};
    for (int i = 0; i < 6; ++i) {
        notes[i].edit = NewNoteEdit(50);
        grid->addWidget(new QLabel(notes[i].label), 3 + i, 0);
        grid->addWidget(notes[i].edit, 3 + i, 1, 1, -1);
    }
    grid->setRowStretch(9, 1);
    heightEdit->setObjectName(QStringLiteral("height"));
    weightEdit->setObjectName(QStringLiteral("weight"));
    bsaEdit->setObjectName(QStringLiteral("bsa"));
    bmiEdit->setObjectName(QStringLiteral("bmi"));
    visitIdEdit->setObjectName(QStringLiteral("visitId"));
    reasonBox->setObjectName(QStringLiteral("visitReason"));
    departmentEdit->setObjectName(QStringLiteral("department"));
    bedEdit->setObjectName(QStringLiteral("bed"));
    symptomsEdit->setObjectName(QStringLiteral("symptoms"));
    notesEdit->setObjectName(QStringLiteral("notes"));

    auto* layout = new QVBoxLayout(cardGroup);
    layout->addLayout(measures);
    layout->addLayout(grid);
}

QWidget* VisitDlg::BuildPhotoColumn()
{
    photoLabel = new QLabel(QStringLiteral("Photo"));
    photoLabel->setFrameStyle(QFrame::Box);
    photoLabel->setScaledContents(true);
    photoLabel->setFixedSize(120, 154);
    photoLabel->setPixmap(LoadPhoto(PatientPhotoPath(baseId)));
    photoLabel->hide();
    auto* changeLink = new Mylabel(QString(), 9, nullptr);
    changeLink->setFixedSize(120, 154);
    changeLink->setToolTip(tr("Click change photo"));
    auto* overlay = new QHBoxLayout(photoLabel);
    overlay->setContentsMargins(0, 0, 0, 0);
    overlay->addWidget(changeLink, 1, Qt::AlignBottom);
    connect(changeLink, &Mylabel::clicked, this, &VisitDlg::ChangePhoto);

    historyList = new QListWidget;
    historyList->setFixedSize(120, 300);
    historyList->hide();
    photoLabel->setObjectName(QStringLiteral("photo"));
    historyList->setObjectName(QStringLiteral("history"));

    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(photoLabel);
    layout->addWidget(historyList);
    layout->addStretch();
    return column;
}

QLabel* VisitDlg::BuildToolBar()
{
    newAction = new QAction(QIcon(QStringLiteral(":/images/visitnew.png")), tr("New visit"), this);
    historyAction = new QAction(QIcon(QStringLiteral(":/images/visithistory.png")), tr("History visit"), this);
    for (QAction* action : {newAction, historyAction})
        action->setShortcut(QKeySequence::New);
    newAction->setEnabled(false);
    connect(newAction, &QAction::triggered, this, &VisitDlg::OnNew);
    connect(historyAction, &QAction::triggered, this, &VisitDlg::OnHistory);

    auto* toolBar = new QToolBar;
    toolBar->setIconSize(QSize(50, 50));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar->addAction(newAction);
    toolBar->addAction(historyAction);

    auto* frame = new QLabel;
    frame->setFixedSize(730, 80);
    frame->setFrameStyle(QFrame::StyledPanel);
    auto* layout = new QHBoxLayout(frame);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(toolBar);
    layout->addStretch();
    return frame;
}

QString VisitDlg::NewModeTitle() const
{
    return QStringLiteral("%1 %2 [%3]").arg(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")), TodayText(),
                                            tr("Use the previous vist by default"));
}

void VisitDlg::FitSize()
{
    FixSizeAtLeast(this, QSize(750, 600));
}

void VisitDlg::Caculate()
{
    const BodyMeasures measures = BodyMeasuresText(heightEdit->text(), weightEdit->text());
    bsaEdit->setText(measures.bsa);
    bmiEdit->setText(measures.bmi);
}

void VisitDlg::ShowVisit(const PatientVisit& visit)
{
    const auto measure = [](int value) { return value == 0 ? QString() : QString::number(value); };
    visitIdEdit->setText(visit.ID);
    heightEdit->setText(measure(visit.HEIGHT));
    weightEdit->setText(measure(visit.WEIGHT));
    reasonBox->setCurrentIndex(visit.VISIT_CAUSE);
    CheckGroupButton(smokeGroup, visit.SMOKING);
    symptomsEdit->setPlainText(visit.DISEASE);
    risksEdit->setPlainText(visit.RISK);
    prescriptionsEdit->setPlainText(visit.PRESCRIPTION);
    lungDiseasesEdit->setPlainText(visit.LUNG_DISEASE);
    otherDiseasesEdit->setPlainText(visit.OTHER_DISEASE);
    notesEdit->setPlainText(visit.NOTE);
    departmentEdit->setText(visit.DEPARTMENT);
    bedEdit->setText(visit.BED);
}

void VisitDlg::CollectVisit(PatientVisit& visit) const
{
    visit.BASE_ID = baseId;
    visit.ID = visitIdEdit->text();
    visit.VISIT_DATE = shownDate;
    visit.HEIGHT = heightEdit->text().toInt(nullptr, 10);
    visit.WEIGHT = weightEdit->text().toInt(nullptr, 10);
    visit.VISIT_CAUSE = reasonBox->currentIndex();
    visit.SMOKING = smokeGroup->checkedId();
    visit.DISEASE = symptomsEdit->toPlainText();
    visit.RISK = risksEdit->toPlainText();
    visit.PRESCRIPTION = prescriptionsEdit->toPlainText();
    visit.LUNG_DISEASE = lungDiseasesEdit->toPlainText();
    visit.OTHER_DISEASE = otherDiseasesEdit->toPlainText();
    visit.NOTE = notesEdit->toPlainText();
    visit.DEPARTMENT = departmentEdit->text();
    visit.BED = bedEdit->text();
}

void VisitDlg::LoadLatestVisit()
{
    const QList<PatientVisit> visits = VisitsOfPatient(baseId);
    if (!visits.isEmpty())
        ShowVisit(visits.first());
}

void VisitDlg::Update(const QList<PatientVisit>& visits)
{
    historyList->clear();
    if (visits.isEmpty()) {
        ShowVisit(PatientVisit());
        return;
    }
    for (const PatientVisit& visit : visits) {
        historyList->addItem(visit.VISIT_DATE);
        if (historyList->count() == 1)
            historyList->setCurrentRow(0);
    }
}

void VisitDlg::OncurrentTextChanged(const QString& date)
{
    shownDate = date;
    const QList<PatientVisit> visits = VisitsOfDay(baseId, date);
    if (!visits.isEmpty())
        ShowVisit(visits.first());
}

void VisitDlg::OnHistory()
{
    cardGroup->setTitle(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")));
    if (!historyMode)
        CollectVisit(newCard);
    saveModifyButton->show();
    saveButton->hide();
    deleteButton->show();
    photoLabel->show();
    historyList->show();
    historyMode = true;
    newAction->setEnabled(true);
    historyAction->setEnabled(false);
    FitSize();
    Update(VisitsOfPatient(baseId));
}

void VisitDlg::OnNew()
{
    cardGroup->setTitle(NewModeTitle());
    historyMode = false;
    photoLabel->hide();
    historyList->hide();
    saveModifyButton->hide();
    saveButton->show();
    deleteButton->hide();
    ShowVisit(newCard);
    newAction->setEnabled(false);
    historyAction->setEnabled(true);
    FitSize();
}

void VisitDlg::ChangePhoto()
{
    const QString path = AskOpenFileName(nullptr, tr("Open"), QStringLiteral("."), PictureFileFilter);
    if (path.isEmpty())
        return;
    photoLabel->setPixmap(LoadPhoto(path));
    pendingPhoto = path;
}

bool VisitDlg::ValidateVisit(PatientVisit& visit)
{
    const QString problem = HeightWeightProblem(heightEdit->text(), weightEdit->text(),
                                                {tr("Height can't be null"), tr("Weight can't be null"),
                                                 tr("Height between 10~300"), tr("Weight between 10~300")});
    if (!problem.isEmpty()) {
        ShowMessage(problem);
        return false;
    }
    CollectVisit(visit);
    return true;
}

void VisitDlg::SaveNew()
{
    if (!VisitsOfDay(baseId, TodayText()).isEmpty()) {
        ShowMessage(tr("Current day's visit info is exist"));
        return;
    }
    PatientVisit visit;
    if (!ValidateVisit(visit))
        return;
    if (!InsertVisit(visit, nullptr)) {
        ShowMessage(tr("Save visit card information error"));
        return;
    }
    close();
}

void VisitDlg::SaveCorrect()
{
    PatientVisit visit;
    if (!ValidateVisit(visit))
        return;
    const QList<PatientVisit> stored = VisitsOfDay(baseId, shownDate);
    if (stored.isEmpty())
        return;
    if (pendingPhoto.isEmpty() && IsSameVisit(visit, stored.first())) {
        ShowMessage(tr("You have not made any changes"));
        return;
    }
    const bool updated = UpdateVisit(visit, nullptr);
    const bool photoSaved = pendingPhoto.isEmpty() || ReplacePatientPhoto(baseId, pendingPhoto);
    if (!updated)
        ShowMessage(tr("Save visit card information error"));
    if (!photoSaved)
        ShowMessage(tr("Failed to save the photo"));
    if (!updated || !photoSaved)
        return;
    pendingPhoto.clear();
    ShowMessage(QStringLiteral("     %1    ").arg(QObject::tr("Modify success")));
}

void VisitDlg::DeleteVisit()
{
    if (!AskConfirmation(tr("Are you sure delete the visit info?")))
        return;
    if (!::DeleteVisit(baseId, shownDate, nullptr))
        ShowMessage(tr("Failed to delete the visit info"));
    Update(VisitsOfPatient(baseId));
}
