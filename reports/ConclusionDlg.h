#pragma once

#include <QDialog>
#include <QString>

class QTextEdit;

// The editor of the trend conclusion of the visit in focus: it loads the
// text and its point size from the visit's conclusion.ini, keeps the text
// within what the trend report page shows (200 characters, less than 128
// pixels high), and on "Save" stores both and hands them on.
class ConclusionDlg : public QDialog {
    Q_OBJECT
public:
    explicit ConclusionDlg(QString patientId, QWidget* parent = nullptr);

    QTextEdit* Editor() const { return editor; }
    qint8 FontSize() const { return fontSize; }

signals:
    void SendConclusionInfo(QString text, qint8 fontSize);

public slots:
    // Stores the text and closes; without a patient or a visit to keep it
    // for, or when the file cannot be written, it stays open.
    void onClickOk();
    // Cuts the text to 200 characters and takes back an edit that makes it too high.
    void CheckConclusion();

private:
    QTextEdit* editor;
    const QString patientId;
    qint8 fontSize;
    QString acceptedText;
    bool checking = false;
};
