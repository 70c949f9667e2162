#pragma once

#include "review/ParamTableInfo.h"

#include <QWidget>

class DrawWidget;
struct ResultKind;

// A review pane of a kind with one chart (VC, MVV, MV): the curves of the
// visit in focus, 300 pixels high, whose "More" link opens the kind's result
// window. A curve changed in the view, or the result window closed, emits
// FinishUpdate; CaseDataChanged is left as it is.
class ReviewChartWidget : public QWidget {
    Q_OBJECT
public:
    // Points the view at the kind's folder of the visit of CurrentCase.
    void LoadCase();

    DrawWidget* View() const { return view; }

signals:
    void FinishUpdate();

public slots:
    // Repaints the view, whose "More" link is painted in the language.
    void LanguageChanged();
    void Update();
    void DetailPre();

protected:
    ReviewChartWidget(TableKind kind, QWidget* parent);

private:
    const ResultKind& kind;
    DrawWidget* view = nullptr;
};

class ReviewVCWidget : public ReviewChartWidget {
    Q_OBJECT
public:
    explicit ReviewVCWidget(QWidget* parent);
};

class ReviewMVVWidget : public ReviewChartWidget {
    Q_OBJECT
public:
    explicit ReviewMVVWidget(QWidget* parent);
};

class ReviewMVWidget : public ReviewChartWidget {
    Q_OBJECT
public:
    explicit ReviewMVWidget(QWidget* parent);
};
