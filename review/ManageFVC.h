#pragma once

#include "review/ResultManager.h"

#include <QColor>

class QLabel;
class QTextEdit;

// The FVC result window's manager: the flow-volume and volume-time views of
// the chosen date before or after medication (as the case in focus had it),
// the colour bar of the selected curve, the repeatability and quality texts
// and the parameter table. Its "Test" button exists but is hidden.
class ManageFVC : public ResultManager {
    Q_OBJECT
public:
    explicit ManageFVC(QWidget* parent);

    QLabel* ColourBar() const { return colourBar; }
    QTextEdit* RepeatBox() const { return repeatBox; }
    QTextEdit* QualityBox() const { return qualityBox; }

public slots:
    void GetThickLineColor(QColor colour);

private:
    QLabel* colourBar = nullptr;
    QTextEdit* repeatBox = nullptr;
    QTextEdit* qualityBox = nullptr;
};
