#pragma once

#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QString>
#include <QWidget>

// Fills the fields the patient dialog requires in New mode: a patient with
// that name, born 1990-03-04, 160 cm and 50 kg; the rest as the form starts.
inline void FillNewPatientForm(const QWidget& dialog, const QString& name)
{
    dialog.findChild<QLineEdit*>(QStringLiteral("name"))->setText(name);
    dialog.findChild<QDateEdit*>(QStringLiteral("birthday"))->setDate(QDate(1990, 3, 4));
    dialog.findChild<QLineEdit*>(QStringLiteral("height"))->setText(QStringLiteral("160"));
    dialog.findChild<QLineEdit*>(QStringLiteral("weight"))->setText(QStringLiteral("50"));
}
