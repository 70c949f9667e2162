#pragma once

#include <QDialog>

// The program's logo, name and version; in company mode also the maker's line.
class About : public QDialog {
    Q_OBJECT
public:
    About(bool companyMode, QWidget* parent);
};
