#include "curves/CurvePainters.h"

#include "app/CaseInfo.h"
#include "app/ReportFont.h"

#include <QPainter>
#include <QPainterPathStroker>

#include <cmath>
#include <cstring>

namespace {

bool FinitePoint(const QPointF& point)
{
    return std::isfinite(point.x()) && std::isfinite(point.y());
}

bool FarEnough(const QPointF& a, const QPointF& b)
{
    return std::fabs(a.x() - b.x()) >= 0.5 || std::fabs(a.y() - b.y()) >= 0.5;
}

} // namespace

bool CurveFormOfChart(int chartType, CurveForm& form)
{
    switch (chartType) {
    case 3: form = CurveForm::FlowVolume; return true;
    case 5:
    case 7:
    case 10: form = CurveForm::VolumeTime; return true;
    case 8: form = CurveForm::VolumeTimeExpiration; return true;
    default: return false;
    }
}

QPointF CurvePoint(CurveForm form, float time, float volume, float flow, const PLOT_INFO& plot)
{
    if (form == CurveForm::FlowVolume)
        return QPointF(plot.originX + volume * plot.xScale, plot.originY - flow * plot.yScale);
    return QPointF(plot.originX + time * plot.xScale, plot.originY + volume * plot.yScale);
}

QPolygonF CurvePolyline(CurveForm form, const QVector<CURVE_POINT>& samples, const PLOT_INFO& plot)
{
    QPolygonF polyline;
    polyline.reserve(samples.size() + 1);
    polyline.append(QPointF(plot.originX, plot.originY));
    bool first = true;
    bool pending = false;
    QPointF merged;
    for (const CURVE_POINT& sample : samples) {
        if (form == CurveForm::VolumeTimeExpiration && !(sample.flow > 0))
            continue;
        const QPointF point = CurvePoint(form, sample.time, sample.volume, sample.flow, plot);
        if (!FinitePoint(point))
            continue;
        if (first || FarEnough(point, polyline.last())) {
            polyline.append(point);
            pending = false;
            first = false;
        } else {
            merged = point;
            pending = true;
        }
    }
    if (pending)
        polyline.append(merged);
    return polyline;
}

QPainterPath CurvePath(const QPolygonF& polyline)
{
    QPainterPath path;
    for (int i = 1; i < polyline.size(); ++i) {
        if (i == 1)
            path.moveTo(polyline.at(i));
        else
            path.lineTo(polyline.at(i));
    }
    return path;
}

QPainterPath StrokePath(const QPainterPath& path)
{
    QPainterPathStroker stroker;
    stroker.setWidth(3);
    return stroker.createStroke(path);
}

void PrepareCurvePainter(QPainter* painter, const PLOT_INFO& plot)
{
    painter->setBrush(QBrush(Qt::transparent));
    painter->setClipRect(plot.plotRect, Qt::ReplaceClip);
    painter->setRenderHint(QPainter::Antialiasing, true);
}

void PaintPolyline(QPainter* painter, const QPolygonF& polyline)
{
    if (polyline.size() >= 2)
        painter->drawPolyline(polyline);
}

MY_PREDIENTPARAM PredictedForCurrentCase()
{
    CASE_INFO current;
    GetCurrentCase(current);
    DEVICE_PATIENT patient;
    std::memset(&patient, 0, sizeof patient);
    patient.recordNumber = 1;
    patient.sex = current.sex;
    patient.standard = current.standard;
    patient.age = current.age;
    patient.height = current.height;
    patient.weight = current.weight;
    MY_PREDIENTPARAM values;
    GetPredictedValues(patient, values);
    return values;
}

void DrawPredictedDot(QPainter* painter, const QPointF& point, const PLOT_INFO& plot)
{
    const int r = plot.dpi * plot.fontPointSize / 288;
    painter->drawEllipse(QRect(int(point.x() - r), int(point.y() - r), 2 * r, 2 * r));
}

void UsePredictedDotStyle(QPainter* painter, const PLOT_INFO& plot)
{
    painter->setPen(QPen(Qt::black, 1));
    painter->setBrush(QBrush(Qt::green));
    QFont font(QString::fromLatin1(ReportFontFamily));
    font.setPointSize(plot.fontPointSize);
    font.setBold(true);
    painter->setFont(font);
}

void DrawPredictedVolumeTime(const PLOT_INFO& plot, QPainter* painter)
{
    painter->setClipRect(plot.plotRect, Qt::ReplaceClip);
    const MY_PREDIENTPARAM predicted = PredictedForCurrentCase();
    UsePredictedDotStyle(painter, plot);
    const struct {
        float seconds;
        float volume;
    } dots[] = {{1, predicted.fev1}, {6, predicted.fev6}};
    for (const auto& dot : dots) {
        if (dot.volume > 0)
            DrawPredictedDot(painter, CurvePoint(CurveForm::VolumeTime, dot.seconds, dot.volume, 0, plot), plot);
    }
    painter->setBrush(QBrush(Qt::transparent));
}
