/*
 * Runs the FVC pane of the case page: two flow-volume views, one for before and one for after
 * medication. LoadCase points them at the visit's two folders, and ChangeShow shows them by the
 * choice it stores in the settings file. Curve edits and returns from the result window pass
 * through Update. Update sets the global CaseDataChanged only while FinishUpdate is being emitted.
 * Each "More" link sets CurrentCase.medication before the result window runs, and ResultManager
 * reads that medication when it copies the case.
 */
#include "review/ReviewFVCWidget.h"

#include "app/AppSettings.h"
#include "app/CaseInfo.h"
#include "app/IniFile.h"
#include "curves/DrawWidget.h"
#include "review/ResultKinds.h"
#include "review/ResultManage.h"

#include <QVBoxLayout>

namespace {

// "More" link mode of a medication.
constexpr int LinkBefore = 1;
constexpr int LinkAfter = 2;
// A view about as tall as wide shows a whole expiration: its volume axis
// reaches 6 to 7 litres whatever the room the pane has.
constexpr double ViewHeightPerWidth = 0.75;
// Narrower, the curve's time runs into the "More" link and the loop is small.
constexpr int ViewMinimumWidth = 270;

// A flow-volume view of the FVC kind.
DrawWidget* NewView(QWidget* pane, int linkMode)
{
    auto* view = new DrawWidget(pane);
    view->SetDrawType(FindResultKind(KindFvc)->chartType, 1, linkMode);
    view->SetHeightForWidth(ViewHeightPerWidth);
    return view;
}

}  // namespace

int ReadMedicationView()
{
    // A stored number outside 0 to 2 falls back to ShowBefore; for example, 5 reads as 0.
    const int index = IniFile(SettingsFilePath()).readInt(QLatin1String(MedicationViewKey), ShowBefore);
    return index >= ShowBefore && index <= ShowBoth ? index : ShowBefore;
}

void StoreMedicationView(int index)
{
    IniFile(SettingsFilePath()).setValue(QLatin1String(MedicationViewKey), index);
}

ReviewFVCWidget::ReviewFVCWidget(QWidget* parent)
    : QWidget(parent)
    , beforeView(NewView(this, LinkBefore))
    , afterView(NewView(this, LinkAfter))
{
    // The constructor does not apply the stored choice; the after view stays hidden until
    // ChangeShow is called.
    afterView->hide();
    setMinimumWidth(ViewMinimumWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(beforeView);
    layout->addWidget(afterView);
    layout->addStretch();
    for (DrawWidget* view : {beforeView, afterView}) {
        for (auto changed : {&DrawWidget::Delete, &DrawWidget::Ignore, &DrawWidget::SetBest})
            connect(view, changed, this, &ReviewFVCWidget::Update);
    }
    connect(beforeView, &DrawWidget::ClickedDetail, this, &ReviewFVCWidget::DetailPre);
    connect(afterView, &DrawWidget::ClickedDetail, this, &ReviewFVCWidget::DetailAfter);
}

void ReviewFVCWidget::LoadCase()
{
    CASE_INFO visit;
    GetCurrentCase(visit);
    const ResultKind& fvc = *FindResultKind(KindFvc);
    beforeView->SetFilePath(ResultFolder(fvc, visit.baseId, visit.visitDate, MedicationBefore));
    afterView->SetFilePath(ResultFolder(fvc, visit.baseId, visit.visitDate, MedicationAfter));
}

void ReviewFVCWidget::LanguageChanged()
{
    beforeView->update();
    afterView->update();
}

void ReviewFVCWidget::ChangeShow(int index)
{
    StoreMedicationView(index);
    // Index 2 fails both tests and so shows both views, while index 1 hides the before view.
    beforeView->setVisible(index != ShowAfter);
    afterView->setVisible(index != ShowBefore);
}

void ReviewFVCWidget::Update()
{
    // Directly connected handlers run inside the emit and see the flag set; it is cleared as soon
    // as they return.
    CaseDataChanged = true;
    emit FinishUpdate();
    CaseDataChanged = false;
}

void ReviewFVCWidget::DetailPre()
{
    OpenResults(MedicationBefore);
}

void ReviewFVCWidget::DetailAfter()
{
    OpenResults(MedicationAfter);
}

void ReviewFVCWidget::OpenResults(quint8 medication)
{
    // ResultManager's constructor copies this medication, and only MedicationAfter switches the
    // FVC window to after-medication dates.
    CurrentCase.medication = medication;
    RunResultWindow(KindFvc);
    Update();
}
