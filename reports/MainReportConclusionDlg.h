#pragma once

#include <QDialog>
#include <QString>

class QTextEdit;

// The conclusion of the visit in focus as the main report prints it: at most
// 200 characters, laid out lower than 128 pixels in the report's font. "Auto diagnosis" appends
// the automatic interpretation; "Save" stores the text in the visit's
// conclusion.ini and closes.
class MainReportConclusionDlg : public QDialog {
    Q_OBJECT
public:
    explicit MainReportConclusionDlg(QWidget* parent);

    QTextEdit* Editor() const { return edit; }

public slots:
    void Save();
    // Cuts the text to 200 characters; a text as tall as 128 pixels is
    // refused and the last accepted one comes back.
    void CheckConclusion();
    void GetAuto();

private:
    // Sets the text without running the check, the cursor at its end.
    void SetText(const QString& text);

    QTextEdit* edit = nullptr;
    QString lastAccepted;
};
