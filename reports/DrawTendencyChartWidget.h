#pragma once

#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include "app/PatientDatabase.h"
#include "app/PredictedValues.h"
#include "app/ReportInfo.h"
#include "app/ResultFileReader.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QCPAbstractPlottable;
class QCPBars;
class QCPGraph;
class QCPItemText;
class QCPItemTracer;
class QCustomPlot;
class QLabel;
class QMouseEvent;
class QPushButton;

// One point of a parameter: its value and the time and index of its test.
struct TrendPoint {
    float value = 0;
    QDateTime time;
    int test = -1;
};

// The six plotted parameters, in graph order: PEF, FVC, FEV1, FEF25, FEF75, FEF2575.
struct PlottedParameter {
    const char* boxName;        // "FVC"
    const char* graphName;      // "FVC(L)", also the check box's object name
    int slot;                   // in PARAM_VALUES
    float MY_PREDIENTPARAM::*predicted;
    QRgb color;
    int shape;                  // QCPScatterStyle::ScatterShape
    const char* predictedText;  // "%1[%2L]"
};
constexpr int PlottedParameterCount = 6;
const PlottedParameter& PlottedParameterAt(int index);

// The points of a graph name ("FVC(L)", ... and "FEV1/FVC(L/s)"), one per
// test whose time is a valid "yyyy-MM-dd hh:mm:ss", in test order; an
// unknown name gives the value 0.
QVector<TrendPoint> GetParamPoints(const QString& graphName, const QVector<XML_INFO>& tests);

// The calendar year of a date as plot keys: the start of 1 January, local
// time, in seconds since the epoch, and the year's length in seconds.
struct YearSpan {
    double start = 0;
    double width = 0;
};
YearSpan YearOf(const QDate& date);

// An interactive chart of six forced-expiration parameters of one patient's
// tests over their test times. Check boxes show and hide the parameters and
// carry their predicted values; clicking a point marks it and lays bands of
// 60 % and 80 % of its predicted value over the point's calendar year. Dates
// are written in the interface's locale (ShownDateTimeFormat). It prints as
// the trend report page with its conclusion.
class DrawTendencyChartWidget : public QWidget {
    Q_OBJECT
public:
    explicit DrawTendencyChartWidget(QWidget* parent = nullptr);

    QCustomPlot* Plot() const { return plot; }
    const REPORT_INFO& Request() const { return request; }
    const QVector<TrendPoint>& Points(int index) const { return points[index]; }
    QButtonGroup* Parameters() const { return group; }
    QCheckBox* BandsBox() const { return bandsBox; }
    QCPItemText* PointLabel() const { return pointLabel; }
    QCPItemTracer* Tracer() const { return tracer; }
    QCPBars* Band60() const { return band60; }
    QCPBars* Band80() const { return band80; }
    QLabel* Header() const { return header; }

signals:
    void DifferentDate(const QDate& date, MY_PREDIENTPARAM& predicted, const XML_INFO& test);
    void ClickPointofLine(int index);

public slots:
    void SetData(QVector<XML_INFO> tests, PATIENT_INFO patient);
    // A click on a point of a graph; other plottables and indices outside
    // the graph's points are ignored.
    void ClickLine(QCPAbstractPlottable* plottable, int dataIndex, QMouseEvent* event);
    void ShowLine(QAbstractButton* button, bool checked);
    void LanguageChanged();
    // The trend report page of the chart, its conclusion and the patient.
    void PrintChart();
    void WriteConclusion();
    void GetConclusionInfo(QString text, qint8 fontSize);
    // The predicted values of the case in focus at the patient's age on date.
    void GetCurrentAgePredict(const QDate& date, MY_PREDIENTPARAM& predicted, const XML_INFO& test);
    void IsShowWarnningArea(bool checked);
    // Back to the whole time range of the tests and values 0 to 10.
    void OriginalPicture();
    void UpdateDrawLine(QVector<XML_INFO> tests);

private:
    void InitPlot();
    void SetTimeRange(const QDateTime& start, const QDateTime& end);
    void SetTimeRangeOfTests();
    void DrawLines();
    void DrawWarningArea(const QDate& date, float bottom, float stacked);
    void ShowPredictedValues(const MY_PREDIENTPARAM& predicted);
    void ForgetItems();
    // The band, created when missing, over the year from 0 or the band below up to value.
    QCPBars* Band(QCPBars*& band, const QColor& color, const QString& name, const YearSpan& year, float value);

    QVector<XML_INFO> tests;
    PATIENT_INFO patient;
    REPORT_INFO request;
    QCustomPlot* plot;
    QVector<TrendPoint> points[PlottedParameterCount];
    QCPItemText* pointLabel = nullptr;
    QCPItemTracer* tracer = nullptr;
    QCPBars* band60 = nullptr;
    QCPBars* band80 = nullptr;
    bool markVisible = false;
    QString markedName;
    int markedIndex = -1;
    QString clickedName;
    bool bandVisible = true;
    QLabel* header;
    QButtonGroup* group;
    QCheckBox* bandsBox;
    QPushButton* originalButton;
    QPushButton* conclusionButton;
    QPushButton* printButton;
};
