#pragma once

#include <QDate>
#include <QPixmap>
#include <QString>

#include "app/PatientDatabase.h"

// A print request handed to the print preview.
struct REPORT_INFO {
    quint8 kind = 0;  // 0 trend report page, 1 main test report, 2 trend report
    QString title;
    QString logoPath;
    QString doctorSignPath;
    PATIENT_INFO patient;
    PatientVisit visit;
    QPixmap picture;  // a chart picture
    QString conclusion;
    qint8 conclusionFontSize = 11;
    QDate startDate;
    QDate endDate;
};
