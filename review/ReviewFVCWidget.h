#pragma once

#include <QWidget>

class DrawWidget;

// The key of settings.ini holding which FVC curves the case page shows.
constexpr char MedicationViewKey[] = "preafter/index";

// The choices of that key.
enum MedicationView { ShowBefore = 0, ShowAfter = 1, ShowBoth = 2 };

// The stored choice; 0 when none or another number is stored.
int ReadMedicationView();
void StoreMedicationView(int index);

// The FVC pane of the case page: the flow-volume curves of the visit in focus
// before medication and, hidden at first, after it. Their "More" links open
// the FVC result window with that medication; a curve changed in a view, or a
// result window closed, makes the page reload with CaseDataChanged set.
class ReviewFVCWidget : public QWidget {
    Q_OBJECT
public:
    explicit ReviewFVCWidget(QWidget* parent);

    // Points the views at the folders of the visit of CurrentCase.
    void LoadCase();

    DrawWidget* BeforeView() const { return beforeView; }
    DrawWidget* AfterView() const { return afterView; }

signals:
    void FinishUpdate();

public slots:
    // Repaints the views, whose "More" links are painted in the language.
    void LanguageChanged();
    // Stores index and shows before (0), after (1) or both (any other).
    void ChangeShow(int index);
    // Emits FinishUpdate with CaseDataChanged set, then clears it.
    void Update();
    void DetailPre();
    void DetailAfter();

private:
    // Runs the FVC result window with the medication, then Update().
    void OpenResults(quint8 medication);

    DrawWidget* beforeView = nullptr;
    DrawWidget* afterView = nullptr;
};
