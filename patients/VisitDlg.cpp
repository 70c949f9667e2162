/*
 * Shows one patient's visit card in two modes that share one form. New mode starts from the first
 * visit VisitsOfPatient returns and saves a card for today, one card per day. History mode lists
 * the patient's visit dates, shows the card for the chosen date, and lets it be corrected or
 * deleted together with a photo change. Switching to history keeps the unsaved new card in
 * newCard, and switching back shows it again. A correction with a new photo updates the card on
 * the GUI thread and saves the photo through WindowDiskWork, whose reply reports both results.
 */
#include "patients/VisitDlg.h"

#include "app/Clock.h"
#include "app/Mylabel.h"
#include "app/UserPrompts.h"
#include "patients/FormFields.h"
#include "patients/PatientCodes.h"
#include "patients/PatientPhoto.h"
#include "patients/VisitRecords.h"
#include "patients/WindowDiskWork.h"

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
    // Typing is limited to whole numbers from 0 to 300; the accepted range is checked again by
    // CheckMeasures when saving.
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
    // The dialog opens in new mode: Save is shown, while Save modify and Delete stay hidden until
    // OnHistory.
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

    // A change in either measure recomputes BSA and BMI on every keystroke.
    connect(visitForm.height, &QLineEdit::textChanged, this, &VisitDlg::Caculate);
    connect(visitForm.weight, &QLineEdit::textChanged, this, &VisitDlg::Caculate);
    connect(saveModifyButton, &QPushButton::clicked, this, &VisitDlg::SaveCorrect);
    connect(saveButton, &QPushButton::clicked, this, &VisitDlg::SaveNew);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    // Choosing a date in the history list loads that date's card.
    connect(historyList, &QListWidget::currentTextChanged, this, &VisitDlg::OncurrentTextChanged);
    connect(deleteButton, &QPushButton::clicked, this, &VisitDlg::DeleteVisit);
    // Photo saves run through photoSaving, which is given the dialog and the Save modify button.
    // SaveCorrect checks Running() so that a click during a save does nothing.
    photoSaving = new WindowDiskWork(this, {saveModifyButton});

    // This runs last, after every widget exists, because Show fills visitForm's widgets.
    LoadLatestVisit();
}

void VisitDlg::BuildForm()
{
    cardGroup = new QGroupBox(NewModeTitle());
    visitForm.height = MeasureEdit();
    visitForm.weight = MeasureEdit();
    bsaEdit = new QLineEdit;
    // BSA and BMI are disabled, so only Caculate writes them.
    bsaEdit->setEnabled(false);
    bmiEdit = new QLineEdit;
    bmiEdit->setEnabled(false);

    auto* measures = new QHBoxLayout;
    measures->addWidget(NewRequiredMark());
    measures->addWidget(new QLabel(tr("Height")));
    measures->addWidget(visitForm.height);
    measures->addWidget(new QLabel(QStringLiteral("cm")));
    measures->addWidget(NewRequiredMark());
    measures->addWidget(new QLabel(tr("Weight")));
    measures->addWidget(visitForm.weight);
    measures->addWidget(new QLabel(QStringLiteral("kg")));
    measures->addWidget(new QLabel(QStringLiteral("BSA")));
    measures->addWidget(bsaEdit);
    measures->addWidget(new QLabel(QStringLiteral("BMI")));
    measures->addWidget(bmiEdit);
    measures->addStretch();

    visitForm.smoke = new QButtonGroup(this);
    QWidget* smokeRow = NewRadioRow(visitForm.smoke, {tr("No smoker"), tr("Smoker"), tr("Ex-smoker")});
    visitForm.visitId = NewLineEdit(20);
    visitForm.reason = NewChoiceBox({QStringLiteral("--"), tr("Physical examination"), tr("Physical regular examination")});
    FixWidthAtLeast(visitForm.reason, 230);
    visitForm.department = NewLineEdit(15);
    visitForm.bed = NewLineEdit(15);
    GuardTextWidth(visitForm.bed, 20);
    GuardTextWidth(visitForm.department, 20);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Smoke state")), 0, 0);
    grid->addWidget(smokeRow, 0, 1, 1, -1);
    grid->addWidget(new QLabel(tr("ID")), 1, 0);
    grid->addWidget(visitForm.visitId, 1, 1);
    grid->addWidget(new QLabel(tr("Visit reason")), 1, 2);
    grid->addWidget(visitForm.reason, 1, 3);
    grid->addWidget(new QLabel(tr("Department")), 2, 0);
    grid->addWidget(visitForm.department, 2, 1);
    grid->addWidget(new QLabel(tr("Bed")), 2, 2);
    grid->addWidget(visitForm.bed, 2, 3);
    // edit is a reference to a visitForm member, so assigning to it in the loop sets the form's
    // own pointer.
    const struct {
        QString label;
        QTextEdit*& edit;
    } notes[] = {{tr("Symptoms"), visitForm.symptoms},           {tr("Risks"), visitForm.risks},
                 {tr("Prescriptions"), visitForm.prescriptions}, {tr("Lung diseases"), visitForm.lungDiseases},
                 {tr("Other diseases"), visitForm.otherDiseases}, {tr("Notes"), visitForm.notes}};
    // The 6 matches the number of entries in notes. The note edits take grid rows 3 to 8.
    for (int i = 0; i < 6; ++i) {
        notes[i].edit = NewNoteEdit(50);
        grid->addWidget(new QLabel(notes[i].label), 3 + i, 0);
        grid->addWidget(notes[i].edit, 3 + i, 1, 1, -1);
    }
    // Row 9 is the first row below the six notes, and it takes any extra height.
    grid->setRowStretch(9, 1);
    // The ID and department fields are as wide as the visit reason and the bed
    // beside them, also when the history's photo column takes its share.
    grid->setColumnMinimumWidth(1, visitForm.reason->width());
    visitForm.height->setObjectName(QStringLiteral("height"));
    visitForm.weight->setObjectName(QStringLiteral("weight"));
    bsaEdit->setObjectName(QStringLiteral("bsa"));
    bmiEdit->setObjectName(QStringLiteral("bmi"));
    visitForm.visitId->setObjectName(QStringLiteral("visitId"));
    visitForm.reason->setObjectName(QStringLiteral("visitReason"));
    visitForm.department->setObjectName(QStringLiteral("department"));
    visitForm.bed->setObjectName(QStringLiteral("bed"));
    visitForm.symptoms->setObjectName(QStringLiteral("symptoms"));
    visitForm.notes->setObjectName(QStringLiteral("notes"));

    auto* layout = new QVBoxLayout(cardGroup);
    layout->addLayout(measures);
    layout->addLayout(grid);
}

QWidget* VisitDlg::BuildPhotoColumn()
{
    photoLabel = new QLabel(QStringLiteral("Photo"));
    photoLabel->setFrameStyle(QFrame::Box);
    photoLabel->setScaledContents(true);
    photoLabel->setFixedSize(ShownPhotoSize);
    // The stored photo is loaded even though the label starts hidden, so it is ready when history
    // mode shows it.
    ShowPhoto(PatientPhotoPath(baseId));
    photoLabel->hide();
    // The whole photo inside its frame is the link.
    auto* changeLink = new Mylabel(QString(), 9, nullptr);
    changeLink->setToolTip(tr("Click change photo"));
    auto* overlay = new QHBoxLayout(photoLabel);
    overlay->setContentsMargins(0, 0, 0, 0);
    overlay->addWidget(changeLink);
    connect(changeLink, &Mylabel::clicked, this, &VisitDlg::ChangePhoto);

    historyList = new QListWidget;
    // The history list has a fixed size.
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
    // The dialog starts in new mode, so New starts disabled. OnHistory and OnNew then swap which
    // action is enabled.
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
    // A group box title treats a single & as a mnemonic marker. Doubling it makes a name such as
    // "A&B" show as written instead of underlining the B.
    return QStringLiteral("%1 %2 [%3]").arg(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")), TodayText(),
                                            tr("Use the previous vist by default"));
}

void VisitDlg::FitSize()
{
    FixSizeAtLeast(this, QSize(750, 600));
}

void VisitDlg::Caculate()
{
    const BodyMeasures measures = BodyMeasuresText(visitForm.height->text(), visitForm.weight->text());
    bsaEdit->setText(measures.bsa);
    bmiEdit->setText(measures.bmi);
}

void VisitDlg::CollectVisit(PatientVisit& visit) const
{
    visit.BASE_ID = baseId;
    // VISIT_DATE is shownDate, the date last picked in the history list through
    // OncurrentTextChanged.
    visit.VISIT_DATE = shownDate;
    visitForm.Collect(visit);
}

void VisitDlg::LoadLatestVisit()
{
    const QList<PatientVisit> visits = VisitsOfPatient(baseId);
    // If the patient has no visits, the form keeps its empty state.
    if (!visits.isEmpty())
        visitForm.Show(visits.first());
}

void VisitDlg::Update(const QList<PatientVisit>& visits)
{
    historyList->clear();
    if (visits.isEmpty()) {
        // With no visits left, for example after the last one is deleted, the form is emptied.
        visitForm.Show(PatientVisit());
        return;
    }
    for (const PatientVisit& visit : visits) {
        historyList->addItem(visit.VISIT_DATE);
        // Selecting row 0 when the first item arrives emits currentTextChanged, which loads that
        // date's card through OncurrentTextChanged.
        if (historyList->count() == 1)
            historyList->setCurrentRow(0);
    }
}

void VisitDlg::OncurrentTextChanged(const QString& date)
{
    shownDate = date;
    const QList<PatientVisit> visits = VisitsOfDay(baseId, date);
    if (!visits.isEmpty())
        visitForm.Show(visits.first());
}

void VisitDlg::OnHistory()
{
    cardGroup->setTitle(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")));
    // Only a switch from new mode stores the form as newCard. A second OnHistory in history mode
    // would otherwise overwrite newCard with a history card.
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
    // This brings back newCard, so edits made before OnHistory reappear.
    visitForm.Show(newCard);
    newAction->setEnabled(false);
    historyAction->setEnabled(true);
    FitSize();
}

void VisitDlg::ChangePhoto()
{
    // An empty path means the file dialog was cancelled.
    const QString path = AskOpenFileName(nullptr, tr("Open"), QStringLiteral("."), PictureFileFilter);
    if (path.isEmpty())
        return;
    ShowPhoto(path);
    // The photo is only shown here; it is saved with the next Save modify.
    pendingPhoto = path;
}

void VisitDlg::ShowPhoto(const QString& path)
{
    // The size is multiplied by the device pixel ratio so the photo is loaded at the screen's real
    // pixels. For example, a 100×120 label at ratio 2 asks for 200×240.
    photoLabel->setPixmap(LoadPhoto(path, photoLabel->size() * photoLabel->devicePixelRatioF()));
}

bool VisitDlg::ValidateVisit(PatientVisit& visit)
{
    // Only the measures are checked. The form is collected into visit only once they pass.
    if (!visitForm.CheckMeasures({tr("Height can't be null"), tr("Weight can't be null"),
                                  tr("Height between 10~300"), tr("Weight between 10~300")}))
        return false;
    CollectVisit(visit);
    return true;
}

void VisitDlg::SaveNew()
{
    // Only one visit per day is allowed: if today's card is already stored, the save is refused.
    if (!VisitsOfDay(baseId, TodayText()).isEmpty()) {
        ShowMessage(tr("Current day's visit info is exist"));
        return;
    }
    PatientVisit visit;
    if (!ValidateVisit(visit))
        return;
    // Passing nullptr keeps no reason, so every failure shows the same message.
    if (!InsertVisit(visit, nullptr)) {
        ShowMessage(tr("Save visit card information error"));
        return;
    }
    close();
}

void VisitDlg::SaveCorrect()
{
    // While a photo save is running, the click does nothing, so two photo saves never overlap.
    if (photoSaving->Running())
        return;
    PatientVisit visit;
    if (!ValidateVisit(visit))
        return;
    const QList<PatientVisit> stored = VisitsOfDay(baseId, shownDate);
    // With no stored card for shownDate there is nothing to correct, and the click does nothing.
    if (stored.isEmpty())
        return;
    // A new photo counts as a change even when the card matches the stored one.
    if (pendingPhoto.isEmpty() && IsSameVisit(visit, stored.first())) {
        ShowMessage(tr("You have not made any changes"));
        return;
    }
    // The card is updated on the GUI thread before the photo is saved, and its result is carried
    // into the reply.
    const bool updated = UpdateVisit(visit, nullptr);
    if (pendingPhoto.isEmpty()) {
        ShowCorrection(updated, true, QString());
        return;
    }
    // baseId and the photo path are copied into the work, so later changes to pendingPhoto do not
    // affect this save. this is used only by the reply.
    photoSaving->Run([this, baseId = baseId, photo = pendingPhoto, updated]() -> std::function<void()> {
        const bool photoSaved = ReplacePatientPhoto(baseId, photo);
        // Run only while the dialog lives.
        return [this, updated, photoSaved, photo] { ShowCorrection(updated, photoSaved, photo); };
    });
}

void VisitDlg::ShowCorrection(bool updated, bool photoSaved, const QString& photo)
{
    // Both failures can be reported, one message each.
    if (!updated)
        ShowMessage(tr("Save visit card information error"));
    if (!photoSaved)
        ShowMessage(tr("Failed to save the photo"));
    if (!updated || !photoSaved)
        return;
    // A picture chosen while the photo was saved is still to be saved.
    if (pendingPhoto == photo)
        pendingPhoto.clear();
    ShowMessage(QStringLiteral("     %1    ").arg(QObject::tr("Modify success")));
}

void VisitDlg::DeleteVisit()
{
    if (!AskConfirmation(tr("Are you sure delete the visit info?")))
        return;
    // The leading :: calls the free DeleteVisit, not this slot of the same name.
    if (!::DeleteVisit(baseId, shownDate, nullptr))
        ShowMessage(tr("Failed to delete the visit info"));
    // The list is reloaded whether or not the delete worked, so it matches what is stored.
    Update(VisitsOfPatient(baseId));
}
