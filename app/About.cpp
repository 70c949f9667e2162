/*
 * Builds a fixed 450 by 100 window with a 50 by 50 logo beside the name and version text, and a
 * maker line beneath it. Company mode changes two things: the title becomes the program name
 * instead of "About", and the maker line is shown.
 */
#include "app/About.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "app/CaseInfo.h"

About::About(bool companyMode, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint)
{
    setFixedSize(450, 100);
    setWindowTitle(companyMode ? QObject::tr("Diruvidari") : tr("About"));

    auto* text = new QLabel(QString("%1 %2").arg(QObject::tr("Diruvidari"), VersionText), this);
    text->setObjectName("nameAndVersion");

    auto* logo = new QLabel(this);
    logo->setObjectName("logo");
    logo->setScaledContents(true);
    logo->setFixedSize(50, 50);
    logo->setPixmap(QPixmap(":/images/logo.png").scaled(50, 50, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    auto* maker = new QLabel(tr("Diruvidari spirometry workstation team"), this);
    maker->setObjectName("makerLine");

    auto* row = new QHBoxLayout;
    row->addWidget(logo);
    row->addWidget(text);
    auto* column = new QVBoxLayout;
    column->addLayout(row);
    column->addWidget(maker);
    setLayout(column);

    // Hidden after the layout is set. Outside company mode the line stays in the column but takes
    // no space.
    maker->setVisible(companyMode);
}
