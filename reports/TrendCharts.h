#pragma once

#include <QList>
#include <QPixmap>
#include <QRect>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include "app/PatientDatabase.h"
#include "app/ResultFileReader.h"
#include "reports/TrendDraw.h"

class QAbstractButton;
class QButtonGroup;

// One trend chart of 400 x 200 pixels. It paints into its pixmap on new
// data, on a resize while it has tests and when the mouse lands on a point;
// hovering a point shows that test's time.
class TrendWidget : public QWidget {
    Q_OBJECT
public:
    TrendWidget(const int& parameterNumber, QWidget* parent = nullptr);

    int ParameterNumber() const { return parameterNumber; }
    int SelectedIndex() const { return selected; }
    const QList<QRect>& PointSquares() const { return squares; }
    const QPixmap& Picture() const { return pixmap; }

public slots:
    void GetDrawInfo(QStringList names, bool show);
    void SetData(QVector<XML_INFO> tests, PATIENT_INFO patient);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Redraw();

    QPixmap pixmap;
    TrendDraw* trendDraw;
    TREND_PLOT_INFO layout;
    QStringList drawNames;
    QVector<XML_INFO> tests;
    PATIENT_INFO patient;
    const int parameterNumber;
    QList<QRect> squares;
    int selected = -1;
};

// The seven trend charts, wrapped into as many rows as the width needs.
class MyTrendWidget : public QWidget {
    Q_OBJECT
public:
    explicit MyTrendWidget(QWidget* parent = nullptr);

signals:
    void SendData(QVector<XML_INFO> tests, PATIENT_INFO patient);

public slots:
    void SetData(QVector<XML_INFO> tests, PATIENT_INFO patient);
};

// A column of check boxes of the forced-expiration parameters and "Show
// predict"; it announces the checked parameters.
class trendBoxWidget : public QWidget {
    Q_OBJECT
public:
    explicit trendBoxWidget(QWidget* parent = nullptr);

signals:
    void SendDrawInfo(QStringList names, bool show);

public slots:
    void SetData(QAbstractButton* button, bool checked);

private:
    QButtonGroup* group;
};
