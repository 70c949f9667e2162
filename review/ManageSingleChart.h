#pragma once

#include "review/ResultManager.h"

// The result window's manager of a kind with one chart (VC, MVV, MV): the
// view beside the case box, the parameter table, the colour legend and the
// buttons with a visible "Test". Always before medication.
class ManageSingleChart : public ResultManager {
    Q_OBJECT
protected:
    ManageSingleChart(TableKind kind, QWidget* parent);
};

class ManageVC : public ManageSingleChart {
    Q_OBJECT
public:
    explicit ManageVC(QWidget* parent);
};

class ManageMVV : public ManageSingleChart {
    Q_OBJECT
public:
    explicit ManageMVV(QWidget* parent);
};

class ManageMV : public ManageSingleChart {
    Q_OBJECT
public:
    explicit ManageMV(QWidget* parent);
};
