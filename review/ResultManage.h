#pragma once

#include <QDialog>

class ResultManager;

// The maximised result window of one test kind: 1 FVC, 2 VC, 4 MVV or 8 MV
// hold ManageFVC, ManageVC, ManageMVV or ManageMV; any other kind stays empty.
// The manager's "Close" closes it.
class ResultManage : public QDialog {
    Q_OBJECT
public:
    ResultManage(const char& kind, QWidget* parent);

    // Null for a kind without a manager.
    ResultManager* Manager() const { return manager; }

private:
    ResultManager* manager = nullptr;
};
