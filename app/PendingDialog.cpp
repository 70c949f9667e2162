/*
 * Builds a dialog whose only control is an OK button that accepts it. The dialog's name and each
 * argument become its object name and dynamic properties before any widget is added.
 */
#include "app/PendingDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PendingDialog::PendingDialog(const QString& dialogName, const QVariantMap& arguments, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(dialogName);
    // Each key becomes a dynamic property named by the key's Latin-1 text, readable with
    // property().
    for (auto it = arguments.cbegin(); it != arguments.cend(); ++it)
        setProperty(it.key().toLatin1().constData(), it.value());
    setWindowTitle(QObject::tr("Diruvidari"));

    auto* buttons = new QDialogButtonBox;
    connect(buttons->addButton(QObject::tr("OK"), QDialogButtonBox::AcceptRole), &QPushButton::clicked, this,
            &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("This window is not available in this version of the program.")));
    layout->addWidget(buttons);
}
