#pragma once

#include <QWidget>

#include "app/PatientDatabase.h"

// The patient list: the database's patients with a visit-period filter.
class ManageWidget : public QWidget {
    Q_OBJECT
public:
    // full adds the "Visit" button and selects the remembered row after a load.
    ManageWidget(bool full, QWidget* parent);

signals:
    // The chosen patient; an empty record when none is chosen.
    void SendSelectCase(PATIENT_INFO patient);
};
