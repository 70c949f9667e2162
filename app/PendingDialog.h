#pragma once

#include <QDialog>
#include <QString>
#include <QVariantMap>

// Stands in for a dialog of a command whose window is not built yet and tells
// the user so. Its object name is that dialog's class name and its properties
// carry the arguments the command gives it, so a dialog responder sees what
// the command asked for.
class PendingDialog : public QDialog {
    Q_OBJECT
public:
    PendingDialog(const QString& dialogName, const QVariantMap& arguments, QWidget* parent = nullptr);
};
