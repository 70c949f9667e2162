/*
 * Builds the case page from three columns: the patient list, the visit dates over the parameter
 * table, and the medication choice over the FVC curves and the legend. A patient chosen in the
 * list arrives at ReciveSelectCase. It stores the patient, refills the dates without signals, then
 * shows the current date as if it had been chosen. In that way CurrentCase, the box title, the
 * table and the curves all follow the choice before the patient is passed on. Each finished FVC
 * refresh calls Update, which refills the dates only while the flag CaseDataChanged is set.
 */
#include "patients/CaseManagerWidget.h"

#include "app/AppPaths.h"
#include "app/CaseInfo.h"
#include "curves/ColorWidget.h"
#include "patients/CaseFocus.h"
#include "patients/ManageWidget.h"
#include "review/ParamList.h"
#include "review/ReviewFVCWidget.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Every test kind before and after medication.
constexpr int AllTestDates = MaskAll;
// The table reads in the patient list's point size, which leaves the list and
// the curves room on a 1366-pixel screen.
constexpr int TablePointSize = 10;
constexpr int PageMargin = 4;

}  // namespace

CaseManagerWidget::CaseManagerWidget(QWidget* parent)
    : QWidget(parent)
{
    // In full mode the list shows all its buttons and chooses a row by itself after each load.
    patientList = new ManageWidget(true, nullptr);
    auto* left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(patientList);

    visitBox = new QGroupBox;
    visitLabel = new QLabel(tr("Visit history"));
    // The row's width at most, the dates always whole; the list shows whole items.
    visitCombo = new QComboBox;
    visitCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The combo stays at least as wide as the ten characters of a date.
    visitCombo->setMinimumContentsLength(QStringLiteral("yyyy-MM-dd").size());
    visitCombo->view()->setTextElideMode(Qt::ElideNone);
    auto* visitRow = new QHBoxLayout(visitBox);
    visitRow->addWidget(visitLabel);
    visitRow->addWidget(visitCombo, 1);
    paramList = new ParamList(this);
    QFont tableFont = paramList->font();
    tableFont.setPointSize(TablePointSize);
    paramList->setFont(tableFont);
    // Sized after the 10-point font is set, so the size fits that font.
    paramList->SizeToContents();
    auto* middle = new QVBoxLayout;
    middle->addWidget(visitBox);
    middle->addWidget(paramList);

    // The saved choice is read here and applied last, after ChangeShow is connected. Setting it
    // then emits currentIndexChanged for any saved value other than the starting 0, so the FVC
    // pane gets it and it is stored again.
    const int medicationView = ReadMedicationView();
    medicationCombo = new QComboBox;
    medicationCombo->setStyleSheet(QStringLiteral("QComboBox QAbstractItemView{}"));
    medicationCombo->setMinimumWidth(100);
    // Three placeholders that SetMedicationTexts names. A language change can then rewrite the
    // texts without touching the chosen index.
    medicationCombo->addItems({QString(), QString(), QString()});
    SetMedicationTexts();

    auto* tabs = new QTabWidget;
    fvcPane = new ReviewFVCWidget(nullptr);
    tabs->addTab(fvcPane, QStringLiteral("FVC"));
    auto* right = new QVBoxLayout;
    right->addWidget(medicationCombo, 0, Qt::AlignLeft);
    right->addWidget(tabs);
    auto* legend = new ColorWidget;
    // The column keeps the legend's words whole in a small window.
    legend->setMinimumWidth(legend->WholeTextWidth());
    right->addWidget(legend);

    // The table takes the width that shows it whole; the list and the curves
    // share the rest, up to the window's edges.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(PageMargin, PageMargin, PageMargin, PageMargin);
    // The list takes two parts of the spare width for each part the curves take; the table takes
    // none.
    layout->addLayout(left, 2);
    layout->addLayout(middle, 0);
    layout->addLayout(right, 1);

    connect(this, &CaseManagerWidget::SendLanguageChanged, patientList, &ManageWidget::LanguageChanged);
    connect(this, &CaseManagerWidget::SendLanguageChanged, paramList, &ParamList::LanguageChanged);
    connect(this, &CaseManagerWidget::SendLanguageChanged, fvcPane, &ReviewFVCWidget::LanguageChanged);
    connect(this, &CaseManagerWidget::SendUpdatePatientList, patientList,
            qOverload<QString>(&ManageWidget::UpdatePatientList));
    connect(patientList, &ManageWidget::SendSelectCase, this, &CaseManagerWidget::ReciveSelectCase);
    connect(visitCombo, &QComboBox::currentTextChanged, this, &CaseManagerWidget::onCurrentIndexChanged);
    connect(fvcPane, &ReviewFVCWidget::FinishUpdate, this, qOverload<>(&CaseManagerWidget::Update));
    connect(medicationCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &CaseManagerWidget::ChangeShow);
    connect(this, &CaseManagerWidget::SendMedicalIndex, fvcPane, &ReviewFVCWidget::ChangeShow);

    medicationCombo->setCurrentIndex(medicationView);
}

void CaseManagerWidget::SetMedicationTexts()
{
    // The "%1" pattern yields just the translated word.
    medicationCombo->setItemText(0, QStringLiteral("%1").arg(QObject::tr("pre")));
    medicationCombo->setItemText(1, QStringLiteral("%1").arg(QObject::tr("after")));
    medicationCombo->setItemText(2, tr("All"));
}

void CaseManagerWidget::LanguageChanged()
{
    visitLabel->setText(tr("Visit history"));
    SetMedicationTexts();
    emit SendLanguageChanged();
}

void CaseManagerWidget::AddNewCase(QString id)
{
    emit SendUpdatePatientList(id);
}

void CaseManagerWidget::ChangeShow(int index)
{
    // Stored first, then forwarded, so the next start opens on the same view.
    StoreMedicationView(index);
    emit SendMedicalIndex(index);
}

void CaseManagerWidget::ReciveSelectCase(PATIENT_INFO chosen)
{
    patient = chosen;
    baseId = chosen.BASE_ID;
    // FillDates blocks the combo's signals, so the next line shows the date exactly once.
    FillDates(true);
    onCurrentIndexChanged(visitCombo->currentText());
    // Sent only after CurrentCase and the box title hold this patient.
    emit SendSelectCase(patient);
}

void CaseManagerWidget::onCurrentIndexChanged(QString text)
{
    ShowVisit(text);
    RefreshVisitResults(false);
}

void CaseManagerWidget::ShowVisit(const QString& text)
{
    SetCasePatient(CurrentCase, patient);
    // left(10) keeps the date part of an item. "--" stays "--", which gives no measures and an
    // empty title.
    visitBox->setTitle(MeasuresTitle(SetCaseVisit(CurrentCase, patient.BIRTHDAY, text.left(10))));
}

void CaseManagerWidget::FillDates(bool refresh)
{
    // Blocked so that refilling does not re-run onCurrentIndexChanged; callers show the date
    // themselves.
    const QSignalBlocker blocker(visitCombo);
    FillTestDateCombo(AllTestDates, refresh, PatientFolderPath(baseId), visitCombo);
    // The list shows each visit's kinds whole beside its frame and scroll bar.
    QAbstractItemView* list = visitCombo->view();
    int widest = list->sizeHintForColumn(0);
    // Each item gets its text width plus room on both sides of its focus frame. For example, a
    // margin of 2 px gives 6 px.
    const int textMargins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    for (int item = 0; item < visitCombo->count(); ++item)
        widest = qMax(widest, list->fontMetrics().horizontalAdvance(visitCombo->itemText(item)) + textMargins);
    // The list must also fit two frame widths and a vertical scroll bar beside the widest item.
    list->setMinimumWidth(widest + 2 * list->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, list)
                          + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list));
}

void CaseManagerWidget::RefreshVisitResults(bool savePrint)
{
    PARAM_TABLE_INFO info;
    info.kinds = KindFvc | KindVc | KindMvv | KindMv;
    // The same date part that ShowVisit uses names the folder to read.
    info.caseFolder = VisitFolderPath(baseId, visitCombo->currentText().left(10));
    info.columnFlags = FlagsCasePage;
    info.medication = 0;
    paramList->SetTableInfo(info, savePrint);
    fvcPane->LoadCase();
}

void CaseManagerWidget::Update(bool writePrintValues)
{
    emit Updating(writePrintValues);
    // The choice is kept only if the number of dates is unchanged. With 5 dates and the third
    // chosen, a refill to 5 dates keeps the third. A refill to 6 dates leaves whatever the refill
    // chose.
    if (CaseDataChanged) {
        const int count = visitCombo->count();
        const int index = visitCombo->currentIndex();
        FillDates(true);
        if (visitCombo->count() == count) {
            const QSignalBlocker blocker(visitCombo);
            visitCombo->setCurrentIndex(index);
        }
        // Rewrites the case in focus, because the refill may have changed the date.
        ShowVisit(visitCombo->currentText());
    }
    // Cleared whether or not the dates were refilled.
    CaseDataChanged = false;
    RefreshVisitResults(writePrintValues);
}

void CaseManagerWidget::Update()
{
    // The slot without arguments that FinishUpdate reaches; it writes no print values.
    Update(false);
}
